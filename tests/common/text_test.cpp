/*
 * Unit tests of pure text and number helpers. They cover the cp1251 conversion, taking fields and
 * tokens off the front of a string, the "@" and "|" record conventions, lists of values each
 * closed by "/", and number and date text. Each test calls the helpers directly and compares
 * results. No state is shared, so the tests can run in any order.
 */
#include "common/cp1251.h"
#include "common/numbers.h"
#include "common/text.h"

#include <gtest/gtest.h>

using namespace formia;

// Converting all 256 byte values to text and back must give the same bytes, one character per
// byte.
TEST(Cp1251, EveryByteRoundTrips)
{
    QByteArray all(256, Qt::Uninitialized);
    // static_cast keeps bytes above 127 where char is signed.
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<char>(i);
    const QString text = fromCp1251(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(toCp1251(text), all);
    EXPECT_EQ(fromCp1251("\xC0\xFF\xA8\xB8\xB9"), QStringLiteral("АяЁё№"));
    // A character the code page lacks comes back as "?", while the euro sign has a byte of its
    // own.
    EXPECT_EQ(toCp1251(QStringLiteral("Қ€")), QByteArray("?\x88"));
}

// takeField returns the text before the first "|" and removes it with the separator. A trailing
// "|" leaves an empty string, and taking from that gives an empty field.
TEST(takeField, SplitsRecordsAndLeavesMissingFieldsEmpty)
{
    QString line = QStringLiteral("12|Name|");
    EXPECT_EQ(takeField(line), QStringLiteral("12"));
    EXPECT_EQ(takeField(line), QStringLiteral("Name"));
    EXPECT_TRUE(line.isEmpty());
    EXPECT_EQ(takeField(line), QString());
    QString whole = QStringLiteral("no separator");
    // With false the field is returned and the string left as it was. Without a separator the
    // whole rest is the field.
    EXPECT_EQ(takeField(whole, false), QStringLiteral("no separator"));
    EXPECT_EQ(whole, QStringLiteral("no separator"));
    EXPECT_EQ(takeField(whole), QStringLiteral("no separator"));
    EXPECT_TRUE(whole.isEmpty());
    QString tok = QStringLiteral("a::b");
    // takeToken does the same with a separator of any length.
    EXPECT_EQ(takeToken(tok, u"::"), QStringLiteral("a"));
    EXPECT_EQ(tok, QStringLiteral("b"));
}

TEST(TextHelpers, SeparatorsAndLineBreaks)
{
    const QString multi = QStringLiteral("first\r\nsecond\r\n");
    // Each CR LF becomes "@", and restoreLineBreaks turns it back, so the pair round-trips.
    EXPECT_EQ(removeLineBreaks(multi), QStringLiteral("first@second@"));
    EXPECT_EQ(restoreLineBreaks(removeLineBreaks(multi)), multi);
    // Both the "|" field separator and the "@" line mark are dropped.
    EXPECT_EQ(removeSeparators(QStringLiteral("a|b@c")), QStringLiteral("abc"));
    // replaceAll searches again from the start; replaceEach makes one pass.
    EXPECT_EQ(replaceAll(QStringLiteral("aaaa"), QStringLiteral("aa"), QStringLiteral("a")), QStringLiteral("a"));
    // "aaaa" has two matches, at 0 and 2, each made "a" in one pass, giving "aa".
    EXPECT_EQ(replaceEach(QStringLiteral("aaaa"), QStringLiteral("aa"), QStringLiteral("a")), QStringLiteral("aa"));
    // The inserted ".." is not searched again, so the one dot becomes two and no more.
    EXPECT_EQ(replaceEach(QStringLiteral("a.b"), QStringLiteral("."), QStringLiteral("..")), QStringLiteral("a..b"));
    // A replacement equal to the pattern must still end rather than loop on the same match.
    EXPECT_EQ(replaceAll(QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(replaceAll(QStringLiteral("a-b-c"), QStringLiteral("-"), QString()), QStringLiteral("abc"));
}

// Every element is closed by "/"; element i is the text between the i-th and the (i+1)-th "/".
TEST(listElement, PerPageLists)
{
    const QString list = QStringLiteral("10/20/");
    EXPECT_EQ(listElement(list, 0), QStringLiteral("10"));
    EXPECT_EQ(listElement(list, 1), QStringLiteral("20"));
    EXPECT_EQ(listElement(list, 2), QString());
    // Text after the last "/" is no element.
    EXPECT_EQ(listElement(QStringLiteral("10"), 0), QString()); // not terminated: no element
    // An empty element reads as 0.
    EXPECT_EQ(listElementInt(QStringLiteral("/7/"), 0), 0);
    // The comma is the decimal separator here.
    EXPECT_EQ(listElementNumber(QStringLiteral("12,50/"), 0), 12.5);
    // Setting past the end pads with empty elements: index 2 of an empty list gives "//5/".
    EXPECT_EQ(setListElement(QString(), 2, QStringLiteral("5")), QStringLiteral("//5/"));
    EXPECT_EQ(setListElement(QStringLiteral("1/2/3/"), 2, QString()), QStringLiteral("1/2/"));
    // Emptying the last element also drops the empty ones before it: "1//3/" becomes "1/", not
    // "1//".
    EXPECT_EQ(setListElement(QStringLiteral("1//3/"), 2, QString()), QStringLiteral("1/"));
}

// Rounding goes half away from zero with a comma separator. 2.675 gives "2,68" although its binary
// value is slightly lower, -2.5 gives "-3", and -0.001 gives "0,00" with no minus sign.
TEST(Numbers, TextFormsAndFirstNumber)
{
    struct Case {
        double v;
        int dec;
        const char *text;
    } cases[] = {
        {12.5, 2, "12,50"},
        {2.675, 2, "2,68"},
        {-2.5, 0, "-3"},
        {0.5, 0, "1"},
        {1e15, 0, "1000000000000000"},
        {-0.001, 2, "0,00"},
        {1234567.891, 1, "1234567,9"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatNumber(c.v, c.dec), QString::fromLatin1(c.text)) << c.v;
    bool ok = false;
    EXPECT_EQ(parseNumber(QStringLiteral("12,50"), &ok), 12.5);
    EXPECT_TRUE(ok);
    EXPECT_EQ(parseNumber(QStringLiteral(" 12.5 "), &ok), 12.5);
    parseNumber(QStringLiteral("1x"), &ok);
    EXPECT_FALSE(ok);
    // 15 significant digits with the given separator and no trailing zeros: 0.1 + 0.2 gives "0,3",
    // not "0,300000000000000".
    EXPECT_EQ(formatSignificant(100.0 / 3 * 3 - 1e-13, 15, u'.'), QStringLiteral("99.9999999999999"));
    EXPECT_EQ(formatSignificant(0.1 + 0.2, 15, u','), QStringLiteral("0,3"));
    // The first run of digits in the text, or 0 when there is none.
    EXPECT_EQ(extractFirstNumber(QStringLiteral("ст. 154, п. 2")), 154);
    EXPECT_EQ(extractFirstNumber(QStringLiteral("none")), 0);
    // One-digit day and month are read, and formatDate pads them. A day the month lacks gives an
    // invalid date.
    EXPECT_EQ(formatDate(parseDate(QStringLiteral("1.2.2025"))), QStringLiteral("01.02.2025"));
    EXPECT_FALSE(parseDate(QStringLiteral("31.02.2025")).isValid());
}

// CR LF, CR and LF all end a line; empty lines and lines starting with "//" are dropped.
TEST(splitRecordLines, AnyLineEndSkipsEmptyAndComments)
{
    const QStringList lines = splitRecordLines(QStringLiteral("a\r\n\r\n// c\rb\nc"));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}
