// Column totals keep the numbers and running sums of a column's entries: after any mix of
// changed, added, removed and shared entries the total must be the very double that adding
// every admitted entry in line order gives.
#include "engine/cell_display.h"
#include "engine/field_facts.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <random>

using namespace formia;

namespace {

double plainTotal(const QStringList &values, FieldTag tag)
{
    double sum = 0;
    for (qsizetype i = 1; i < values.size(); ++i)
        if (const double n = cellNumber(values[i]); totalAdmits(tag, n))
            sum += n;
    return sum;
}

} // namespace

TEST(ColumnNumbers, TotalIsTheInOrderSumAfterEveryKindOfChange)
{
    std::mt19937 rng(11);
    const QStringList texts{QString(),
                            QStringLiteral("0"),
                            QStringLiteral("0,1"),
                            QStringLiteral("0,2"),
                            QStringLiteral("-3,3"),
                            QStringLiteral("1 000,07"),
                            QStringLiteral("12345678901,23"),
                            QStringLiteral("abc"),
                            QStringLiteral("-0,01")};
    for (const FieldTag tag : {FieldTag::None, FieldTag::PositiveOnly, FieldTag::NegativeOnly}) {
        ColumnNumbers numbers;
        QStringList values{QString()};
        for (int step = 0; step < 3000; ++step) {
            const int what = int(rng() % 10);
            if (what < 5 || values.size() < 3) {
                values.append(texts[rng() % texts.size()]);
            } else if (what < 8) {
                values[1 + rng() % (values.size() - 1)] = texts[rng() % texts.size()];
            } else if (what == 8) {
                values.removeAt(1 + rng() % (values.size() - 1));
            } else {
                // A fresh buffer with the same text as before: the number is read again.
                const qsizetype i = 1 + rng() % (values.size() - 1);
                values[i] = QString(values[i].constData(), values[i].size());
            }
            if (step % 3 == 0)
                numbers.at(values, 1 + rng() % (values.size() - 1));
            ASSERT_EQ(numbers.total(values, tag), plainTotal(values, tag)) << step;
        }
    }
}
