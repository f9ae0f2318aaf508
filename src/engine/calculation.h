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
bool NoCalc();
void SetNoCalc(bool off);

// The earlier-quarter store of the current taxpayer.
LastDataStore &lastDataStore();

// The index of names to dependent formulas. Using the literal scan instead is the test oracle.
LinkIndex &linkIndex();
void SetUseLiteralScan(bool on);
// Call after a declaration's definitions were loaded, released or edited.
void InvalidateLinks(int decN);

// Cells whose value does not fit their size, by display name.
struct OverflowList {
    bool enabled = false;
    QStringList names;
};
OverflowList &overflowList();
void CheckOORNow(const QString &value, int kind, int decN, int prilN, const FieldDef &f);

// An arithmetic fault ends the chain; every announcement on the way out names its cell.
struct CalcAborted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Called after every formula evaluation with the cell's reference name, index and result
// ("KEEP" for a kept value); for tracing chains.
void SetEvalTrace(std::function<void(const QString &name, int index, const QString &result)> trace);

// A: announce a change. index: sheet, line index, or -1.
void CheckForLinks(FormState &chain, const QString &name, int index);
// B: evaluate one field's formula, store and propagate.
void CollectValuesFor(FormState &chain, int kind, int decN, int index, int pos, int prilN);
// C: the same for a table cell of an additional form (and bare-letter column formulas).
void CollectGrafaValuesFor(FormState &chain, int kind, int decN, int index, int pos, int prilN);
// D: the total of a column (with month sums and per-sheet subtotals).
void CalcGrafaItog(FormState &chain, int kind, int decN, bool force, int index, int pos, int prilN);

// MarkIt: the filled-cell counters of the cell's form move when a cell turns filled or empty.
void MarkIt(const FormState &chain, int kind, int decN, int prilN, const QString &dopKey, const QString &newText,
            const QString &oldText);

// The names under which a cell's change is announced.
QString AnnounceName(int kind, int decN, int prilN, const FieldDef &f);
// The display name of messages.
QString DisplayName(int kind, int decN, int prilN, const FieldDef &f);

// G: whole-form recalculation (cancellable through the progress indicator).
void ReCalcFormValues(FormState &form);
// The hidden recalculation of a form that no window shows: read-only inputs are re-committed too.
bool RecalcFormHidden(int decN, int prilN, const QString &dopKey, int version);
// RecalcCellCmd: an N field with a formula, no fixed value and not a column, at the current sheet.
void RecalcCell(FormState &form, int fieldPos);

// H: the period of the form changed; earlier-quarter references are evaluated again.
void UpdatePeriodReferences(FormState &form);

// Reads cells of the loaded project for a formula that belongs to no field (formia-cli eval).
std::unique_ptr<FormulaEnvironment> ProjectFormulaEnvironment();

// Numbers as cells hold them: "," decimal, spaces ignored; unreadable counts 0.
double CellNumber(const QString &text);
// The standard text of a total: "," and all significant digits, empty for 0.
QString TotalText(double value);

} // namespace formia
