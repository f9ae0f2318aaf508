#pragma once
// Cell values and entry: what inputs show, and the commit of a typed text (filter, validate,
// normalise, store, announce, copy to followers, count).
#include "engine/value_store.h"

#include <QString>

#include <vector>

namespace formia {

class FormState;
struct FieldDef;

// How a value is shown: digit groups with "Разр?", 0 as empty for numbers (TAG 15 shows "0").
QString displayText(const FieldDef &f, const QString &value);
// "1 234 567,50": spaces every three digits, a space after a leading "-".
QString groupDigits(const QString &number);

// fillValues: writes the values of the current sheet into every input, refreshes TAG 10
// fields and the numbering.
void fillValues(FormState &form, bool refresh);

// The text of a column's total input: entry 0, or in a month-keyed form the month of the
// current sheet.
QString totalInputText(const FormState &form, const FieldDef &f, const FieldValue &v);
// The month (1..3) of a sheet of a month-keyed additional form (the values of its list and
// the position of its month field), else 0.
int sheetMonth(const ValueStore::List &values, int monthField, int sheet);

// Empties the stored entry an input shows (before a whole-form recalculation re-commits it).
void clearShownEntry(FormState &form, int input);

// Commits `text` typed into the input (on leaving it): filter, validate, normalise, store,
// announce, copy to followers, count. recommit: a whole-form recalculation commits
// again. Returns false when the value was rejected (its message waits in the input).
bool commitInput(FormState &form, int input, const QString &text, bool recommit = false);

// The message that explains why a read-only input refuses typing.
QString readOnlyMessage(const FormState &form, int input);

// The check box's new state (`checked` of the input) is stored and announced. A click
// on a box with a formula while calculation is on is undone (false).
bool clickCheck(FormState &form, int input, bool bulk = false);
// Toggles an appendix mark (with shift: also the boxes before it).
void clickMark(FormState &form, int input, bool shift = false);

} // namespace formia
