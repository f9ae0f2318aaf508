#pragma once
// Cell entry: the commit of a typed text (normalise and validate by kind, store, announce, copy
// to followers, count), check boxes and appendix marks. Above the calculation it drives.
#include "engine/calculation.h"
#include "engine/value_store.h"

#include <QString>

#include <vector>

namespace formia {

class FormState;
struct FieldDef;

// Empties the stored entry an input shows (before a whole-form recalculation re-commits it).
void clearShownEntry(FormState &form, int input);

// Commits `text` typed into the input (on leaving it): filter, validate, normalise, store,
// announce, copy to followers, count. recommit: a whole-form recalculation commits
// again. Returns false when the value was rejected (its message waits in the input).
bool commitInput(FormState &form, int input, const QString &text, bool recommit = false);

// What became of one commit, for callers that must tell a refusal from a stored value.
struct CommitResult {
    bool message = false; // the input holds a message (a warning, or why it was refused)
    bool refused = false; // the entry ended with an error: the typed value was not stored
    bool cut = false;     // the text was cut to what the cell takes
};
// commitInput with the details: scripts refuse what the window would clear with a message.
CommitResult commitEntry(FormState &form, int input, const QString &text, bool recommit = false);

// Whether the input opens the calculator (Alt+Down): an editable number cell with digit groups
// or decimals.
bool takesCalculator(const FormState &form, int input);
// The calculator's result ("1 234,5") committed into such a cell: rounded to its decimals and
// cut to its size as a number, never in the middle of its text; when it was longer than the
// cell the input's message says it was cut. Returns what commitInput returns.
bool commitCalculatorResult(FormState &form, int input, const QString &result);
QString calculatorCutMessage();

// A typed date completed from today as a date cell of that length holds it; empty when it is
// no date.
QString normaliseTypedDate(const QString &typed, int length);

// The message that explains why a read-only input refuses typing.
QString readOnlyMessage(const FormState &form, int input);

// The check box's new state (`checked` of the input) is stored and announced. A click
// on a box with a formula while calculation is on is undone (false).
bool clickCheck(FormState &form, int input, bool bulk = false);
// Toggles an appendix mark (with shift: also the boxes before it).
void clickMark(FormState &form, int input, bool shift = false);

} // namespace formia
