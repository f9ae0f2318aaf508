// The calculator's result texts and the keys its expression takes.
#include "reference/calculator.h"

#include <gtest/gtest.h>

using namespace formia;

// A space groups thousands, a comma marks decimals, "- " precedes negatives, and a zero result
// shows as empty text. A failure shows ">> Ашыпка" with ok false.
TEST(Calculator, ResultTexts)
{
    const struct {
        const char *expression;
        const char *shown;
        bool ok;
    } cases[] = {
        {"2+3*4", "14", true},
        {"(2+3)*4", "20", true},
        {"1234567", "1 234 567", true},
        {"10/4", "2,5", true},
        {"2^10", "1 024", true},
        {"0", "", true},
        {"5-5", "", true},
        {" 1 000 + 1 ", "1 001", true}, // blanks do not count
        {"-1234.5", "- 1 234,5", true},
        {"1/3", "0,333333333333333", true},
        {"9^99999", ">> Ашыпка", false},
        {"(2+3", ">> Ашыпка", false},
    };
    for (const auto &c : cases) {
        const CalculatorResult r = calculateExpression(QString::fromUtf8(c.expression));
        EXPECT_EQ(r.text, QString::fromUtf8(c.shown)) << c.expression;
        EXPECT_EQ(r.ok, c.ok) << c.expression;
    }
}

TEST(Calculator, TypedKeys)
{
    const struct {
        char16_t typed;
        char16_t taken; // 0: dropped
    } cases[] = {
        {u'б', u'.'}, {u'Б', u'.'}, {u'ю', u'.'}, {u',', u'.'}, {u'<', u'.'}, {u'>', u'.'},
        {u'.', u'.'}, {u'x', u'*'}, {u'X', u'*'}, {u'7', u'7'}, {u'^', u'^'}, {u'(', u'('},
        {u'/', u'/'}, {u'a', 0},    {u'ж', 0},    {u' ', 0},    {u'=', 0},    {u'٣', 0},
    };
    // Cyrillic б, Б and ю, the comma and the angle brackets all become the decimal point, and x or
    // X becomes "*". Other letters, blanks, "=" and non-ASCII digits give an empty QChar.
    for (const auto &c : cases)
        EXPECT_EQ(calculatorKey(QChar(c.typed)), c.taken ? QChar(c.taken) : QChar()) << int(c.typed);
    // A cell's text loses its group spaces, and its comma becomes a point.
    EXPECT_EQ(calculatorExpressionOfCell(QStringLiteral("1 234,50")), QStringLiteral("1234.50"));
}
