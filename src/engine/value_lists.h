#pragma once
// Small helpers over the values of field definitions, shared by entry, calculation and sheets.
#include "catalogue/field_def.h"

#include <QString>

namespace formia {

// A table column: "Граф?" and "Лист?".
inline bool IsColumn(const FieldDef &f)
{
    return f.isColumn && f.perSheet;
}

// The label's first line is "№": the numbering column of a table.
bool IsNumberingLabel(const QString &label);

// Entry `index` of the list of values; empty when there is none.
QString ValueEntry(const FieldDef &f, int index);
// Sets entry `index`, growing the list, and drops trailing empty entries.
void SetValueEntry(FieldDef &f, int index, const QString &value);

// The formula holds the token on its own: no digit, capital Latin letter or "_" beside it.
bool FormulaUsesToken(const QString &formula, const QString &token);

// NNN and PP as names write them.
QString Number3(int n);
QString Number2(int n);

} // namespace formia
