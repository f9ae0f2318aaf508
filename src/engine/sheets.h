#pragma once
// Sheets, pages and tables of a form: the number of sheets and used lines from the stored
// values, line numbering, inserting and deleting lines, duplicating and removing sheets,
// clearing. Everything acts on the stored lists and then lets the calculation catch up.
#include <QString>

namespace formia {

class FormState;

// Recounts the sheets and used lines (with recount) and numbers the table lines unless the
// user numbers them by hand.
void renumberTable(FormState &form, bool recount);

// Sheet navigation as the window's commands do it (after committing the focused input).
bool canGoToPreviousSheet(const FormState &form);
bool canGoToNextSheet(const FormState &form);
void goToSheet(FormState &form, int sheet); // capped to 1..sheetCount + 1

// Inserts or deletes the table line of `input` (an input of a table column, line > 0); later
// lines move by one.
// False when nothing could be done.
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

// Switches hand numbering of the table lines on or off for the form.
void setHandNumbering(FormState &form, bool on);

} // namespace formia
