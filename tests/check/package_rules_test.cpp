#include "project/package_rules.h"

#include <gtest/gtest.h>

#include <QHash>

using namespace formia;

namespace {

// The conditions of the packages' check scripts: a comparison is 1 or 0, "*" joins as "and",
// "+" as "or" (or counts with "=N"), '' is the empty value.
TEST(PackageScriptCondition, EvaluatesTheScriptLanguage)
{
    const QHash<QString, QString> cells{{QStringLiteral("A"), QStringLiteral("100")},
                                        {QStringLiteral("B"), QStringLiteral("60")},
                                        {QStringLiteral("C"), QStringLiteral("40")},
                                        {QStringLiteral("D"), QStringLiteral("1 500,5")},
                                        {QStringLiteral("T"), QStringLiteral("текст")}};
    const auto lookup = [&](const QString &cell) { return ScriptValue{cells.value(cell)}; };
    struct Case {
        const char *condition;
        double result;
    } cases[] = {
        {"({A}<>'') * ({A}<>{B}+{C})", 0}, // comparisons bind loosest: A <> (B + C)
        {"({A}<>'') * ({A}<>{B}+{B})", 1},
        {"({A}<>'') + ({A}-({B}+{C})<>0)=2", 0},
        {"({E}='') + ({A}>{B})=2", 1},     // a field not filled is empty
        {"{E}=0", 0},                      // ...and not zero
        {"{E}+5=5", 1},                    // though it counts 0 in arithmetic
        {"{A}/{E}=0", 1},                  // a division by zero gives 0
        {"{D}=1500.5", 1},                 // thousands spaces and a decimal comma
        {"{T}<>''", 1},
        {"{T}='текст'", 1},
        {"-{A}+2*{C}=-20", 1},
        {"(({A}>1))", 1},
    };
    for (const Case &c : cases) {
        double r = -1;
        ASSERT_TRUE(evaluateScriptCondition(QString::fromUtf8(c.condition), lookup, &r)) << c.condition;
        EXPECT_EQ(r, c.result) << c.condition;
    }
}

TEST(PackageScriptCondition, NamesWhereATextDoesNotParse)
{
    struct Case {
        const char *condition;
        int position;
    } cases[] = {{"({A}=1", 6}, {"{A}=checkIin({B})", 4}, {"{A}='x", 4}, {"{A}=1)", 5}, {"", 0}};
    for (const Case &c : cases) {
        int at = -1;
        EXPECT_FALSE(evaluateScriptCondition(QString::fromUtf8(c.condition), {}, nullptr, &at)) << c.condition;
        EXPECT_EQ(at, c.position) << c.condition;
    }
}

} // namespace

#include "project/package_charges.h"

namespace {

// get_date(25, period_quarter*3+N, period_year): months past December run into the next year.
TEST(PackageCharges, DueDateOfAQuarter)
{
    struct Case {
        int day, offset, quarter, year;
        const char *due;
    } cases[] = {
        {25, -1, 3, 2026, "25.08.2026"}, {25, 0, 3, 2026, "25.09.2026"}, {25, 1, 4, 2026, "25.01.2027"},
        {25, 2, 4, 2026, "25.02.2027"},  {31, -1, 1, 2026, "28.02.2026"}, {25, 0, 0, 2026, ""},
        {25, 0, 5, 2026, ""},           {25, 0, 2, 0, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(chargeDueDate(c.day, c.offset, c.quarter, c.year), QString::fromUtf8(c.due))
            << c.offset << " " << c.quarter << " " << c.year;
}

} // namespace
