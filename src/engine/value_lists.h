#pragma once
// Small helpers over field definitions and their values, shared by entry, calculation and sheets.
#include "catalogue/field_def.h"
#include "engine/value_store.h"

#include <QString>

namespace formia {

// A table column: "Граф?" and "Лист?".
inline bool isTableColumn(const FieldDef &f)
{
    return f.isColumn && f.perSheet;
}

// The label's first line is "№": the numbering column of a table.
bool isNumberingLabel(const QString &label);

// Entry `index` of the list of values; empty when there is none.
QString valueEntry(const FieldValue &v, int index);
// Sets entry `index`, growing the list, and drops trailing empty entries.
void setValueEntry(FieldValue &v, int index, const QString &value);
// The plain value, or entry `index` when it is not negative.
QString shownValue(const FieldValue &v, int index);
void setShownValue(FieldValue &v, int index, const QString &value);

// The formula holds the token on its own: no digit, capital Latin letter or "_" beside it.
bool formulaUsesToken(const QString &formula, const QString &token);

// A line number as names write it after a letter: "005" is "5"; a text that is not a number
// stays as it is.
QString lineNumberText(const QString &lineNo);

// NNN and PP as names write them.
QString threeDigits(int n);
QString twoDigits(int n);

} // namespace formia
