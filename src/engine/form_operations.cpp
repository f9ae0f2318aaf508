/*
 * Each whole-form command changes the form's stored value lists first and then runs recalcForm.
 * recalcForm walks the sheets from last to first, refills each one and commits its editable inputs
 * again, so that everything depending on them is worked out anew. Line insertion and deletion turn
 * a sheet and a line into an index into the column lists through linePosition, and moveLines
 * shifts every table column at that index. While recalcForm runs, it sets the form's inBulkChange,
 * puttingOffElsewhere and inRecalc flags and fills its putOff and deferredTotals lists. On any
 * exception it resets all of these before passing the exception on. The sheet and clear commands
 * catch CalcAborted from the recalculation and still set the shown sheet afterwards.
 */
#include "engine/form_operations.h"

#include "catalogue/catalogue.h"
#include "common/progress.h"
#include "engine/calculation.h"
#include "engine/cell_entry.h"
#include "engine/engine_context.h"
#include "engine/form_state.h"
#include "engine/sheets.h"
#include "engine/value_lists.h"

#include <algorithm>

namespace formia {

namespace {

// Sums the column totals met during a sheet's pass. A total nothing sees before the
// recalculation ends is summed once after the last pass (lastPass), not after every sheet: the
// sum is the same, and each sheet would add every line after it again.
void flushDeferredTotals(FormState &form, bool lastPass)
{
    // Swapping hands the loop a list of its own, while totals that stay deferred are pushed back
    // into the form's emptied list.
    std::vector<std::pair<FieldId, int>> totals;
    totals.swap(form.deferredTotals);
    for (const auto &t : totals) {
        // A total stays pending only outside the last pass, when the context defers totals during
        // recalculation and columnTotalObserved finds nothing watching it. Otherwise it is summed
        // now from its recorded line.
        if (!lastPass && form.context.deferInRecalc && !columnTotalObserved(form.context, t.first))
            form.deferredTotals.push_back(t);
        else
            updateColumnTotal(form, t.first, t.second, true);
    }
}

// Drops only empty entries at the end of the list, so entries inside keep their positions.
// Afterwards the list is empty or ends in a filled entry.
void trimTrailing(FieldValue &f)
{
    while (!f.values.isEmpty() && f.values.last().isEmpty())
        f.values.removeLast();
}

// The sheet fields that follow a duplicated or removed sheet.
bool sheetMoves(const FormState &form, const FieldDef &f, const FieldValue &v)
{
    // Fields of another form, fields not kept per sheet, numbering columns and fields with fixed
    // values never move.
    if (!form.ownsField(f) || !f.perSheet || isNumberingLabel(f.label) || !f.predefined.isEmpty())
        return false;
    // A table column whose list holds at most two entries (index 0 and one line) has nothing to
    // shift.
    if (isTableColumn(f) && v.values.size() - 1 <= 1)
        return false;
    // A field moves when the user supplies its values: it has no formula, a proposal formula
    // starting with "=", or a formula containing a dot; any formula counts while calculation is
    // off.
    return f.formula.isEmpty() || f.formula.startsWith(QLatin1Char('=')) || f.formula.contains(QLatin1Char('.')) ||
           form.context.calculationOff;
}

// Drops one filled cell from the form's own counter.
void countEmptied(FormState &form)
{
    // Clamped so that a counter already at zero stays at zero.
    if (FormCounters *c = form.counters())
        c->filledOwn = std::max(c->filledOwn - 1, 0);
}

int linePosition(const FormState &form, int sheet, int line)
{
    int a = (sheet - 1) * form.linesPerSheet + line;
    if (const AdditionalForm *dop = additionalFormRecord(form)) {
        a += dop->firstLineNo - 1;
        bool total = false;
        const int n = numberingColumn(form, &total);
        if (n >= 0 && form.fields()[n].hasTotal)
            a -= 1;
    }
    return a;
}

// Returns false when a is below 1 or the form owns no table column the user fills itself (no
// formula, no fixed values, not numbering). Columns with fixed values, and the numbering column
// unless lines are numbered by hand, are left untouched.
bool moveLines(FormState &form, int a, bool insert)
{
    if (a < 1)
        return false;
    const auto &list = form.fields();
    auto &values = form.values();
    const bool hand = form.handNumbering();
    bool editableColumn = false;
    std::vector<int> columns;
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        const FieldDef &f = list[i];
        if (!form.ownsField(f) || !isTableColumn(f))
            continue;
        columns.push_back(i);
        if (f.formula.isEmpty() && f.predefined.isEmpty() && !isNumberingLabel(f.label))
            editableColumn = true;
    }
    if (!editableColumn)
        return false;
    prepareProgress(static_cast<int>(columns.size()),
                    insert ? QStringLiteral("Вставка...") : QStringLiteral("Удаление..."));
    for (int i : columns) {
        const FieldDef &f = list[i];
        FieldValue &v = values[i];
        const bool numbering = isNumberingLabel(f.label);
        stepProgress();
        if ((!f.predefined.isEmpty() && !numbering) || (numbering && !hand))
            continue;
        // The evaluation count is reset for each shifted column. The announcement loop below
        // therefore starts from the last reset.
        form.evaluationCount = 0;
        if (insert) {
            // Only a list that already reaches past a gets the blank entry; a shorter list has no
            // lines from a on to push down.
            if (v.values.size() > a)
                v.values.insert(a, QString());
        } else if (v.values.size() > a) {
            // A filled cell that is removed is taken off the form's filled counter.
            if (!v.values[a].isEmpty())
                countEmptied(form);
            v.values.removeAt(a);
            trimTrailing(v);
        }
    }
    if (!insert) {
        try {
            for (int i : columns) {
                // Past 1000 evaluations, the remaining columns are neither summed nor announced. A
                // CalcAborted thrown by the calculation ends the loop quietly.
                if (form.evaluationCount > 1000)
                    break;
                const FieldDef &f = list[i];
                // The next definition being a per-sheet SheetSubtotal makes this column one with a
                // subtotal, which is recomputed like a total.
                const bool subtotal = i + 1 < static_cast<int>(list.size()) &&
                                      list[i + 1].tag == FieldTag::SheetSubtotal && list[i + 1].perSheet;
                if (f.hasTotal || subtotal) {
                    updateColumnTotal(form, FieldId{form.id, i}, a, false);
                } else if (!isNumberingLabel(f.label) || hand) {
                    form.changed = true;
                    announceChange(form, announceName(form.id, f), a);
                }
            }
        } catch (const CalcAborted &) {
        }
    }
    // True is returned once the columns have been walked, even when no list was long enough to
    // change.
    fillValues(form, true);
    closeProgress();
    return true;
}

} // namespace

// Progress has one step per input per sheet, at least 1. For example, 40 inputs on 3 sheets give
// 120 steps.
void recalcForm(FormState &form)
{
    const int controls = static_cast<int>(form.inputs.size());
    prepareProgress(std::max(controls * form.sheetCount, 1),
                    QStringLiteral("Пересчёт ") +
                        (form.id.kind == FormKind::Additional ? QStringLiteral("d") : QString()) +
                        threeDigits(form.id.declaration) + QLatin1Char('.') + twoDigits(form.id.appendix),
                    true);
    // The form's filled counter restarts from zero before every input is committed again.
    if (FormCounters *counters = form.counters())
        counters->filledOwn = 0;
    form.inBulkChange = true;
    form.puttingOffElsewhere = true;
    bool cancelled = false;
    try {
        // Sheets run from the last down to 1, so that sheet 1 is the final pass and the one that
        // flushes the deferred totals. With 3 sheets, the passes are 3, 2 and 1.
        for (int s = form.sheetCount; s >= 1 && !cancelled; --s) {
            form.sheetNo = s;
            fillValues(form, true);
            form.inRecalc = true;
            // Each pass starts with one empty PutOff slot per input.
            form.putOff.assign(controls, FormState::PutOff{});
            for (int i = 0; i < controls; ++i) {
                form.recalcInput = i;
                // What was put off for input i is evaluated before the input itself is handled.
                evaluatePutOff(form, i);
                InputControl &in = form.inputs[i];
                const FieldDef *f = form.field(in.fieldPos);
                // A column's total input is not recommitted: it shows entry 0, and its line 0 would
                // store the total into the last line of the sheet before.
                if (f && (in.kind == InputKind::Edit || in.kind == InputKind::Date) && in.enabled &&
                    (in.tabStop || form.recalcReadOnly) && (!in.readOnly || form.recalcReadOnly) && !in.sheetNumber &&
                    !in.sheetCount && !(in.line == 0 && isTableColumn(*f))) {
                    // An input qualifies as an enabled edit or date input that is in the tab order
                    // and not read-only, or any such input while recalcReadOnly is set. Sheet
                    // number, sheet count and total inputs are left out. Its shown entry is
                    // cleared, and its own text is committed again.
                    clearShownEntry(form, i);
                    commitInput(form, i, in.text, true);
                } else if (f && in.kind == InputKind::Check && in.checked && f->formula.isEmpty()) {
                    // A checked check box without a formula is clicked again instead of committed.
                    clickCheck(form, i, true);
                }
                stepProgress();
                // Cancelling takes effect after the current input's step, so the input just
                // committed is complete.
                if (progressCancelled()) {
                    cancelled = true;
                    break;
                }
            }
            // A cancelled pass still evaluates what it put off, so that no cell is left behind
            // the inputs already recommitted.
            for (int i = form.recalcInput + 1; cancelled && i < controls; ++i) {
                form.recalcInput = i;
                evaluatePutOff(form, i);
            }
            // -1 marks that no input is being recalculated, for code that reads recalcInput.
            form.recalcInput = -1;
            form.putOff.clear();
            renumberTable(form, true);
            form.inRecalc = false;
            // The last pass, or a cancelled one, sums every deferred total. Any other pass keeps
            // the unobserved ones for later.
            flushDeferredTotals(form, s == 1 || cancelled);
        }
        // Work put off for other forms runs once, after all sheets.
        evaluatePutOffElsewhere(form);
    } catch (...) {
        // Every flag and list set for the recalculation is reset, so a failed recalculation leaves
        // the form out of bulk mode.
        form.recalcInput = -1;
        form.putOff.clear();
        form.putOffElsewhere.clear();
        form.puttingOffElsewhere = false;
        form.inRecalc = false;
        form.deferredTotals.clear();
        form.inBulkChange = false;
        closeProgress();
        throw;
    }
    form.inBulkChange = false;
    closeProgress();
    // Recalculation ends showing sheet 1, whichever sheet was shown before.
    form.sheetNo = 1;
    fillValues(form, true);
}

bool recalcHiddenForm(EngineContext &context, const FormId &id, int version)
{
    // The form is built without a window (shown false). False means the catalogue yields no such
    // form.
    std::unique_ptr<FormState> form = buildForm(context, id, version, false);
    if (!form)
        return false;
    // The form stays registered in context.forms until this function returns.
    const FormRegistration registration(context.forms, form.get());
    fillValues(*form, true);
    // Read-only inputs are committed too; the flag is cleared again after the recalculation.
    form->recalcReadOnly = true;
    try {
        recalcForm(*form);
    } catch (const CalcAborted &) {
    }
    form->recalcReadOnly = false;
    return true;
}

void goToSheet(FormState &form, int sheet)
{
    // The sheet can go one past the last sheet. With 3 sheets, 0 gives 1 and 7 gives 4.
    form.sheetNo = std::clamp(sheet, 1, form.sheetCount + 1);
    fillValues(form, false);
}

bool insertLine(FormState &form, int input)
{
    if (input < 0 || input >= static_cast<int>(form.inputs.size()) || form.inputs[input].line < 1)
        return false;
    return insertLineAt(form, form.sheetNo, form.inputs[input].line);
}

bool deleteLine(FormState &form, int input)
{
    if (input < 0 || input >= static_cast<int>(form.inputs.size()) || form.inputs[input].line < 1)
        return false;
    return deleteLineAt(form, form.sheetNo, form.inputs[input].line);
}

bool insertLineAt(FormState &form, int sheet, int line)
{
    // A sheet below 1 becomes 1, and it is left as the current sheet.
    form.sheetNo = std::max(sheet, 1);
    return moveLines(form, linePosition(form, form.sheetNo, line), true);
}

bool deleteLineAt(FormState &form, int sheet, int line)
{
    form.sheetNo = std::max(sheet, 1);
    return moveLines(form, linePosition(form, form.sheetNo, line), false);
}

bool duplicateLastSheet(FormState &form)
{
    // Only Page forms have sheets to copy.
    if (form.id.kind != FormKind::Page)
        return false;
    const auto &list = form.fields();
    auto &values = form.values();
    // Each field that moves with sheets repeats its last entry. For a table column, that is its
    // last line.
    for (int i = 0; i < static_cast<int>(list.size()); ++i)
        if (FieldValue &v = values[i]; sheetMoves(form, list[i], v) && !v.values.isEmpty())
            v.values.append(v.values.last());
    // The shown sheet is restored after recalcForm, which ends on sheet 1.
    const int keep = form.sheetNo;
    try {
        recalcForm(form);
    } catch (const CalcAborted &) {
    }
    form.sheetNo = keep;
    fillValues(form, true);
    return true;
}

bool removeCurrentSheet(FormState &form)
{
    // Refuses for additional forms, for the sheet past the last one, and for forms that are
    // single-sheet or fitAll.
    if (form.id.kind != FormKind::Page || form.sheetNo > form.sheetCount || !form.multiSheet || form.singleSheet ||
        form.fitAll)
        return false;
    const int s = form.sheetNo;
    const auto &list = form.fields();
    auto &values = form.values();
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        const FieldDef &f = list[i];
        FieldValue &v = values[i];
        if (!sheetMoves(form, f, v))
            continue;
        if (isTableColumn(f)) {
            // A table loses the lines of the sheet, not a single entry.
            const int first = (s - 1) * form.linesPerSheet + 1;
            for (int k = 0; k < form.linesPerSheet && first < v.values.size(); ++k)
                v.values.removeAt(first);
        } else {
            // Other fields hold one entry per sheet. Later entries move down by one, and the list
            // is cut to the old sheetCount entries. With 3 sheets and s = 2, entry 3 moves to 2
            // and the list keeps indexes 0..2.
            for (int j = s; j + 1 < v.values.size(); ++j)
                v.values[j] = v.values[j + 1];
            while (v.values.size() > form.sheetCount)
                v.values.removeLast();
        }
        trimTrailing(v);
    }
    const int keep = form.sheetNo;
    try {
        recalcForm(form);
    } catch (const CalcAborted &) {
    }
    // Removing the last sheet shows the one before it. For example, keep 3 with sheetCount now 2
    // gives 2.
    form.sheetNo = std::min(keep, std::max(form.sheetCount, 1));
    fillValues(form, true);
    return true;
}

void clearForm(FormState &form)
{
    // The counter is lowered by each filled entry emptied, and clamped at 0.
    FormCounters *counters = form.counters();
    int n = counters ? counters->filledOwn : 0;
    const auto &list = form.fields();
    auto &values = form.values();
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        const FieldDef &f = list[i];
        FieldValue &fv = values[i];
        if (!form.ownsField(f))
            continue;
        // Calculated fields are kept unless their formula is a "=" proposal or calculation is off.
        if (!f.formula.isEmpty() && !f.formula.startsWith(QLatin1Char('=')) && !form.context.calculationOff)
            continue;
        // Fixed values are kept, except proposals and the numbering column.
        if (!f.predefined.isEmpty() && !f.predefined.startsWith(QLatin1Char('=')) && !isNumberingLabel(f.label))
            continue;
        if (isRequisite(f.tag))
            continue;
        if (f.perSheet) {
            for (const QString &v : fv.values)
                if (!v.isEmpty())
                    --n;
            fv.values.clear();
        } else {
            if (!fv.value.isEmpty())
                --n;
            fv.value.clear();
        }
    }
    if (counters)
        counters->filledOwn = std::max(n, 0);
    form.inBulkChange = true;
    try {
        recalcForm(form);
    } catch (const CalcAborted &) {
    }
    form.inBulkChange = false;
    form.sheetNo = 1;
    fillValues(form, true);
    // cleared is set only after the recalculation and the return to sheet 1.
    form.cleared = true;
}

namespace {

// A column whose values the calculation does not give (or gives only as a proposal).
bool columnClearable(const FormState &form, const FieldDef &f)
{
    // A table column without fixed values whose formula is empty, a "=" proposal, or ignored
    // because calculation is off.
    return isTableColumn(f) && f.predefined.isEmpty() &&
           (f.formula.isEmpty() || f.formula.startsWith(QLatin1Char('=')) || form.context.calculationOff);
}

} // namespace

TableCommandStates tableCommandStates(const FormState &form, int input)
{
    TableCommandStates s;
    // These two states depend only on the form, so they are set even for an invalid input. Hand
    // numbering is refused for appendices (appendix not 0) with at most 3 lines per sheet.
    s.handNumbering = !(form.linesPerSheet <= 3 && form.id.appendix != 0);
    s.transfer = form.linesPerSheet > 3;
    if (input < 0 || input >= static_cast<int>(form.inputs.size()))
        return s;
    const InputControl &in = form.inputs[static_cast<size_t>(input)];
    const FieldDef *f = form.field(in.fieldPos);
    if (!f || !isTableColumn(*f))
        return s;
    s.clearColumn = columnClearable(form, *f) && (form.handNumbering() || !isNumberingLabel(f->label));
    const int line = (form.sheetNo - 1) * form.linesPerSheet + in.line;
    s.lineCommands = in.tabStop && in.line >= 1 && line <= form.usedLines;
    return s;
}

bool clearColumn(FormState &form, int fieldPos)
{
    const FieldDef *f = form.field(fieldPos);
    if (!f || !columnClearable(form, *f))
        return false;
    form.value(fieldPos)->values.clear();
    form.changed = true;
    // Only a right-aligned ("R") column that is not Text runs a full recalculation. Other columns
    // are just refilled.
    if (f->fieldKind == FieldKind::Text || f->alignment != QLatin1String("R")) {
        fillValues(form, true);
        return true;
    }
    form.inBulkChange = true;
    try {
        recalcForm(form);
    } catch (const CalcAborted &) {
    }
    form.inBulkChange = false;
    return true;
}

void setHandNumbering(FormState &form, bool on)
{
    form.setHandNumbering(on);
    for (InputControl &in : form.inputs) {
        const FieldDef *f = form.field(in.fieldPos);
        if (!f)
            continue;
        // Numbering inputs are per-sheet fields named "e_g_A_…" other than their line-0 total
        // input, plus sheet-number inputs. They become editable and reachable by Tab only while
        // hand numbering is on.
        const bool numberingInput =
            (in.name.startsWith(QLatin1String("e_g_A_")) && f->perSheet && !(in.line == 0 && f->hasTotal)) ||
            in.sheetNumber;
        if (!numberingInput)
            continue;
        in.readOnly = !on;
        in.tabStop = on;
    }
    fillValues(form, true);
}

} // namespace formia
