#pragma once
// How a computed number becomes the text a cell stores: "Дроб" decimals with "," and the
// cut to the cell's "Длина", or a whole number.
#include "catalogue/field_codes.h"

#include <QString>

#include <string>

namespace formia {

// With dec > 0: rounded half away from zero to dec decimals, "," as separator, then cut to
// the cell (cutToCell). With dec <= 0: roundWhole written as a plain integer, not cut.
// len < 0 means no cutting.
// same: a text that, when it is the outcome, is given back without a new string.
QString roundCellValue(long double value, int dec, int len, const QString *same = nullptr);
// The same text into `out` (it is Latin-1), with no string made.
void roundCellValueInto(long double value, int dec, int len, std::string &out);

// Half away from zero to dec decimals with "," (none for dec 0), no cut, zero written out.
// Decided on the first 17 significant digits, so that 2.675 rounds to 2.68.
QString fixedDecimalText(long double value, int dec);
// The same from the 17 significant digits every time: the reference its quick path answers as.
QString fixedDecimalTextByDigits(long double value, int dec);

// Cuts a number text with "," (Latin-1) to the cell: the integer part (sign included) to its first
// len - dec characters, the decimals to dec characters; empty when both parts are zero.
// len < 0 leaves the integer part whole.
QString cutToCell(const QString &text, int dec, int len);

// The integer part of x plus the integer part of twice its fraction: half away from zero.
long double roundWhole(long double value);

// An N cell: spaces removed; a value that reads as 0 is held empty, except with TAG 15.
QString numberCellText(const QString &text, FieldTag tag);
// The same on a Latin-1 text in place.
void numberCellTextInPlace(std::string &text, FieldTag tag);

} // namespace formia
