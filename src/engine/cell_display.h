#pragma once
// What inputs show: numbers as cells hold them, the texts of values and totals, and which entry
// of a field's list an input shows.
#include "engine/value_store.h"

#include <QString>

namespace formia {

class FormState;
struct FieldDef;
struct InputControl;

// The text without blanks (ordinary and no-break spaces), as numbers are read.
QString withoutSpaces(QString s);
// Numbers as cells hold them: "," decimal, spaces ignored; unreadable counts 0.
double cellNumber(const QString &text);
// The standard text of a total: "," and all significant digits, empty for 0.
QString totalText(double value);

// How a value is shown: digit groups with "Разр?", 0 as empty for numbers (TAG 15 shows "0").
QString displayText(const FieldDef &f, const QString &value);
// "1 234 567,50": spaces every three digits, a space after a leading "-".
QString groupDigits(const QString &number);
// The text of a column's total input: entry 0, or in a month-keyed form the month of the
// current sheet.
QString totalInputText(const FormState &form, const FieldDef &f, const FieldValue &v);
// The month (1..3) of a sheet of a month-keyed additional form (the values of its list and
// the position of its month field), else 0.
int sheetMonth(const ValueStore::List &values, int monthField, int sheet);

// The index of the entry an input shows (-1 for a plain field), and the text stored there.
int shownIndex(const FormState &form, const InputControl &in, const FieldDef &f);
QString storedShown(const FormState &form, const InputControl &in, const FieldDef &f, const FieldValue &v);
// How many characters the input takes when typed into (0: no limit); a date holds its dots.
int typingLimit(const InputControl &in, const FieldDef &f);
// The number with leading zeros up to `length` digits.
QString zeroPadded(int value, int length);
// text = zeroPadded(value, length), with no new string when it already reads so.
void setZeroPadded(QString &text, int value, int length);

} // namespace formia
