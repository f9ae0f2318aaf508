#include "print/print_adjustments.h"

#include "common/numbers.h"
#include "common/text.h"
#include "catalogue/catalogue.h"
#include "print/page_layout.h"

#include <cmath>

namespace formia {

double OffsetStep(bool shift, bool ctrl)
{
    if (ctrl)
        return 0.1;
    return shift ? 5.0 : 0.5;
}

namespace {

QString number(double v)
{
    const double r = RoundHalfAway(v, 2);
    return r == 0 ? QStringLiteral("0") : FormatSignificant(r, 15, QLatin1Char(','));
}

} // namespace

QString ShiftPageOffset(const QString &list, int page, double deltaMm)
{
    // A plain number without "/" is element 0 of its list.
    QString l = list;
    if (!l.isEmpty() && !l.contains(QLatin1Char('/')))
        l += QLatin1Char('/');
    return SetExDef(l, page, number(PageListNumber(l, page) + deltaMm));
}

QString PageMarginsList(const std::vector<double> &margins)
{
    QString out;
    for (double m : margins)
        out += number(m) + QLatin1Char('/');
    return out;
}

std::vector<double> PageMargins(const QString &list, int pageCount)
{
    std::vector<double> out;
    for (int p = 0; p < pageCount; ++p)
        out.push_back(PageListNumber(list, p));
    return out;
}

FormAdjustments AdjustmentsOf(Catalogue &cat, int formN, int prilN, const QString &dopKey)
{
    FormAdjustments a;
    auto take = [&a](auto &r) {
        a.copyDX = &r.copyDx;
        a.copyDY = &r.copyDy;
        a.blankDX = &r.blankDx;
        a.blankDY = &r.blankDy;
    };
    if (dopKey.isEmpty()) {
        if (const int i = cat.GetPrilIndex(formN, prilN); i >= 0)
            take(cat.prils(formN)[i]);
    } else if (const int i = DopRecordIndex(cat, formN, prilN, dopKey); i >= 0) {
        take(cat.dops(formN)[i]);
    }
    return a;
}

bool SaveAdjustments(Catalogue &cat, int formN, int verN, const QString &dopKey)
{
    return dopKey.isEmpty() ? cat.SavePrils(formN, verN) : cat.SaveDops(formN, verN);
}

OffsetBoxes OffsetBoxesOf(double dx, double dy)
{
    OffsetBoxes b;
    (dx < 0 ? b.left : b.right) = std::abs(dx);
    (dy < 0 ? b.up : b.down) = std::abs(dy);
    return b;
}

double OffsetFromBox(double current, double box, double opposite, bool negative)
{
    if (box == 0 && opposite != 0)
        return current;
    return negative ? -box : box;
}

QChar PrintBoxKey(QChar typed, bool minus)
{
    static const QString comma = QStringLiteral("./<>?БЮбю,");
    if (comma.contains(typed))
        return QLatin1Char(',');
    if (typed.isDigit() || (minus && typed == QLatin1Char('-')))
        return typed;
    return {};
}

QString MillimetreText(double mm)
{
    return QString::number(RoundHalfAway(mm, 2), 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

double MillimetreValue(const QString &text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

} // namespace formia
