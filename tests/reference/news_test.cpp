// News and the update notice on folders of the test.
#include "common/cp1251.h"
#include "reference/news.h"
#include "reference/update_notice.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace formia;
using namespace formia::test;

namespace {

// Gathers the ids in item order, so a whole list can be checked against the expected one in a
// single expectation.
QStringList ids(const std::vector<NewsItem> &items)
{
    QStringList out;
    for (const NewsItem &i : items)
        out << i.id;
    return out;
}

} // namespace

// Only acceptance is checked here. Counted from 1 on the trimmed line, "=" sits at 5 and "|" at 7
// and 9. The type at 6 must be the digit 0 or 1, and the line needs at least 11 characters, so the
// text after the second "|" is never empty. A leading ">" makes the line a comment.
TEST(News, LineRules)
{
    struct Case {
        const char *line;
        bool taken;
    } cases[] = {
        {"A001=0|0|Текст", true},
        {"  A001=1|2|Текст  ", true}, // trimmed
        {"A001=0|0|x", false},        // 10 characters
        {"A001=0|0|xy", true},        // 11
        {">001=0|0|Текст", false},    // a comment
        {"A001-0|0|Текст", false},    // no "="
        {"A001=0/0|Текст", false},    // no "|" at 7
        {"A001=0|0/Текст", false},    // no "|" at 9
        {"A001=2|0|Текст", false},    // type 2
        {"A001=x|0|Текст", false},    // type not a digit
        {"", false},
        {"==========|||||", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseNewsLine(QString::fromUtf8(c.line)).has_value(), c.taken) << c.line;
    // An icon that is not a digit does not reject the line; it is read as -1.
    EXPECT_EQ(parseNewsLine(QStringLiteral("A001=0|x|Текст"))->icon, -1);
}

// The text is whatever follows "A001=0|0|". A trailing "%" is dropped. Type 1 gets "МОП: " in
// front, placed after a leading "~" so that marker still opens the line. "@" starts a new line.
// newsPlainText removes the "~" markers, while newsTextLines keeps them for drawing.
TEST(News, ShownTextDropsTheNineCharactersOfIdTypeAndIcon)
{
    struct Case {
        const char *line;
        const char *plain;
        const char *firstLine;
    } cases[] = {
        {"A001=0|0|Текст", "Текст", "Текст"},
        {"A001=0|0|Текст%", "Текст", "Текст"},
        {"A001=1|0|Текст", "МОП: Текст", "МОП: Текст"},
        {"A001=1|0|~Заголовок@строка", "МОП: Заголовок\nстрока", "~МОП: Заголовок"},
        {"A001=0|1|Слово ~жирное и нет", "Слово жирное и нет", "Слово ~жирное и нет"},
    };
    for (const Case &c : cases) {
        const NewsItem item = *parseNewsLine(QString::fromUtf8(c.line));
        EXPECT_EQ(newsPlainText(item), QString::fromUtf8(c.plain)) << c.line;
        EXPECT_EQ(newsTextLines(item).first(), QString::fromUtf8(c.firstLine)) << c.line;
    }
    // A "~" makes the next word bold. The space before the marker starts the bold run, and bold
    // ends at the next space, so "a ~b c" splits into "a", " b" and " c".
    const std::vector<NewsRun> runs = newsLineRuns(QStringLiteral("a ~b c"));
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].text, QStringLiteral(" b"));
    EXPECT_TRUE(runs[1].bold);
    EXPECT_FALSE(runs[2].bold);
}

TEST(News, LinksOnlyOverHttpOrHttps)
{
    struct Case {
        const char *line;
        const char *url;
    } cases[] = {
        {"A001=0|0|Подробно@http://example.kz/a b", "http://example.kz/a"},
        {"A001=0|0|Подробно@https://example.kz/", "https://example.kz/"},
        {"A001=0|0|https://example.kz/x", "https://example.kz/x"},
        {"A001=0|0|Адрес: http://example.kz/", ""}, // not at the start of a line
        {"A001=0|0|http://", ""},
        {"A001=0|0|http:///etc/passwd", ""},
        {"A001=0|0|file:///etc/passwd", ""},
        {"A001=0|0|javascript:alert(1)", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(newsLink(*parseNewsLine(QString::fromUtf8(c.line))).toString(), QString::fromUtf8(c.url)) << c.line;
}

// News.txt in the program folder holds the delivered items; OldNews.txt in the local folder holds
// the seen ones. A002 is already seen and the second A001 repeats an id, so the first A001 is the
// only unseen item. "коротко" is too short to be an item.
TEST(News, SeenItemsAreNotShownAgainAndOkWritesTheSeenListFirst)
{
    QTemporaryDir program, local;
    const QString p = program.path() + u'/', l = local.path() + u'/';
    ASSERT_TRUE(
        writeFile(p + "Data/News.txt", toCp1251(QStringLiteral("A001=0|0|Первая\r\n>заметка для себя\r\n"
                                                               "A002=1|1|Вторая\r\nA001=0|0|Повтор\r\nкоротко\r\n"))));
    ASSERT_TRUE(
        writeFile(l + "Data/OldNews.txt", toCp1251(QStringLiteral("A000=0|2|Старая%\r\nA002=0|0|Уже видели\r\n"))));
    const News news(p, l);
    EXPECT_EQ(ids(news.unseen()), QStringList{QStringLiteral("A001")});

    // Acknowledging appends the new items without "%" and marks every older line with a trailing
    // "%" if it lacks one. Only then is News.txt deleted. history lists the newest first and sets
    // earlier from that "%".
    EXPECT_TRUE(news.acknowledge(news.unseen()));
    EXPECT_FALSE(QFile::exists(p + "Data/News.txt"));
    EXPECT_EQ(fromCp1251(readFile(l + "Data/OldNews.txt")),
              QStringLiteral("A000=0|2|Старая%\r\nA002=0|0|Уже видели%\r\nA001=0|0|Первая\r\n"));
    const std::vector<NewsItem> history = news.history();
    EXPECT_EQ(ids(history), (QStringList{QStringLiteral("A001"), QStringLiteral("A002"), QStringLiteral("A000")}));
    EXPECT_FALSE(history[0].earlier);
    EXPECT_TRUE(history[1].earlier);

    // Delivered again (or never deleted): nothing to show.
    ASSERT_TRUE(writeFile(p + "Data/News.txt", toCp1251(QStringLiteral("A001=0|0|Первая\r\n"))));
    // unseen filters against the seen list, not just the presence of News.txt, so a copy delivered
    // again stays hidden.
    EXPECT_TRUE(news.unseen().empty());
}

// Without write rights on Data the delete fails, yet acknowledge still reports success. The seen
// list alone then keeps the items from returning.
TEST(News, NewsThatCannotBeDeletedAreNotShownAgain)
{
    QTemporaryDir program, local;
    const QString p = program.path() + u'/', l = local.path() + u'/';
    ASSERT_TRUE(writeFile(p + "Data/News.txt", QByteArray("B001=0|0|Item one\r\nB002=0|0|Item two\r\n")));
    // Read and execute rights only: the folder can be listed, but News.txt cannot be removed from
    // it.
    QFile::setPermissions(p + "Data", QFile::ReadOwner | QFile::ExeOwner);
    const News news(p, l);
    EXPECT_EQ(news.unseen().size(), 2u);
    EXPECT_TRUE(news.acknowledge(news.unseen()));
    // Root deletes it all the same: put it back as the read-only folder would have kept it.
    if (!QFile::exists(p + "Data/News.txt")) {
        QFile::setPermissions(p + "Data", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(writeFile(p + "Data/News.txt", QByteArray("B001=0|0|Item one\r\nB002=0|0|Item two\r\n")));
    }
    EXPECT_TRUE(news.unseen().empty());
    // Write rights are given back so QTemporaryDir can remove the folder.
    QFile::setPermissions(p + "Data", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The same junk file serves as both lists, since the program and local folders are one here. It
// ends with lines holding only markers. The results are ignored; every call just has to return.
TEST(News, AnyBytesNeverCrash)
{
    QTemporaryDir dir;
    const QString p = dir.path() + u'/';
    QByteArray junk;
    for (int i = 0; i < 4096; ++i)
        junk += char((i * 7919) % 256);
    junk += "\r\nA001=1|9|@@@~~~%\r\nA002=0|0|~\r\n\xEF\xBB\xBF";
    ASSERT_TRUE(writeFile(p + "Data/News.txt", junk));
    ASSERT_TRUE(writeFile(p + "Data/OldNews.txt", junk));
    const News news(p, p);
    for (const NewsItem &item : news.unseen()) {
        newsPlainText(item);
        newsLink(item);
    }
    for (const NewsItem &item : news.history())
        newsPlainText(item);
    SUCCEED();
}

// Only the first line counts: a yyyy-MM-dd date, optionally followed by "=v" or "=v+" / "=+". A
// plain date later than the release is always due. "=v" is due only when first is true. A "+"
// mark, a date not after the release, an impossible date, a malformed date or trailing junk are
// never due.
TEST(UpdateNotice, FirstLineAndDueRule)
{
    struct Case {
        const char *file;
        bool first;
        const char *due; // the date announced, "" for none
    } cases[] = {
        {"2030-01-01\r\n", true, "2030-01-01"},
        {"2030-01-01\r\n", false, "2030-01-01"},
        {"2030-01-01=v\r\n", true, "2030-01-01"}, // "Напомнить позже": again after a restart
        {"2030-01-01=v\r\n", false, ""},
        {"2030-01-01=v+\r\n", true, ""}, // "Пропустить": never again
        {"2030-01-01=+\r\n", true, ""},
        {"2026-01-01\r\n", true, ""},               // as old as the program
        {"2025-12-31\r\n2030-01-01\r\n", true, ""}, // only the first line counts
        {"2030-01-01", true, "2030-01-01"},
        {"2030-02-30\r\n", true, ""},
        {"2030-1-01\r\n", true, ""},
        {"abc\r\n2030-01-01\r\n", true, ""},
        {"2030-01-01x\r\n", true, ""},
        {"\r\n", true, ""},
        {"", true, ""},
    };
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/up_dates.txt");
    for (const Case &c : cases) {
        ASSERT_TRUE(writeFile(path, c.file));
        const auto entry = readUpdateEntry(path);
        // The release date is fixed at 2026-01-01. The expected text is the announced date when
        // the notice is due, and empty otherwise.
        const bool due = entry && updateDue(*entry, QStringLiteral("2026-01-01"), c.first);
        EXPECT_EQ(due ? entry->date : QString(), QString::fromLatin1(c.due)) << c.file << c.first;
    }
    EXPECT_FALSE(readUpdateEntry(dir.path() + QStringLiteral("/missing.txt")));
    // programReleaseDate must be in the same yyyy-MM-dd form that the entries are compared
    // against.
    EXPECT_TRUE(QDate::fromString(programReleaseDate(), QStringLiteral("yyyy-MM-dd")).isValid());
}

// Later writes "=v"; Go and Skip both write "=v+". The answer replaces the first line's old mark
// and ends that line with "\r\n". The rest of the file stays byte for byte as it was. After any
// answer, the notice is not due on a later check.
TEST(UpdateNotice, AnswersMarkTheFirstLineOnly)
{
    struct Case {
        UpdateAnswer answer;
        const char *mark;
    } cases[] = {{UpdateAnswer::Later, "=v"}, {UpdateAnswer::Go, "=v+"}, {UpdateAnswer::Skip, "=v+"}};
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/up_dates.txt");
    for (const Case &c : cases) {
        ASSERT_TRUE(writeFile(path, "2030-01-01=v\n2029-01-01=v+\r\nrest"));
        ASSERT_TRUE(writeUpdateAnswer(path, QStringLiteral("2030-01-01"), c.answer));
        EXPECT_EQ(readFile(path), QByteArray("2030-01-01") + c.mark + "\r\n2029-01-01=v+\r\nrest");
        EXPECT_FALSE(updateDue(*readUpdateEntry(path), QStringLiteral("2026-01-01"), false));
    }
    // A newer date recorded while the notice was open is left for its own notice.
    ASSERT_TRUE(writeFile(path, "2031-01-01\r\n2030-01-01\r\n"));
    // The answer names 2030-01-01 but the first line holds 2031-01-01, so nothing is written, and
    // the call still reports success.
    ASSERT_TRUE(writeUpdateAnswer(path, QStringLiteral("2030-01-01"), UpdateAnswer::Skip));
    EXPECT_EQ(readFile(path), QByteArray("2031-01-01\r\n2030-01-01\r\n"));
}
