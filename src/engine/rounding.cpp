#include "engine/rounding.h"

#include "common/numbers.h"
#include "engine/formula_arith.h"

#include <charconv>
#include <cmath>
#include <string>

namespace formia {

namespace {

// Significant digits looked at before rounding: enough for cents of large sums, few enough
// that binary noise (2.675 held as 2.67499...) cannot decide a half.
constexpr int kRoundingDigits = 17;

bool hasNonZeroDigit(QStringView s)
{
    for (QChar c : s)
        if (c >= u'1' && c <= u'9')
            return true;
    return false;
}

QString fixedHalfAway(long double value, int dec)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific,
                                 kRoundingDigits - 1);
    const char *p = buf;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    char digits[kRoundingDigits];
    int nd = 0;
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p != '.' && nd < kRoundingDigits)
            digits[nd++] = *p;
    int exp = 0;
    std::from_chars(p + 1 + (p[1] == '+'), r.ptr, exp);
    // Digit of the power 10^k of the value.
    auto digitOf = [&](int k) -> int {
        const int at = exp - k;
        return at >= 0 && at < nd ? digits[at] - '0' : 0;
    };
    std::string kept;
    const int top = exp > 0 ? exp : 0;
    kept.reserve(static_cast<size_t>(top + dec + 2));
    for (int k = top; k >= -dec; --k)
        kept += static_cast<char>('0' + digitOf(k));
    if (digitOf(-dec - 1) >= 5) {
        int i = static_cast<int>(kept.size()) - 1;
        for (; i >= 0; --i) {
            if (kept[i] == '9') {
                kept[i] = '0';
                continue;
            }
            ++kept[i];
            break;
        }
        if (i < 0)
            kept.insert(kept.begin(), '1');
    }
    const size_t intLen = kept.size() - static_cast<size_t>(dec);
    size_t lead = 0;
    while (lead + 1 < intLen && kept[lead] == '0')
        ++lead;
    bool zero = true;
    for (char c : kept)
        zero = zero && c == '0';
    std::string out;
    if (negative && !zero)
        out += '-';
    out.append(kept, lead, intLen - lead);
    out += ',';
    out.append(kept, intLen, std::string::npos);
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

} // namespace

long double RoundWhole(long double value)
{
    const long double whole = std::trunc(value);
    return whole + std::trunc(2 * (value - whole));
}

QString RoundCellValue(long double value, int dec, int len)
{
    if (!std::isfinite(value))
        value = 0;
    if (dec > 0)
        return CutToCell(fixedHalfAway(value, dec), dec, len);
    const long double r = RoundWhole(value);
    if (r == 0)
        return QStringLiteral("0");
    if (std::fabs(r) < 1e18L) {
        char buf[32];
        const auto end = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, 0);
        return QString::fromLatin1(buf, static_cast<qsizetype>(end.ptr - buf));
    }
    return FormulaNumberText(r);
}

QString CutToCell(const QString &text, int dec, int len)
{
    const qsizetype comma = text.indexOf(u',');
    QStringView whole = comma < 0 ? QStringView(text) : QStringView(text).left(comma);
    QStringView fraction = comma < 0 ? QStringView() : QStringView(text).mid(comma + 1);
    if (len >= 0) {
        const int keep = len - dec > 0 ? len - dec : 0;
        if (whole.size() > keep)
            whole = whole.left(keep);
    }
    const int decimals = dec > 0 ? dec : 0;
    if (fraction.size() > decimals)
        fraction = fraction.left(decimals);
    if (!hasNonZeroDigit(whole) && !hasNonZeroDigit(fraction))
        return {};
    if (comma < 0)
        return whole.toString();
    return whole.toString() + u',' + fraction.toString();
}

QString NumberCellText(const QString &text, int tag)
{
    QString t = text;
    t.remove(u' ');
    if (t.isEmpty() || tag == 15)
        return t;
    bool ok = false;
    const double v = ParseNumber(t, &ok);
    return ok && v == 0 ? QString() : t;
}

} // namespace formia
