#include "common/numbers.h"

#include <cmath>
#include <cstdio>

namespace formia {

double parseNumber(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool good = false;
    double v = t.isEmpty() ? 0.0 : t.toDouble(&good);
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
    std::snprintf(buf, sizeof buf, "%.*e", significant - 1, value);
    // Re-read and print in fixed form with just enough decimals.
    const double v = std::strtod(buf, nullptr);
    const int exp10 = static_cast<int>(std::floor(std::log10(std::fabs(v))));
    int decimals = significant - 1 - exp10;
    if (decimals < 0)
        decimals = 0;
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
    if (!okD || !okM || !okY || parts[2].size() != 4)
        return {};
    return QDate(y, m, d);
}

} // namespace formia
