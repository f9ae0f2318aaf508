#include "print/print_adjustments.h"

#include "common/numbers.h"
#include "common/text.h"
#include "print/page_layout.h"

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

} // namespace formia
