/*
 * Checks that LinkIndex::candidateNames agrees with formulaUsesName. For every sample formula and
 * every name, a name is among the candidates exactly when the formula uses it as a whole token, so
 * the index neither misses a use nor offers an extra one. The names include fragments such as
 * 00.001A and 01.gC, and both the d-prefixed and plain forms of one name, so matches inside longer
 * tokens are covered too.
 */
#include "engine/formula_refs.h"
#include "engine/link_index.h"

#include <gtest/gtest.h>

using namespace formia;

TEST(LinkIndex, CandidatesCoverEveryWholeTokenUse)
{
    // The formulas mix a suffix after '@', function calls, a brace filter, a bracketed reference
    // with options, a leading '=' and an 'x' prefix.
    const QString formulas[] = {
        QStringLiteral("100.00.001A@2+d100.02.005A1*100.01.gC"),
        QStringLiteral("ITE(100.00.010>=0,100.00.011,-)"),
        QStringLiteral("MIN(300.00.015{300.01.gB=1},[300.00.020,sy])"),
        QStringLiteral("=1001.00.001_+x100.00.002"),
    };
    const QString names[] = {
        QStringLiteral("100.00.001A"),  QStringLiteral("100.00.001"),   QStringLiteral("d100.02.005A1"),
        QStringLiteral("100.02.005A1"), QStringLiteral("100.01.gC"),    QStringLiteral("100.00.010"),
        QStringLiteral("100.00.011"),   QStringLiteral("300.00.015"),   QStringLiteral("300.01.gB"),
        QStringLiteral("300.00.020"),   QStringLiteral("1001.00.001_"), QStringLiteral("100.00.002"),
        QStringLiteral("00.001A"),      QStringLiteral("01.gC"),
    };
    for (const QString &formula : formulas) {
        const auto candidates = LinkIndex::candidateNames(formula);
        for (const QString &name : names) {
            const bool indexed = std::find(candidates.begin(), candidates.end(), name) != candidates.end();
            EXPECT_EQ(indexed, formulaUsesName(formula, name)) << formula.toStdString() << " / " << name.toStdString();
        }
    }
}
