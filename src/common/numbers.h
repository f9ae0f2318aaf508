#pragma once
// Text forms of numbers and dates as the system stores and shows them:
// "," as decimal separator, no digit groups, dates dd.mm.yyyy.
#include <QDate>
#include <QString>

namespace formia {

// Accepts "," or "." as decimal separator and surrounding blanks.
double parseNumber(const QString &text, bool *ok = nullptr);
// [-]digits[(,|.)digits] of at most 15 significant digits, read exactly as parseNumber reads
// it; false for anything else (blanks included).
bool readPlainDecimal(QStringView text, double *out);
// Rounds half away from zero to `decimals` places (a value a hair below the half, by binary
// representation, still counts as the half when it prints so at 15 digits).
double roundHalfAway(double value, int decimals);
// Fixed form with exactly `decimals` decimals and "," (no exponent, no groups).
QString formatNumber(double value, int decimals);
// A number with at most `significant` significant digits, "." or "," as given, no exponent,
// trailing zeros removed.
QString formatSignificant(double value, int significant = 15, QChar decimalPoint = u',');

QString formatDate(const QDate &date);
// dd.mm.yyyy (one-digit day and month accepted); invalid date when the text is not a date.
QDate parseDate(const QString &text);

} // namespace formia
