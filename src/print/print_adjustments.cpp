/*
 * Reads and edits the per-page print adjustments kept in a form's catalogue record, and converts
 * them to and from the values shown in the print dialog's boxes and cells. adjustmentsOf returns
 * pointers to the four lists of an appendix or additional-form record. Callers change those lists
 * through shiftPageOffset and pageMarginsList and then write the same kind of record back with
 * saveAdjustments, chosen by the same line key. Numbers are rounded to two decimals and written
 * with a decimal comma.
 */
#include "print/print_adjustments.h"

#include "catalogue/catalogue.h"
#include "common/numbers.h"
#include "common/text.h"
#include "print/page_layout.h"

#include <cmath>

namespace formia {

double offsetStep(bool shift, bool ctrl)
{
    // Ctrl wins over Shift, so pressing both gives 0.1 mm.
    if (ctrl)
        return 0.1;
    return shift ? 5.0 : 0.5;
}

namespace {

QString number(double v)
{
    // Rounding comes before the zero test, so a result like -0.001 becomes -0, compares equal to 0
    // and is written "0" rather than a signed or tiny number.
    const double r = roundHalfAway(v, 2);
    return r == 0 ? QStringLiteral("0") : formatSignificant(r, 15, QLatin1Char(','));
}

} // namespace

QString shiftPageOffset(const QString &list, int page, double deltaMm)
{
    // A plain number without "/" is element 0 of its list.
    QString l = list;
    // For example "3,5" becomes "3,5/", so the plain number reads back as element 0 and
    // setListElement can address it.
    if (!l.isEmpty() && !l.contains(QLatin1Char('/')))
        l += QLatin1Char('/');
    // The element is read, the delta is added, and the sum is written back in place; the other
    // elements are kept.
    return setListElement(l, page, number(pageListNumber(l, page) + deltaMm));
}

QString pageMarginsList(const std::vector<double> &margins)
{
    QString out;
    // Every element is followed by "/", so {10, 12.5} gives "10/12,5/".
    for (double m : margins)
        out += number(m) + QLatin1Char('/');
    return out;
}

std::vector<double> pageMargins(const QString &list, int pageCount)
{
    std::vector<double> out;
    // Elements 0 to pageCount-1 are read, one per page.
    for (int p = 0; p < pageCount; ++p)
        out.push_back(pageListNumber(list, p));
    return out;
}

FormAdjustments adjustmentsOf(Catalogue &cat, int formN, int appendix, const QString &lineKey)
{
    FormAdjustments a;
    // The lambda is generic, so the same code fills the pointers from an appendix record or from
    // an additional-form record, which share these field names.
    auto take = [&a](auto &r) {
        a.copyDX = &r.copyDx;
        a.copyDY = &r.copyDy;
        a.blankDX = &r.blankDx;
        a.blankDY = &r.blankDy;
    };
    // An empty line key means the appendix itself, and any other key means an additional form.
    // When no record is found, all four pointers stay null and found() is false.
    if (lineKey.isEmpty()) {
        if (const int i = cat.appendixIndex(formN, appendix); i >= 0)
            take(cat.appendices(formN)[i]);
    } else if (const int i = additionalFormRecordIndex(cat, formN, appendix, lineKey); i >= 0) {
        take(cat.additionalForms(formN)[i]);
    }
    return a;
}

bool saveAdjustments(Catalogue &cat, int formN, int version, const QString &lineKey)
{
    return lineKey.isEmpty() ? cat.saveAppendices(formN, version) : cat.saveAdditionalForms(formN, version);
}

OffsetBoxes offsetBoxesOf(double dx, double dy)
{
    // For example dx = -3, dy = 2 gives left 3, right 0, up 0, down 2.
    OffsetBoxes b;
    (dx < 0 ? b.left : b.right) = std::abs(dx);
    (dy < 0 ? b.up : b.down) = std::abs(dy);
    return b;
}

double offsetFromBox(double current, double box, double opposite, bool negative)
{
    // The user emptied this box while the opposite box holds the offset, so the offset stays. If
    // both boxes are 0, the result is 0.
    if (box == 0 && opposite != 0)
        return current;
    return negative ? -box : box;
}

QChar printBoxKey(QChar typed, bool minus)
{
    static const QString comma = QStringLiteral("./<>?БЮбю,");
    if (comma.contains(typed))
        return QLatin1Char(',');
    if (typed.isDigit() || (minus && typed == QLatin1Char('-')))
        return typed;
    return {};
}

QString millimetreText(double mm)
{
    // Two fixed decimals: 2.5 gives "2,50" and -0.004 gives "-0,00".
    return QString::number(roundHalfAway(mm, 2), 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

double millimetreValue(const QString &text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Text that is empty or does not parse, and an infinite or NaN result, all give 0.
    return ok && std::isfinite(v) ? v : 0;
}

} // namespace formia
