#pragma once
// Sheets and table lines of an open form, as the stored lists give them: the number of sheets
// and used lines, line numbering, sheet navigation. Nothing here calculates: a change of the
// numbering column's count is handed back for the calculation to announce.
#include <QString>

namespace formia {

class FormState;
struct AdditionalForm;

// Recounts the sheets and used lines (with recount) and numbers the table lines unless the
// user numbers them by hand. Returns the position of the numbering column whose count (its
// entry 0) changed, -1 when none did.
int renumberLines(FormState &form, bool recount);

// Sheet navigation as the window's commands allow it.
bool canGoToPreviousSheet(const FormState &form);
bool canGoToNextSheet(const FormState &form);

// The catalogue record of an additional form, nullptr for a page form.
const AdditionalForm *additionalFormRecord(const FormState &form);
// The numbering column of page 1 (-1 when none), and whether any numbering column has a total
// line.
int numberingColumn(const FormState &form, bool *withTotal);

} // namespace formia
