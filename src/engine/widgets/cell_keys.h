#pragma once
// The keystroke filters of form inputs by cell type: which typed characters a cell takes, which
// it turns into another character, and what it tells the user about a refused key.
#include <QChar>
#include <QString>

namespace formia {

class FormState;

struct KeyVerdict {
    bool accept = true;
    QChar ch;        // the character to insert (may differ from the typed one)
    QString message; // balloon text for a refused key; empty: refused silently
    // The key is not typed but opens the cell's reference table with it as the search start.
    bool openPicker = false;
};

// `before` is the text left of the cursor (for the capitals of free text). Control characters
// (Backspace, Enter, Esc) always pass.
KeyVerdict filterKey(const FormState &form, int input, QChar ch, const QString &before = {});

} // namespace formia
