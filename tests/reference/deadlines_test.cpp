// Filing deadlines: the first column built from the forms field, the file and its changes.
#include "catalogue/codec.h"
#include "common/cp1251.h"
#include "common/messages.h"
#include "reference/deadlines.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace formia;
using namespace formia::test;

namespace {

// 100.00 and 100.01 share a name, 200.00 has another; 910.00 a two-line one.
QString demoName(int declaration, int appendix)
{
    if (declaration == 100 && (appendix == 0 || appendix == 1))
        return QStringLiteral("ДЕКЛАРАЦИЯ по КПН");
    if (declaration == 200 && appendix == 0)
        return QStringLiteral("декларация по ИПН");
    if (declaration == 910 && appendix == 0)
        return QStringLiteral("УПРОЩЁННАЯ ДЕКЛАРАЦИЯ\r\nдля малого бизнеса");
    if (declaration == 1001 && appendix == 0)
        return QStringLiteral("НАЛОГОВОЕ ЗАЯВЛЕНИЕ");
    return {};
}

Deadline entry(const QString &forms, const QString &submission = {})
{
    Deadline d;
    d.forms = forms;
    d.submission = submission;
    return d;
}

} // namespace

TEST(Deadlines, FirstColumnFromTheFormsField)
{
    const struct {
        const char *forms;
        const char *shown;
    } cases[] = {
        // Appendices that share a name are one group; groups apart by an empty line.
        {"100, 100.01 200",
         "Форма 100.00\r\nФорма 100.01\r\nДекларация по кпн\r\n\r\nФорма 200.00\r\nДекларация по ипн"},
        // Padded to three digits, ".00" after a bare number; not in the catalogue: no name.
        {"1", "Форма 001.00\r\n"},
        // Runs of separators count once; a repeated number is listed once.
        {" ,,910 ,  910.00,", "Форма 910.00\r\nУпрощённая декларация для малого бизнеса"},
        // A four-digit application number is its own declaration, not form 100.
        {"1001", "Форма 1001.00\r\nНалоговое заявление"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(deadlineFormsText(QString::fromUtf8(c.forms), demoName), QString::fromUtf8(c.shown)) << c.forms;
}

TEST(Deadlines, MonthsWrapAround)
{
    EXPECT_EQ(stepMonth(12, 1), 1);
    EXPECT_EQ(stepMonth(1, -1), 12);
    EXPECT_EQ(stepMonth(7, 1), 8);
    EXPECT_EQ(deadlineMonthName(1), QStringLiteral("Январь"));
    EXPECT_EQ(deadlineMonthShort(12), QStringLiteral("Дек"));
}

TEST(Deadlines, FileRoundTripSkipsMeaninglessMonthsAndKeepsLineBreaks)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/Data/Sroks.dat");
    QDir().mkpath(dir.path() + QStringLiteral("/Data"));
    const QByteArray body =
        toCp1251(QStringLiteral("8|910|до 15 августа@следующего года|до 25 августа|ст. 424|ст. 425\r\n"
                                "\r\n"
                                "13|200|x|x|x|x\r\n"
                                "0|200|x|x|x|x\r\n"
                                "abc|200|x|x|x|x\r\n"
                                "1|300\r\n"));
    ASSERT_EQ(encodeAndSave(file, body, 0, false), CodecStatus::Ok);
    Deadlines d;
    ASSERT_TRUE(d.load(dir.path()));
    ASSERT_EQ(d.count(8), 1);
    EXPECT_EQ(d.month(8)[0].submission, QStringLiteral("до 15 августа\r\nследующего года"));
    EXPECT_EQ(d.month(8)[0].paymentArticles, QStringLiteral("ст. 425"));
    ASSERT_EQ(d.count(1), 1);
    EXPECT_EQ(d.month(1)[0].forms, QStringLiteral("300"));
    EXPECT_TRUE(d.month(1)[0].payment.isEmpty()); // missing trailing fields read as empty
    int total = 0;
    for (int m = 1; m <= 12; ++m)
        total += d.count(m);
    EXPECT_EQ(total, 2);

    // Written month by month with the header and a plain body; "|" and "@" typed into a text
    // cannot break the record.
    Deadline typed = entry(QStringLiteral("  200 "), QStringLiteral("до 15-го | месяца@\nвторая строка "));
    typed.submissionArticles = QStringLiteral("ст.\n 1");
    ASSERT_TRUE(d.add(3, typed));
    const QByteArray stored = readFile(file);
    EXPECT_TRUE(stored.startsWith(codecHeader()));
    EXPECT_EQ(fromCp1251(loadAndDecode(file, false, 0)),
              QStringLiteral("1|300||||\r\n"
                             "3|200|до 15-го  месяца@вторая строка||ст.  1|\r\n"
                             "8|910|до 15 августа@следующего года|до 25 августа|ст. 424|ст. 425\r\n"));

    // A Kazakh letter is kept (UTF-8 after a mark) instead of turning into "?".
    ASSERT_TRUE(d.edit(3, 0, entry(QStringLiteral("200"), QStringLiteral("қазан"))));
    Deadlines again;
    ASSERT_TRUE(again.load(dir.path()));
    EXPECT_EQ(again.month(3)[0].submission, QStringLiteral("қазан"));
    EXPECT_EQ(again.month(8), d.month(8));

    ASSERT_TRUE(again.remove(3, 0));
    ASSERT_TRUE(d.load(dir.path()));
    EXPECT_EQ(d.count(3), 0);
    EXPECT_FALSE(d.remove(3, 0));
    EXPECT_FALSE(d.edit(13, 0, entry(QStringLiteral("1"))));
}

TEST(Deadlines, MissingFileIsEmptyAndAnUnreadableOneIsNeverOverwritten)
{
    RecordingMessages msgs;
    ScopedMessages scoped(&msgs);
    QTemporaryDir dir;
    Deadlines d;
    EXPECT_TRUE(d.load(dir.path()));
    EXPECT_TRUE(d.empty());
    EXPECT_TRUE(msgs.shown.empty());

    // A folder in place of the file cannot be read.
    QDir().mkpath(dir.path() + QStringLiteral("/Data/Sroks.dat"));
    EXPECT_FALSE(d.load(dir.path()));
    EXPECT_TRUE(d.empty());
    ASSERT_FALSE(msgs.shown.empty());
    EXPECT_EQ(msgs.shown.back().text,
              QStringLiteral("Не удалось загрузить список сроков\r\nпредоставления форм налоговой отчётности."));
    EXPECT_EQ(msgs.shown.back().caption, QStringLiteral("Предупреждение"));
    EXPECT_FALSE(d.add(1, entry(QStringLiteral("910"))));
    EXPECT_TRUE(d.empty());
    EXPECT_TRUE(QFileInfo(d.fileName()).isDir());
}

TEST(Deadlines, AFailedSaveLeavesTheListsAsTheFileIs)
{
    RecordingMessages msgs;
    ScopedMessages scoped(&msgs);
    QTemporaryDir dir;
    // "Data" is a file: nothing can be written under it, whatever the rights of the test.
    ASSERT_TRUE(writeFile(dir.path() + QStringLiteral("/Data"), "x"));
    Deadlines d;
    ASSERT_TRUE(d.load(dir.path()));
    EXPECT_FALSE(d.add(5, entry(QStringLiteral("910"))));
    EXPECT_EQ(d.count(5), 0);
    ASSERT_FALSE(msgs.shown.empty());
    EXPECT_EQ(msgs.shown.back().caption, QStringLiteral("Ошибка сохранения файла"));
}
