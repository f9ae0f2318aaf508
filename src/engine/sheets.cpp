/*
 * Keeps an open form's sheet count, used-line count and line numbers in step with its stored value
 * lists. renumberLines drives this: when asked, it recounts from the lists, writes the count into
 * entry 0 of the numbering column, updates the sheet count and every sheet-count input, and then
 * numbers the shown lines through numberLines unless the form is numbered by hand. numberingColumn
 * and additionalFormRecord feed that step; numberingColumn also serves the export's line count.
 */
#include "engine/sheets.h"

#include "catalogue/catalogue.h"
#include "engine/cell_display.h"
#include "engine/engine_context.h"
#include "engine/form_state.h"
#include "engine/value_lists.h"

#include <algorithm>

namespace formia {

const AdditionalForm *additionalFormRecord(const FormState &form)
{
    if (form.id.kind != FormKind::Additional)
        return nullptr;
    const auto &additionalForms = form.context.cat().additionalForms(form.id.declaration);
    // additionalIndex is checked against the catalogue list, so a negative or out-of-range index
    // yields nullptr rather than another record.
    return form.additionalIndex >= 0 && form.additionalIndex < static_cast<int>(additionalForms.size())
               ? &additionalForms[form.additionalIndex]
               : nullptr;
}

// The numbering column of page 1, and whether any numbering column has a total line.
int numberingColumn(const FormState &form, bool *withTotal)
{
    const auto &list = form.fields();
    int found = -1;
    *withTotal = false;
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        const FieldDef &f = list[i];
        if (!form.ownsField(f) || !isTableColumn(f) || !isNumberingLabel(f.label))
            continue;
        if (f.hasTotal)
            *withTotal = true;
        // Only the first page-1 match is returned, but withTotal looks at every numbering column
        // on every page.
        if (f.page == 1 && found < 0)
            found = i;
    }
    return found;
}

namespace {

void numberLines(FormState &form, int f, int g)
{
    const auto &pages = form.numberingInputs();
    // Page 0 is skipped. Entry l of a page holds the input index of line l, or a negative value
    // when the line has no input: a missing entry 0 (no total line) is passed over, and any later
    // missing entry ends the page.
    for (int p = 1; p < static_cast<int>(pages.size()); ++p) {
        const auto &lines = pages[p];
        for (int l = 0; l < static_cast<int>(lines.size()); ++l) {
            const int i = lines[l];
            if (i < 0 && l == 0)
                continue; // a numbering column without a total line starts at line 1
            if (i < 0)
                break;
            InputControl &in = form.inputs[i];
            const FieldDef *fd = form.field(in.fieldPos);
            if (!fd || !fd->perSheet)
                break;
            const int a = (form.sheetNo - 1) * form.linesPerSheet + l;
            const int number = l == 0 ? g + 1 : a <= form.usedLines ? a + f + g : -1;
            const QString before = in.text;
            if (number >= 0)
                setZeroPadded(in.text, number, fd->length);
            else
                in.text.clear();
            // Compared by content: a line number written again is the same text.
            if (in.text != before)
                form.notifyInput(i);
        }
    }
}

} // namespace

int renumberLines(FormState &form, bool recount)
{
    const auto &list = form.fields();
    auto &values = form.values();
    // Without recount the current sheet count is the floor for the new one; with recount the floor
    // is rebuilt from the stored lists.
    int a = recount ? 1 : form.sheetCount;
    if (recount)
        form.usedLines = 0;
    bool withTotal = false;
    const int n = numberingColumn(form, &withTotal);
    const int f = withTotal ? 1 : 0;
    int changedColumn = -1;
    if (recount) {
        for (int i = 0; i < static_cast<int>(list.size()); ++i) {
            const FieldDef &d = list[i];
            if (!form.ownsField(d) || !d.perSheet || isNumberingLabel(d.label) || !d.predefined.isEmpty())
                continue;
            // h is the list's highest entry index. Table columns raise usedLines; other per-sheet
            // fields raise the sheet floor a directly.
            const int h = static_cast<int>(values[i].values.size()) - 1;
            if (isTableColumn(d))
                form.usedLines = std::max(form.usedLines, h);
            else
                a = std::max(a, h);
        }
        // usedLines ends one above the highest entry: lists of 6 entries give h 5, usedLines 6,
        // and "5" in entry 0 of the numbering column.
        form.usedLines += 1;
    }
    if (n >= 0) {
        FieldValue &num = values[n];
        const QString text = QString::number(form.usedLines - 1);
        if (num.values.isEmpty())
            num.values.append(QString());
        if (num.values[0] != text) {
            num.values[0] = text;
            changedColumn = n;
        }
    }
    const int before = form.sheetCount;
    // Example: usedLines 21 with 10 lines per sheet gives 19 / 10 + 1 = 2 sheets; usedLines 1
    // gives -1 / 10 + 1 = 1, so an empty table still has one sheet.
    int count = (form.usedLines - 2) / std::max(form.linesPerSheet, 1) + 1; // truncates towards zero
    form.sheetCount = std::max(count, a);
    // Only a changed count rewrites the sheet-count inputs and tells the view, so a recount that
    // changes nothing notifies nothing.
    if (form.sheetCount != before) {
        for (int i = 0; i < static_cast<int>(form.inputs.size()); ++i) {
            InputControl &in = form.inputs[i];
            if (!in.sheetCount)
                continue;
            in.text = zeroPadded(form.sheetCount, form.field(in.fieldPos)->length);
            form.notifyInput(i);
        }
        if (form.view)
            form.view->stateChanged();
    }
    if (!form.handNumbering()) {
        int g = 0;
        if (const AdditionalForm *dop = additionalFormRecord(form))
            g = std::max(dop->firstLineNo - f - 1, 0);
        numberLines(form, f, g);
    }
    return changedColumn;
}

bool canGoToPreviousSheet(const FormState &form)
{
    return form.multiSheet && !form.singleSheet && form.sheetNo >= 2;
}

bool canGoToNextSheet(const FormState &form)
{
    // Also true on the last sheet, so navigation can go one sheet past sheetCount.
    return form.multiSheet && !form.singleSheet && form.sheetNo <= form.sheetCount;
}

} // namespace formia
