// Which projects a batch takes (a folder, a list, shards) and its report read back for --continue.
#include "project/batch.h"
#include "project/batch_report.h"
#include "support/files.h"
#include "support/qt_print.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace formia;

namespace {

// Each test gets its own temporary folder. touch writes a one-byte file, and path gives a name
// inside that folder.
class BatchList : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    void touch(const QString &name) { ASSERT_TRUE(test::writeFile(path(name), "x")); }
    QTemporaryDir dir;
};

TEST_F(BatchList, FolderIsWalkedAndEachFileTakenOnce)
{
    // Extensions are matched without regard to case, so c.TAX6 is taken, while f.txt and
    // g.tax6.lock are left out. The expected list is sorted by full path, which puts the a/
    // entries before b.tax6.
    for (const char *name : {"b.tax6", "a/c.TAX6", "a/d.tax", "e.tax", "e.tax6", "f.txt", "g.tax6.lock"})
        touch(QString::fromLatin1(name));
    QStringList projects;
    QString base, error;
    ASSERT_TRUE(listBatchProjects(dir.path(), &projects, &base, &error));
    // e.tax saves into e.tax6: one project.
    EXPECT_EQ(projects, QStringList({path("a/c.TAX6"), path("a/d.tax"), path("b.tax6"), path("e.tax6")}));
    EXPECT_EQ(base, dir.path());
    // The output stem is the project's path relative to base with the extension removed:
    // "<dir>/a/c.TAX6" gives "a/c".
    EXPECT_EQ(batchOutputStem(base, path("a/c.TAX6")), QStringLiteral("a/c"));

    // The same file under other spellings in a list, a missing one kept (it fails in its row).
    ASSERT_TRUE(test::writeFile(path("list.txt"), "b.tax6\n./b.tax6\n# note\n\n" + path("b.tax6").toUtf8() +
                                                      "\r\na/../a/c.TAX6\nmissing.tax6\n"));
    // The list names b.tax6 three ways: bare, with "./", and absolute with a CRLF ending. It also
    // holds a "#" line, an empty line and a/../a/c.TAX6. Relative entries resolve to files in the
    // list's folder, so everything collapses to three sorted projects.
    ASSERT_TRUE(listBatchProjects(path("list.txt"), &projects, &base, &error));
    EXPECT_EQ(projects, QStringList({path("a/c.TAX6"), path("b.tax6"), path("missing.tax6")}));
    // A list file that does not exist fails the whole call, unlike a missing entry inside a list.
    EXPECT_FALSE(listBatchProjects(path("nothing.txt"), &projects, &base, &error));
    // A project file is a batch of one, not a list of paths.
    ASSERT_TRUE(listBatchProjects(path("a/c.TAX6"), &projects, &base, &error));
    EXPECT_EQ(projects, QStringList{path("a/c.TAX6")});
}

// Ten projects are split into three shards. Each shard starts with the project at its own index,
// and sorting the union must give the full list back, so no project is lost or taken twice.
TEST_F(BatchList, ShardsTogetherTakeEveryProjectOnce)
{
    QStringList all;
    for (int i = 0; i < 10; ++i)
        all << QStringLiteral("/p/%1.tax6").arg(i);
    QStringList joined;
    for (int s = 0; s < 3; ++s) {
        const QStringList part = batchShard(all, s, 3);
        EXPECT_EQ(part.first(), all[s]);
        joined += part;
    }
    // Sorting restores the original order only because /p/0 to /p/9 sort the same as text and as
    // numbers.
    joined.sort();
    EXPECT_EQ(joined, all);
    // A single shard is the whole list unchanged.
    EXPECT_EQ(batchShard(all, 0, 1), all);
}

TEST_F(BatchList, ReportReadsBackAndContinueKeepsOnlyWhatPassed)
{
    BatchResult r;
    r.total = 3;
    // The path holds a tab, the message and firstError hold a newline, and the value holds a
    // backslash. The TSV form must keep all of these apart from its own separators for the row to
    // read back intact.
    BatchRow ok{QStringLiteral("/p/a\tb.tax6"), BatchStatus::Ok, QStringLiteral("2 errors: x\ny")};
    ok.errors = 2;
    ok.firstError = QStringLiteral("x\ny");
    ok.written = QStringList{QStringLiteral("/p/a.tax6"), QStringLiteral("/o/a.pdf")};
    ok.cells = QStringList{QStringLiteral("910.00.001_")};
    ok.values = QStringList{QStringLiteral("1\\2")};
    ok.notReady.push_back({910, 2, QStringLiteral("x")});
    const BatchRow locked{QStringLiteral("/p/c.tax6"), BatchStatus::Locked, QStringLiteral("in use")};
    r.rows = {ok, locked};
    // Each pass writes and reads back the same result, once under a .tsv name and once under a
    // .json name.
    for (const char *name : {"r.tsv", "r.json"}) {
        const QString file = path(QString::fromLatin1(name));
        QString error;
        ASSERT_TRUE(writeBatchReport(file, QStringLiteral("batch check"), r, &error)) << error.toStdString();
        std::vector<BatchRow> back;
        ASSERT_TRUE(readBatchReport(file, &back, &error)) << error.toStdString();
        ASSERT_EQ(back.size(), 2u) << name;
        EXPECT_EQ(back[0].path, ok.path);
        EXPECT_EQ(back[0].status, BatchStatus::Ok);
        EXPECT_EQ(back[0].message, ok.message);
        EXPECT_EQ(back[0].firstError, ok.firstError);
        EXPECT_EQ(back[0].written, ok.written);
        EXPECT_EQ(back[0].values, ok.values);
        EXPECT_EQ(back[1].status, BatchStatus::Locked);

        QStringList todo{ok.path, QStringLiteral("/p/b.tax6"), locked.path};
        std::vector<BatchRow> carried;
        carryPassedRows(back, &todo, &carried);
        EXPECT_EQ(todo, QStringList({QStringLiteral("/p/b.tax6"), locked.path}));
        ASSERT_EQ(carried.size(), 1u);
        BatchResult fresh;
        fresh.total = 2;
        fresh.rows = {BatchRow{QStringLiteral("/p/b.tax6")}, locked};
        // The merged total adds the carried rows to the fresh total, 1 + 2 = 3, and the carried
        // row comes first.
        const BatchResult merged = mergeBatchResults(carried, fresh);
        EXPECT_EQ(merged.total, 3);
        EXPECT_EQ(merged.passed(), 2);
        EXPECT_EQ(merged.rows[0].path, ok.path);
    }
    // A tab-separated file that is not a batch report is refused.
    ASSERT_TRUE(test::writeFile(path("other.tsv"), "a\tb\n"));
    std::vector<BatchRow> back;
    QString error;
    EXPECT_FALSE(readBatchReport(path("other.tsv"), &back, &error));
}

} // namespace
