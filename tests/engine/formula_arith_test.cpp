/*
 * Pins the text arithmetic evaluator, the writing and reading of numbers, and cell rounding to
 * fixed examples. It also checks the quick number routines against slower digit-based ones on
 * seeded random values, so every run repeats. eval() evaluates an expression, expects an Ok status
 * and returns the result as written text. Error cases call evaluateExpression directly instead.
 */
#include "engine/formula.h"
#include "engine/formula_arith.h"
#include "engine/rounding.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

using namespace formia;

namespace {

struct Case {
    const char *text;
    const char *result; // the written form of the evaluator's result
};

// The optional out parameter receives the whole result, so callers can inspect flags such as keep
// beyond the written value.
QString eval(const char *text, ArithmeticResult *out = nullptr)
{
    const ArithmeticResult r = evaluateExpression(QString::fromUtf8(text));
    if (out)
        *out = r;
    EXPECT_EQ(r.status, ArithmeticStatus::Ok) << text;
    return formulaNumberText(r.value);
}

} // namespace

// Each operation's result is written back into the text before the next step. For example,
// "1+(0-2)^2" becomes "1+-2^2"; the "-" is not the first character, so the base is 2 and the
// result is 1-4 = -3. The write-back keeps 15 significant digits, so 100/3 becomes
// 33.3333333333333 and times 3 gives 99.9999999999999. Division by zero gives 0, and an unreadable
// term counts as nothing.
TEST(FormulaArithmetic, RankSignAndWriteBack)
{
    const Case cases[] = {
        {"2+3*4", "14"},
        {"-2^2", "4"}, // the leading "-" belongs to the first operand
        {"0-2^2", "-4"},
        {"2^3^2", "64"}, // one rank, from the left
        {"10/4*2", "5"},
        {"1.5*10^2", "225"},
        {"7/0", "0"},
        {"0/0", "0"},
        {"5--3", "8"},
        {"5+-3", "2"},
        {"5---3", "2"},
        {"-5", "-5"},
        {"2*-3", "-6"},
        {"1-2*-3", "7"},
        {"2*-3*4", "-24"},   // "-6*4": the written-back "-" opens the text
        {"1+(0-2)^2", "-3"}, // "1+-2^2": the "-" is not the first character
        {"1-(0-2)^2", "5"},
        {"(0-3)*2", "-6"},
        {"2^(0-1)", "0.5"},
        {"100/3*3", "99.9999999999999"}, // 100/3 is written back with 15 digits
        {"1/3*3", "0.999999999999999"},
        {"2/3", "0.666666666666667"},
        {"0.1+0.2", "0.3"},
        {"0.00001*1.5", "0.000015"},
        {"1500000000*100000000000", "150000000000000000000"},
        {"0-1500000000*100000000000", "-150000000000000000000"},
        {"1500||200+5", "5"}, // a term with "|" is skipped
        {"abc+2", "2"},
        {"1.2.3*2", "0"},
        {"2)+1", "1"}, // a stray ")" spoils only its term
        {"", "0"},
        {"-", "0"},
        {"+7", "7"},
        {".5+5.", "5.5"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(eval(c.text), QString::fromUtf8(c.result)) << c.text;
}

// Function names are matched without regard to case. Arguments that do not read, a wrong count or
// an unknown name give 0 for that part, and an ITE beyond four parts ignores the rest.
TEST(FormulaArithmetic, Functions)
{
    const Case cases[] = {
        {"MIN(3,7)+MAX(2,9)", "12"}, {"min(4,1)", "1"},
        {"MAX(MIN(1,2),3)", "3"},    {"MAX(2*3,5)", "6"},
        {"MIN(1,2,3)", "0"}, // the right side "2,3" does not read
        {"IFZ(0,5)", "5"},           {"IFZ(2,5)", "2"},
        {"IFZ(1-1,0-4)", "-4"},      {"ITE(2>1,10,20)", "10"},
        {"ITE(2,2,10,20)", "10"},    {"ITE(2,3,10,20)", "20"},
        {"ITE(1>=2,10,20)", "20"},   {"ITE(2>=2,10,20)", "10"},
        {"ITE(1<=1,10,20)", "10"},   {"ITE(1<>1,10,20)", "20"},
        {"ITE(1<2,10,20)", "10"},    {"ITE(1=1,10,20,30)", "10"}, // further parts are ignored
        {"ITE(2,3)", "0"},           {"ITE(2>3,4)", "0"},
        {"ITE(1=2,5,-)", "0"}, // with "=" the dash counts 0 and nothing is kept
        {"XYZ(1,2)+3", "3"},         {"2*(3+4)", "14"},
        {"ABS(0-5)", "-5"}, // no comma: a plain group, "ABS-5" is "ABS" (0) minus 5
        {"(1(2,3))", "0"},           {"((2))*((3))", "6"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(eval(c.text), QString::fromUtf8(c.result)) << c.text;
    // With no comma, ABS(0-5) is only a group, so the text reads as "ABS" (0) minus 5 plus 5,
    // which is 0.
    EXPECT_EQ(eval("ABS(0-5)+5"), QStringLiteral("0"));
}

// Keep is set only when a comparison other than "=" fails and the else branch is "-". "1>2" and
// "3<>3" fail, so they keep. "1<2" holds, "1=2" uses "=", and the four-part "ITE(1,2,5,-)" has no
// comparison operator, so none of these three keep.
TEST(FormulaArithmetic, KeptBranchOnlyWithComparison)
{
    ArithmeticResult r;
    eval("ITE(1>2,5,-)", &r);
    EXPECT_TRUE(r.keep);
    eval("1+ITE(3<>3,5,-)", &r);
    EXPECT_TRUE(r.keep);
    eval("ITE(1<2,5,-)", &r);
    EXPECT_FALSE(r.keep);
    eval("ITE(1=2,5,-)", &r);
    EXPECT_FALSE(r.keep);
    eval("ITE(1,2,5,-)", &r);
    EXPECT_FALSE(r.keep);
}

// Results beyond the long double range, a zero base with a negative power and a root of a negative
// number all report Overflow, as does a run of 5000 nines. A value too small to hold reads as 0
// instead of failing.
TEST(FormulaArithmetic, FaultsAndMissingParenthesis)
{
    for (const char *text : {"9^9^9^9^9", "10^5000", "0^(0-1)", "(0-8)^0.5", "10^4000*10^4000"}) {
        const ArithmeticResult r = evaluateExpression(QString::fromLatin1(text));
        EXPECT_EQ(r.status, ArithmeticStatus::Overflow) << text;
    }
    EXPECT_EQ(evaluateExpression(QString(5000, u'9')).status, ArithmeticStatus::Overflow);
    EXPECT_EQ(formulaNumberText(evaluateExpression(QStringLiteral("0.") + QString(5000, u'0') + u'1').value),
              QStringLiteral("0"));
    // Within the extended range the result is written out in full.
    const ArithmeticResult big = evaluateExpression(QStringLiteral("10^400"));
    // 10^400 lies inside the long double range, so it is written in full with no exponent.
    ASSERT_EQ(big.status, ArithmeticStatus::Ok);
    EXPECT_EQ(formulaNumberText(big.value), QStringLiteral("1") + QString(400, u'0'));
    for (const char *text : {"(1+2", "MIN(1,(2", "((("})
        EXPECT_EQ(evaluateExpression(QString::fromLatin1(text)).status, ArithmeticStatus::MissingParenthesis) << text;
}

// Negative zero is written as "0". Writing keeps 15 significant digits, so 123456789012345678
// becomes 123456789012346000.
TEST(FormulaArithmetic, WrittenNumbers)
{
    EXPECT_EQ(formulaNumberText(0.0L), QStringLiteral("0"));
    EXPECT_EQ(formulaNumberText(-0.0L), QStringLiteral("0"));
    EXPECT_EQ(formulaNumberText(1e-20L), QStringLiteral("0.00000000000000000001"));
    EXPECT_EQ(formulaNumberText(-1.5e20L), QStringLiteral("-150000000000000000000"));
    EXPECT_EQ(formulaNumberText(123456789012345678.0L), QStringLiteral("123456789012346000"));
    EXPECT_EQ(formulaNumberText(-12.5L), QStringLiteral("-12.5"));

    long double v = 0;
    bool overflow = false;
    EXPECT_TRUE(readFormulaNumber("-12.50", &v));
    EXPECT_EQ(v, -12.5L);
    EXPECT_TRUE(readFormulaNumber("12345678901234567890123.5", &v));
    EXPECT_NEAR(static_cast<double>(v), 1.2345678901234568e22, 1e7);
    // Only an optional leading "-", digits and at most one point are read. Exponents, "+", spaces
    // and a bare sign or point fail, and none of these failures sets the overflow flag.
    for (const char *bad : {"", "-", ".", "1.2.3", "1e5", "+1", "--1", "1-", " 1"})
        EXPECT_FALSE(readFormulaNumber(bad, &v, &overflow)) << bad;
    EXPECT_FALSE(overflow);
}

// Cells use a comma separator and round halves away from zero, so 2.675 gives 2,68. With a length
// of 6 and 2 decimals the integer part is cut to 4 characters: 12345.678 gives 1234,68, and the
// minus sign takes one of those places, giving -123,68. A value that rounds to zero gives empty
// text, and a length of -1 means no cut.
TEST(CellRounding, DecimalsCutAndZero)
{
    struct R {
        long double value;
        int dec;
        int len;
        const char *text;
    };
    const R cases[] = {
        {12345.678L, 2, 6, "1234,68"}, // the integer part cut to Длина - Дроб characters
        {-12345.678L, 2, 6, "-123,68"},
        {0.001L, 2, 6, ""},
        {-0.004L, 2, -1, ""},
        {0.005L, 2, -1, "0,01"},
        {2.675L, 2, -1, "2,68"},
        {-2.675L, 2, -1, "-2,68"},
        {9.995L, 2, 8, "10,00"},
        {1234567.891L, 2, 18, "1234567,89"},
        {1.5L, 3, 15, "1,500"},
        {2.5L, 0, 2, "3"}, // whole numbers are not cut
        {-2.5L, 0, -1, "-3"},
        {2.4999L, 0, -1, "2"},
        {-0.4L, 0, -1, "0"},
        {123456.0L, 0, 3, "123456"},
    };
    for (const R &c : cases)
        EXPECT_EQ(roundCellValue(c.value, c.dec, c.len), QString::fromUtf8(c.text))
            << static_cast<double>(c.value) << " dec " << c.dec << " len " << c.len;

    // cutToCell cuts without rounding, so ",678" becomes ",67". A zero cell is blanked unless it
    // carries the VatRate tag, and inner spaces are removed.
    EXPECT_EQ(cutToCell(QStringLiteral("12345,678"), 2, 6), QStringLiteral("1234,67"));
    EXPECT_EQ(cutToCell(QStringLiteral("0,00"), 2, 6), QString());
    EXPECT_EQ(numberCellText(QStringLiteral("0"), FieldTag::None), QString());
    EXPECT_EQ(numberCellText(QStringLiteral("0"), FieldTag::VatRate), QStringLiteral("0"));
    EXPECT_EQ(numberCellText(QStringLiteral(" 1 200 "), FieldTag::None), QStringLiteral("1200"));
}

// The null environment answers every reference as empty, which counts 0, so "100.00.010*2+5" gives
// 5. With no decimals, 10/4 = 2.5 rounds to 3.
TEST(CellRounding, FieldFormulaResultText)
{
    struct F {
        const char *formula;
        int dec;
        int len;
        int tag;
        const char *text;
    };
    const F cases[] = {
        {"12345.678", 2, 6, 0, "1234,68"},
        {"0.001", 2, 6, 0, ""},
        {"2-2", 0, 10, 0, ""},
        {"2-2", 0, 10, 15, "0"}, // TAG 15 holds its zero
        {"10/4", 0, 10, 0, "3"},
        {"=7*3", 0, 10, 0, "21"},
        {"100.00.010*2+5", 0, 10, 0, "5"}, // a cell nobody holds counts 0
    };
    NullFormulaEnvironment env;
    for (const F &c : cases) {
        const FormulaTarget t{FieldKind::Number, c.dec, c.len, fieldTag(c.tag), false};
        const FormulaOutcome o = evaluateFieldFormula(QString::fromUtf8(c.formula), t, env);
        EXPECT_EQ(o.status, FormulaStatus::Stored) << c.formula;
        EXPECT_EQ(o.text, QString::fromUtf8(c.text)) << c.formula;
    }
}

// The quick scaling of written-back numbers gives the digits of the exact value rounded half
// away from zero (values within a hair of a half may go either way and are left out).
TEST(FormulaArithmetic, WrittenDigitsAgreeWithExactValue)
{
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> mantissa(1, 10);
    std::uniform_int_distribution<int> exponent(-14, 42);
    int compared = 0;
    for (int i = 0; i < 20000; ++i) {
        long double v = mantissa(gen) * std::pow(10.0L, exponent(gen));
        if (i % 3 == 0)
            v = std::round(v * 100) / 100; // cents, as cells hold them
        if (v == 0)
            continue;
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 19);
        *r.ptr = '\0';
        const std::string exact(buf);
        // to_chars gives "d.ddd...e±x" with 19 digits after the point. The first digit and the
        // next 14 make the 15 expected digits, and the following five digits form the tail that
        // decides the rounding.
        std::string digits = exact.substr(0, 1) + exact.substr(2, 14);
        int exactExp = std::atoi(buf + exact.find('e') + 1);
        const int tail = std::atoi(exact.substr(16, 5).c_str());
        // A tail within 50 of 50000 lies too near a half to say which way it goes, so that value
        // is skipped.
        if (std::abs(tail - 50000) < 50)
            continue;
        // Rounds the 15 digits up with carry. If all are nines, for example 9.99999999999999951,
        // they become 100000000000000 and the exponent grows by one.
        if (tail >= 50000) {
            int k = 14;
            while (k >= 0 && digits[k] == '9')
                digits[k--] = '0';
            if (k < 0) {
                digits.pop_back();
                digits.insert(digits.begin(), '1');
                ++exactExp;
            } else {
                ++digits[k];
            }
        }
        char quick[15];
        const int e = significantDigits(v, 15, quick);
        EXPECT_EQ(std::string(quick, 15) + "e" + std::to_string(e), digits + "e" + std::to_string(exactExp)) << buf;
        ++compared;
    }
    // Almost all draws must be compared, so the skips cannot hide the check.
    EXPECT_GT(compared, 18000);
}

// The compiled arithmetic reads a written-back result without its text: over every magnitude
// the number must be the one the text reads back as, overflow of huge texts included.
TEST(FormulaArithmetic, WrittenBackNumberIsWhatTheTextReadsAs)
{
    // The reference value is what appendFormulaNumber writes and readFormulaNumber reads back.
    // Text that does not read counts 0, and the result must match down to the sign of zero.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-40, 40);
    for (int i = 0; i < 40000; ++i) {
        long double v = static_cast<long double>(mantissa(rng)) * std::pow(10.0L, exponent(rng));
        if (i % 7 == 0)
            v = std::round(v * 100) / 100; // cents
        if (i % 2)
            v = -v;
        std::string text;
        appendFormulaNumber(text, v);
        long double expected = 0;
        bool expectedOverflow = false;
        if (!readFormulaNumber(text, &expected, &expectedOverflow))
            expected = 0;
        bool overflow = false;
        const long double got = writtenBackNumber(v, &overflow);
        ASSERT_EQ(overflow, expectedOverflow) << text;
        ASSERT_TRUE(got == expected && std::signbit(got) == std::signbit(expected)) << text;
    }
    bool overflow = false;
    // 1e4000 is still within range, so it comes back unchanged with no overflow.
    EXPECT_EQ(writtenBackNumber(1e4000L, &overflow), 1e4000L);
    EXPECT_FALSE(overflow);
}

// The quick rounding of a computed number must give the text the digit rule gives, halves and
// binary noise (2.675, 1.005) included.
TEST(CellRounding, QuickDecimalsAgreeWithTheDigits)
{
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> exponent(-6, 14);
    std::uniform_int_distribution<int> decimals(1, 9);
    int checked = 0;
    for (int i = 0; i < 200000; ++i) {
        const int dec = decimals(rng);
        long double v = static_cast<long double>(unit(rng)) * std::pow(10.0L, exponent(rng));
        // Draws exact multiples of the unit, exact halves and values squeezed through a double,
        // the cases most likely to round differently.
        switch (i % 4) {
        case 0: v = std::round(v * std::pow(10.0L, dec)) / std::pow(10.0L, dec); break;          // exact units
        case 1: v = (std::floor(v * std::pow(10.0L, dec)) + 0.5L) / std::pow(10.0L, dec); break; // halves
        case 2: v = static_cast<double>(v); break;                                               // what a double holds
        default: break;
        }
        if (i % 3 == 0)
            v = -v;
        ASSERT_EQ(fixedDecimalText(v, dec), fixedDecimalTextByDigits(v, dec)) << static_cast<double>(v) << " " << dec;
        ++checked;
    }
    // Fixed values whose binary forms sit just below or above a half, plus a tiny value, negative
    // zero and a large value near a half.
    for (const long double v : {2.675L, 1.005L, 0.125L, -0.125L, 1e-20L, -0.0L, 999999999999.995L})
        for (int dec = 1; dec <= 4; ++dec)
            EXPECT_EQ(fixedDecimalText(v, dec), fixedDecimalTextByDigits(v, dec));
    EXPECT_EQ(fixedDecimalText(static_cast<double>(2.675), 2), fixedDecimalTextByDigits(static_cast<double>(2.675), 2));
    EXPECT_EQ(checked, 200000);
}
