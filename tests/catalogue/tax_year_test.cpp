// The reporting year, its per-year names and the folders of program start.
#include "catalogue/start_up.h"
#include "catalogue/tax_year.h"
#include "common/clock.h"
#include "common/messages.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace formia;

namespace {

// Creates the parent folders first, because QFile does not create missing directories. Opening
// with WriteOnly replaces any earlier content, so calling it again on the same path changes the
// file's size. The later settings test depends on that.
void touch(const QString &path, const QByteArray &bytes = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

} // namespace

// When no year folders are under Data/Forms, the result is 2002. With 2012, 2015 and 2031
// installed, the expected year is 2015, so the 2031 folder is not taken as the latest.
TEST(TaxYear, LatestYearFollowsTheInstalledFolders)
{
    QTemporaryDir dir;
    EXPECT_EQ(latestInstalledYear(dir.path()), 2002);
    // The folders are created out of order, so the result cannot depend on the order they were
    // made in.
    QDir(dir.path()).mkpath(QStringLiteral("Data/Forms/2015"));
    QDir(dir.path()).mkpath(QStringLiteral("Data/Forms/2012"));
    QDir(dir.path()).mkpath(QStringLiteral("Data/Forms/2031"));
    EXPECT_EQ(latestInstalledYear(dir.path()), 2015);
}

// Traced from the cases, with 2012 as the second argument and 2020 as the cap: one or two digits
// gain 2000 ("5" and "05" give 2005), and spaces are trimmed (" 7 " gives 2007). "50", "2030",
// "-5", "abc" and empty text give 2020. "51", "2001" and "2101" give 2012.
TEST(TaxYear, TypedYearsAreNormalised)
{
    struct {
        const char *typed;
        int result;
    } cases[] = {{"5", 2005},    {"05", 2005},   {"51", 2012},   {"50", 2020}, {"abc", 2020},  {"", 2020},
                 {"2010", 2010}, {"2030", 2020}, {"2001", 2012}, {"-5", 2020}, {"2101", 2012}, {" 7 ", 2007}};
    // The typed text is streamed into the failure output so a failing case can be identified.
    for (const auto &c : cases)
        EXPECT_EQ(normaliseTaxYear(QString::fromUtf8(c.typed), 2012, 2020), c.result) << c.typed;
    // Nothing installed: every year is capped at 2002.
    EXPECT_EQ(normaliseTaxYear(QStringLiteral("2015"), 2012, 2002), 2002);
}

// Only Groups.dat and Tree.dat exist in the 2015 forms folder, and tax code folders exist only for
// 2011. The expected names are all relative to the root. Decs.dat falls back to the file directly
// in Data, and the tax code folder falls back to 2011.
TEST(TaxYear, PerYearNamesAndFallbacks)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    touch(root + QStringLiteral("/Data/Forms/2015/Groups.dat"));
    touch(root + QStringLiteral("/Data/Forms/2015/Tree.dat"));
    QDir(root).mkpath(QStringLiteral("Data/FImages/2015"));
    QDir(root).mkpath(QStringLiteral("Data/NKodeks/2011"));

    const YearNames n = yearNamesFor(root, 2015);
    EXPECT_EQ(n.groupsFile, QStringLiteral("Data/Forms/2015/Groups.dat"));
    EXPECT_EQ(n.treeFile, QStringLiteral("Data/Forms/2015/Tree.dat"));
    EXPECT_EQ(n.declarationsFile, QStringLiteral("Data/Decs.dat"));
    EXPECT_EQ(n.formsDir, QStringLiteral("Data/Forms/2015/"));
    EXPECT_EQ(n.taxCodeDir, QStringLiteral("Data/NKodeks/2011/"));
    EXPECT_EQ(n.taxCodeIni, QStringLiteral("Data/NKodeks/2011/Kodeks.ini"));
    EXPECT_EQ(n.imagesDir, QStringLiteral("Data/FImages/2015/"));
    // The 2015 data counts as incomplete here, and the status text then carries an asterisk after
    // the year.
    EXPECT_FALSE(n.yearDataComplete);
    EXPECT_EQ(taxYearStatusText(2015, n.yearDataComplete), QStringLiteral("Отчётный: 2015* г."));
    EXPECT_EQ(taxYearActionText(2015, true), QStringLiteral("Отчётный год (2015)..."));

    // There is no 2030 forms folder, so the forms folder falls back to Data/Forms/ without a year.
    // The images folder still names 2030, though it does not exist. The tax code folder is
    // expected as 2019, although only 2011 is installed.
    const YearNames far = yearNamesFor(root, 2030);
    EXPECT_EQ(far.taxCodeDir, QStringLiteral("Data/NKodeks/2019/"));
    EXPECT_EQ(far.formsDir, QStringLiteral("Data/Forms/"));
    EXPECT_EQ(far.imagesDir, QStringLiteral("Data/FImages/2030/"));
    // For 2002 the images folder has no year part.
    EXPECT_EQ(yearNamesFor(root, 2002).imagesDir, QStringLiteral("Data/FImages/"));

    // Adding Decs.dat inside the 2015 forms folder and a 2015 tax code folder is enough for the
    // data to count as complete.
    touch(root + QStringLiteral("/Data/Forms/2015/Decs.dat"));
    QDir(root).mkpath(QStringLiteral("Data/NKodeks/2015"));
    EXPECT_TRUE(yearNamesFor(root, 2015).yearDataComplete);
}

TEST(TaxYear, AnUnsetYearIsToldAndReplacedByTheCalendarYear)
{
    // For as long as the scope lives, messages are recorded in rec, so the test can count them.
    RecordingMessages rec;
    ScopedMessages scope(&rec);
    // A fixed current date makes the replacement year predictable: 2016.
    setCurrentDate(QDate(2016, 3, 1));
    QTemporaryDir dir;
    int year = kUnsetTaxYear;
    YearNames names;
    // The unset year returns false, becomes the calendar year and produces exactly one message
    // with the year-choice caption.
    EXPECT_FALSE(setTaxYearAndNames(dir.path(), &year, &names));
    EXPECT_EQ(year, 2016);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].caption, QStringLiteral("Выбор отчётного года"));
    year = 2015;
    // A year that is already set returns true and shows no further message, even though this
    // folder has no forms installed.
    EXPECT_TRUE(setTaxYearAndNames(dir.path(), &year, &names));
    EXPECT_EQ(rec.shown.size(), 1u);
    // A null date is passed back, as the other fixtures do in teardown, so the fixed date does not
    // reach later tests.
    setCurrentDate(QDate());
}

// A writable program folder leaves the local folder path empty. The base folder is then the
// program folder with a trailing slash.
TEST(StartUp, LocalFolderOnlyWhenTheProgramFolderIsReadOnly)
{
    QTemporaryDir program, user;
    touch(program.path() + QStringLiteral("/Data/Nalog.ini"), "settings");
    setProgramFolderPath(program.path());
    prepareLocalFolder(user.path() + QStringLiteral("/Formia"));
    EXPECT_EQ(localFolderPath(), QString());
    EXPECT_EQ(baseFolder(true), program.path() + QLatin1Char('/'));

    // A program folder that is not a writable folder (a file stands in for a read-only one:
    // as root every folder is writable).
    const QString notWritable = program.path() + QStringLiteral("/Data/Nalog.ini");
    // Pointing the program path at a file makes it unwritable. The local folder is then created
    // with its Data subfolder, baseFolder(true) returns it, and baseFolder(false) still returns
    // the program path.
    setProgramFolderPath(notWritable);
    prepareLocalFolder(user.path() + QStringLiteral("/Formia"));
    EXPECT_EQ(localFolderPath(), user.path() + QStringLiteral("/Formia/"));
    EXPECT_EQ(baseFolder(true), user.path() + QStringLiteral("/Formia/"));
    EXPECT_EQ(baseFolder(false), notWritable + QLatin1Char('/'));
    EXPECT_TRUE(QFileInfo(user.path() + QStringLiteral("/Formia/Data")).isDir());

    // The local folder cannot be created: a warning, and the program folder serves.
    RecordingMessages rec;
    ScopedMessages scope(&rec);
    // A file named "blocked" stands where a folder is needed, so the local folder cannot be
    // created. The path stays empty and exactly one warning is shown.
    touch(user.path() + QStringLiteral("/blocked"));
    prepareLocalFolder(user.path() + QStringLiteral("/blocked/Formia"));
    EXPECT_EQ(localFolderPath(), QString());
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_TRUE(
        rec.shown[0].text.startsWith(QStringLiteral("Не удалось создать папку,\rнеобходимую для работы программы:")));
    // The program folder path is shared state and is reset so other tests start clean.
    setProgramFolderPath(QString());
}

// A new local folder receives copies of the program's Data files. The size 8 is the length of
// "settings".
TEST(StartUp, ANewLocalFolderReceivesTheSettings)
{
    QTemporaryDir user;
    QTemporaryDir program;
    touch(program.path() + QStringLiteral("/Data/Nalog.ini"), "settings");
    touch(program.path() + QStringLiteral("/Data/OldNews.txt"), "news");
    setProgramFolderPath(program.path());
    useLocalFolder(user.path() + QStringLiteral("/F"));
    EXPECT_EQ(localFolderPath(), user.path() + QStringLiteral("/F/"));
    EXPECT_EQ(QFile(user.path() + QStringLiteral("/F/Data/Nalog.ini")).size(), 8);
    EXPECT_TRUE(QFileInfo::exists(user.path() + QStringLiteral("/F/Data/OldNews.txt")));
    // An existing local folder is used as it is.
    touch(program.path() + QStringLiteral("/Data/Nalog.ini"), "changed settings");
    useLocalFolder(user.path() + QStringLiteral("/F"));
    EXPECT_EQ(QFile(user.path() + QStringLiteral("/F/Data/Nalog.ini")).size(), 8);
    // Both folder paths are shared state and are cleared for later tests.
    setLocalFolderPath({});
    setProgramFolderPath({});
}

// Missing years are filled from the year before: forms for 2022 come from 2021, and images for
// 2022 and 2024 come from 2021 and 2023. The 2025 images folder already exists and gets no 100
// subfolder from 2023.
TEST(StartUp, YearFoldersAreCopiedForward)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    touch(root + QStringLiteral("/Data/Forms/2021/100/Prils.dat"), "p");
    touch(root + QStringLiteral("/Data/FImages/2021/100/00-1.gif"), "g");
    touch(root + QStringLiteral("/Data/FImages/2023/100/00-1.gif"), "h");
    QDir(root).mkpath(QStringLiteral("Data/Forms/2024"));
    QDir(root).mkpath(QStringLiteral("Data/Forms/2025"));
    touch(root + QStringLiteral("/Data/FImages/2025/keep.gif"), "k");
    initialiseYearFolders(root);
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/Data/Forms/2022/100/Prils.dat")));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/Data/FImages/2022/100/00-1.gif")));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/Data/FImages/2024/100/00-1.gif")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/Data/FImages/2025/100")));
}

TEST(StartUp, ImageFixUps)
{
    QTemporaryDir dir;
    const QString img = dir.path() + QStringLiteral("/Data/FImages/");
    touch(img + QStringLiteral("2005/100/19.013А-1.gif"));
    touch(img + QStringLiteral("2007/201/00.001-5.gif"));
    touch(img + QStringLiteral("2010/910/00-5.gif"));
    touch(img + QStringLiteral("2013/810/00-2.gif"), "a");
    // 01-1.gif already exists, so 00-2.gif in the same folder keeps its name.
    touch(img + QStringLiteral("2013/810/01-1.gif"), "b"); // a target that exists is not replaced
    touch(img + QStringLiteral("2011/110/19.001-3.gif"), "three");
    touch(img + QStringLiteral("2011/110/19.001-4.gif"), "four");
    QDir().mkpath(img + QStringLiteral("2014/Налоговые заявления/1005"));
    touch(img + QStringLiteral("2015/700/01.001-2.gif"), "p2");
    touch(img + QStringLiteral("2011/200/03-2.gif"));
    touch(img + QStringLiteral("2009/100/old.gif"));
    touch(img + QStringLiteral("2009/100/new.gif"));
    // old.gif gets a fixed, earlier modification time than new.gif, which was just written. The
    // two files then differ only by age.
    QFile old(img + QStringLiteral("2009/100/old.gif"));
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    old.setFileTime(QDateTime(QDate(2008, 5, 1), QTime(12, 0)), QFileDevice::FileModificationTime);
    old.close();

    // Expected outcomes: the non-Latin letter in the 2005 name becomes Latin A, and 00.001-5
    // becomes 00.000-5. 00-5 becomes 01-3, and the contents of 19.001-3 and 19.001-4 are swapped.
    // Folder 1005 becomes 1001, and 01.001-2 becomes 01.002-2. The 2011/200 file moves to 200_1,
    // and the older of the two 2009 images is removed.
    fixImageFolders(dir.path());
    EXPECT_TRUE(QFileInfo::exists(img + QStringLiteral("2005/100/19.013A-1.gif")));
    EXPECT_TRUE(QFileInfo::exists(img + QStringLiteral("2007/201/00.000-5.gif")));
    EXPECT_TRUE(QFileInfo::exists(img + QStringLiteral("2010/910/01-3.gif")));
    EXPECT_TRUE(QFileInfo::exists(img + QStringLiteral("2013/810/00-2.gif")));
    QFile swapped(img + QStringLiteral("2011/110/19.001-3.gif"));
    ASSERT_TRUE(swapped.open(QIODevice::ReadOnly));
    EXPECT_EQ(swapped.readAll(), QByteArray("four"));
    EXPECT_TRUE(QFileInfo(img + QStringLiteral("2014/Налоговые заявления/1001")).isDir());
    EXPECT_TRUE(QFileInfo::exists(img + QStringLiteral("2015/700/01.002-2.gif")));
    EXPECT_FALSE(QFileInfo::exists(img + QStringLiteral("2015/700/01.002-1.gif")));
    EXPECT_TRUE(QFileInfo::exists(img + QStringLiteral("2011/200_1/03-2.gif")));
    EXPECT_FALSE(QFileInfo::exists(img + QStringLiteral("2009/100/old.gif")));
    EXPECT_TRUE(QFileInfo::exists(img + QStringLiteral("2009/100/new.gif")));
}
