#pragma once
// What a form's commands do to a whole form: recalculate it, move between sheets, insert and
// delete table lines, duplicate and remove sheets, clear it. Each acts on the stored lists and
// then lets the calculation catch up, committing the inputs again where the form is recalculated.
#include "catalogue/form_id.h"

namespace formia {

class EngineContext;
class FormState;

// Recalculates a whole form by committing every input again (cancellable through the progress
// indicator); column totals are summed once at the end.
void recalcForm(FormState &form);
// The hidden recalculation of a form that no window shows: read-only inputs are re-committed too.
bool recalcHiddenForm(EngineContext &context, const FormId &form, int version);

// Shows another sheet (capped to 1..sheetCount + 1).
void goToSheet(FormState &form, int sheet);

// Inserts or deletes the table line of `input` (an input of a table column, line > 0); later
// lines move by one. False when nothing could be done.
bool insertLine(FormState &form, int input);
bool deleteLine(FormState &form, int input);
// The same by position: a = (sheet - 1) * lines per sheet + line.
bool insertLineAt(FormState &form, int sheet, int line);
bool deleteLineAt(FormState &form, int sheet, int line);

// Copies the last sheet into a new one (declarations and appendices only).
bool duplicateLastSheet(FormState &form);
// Removes the current sheet with its table lines (declarations and appendices only).
bool removeCurrentSheet(FormState &form);

// Empties every input of the form; empties one column on all sheets, with its total.
void clearForm(FormState &form);
bool clearColumn(FormState &form, int fieldPos);

// Which table commands an input allows: clearing its column (an uncomputed column; the
// numbering column only while lines are numbered by hand), inserting and deleting its line (a
// table line within the used lines), hand numbering (not for small tables of an appendix), and
// the import and export of the table (tables of more than three lines).
struct TableCommandStates {
    bool clearColumn = false;
    bool lineCommands = false;
    bool handNumbering = true;
    bool transfer = false;
};
TableCommandStates tableCommandStates(const FormState &form, int input);

// Switches hand numbering of the table lines on or off for the form.
void setHandNumbering(FormState &form, bool on);

} // namespace formia
