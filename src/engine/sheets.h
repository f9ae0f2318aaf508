#pragma once
// Sheets, pages and tables of a form: the number of sheets and used lines from the stored
// values, line numbering, inserting and deleting lines, duplicating and removing sheets,
// clearing. Everything acts on the stored lists and then lets the calculation catch up.
#include <QString>

namespace formia {

class FormState;

// A: recounts sheets and used lines (with recount) and numbers the lines unless numbered by hand.
void renumberTable(FormState &form, bool recount);

// Sheet navigation as the window's commands do it (after committing the focused input).
bool canGoToPreviousSheet(const FormState &form);
bool canGoToNextSheet(const FormState &form);
void goToSheet(FormState &form, int sheet); // capped to 1..sheetCount + 1

// H: insert or delete the table line of `input` (an input of a table column, line > 0).
// False when nothing could be done.
bool insertLine(FormState &form, int input);
bool deleteLine(FormState &form, int input);
// The same by position: a = (sheet - 1) * lines per sheet + line.
bool insertLineAt(FormState &form, int sheet, int line);
bool deleteLineAt(FormState &form, int sheet, int line);

// E: duplicates the last sheet (declarations and appendices only).
bool duplicateLastSheet(FormState &form);
// F: removes the current sheet (declarations and appendices only).
bool removeCurrentSheet(FormState &form);

// I: clearForm; clearing a column (all sheets and its total).
void clearForm(FormState &form);
bool clearColumn(FormState &form, int fieldPos);

// C: hand numbering on or off for the form.
void setHandNumbering(FormState &form, bool on);

} // namespace formia
