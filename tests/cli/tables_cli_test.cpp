// formia-cli tables and project pick on the reference tables of the program folder: the lists
// kept on a copy of them, the picks into a project of the demo forms.
#include "support/files.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Outcome of one formia-cli run. code stays -1 when the process does not finish in time. out holds
// standard output only, decoded as UTF-8, so error text written to standard error is never seen
// here.
struct Ran {
    int code = -1;
    QString out;
};

// Each test gets a fresh temporary folder holding a copy of the program folder's reference tables.
// Tests that add rows or delete a table change only that copy.
class TablesCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // FORMIA_DIST is a build-time macro naming the program folder that holds formia-cli and
        // its Data folder.
        dist = QStringLiteral(FORMIA_DIST);
        // Table 01 stands for the whole set. Without it the test is skipped, not failed, so builds
        // without the data still pass.
        if (!QFileInfo::exists(dist + QStringLiteral("/Data/ListsDBF/01_Stran.DBF")))
            GTEST_SKIP() << "the program folder has no reference tables";
        // root sits inside dir, so the copy is removed with the fixture.
        root = dir.filePath(QStringLiteral("root"));
        // ASSERT stops the test here if the copy fails, before any command runs against a partial
        // folder.
        ASSERT_TRUE(
            formia::test::copyTree(dist + QStringLiteral("/Data/ListsDBF"), root + QStringLiteral("/Data/ListsDBF")));
    }

    // The fixed --year 2026 and --today 2026-07-15 make validity and date columns repeatable. An
    // empty onRoot means the table copy; the project tests pass dist so the forms are found.
    Ran run(const QStringList &args, const QString &onRoot = {})
    {
        QProcess p;
        p.start(dist + QStringLiteral("/formia-cli"),
                QStringList{QStringLiteral("--root"), onRoot.isEmpty() ? root : onRoot, QStringLiteral("--year"),
                            QStringLiteral("2026"), QStringLiteral("--today"), QStringLiteral("2026-07-15")} +
                    args);
        Ran r;
        // After 60 s the run is given up and r keeps code -1 and empty output, so every caller's
        // check of the code fails.
        if (!p.waitForFinished(60000))
            return r;
        r.code = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        return r;
    }
    // Runs the command, expects exit 0 and prints the command and its output when it differs.
    // SkipEmptyParts keeps a trailing newline from adding an empty line.
    QStringList lines(const QStringList &args)
    {
        const Ran r = run(args);
        EXPECT_EQ(r.code, 0) << qPrintable(args.join(QLatin1Char(' '))) << "\n" << qPrintable(r.out);
        return r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Declared before dist and root; the folder and everything copied into it are deleted when the
    // fixture is destroyed.
    QTemporaryDir dir;
    QString dist, root;
};

} // namespace

// Each list line is tab-separated: number, file name, title, then a row count, or "unavailable"
// when the file is gone.
TEST_F(TablesCli, ListShowsElevenTablesAndAMissingOneAsUnavailable)
{
    QStringList list = lines({QStringLiteral("tables"), QStringLiteral("list")});
    ASSERT_EQ(list.size(), 11);
    EXPECT_TRUE(list[0].startsWith(QStringLiteral("01\t01_Stran.DBF\tСправочник стран\t"))) << qPrintable(list[0]);
    EXPECT_TRUE(list[10].startsWith(QStringLiteral("11\t11_INT.DBF\tДоходы не подлежащие налогообложению\t")));
    // section(tab, 3) takes the fourth column. "unavailable" converts to 0, so this also proves
    // every table is present on a fresh copy.
    for (const QString &l : list)
        EXPECT_GT(l.section(QLatin1Char('\t'), 3).toInt(), 0) << qPrintable(l);

    // Only the copy loses table 08; its name on disk ends in lower-case ".dbf".
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("/Data/ListsDBF/08_VMD.dbf")));
    list = lines({QStringLiteral("tables"), QStringLiteral("list")});
    // value(7) gives an empty string instead of crashing if the list came back shorter.
    EXPECT_EQ(list.value(7), QStringLiteral("08\t08_VMD.dbf\tВиды международных договоров\tunavailable"));
    // "8" names the same table as "08". A missing file gives exit 2 and a message with the path
    // under root.
    const Ran show = run({QStringLiteral("tables"), QStringLiteral("show"), QStringLiteral("8")});
    EXPECT_EQ(show.code, 2);
    EXPECT_TRUE(show.out.contains(QStringLiteral("Файл не найден: ") + root)) << qPrintable(show.out);
}

TEST_F(TablesCli, SearchShowsOnlyNamesWithTheLetterAndAddPadsTheCode)
{
    const QStringList all = lines({QStringLiteral("tables"), QStringLiteral("show"), QStringLiteral("02")});
    const QStringList found = lines({QStringLiteral("tables"), QStringLiteral("show"), QStringLiteral("02"),
                                     QStringLiteral("--search"), QStringLiteral("р")});
    ASSERT_FALSE(found.isEmpty());
    EXPECT_LT(found.size(), all.size());
    // A row is in the filtered list exactly when its name column, the fourth, contains "р" in
    // either case. The search looks at names only, not codes.
    for (const QString &l : all)
        EXPECT_EQ(found.contains(l), l.section(QLatin1Char('\t'), 3).contains(QStringLiteral("р"), Qt::CaseInsensitive))
            << qPrintable(l);

    // The numeric code 4 is stored padded to three digits, as the row checked below shows.
    lines({QStringLiteral("tables"), QStringLiteral("add"), QStringLiteral("01"), QStringLiteral("--n1"),
           QStringLiteral("4"), QStringLiteral("--n2"), QStringLiteral("ZZZ"), QStringLiteral("--name"),
           QStringLiteral("Тест")});
    const QStringList added = lines({QStringLiteral("tables"), QStringLiteral("show"), QStringLiteral("01"),
                                     QStringLiteral("--search"), QStringLiteral("тест")});
    ASSERT_EQ(added.size(), 1);
    // The row ends with the padded code, the alpha code, an empty column and the name.
    EXPECT_TRUE(added[0].endsWith(QStringLiteral("\t004\tZZZ\t\tТест"))) << qPrintable(added[0]);

    // Table 11 refuses additions with exit 1, apart from the exit 2 given for a missing file.
    const Ran refused =
        run({QStringLiteral("tables"), QStringLiteral("add"), QStringLiteral("11"), QStringLiteral("--n1"),
             QStringLiteral("1"), QStringLiteral("--name"), QStringLiteral("Доход")});
    EXPECT_EQ(refused.code, 1);
}

// Table 03 rows have six columns. Column 3 is the start date and column 4 the end date, empty when
// open. Column 5 is the status against --today.
TEST_F(TablesCli, CommodityPastItsEndIsListedExpired)
{
    const QStringList rows = lines({QStringLiteral("tables"), QStringLiteral("show"), QStringLiteral("03")});
    int expired = 0, valid = 0;
    for (const QString &l : rows) {
        const QStringList c = l.split(QLatin1Char('\t'));
        ASSERT_EQ(c.size(), 6) << qPrintable(l);
        // Example: an end of 01.07.2026 is before 15.07.2026, so the row is expired. An empty end
        // never ends the row, but a start of 01.08.2026 still makes it expired.
        const bool ended =
            !c[4].isEmpty() && QDate::fromString(c[4], QStringLiteral("dd.MM.yyyy")) < QDate(2026, 7, 15);
        const bool early = QDate::fromString(c[3], QStringLiteral("dd.MM.yyyy")) > QDate(2026, 7, 15);
        EXPECT_EQ(c[5], ended || early ? QStringLiteral("expired") : QStringLiteral("valid")) << qPrintable(l);
        (c[5] == QLatin1String("expired") ? expired : valid)++;
    }
    EXPECT_GE(expired, 2); // one ended, one not yet valid
    EXPECT_GT(valid, 0);
}

TEST_F(TablesCli, PickReturnsTheCodeAndTheNameIntoTheirCells)
{
    // The project commands run on dist because they need the installed forms. The search commands
    // read the copied tables.
    const QString project = dir.filePath(QStringLiteral("p.tax6"));
    ASSERT_EQ(run({QStringLiteral("project"), QStringLiteral("new"), project, QStringLiteral("--add"),
                   QStringLiteral("1001"), QStringLiteral("--add"), QStringLiteral("910")},
                  dist)
                  .code,
              0);
    // The search must find exactly one row, so its first column, the record number, picks it
    // without ambiguity.
    const QStringList kz = lines({QStringLiteral("tables"), QStringLiteral("show"), QStringLiteral("01"),
                                  QStringLiteral("--search"), QStringLiteral("казахстан")});
    ASSERT_EQ(kz.size(), 1);
    // section(tab, 0, 0) is the first column alone.
    const QString recno = kz[0].section(QLatin1Char('\t'), 0, 0);
    const QStringList kzt = lines({QStringLiteral("tables"), QStringLiteral("show"), QStringLiteral("02"),
                                   QStringLiteral("--search"), QStringLiteral("тенге")});
    ASSERT_EQ(kzt.size(), 1);

    // 1001.00.14_B is bound "01/0/-1/3": the numeric code into it, the name into 14_A on its left.
    EXPECT_EQ(
        run({QStringLiteral("project"), QStringLiteral("pick"), project, QStringLiteral("1001.00.14_B"), recno}, dist)
            .code,
        0);
    // The currency cell (TAG 7) picks the alpha code from table 02.
    EXPECT_EQ(run({QStringLiteral("project"), QStringLiteral("pick"), project, QStringLiteral("910.00.06_1"),
                   kzt[0].section(QLatin1Char('\t'), 0, 0)},
                  dist)
                  .code,
              0);
    // get prints each cell as its name, an empty column and its value, one line per cell.
    const Ran got = run({QStringLiteral("project"), QStringLiteral("get"), project, QStringLiteral("1001.00.14_A"),
                         QStringLiteral("1001.00.14_B"), QStringLiteral("910.00.06_1")},
                        dist);
    EXPECT_EQ(got.out, QStringLiteral("1001.00.14_A\t\tКазахстан\n1001.00.14_B\t\t398\n910.00.06_1\t\tKZT\n"));

    // The bytes before the failing picks, to show below that neither wrote to the file.
    const QByteArray before = formia::test::readFile(project);
    // A record number past the end of the table exits with 2.
    const Ran none = run({QStringLiteral("project"), QStringLiteral("pick"), project, QStringLiteral("1001.00.14_B"),
                          QStringLiteral("100000")},
                         dist);
    EXPECT_EQ(none.code, 2);
    EXPECT_EQ(
        run({QStringLiteral("project"), QStringLiteral("pick"), project, QStringLiteral("1001.00.13_1"), recno}, dist)
            .code,
        2); // no binding
    // Both refused picks left the project byte for byte as it was.
    EXPECT_EQ(formia::test::readFile(project), before);
}
