/*
 * Reads and writes numbers and dates in comma-decimal and dd.mm.yyyy forms. parseNumber tries the
 * exact readPlainDecimal first and falls back to Qt's general conversion after trimming and
 * turning commas into points. roundHalfAway, which formatNumber applies before printing, and
 * formatSignificant both pass values through 15-significant-digit text. This makes values stored a
 * hair off their decimal form round and print as that decimal form. Failures yield 0 or an invalid
 * QDate rather than an error.
 */
#include "common/numbers.h"

#include <cstdint>

#include <cmath>
#include <cstdio>

namespace formia {

// [-]digits[(,|.)digits] with at most 15 significant digits: the mantissa below 2^53 over an
// exact power of ten divides to the correctly rounded value, which is what the general reader
// returns too; read without copies, as the calculation reads numbers at every change.
bool readPlainDecimal(QStringView t, double *out)
{
    // Exact powers of ten up to 1e22; the loop rejects more than 22 decimals, so the index stays
    // within the table.
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    qsizetype i = 0;
    const qsizetype n = t.size();
    const bool negative = n > 0 && t[0] == u'-';
    if (negative)
        i = 1;
    std::uint64_t mantissa = 0;
    int significant = 0, intDigits = 0, decimals = 0;
    bool point = false;
    for (; i < n; ++i) {
        const char16_t c = t[i].unicode();
        if (c >= u'0' && c <= u'9') {
            mantissa = mantissa * 10 + (c - u'0');
            // Leading zeros are not counted as significant: "0.000123" has 3 significant digits
            // and 6 decimals, so mantissa 123 is divided by 1e6.
            if (mantissa)
                ++significant;
            if (point)
                ++decimals;
            else
                ++intDigits;
            // With at most 15 significant digits the mantissa stays below 10^15, under 2^53, so
            // its conversion to double is exact.
            if (significant > 15 || decimals > 22)
                return false;
        } else if ((c == u',' || c == u'.') && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // Rejects "", "-", ",5" and "5,", which the loop alone lets through.
    if (intDigits == 0 || (point && decimals == 0))
        return false;
    const double v = static_cast<double>(mantissa) / kPow10[decimals];
    *out = negative ? -v : v;
    return true;
}

double parseNumber(const QString &text, bool *ok)
{
    // "12,5" returns 12.5 here; " 12,5" fails the plain reader because of the blank and goes to
    // the general reader below.
    if (double v = 0; readPlainDecimal(text, &v)) {
        if (ok)
            *ok = true;
        return v;
    }
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool good = false;
    // Empty or blank text reads as 0 with ok false.
    double v = t.isEmpty() ? 0.0 : t.toDouble(&good);
    // Infinity or NaN from the general reader (for example "1e400") is reported as failure with
    // the value 0.
    if (!good || !std::isfinite(v)) {
        v = 0.0;
        good = false;
    }
    if (ok)
        *ok = good;
    return v;
}

double roundHalfAway(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    if (decimals < 0)
        decimals = 0;
    if (decimals > 15)
        decimals = 15;
    // Decide on the decimal text of the value at 15 significant digits, so that 2.675 (stored
    // as 2.67499999...) rounds to 2.68 as a person expects.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    const double v = std::strtod(buf, nullptr);
    const double scale = std::pow(10.0, decimals);
    double scaled = std::fabs(v) * scale;
    // Guard the scaled product against representation error.
    std::snprintf(buf, sizeof buf, "%.15g", scaled);
    scaled = std::strtod(buf, nullptr);
    // For 2.675 at 2 decimals, 2.675 × 100 is 267.49999999999997, which prints as "267.5" and
    // reads back as 267.5, so floor(268.0) gives 268 and the result is 2.68. Rounding the
    // magnitude and then reapplying the sign makes -2.5 round to -3.
    double r = std::floor(scaled + 0.5);
    r /= scale;
    return v < 0 ? -r : r;
}

QString formatNumber(double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > 15)
        decimals = 15;
    const double r = roundHalfAway(value, decimals);
    char buf[512];
    // A result that rounded to zero, including -0.0, is printed as positive zero, so the text
    // reads "0,00" and not "-0,00".
    std::snprintf(buf, sizeof buf, "%.*f", decimals, r == 0.0 ? 0.0 : r);
    QString s = QString::fromLatin1(buf);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

QString formatSignificant(double value, int significant, QChar decimalPoint)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    if (value == 0.0)
        return QStringLiteral("0");
    char buf[512];
    // Rounds to `significant` digits in exponent form first; for example, 1234.5 with 3 digits
    // gives "1.23e+03", which reads back as 1230.
    std::snprintf(buf, sizeof buf, "%.*e", significant - 1, value);
    // Re-read and print in fixed form with just enough decimals.
    const double v = std::strtod(buf, nullptr);
    const int exp10 = static_cast<int>(std::floor(std::log10(std::fabs(v))));
    // These are the decimals needed to keep `significant` digits. For 1230 with 3, exp10 is 3, so
    // 3-1-3 = -1 is clamped to 0 and prints "1230". For 0.001234 with 3, exp10 is -3, giving 5
    // decimals and "0.00123" after trailing zeros go.
    int decimals = significant - 1 - exp10;
    if (decimals < 0)
        decimals = 0;
    // Bounds the fixed-form decimals by roughly the smallest double magnitude, about 1e-324.
    if (decimals > 340)
        decimals = 340;
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    QString s = QString::fromLatin1(buf);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    if (decimalPoint != u'.')
        s.replace(QLatin1Char('.'), decimalPoint);
    return s;
}

QString formatDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QDate parseDate(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 3)
        return {};
    bool okD = false, okM = false, okY = false;
    const int d = parts[0].toInt(&okD);
    const int m = parts[1].toInt(&okM);
    const int y = parts[2].toInt(&okY);
    // Day and month may have one or two digits, but the year must be exactly four characters;
    // QDate then yields an invalid date for impossible days such as 31.02.2024.
    if (!okD || !okM || !okY || parts[2].size() != 4)
        return {};
    return QDate(y, m, d);
}

} // namespace formia
