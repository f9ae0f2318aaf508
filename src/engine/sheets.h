#pragma once
// Sheets, pages and tables of a form: the number of sheets and used lines from the stored
// values, line numbering, inserting and deleting lines, duplicating and removing sheets,
// clearing. Everything acts on the stored lists and then lets the calculation catch up.
#include <QString>

namespace formia {

class FormState;

// A: recounts sheets and used lines (with recount) and numbers the lines unless numbered by hand.
void FillGrafaNumbers(FormState &form, bool recount);

// Sheet navigation as the window's commands do it (after committing the focused input).
bool CanPrevList(const FormState &form);
bool CanNextList(const FormState &form);
void GoToList(FormState &form, int sheet); // capped to 1..sheetCount + 1

// H: insert or delete the table line of `input` (an input of a table column, line > 0).
// False when nothing could be done.
bool InsertLine(FormState &form, int input);
bool DeleteLine(FormState &form, int input);
// The same by position: a = (sheet - 1) * lines per sheet + line.
bool InsertLineAt(FormState &form, int sheet, int line);
bool DeleteLineAt(FormState &form, int sheet, int line);

// E: duplicates the last sheet (declarations and appendices only).
bool DuplicateLastSheet(FormState &form);
// F: removes the current sheet (declarations and appendices only).
bool RemoveCurrentSheet(FormState &form);

// I: ClearForm; clearing a column (all sheets and its total).
void ClearForm(FormState &form);
bool ClearColumn(FormState &form, int fieldPos);

// C: hand numbering on or off for the form.
void SetHandNumbering(FormState &form, bool on);

} // namespace formia
