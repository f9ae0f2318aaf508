#pragma once
// Automatic calculation: a change is announced under the cell's name, every formula of the
// project that uses the name is evaluated again, stores its result and announces its own
// change, depth first, across forms. The form in which a chain began (shown or not) carries
// the chain's counter and flags.
#include "engine/link_index.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

namespace formia {

class FormState;
class FormulaEnvironment;
class LastDataStore;
struct FieldDef;

// The program-wide switch "Отключить авторасчёт": true while calculation is off.
bool calculationOff();
void setCalculationOff(bool off);

// The earlier-quarter store of the current taxpayer.
LastDataStore &lastDataStore();

// The index of names to dependent formulas. Using the literal scan instead is the test oracle.
LinkIndex &linkIndex();
void setUseLiteralScan(bool on);
// Call after a declaration's definitions were loaded, released or edited.
void invalidateLinks(int declaration);

// Cells whose value does not fit their size, by display name.
struct OverflowList {
    bool enabled = false;
    QStringList names;
};
OverflowList &overflowList();
void checkOverflow(const QString &value, const FormId &form, const FieldDef &f);

// An arithmetic fault ends the chain; every announcement on the way out names its cell.
struct CalcAborted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Called after every formula evaluation with the cell's reference name, index and result
// ("KEEP" for a kept value); for tracing chains.
void setEvalTrace(std::function<void(const QString &name, int index, const QString &result)> trace);

// A: announce a change. index: sheet, line index, or -1.
void announceChange(FormState &chain, const QString &name, int index);
// B: evaluate one field's formula, store and propagate.
void evaluateField(FormState &chain, const FieldId &field, int index);
// C: the same for a table cell of an additional form (and bare-letter column formulas).
void evaluateColumnCell(FormState &chain, const FieldId &field, int index);
// D: the total of a column (with month sums and per-sheet subtotals).
void updateColumnTotal(FormState &chain, const FieldId &column, int index, bool force);

// updateFillCounters: the filled-cell counters of the cell's form move when a cell turns filled or empty.
void updateFillCounters(const FormState &chain, const FormId &form, const QString &newText, const QString &oldText);

// The names under which a cell's change is announced.
QString announceName(const FormId &form, const FieldDef &f);
// The display name of messages.
QString displayName(const FormId &form, const FieldDef &f);

// G: whole-form recalculation (cancellable through the progress indicator).
void recalcForm(FormState &form);
// The hidden recalculation of a form that no window shows: read-only inputs are re-committed too.
bool recalcHiddenForm(const FormId &form, int version);
// recalcCellCmd: an N field with a formula, no fixed value and not a column, at the current sheet.
void recalcCell(FormState &form, int fieldPos);

// H: the period of the form changed; earlier-quarter references are evaluated again.
void updatePeriodReferences(FormState &form);

// Reads cells of the loaded project for a formula that belongs to no field (formia-cli eval).
std::unique_ptr<FormulaEnvironment> projectFormulaEnvironment();

// Numbers as cells hold them: "," decimal, spaces ignored; unreadable counts 0.
double cellNumber(const QString &text);
// The standard text of a total: "," and all significant digits, empty for 0.
QString totalText(double value);

} // namespace formia
