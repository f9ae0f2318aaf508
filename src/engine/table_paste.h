#pragma once
// "Вставить несколько значений": clipboard values pasted into consecutive cells of a form.
#include <QString>

namespace formia {

class FormState;

enum class PasteOutcome {
    Empty,       // the clipboard holds nothing (told to the user)
    Declined,    // the confirmation was answered No
    Pasted,      // values went into the cells
    TableColumn, // the focused field is a table column: the clipboard import takes over
};

struct PasteResult {
    PasteOutcome outcome = PasteOutcome::Empty;
    int used = 0;    // values used up
    int refused = 0; // values whose cell refused them with a message (left empty there)
};

// The confirmation asked before pasting: counts of columns, rows and values of the text.
QString pasteConfirmationText(const QString &text);
// Pastes from the field of `input` on: fields without an input kind, with a fixed value or a
// formula that is not "=" are passed over; every other field takes the next value, committed
// as typed. Past the last field of a sheet field's page the next sheet continues.
PasteResult pasteValues(FormState &form, int input, const QString &text);

} // namespace formia
