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

// Announces that the cell known by `name` changed: every formula of the project that uses the
// name is evaluated again, in walk order. index: the sheet or line entry that changed, or -1.
void announceChange(FormState &chain, const QString &name, int index);
// Evaluates the formula of a field for `index`, stores the result and announces the change
// (in an additional form, to the columns of the same line as well).
void evaluateField(FormState &chain, const FieldId &field, int index);
// The same for a table cell of an additional form, whose formula names columns and lines of
// its own form by letter.
void evaluateColumnCell(FormState &chain, const FieldId &field, int index);
// Sums a table column into its total (entry 0): by month in month-keyed additional forms, per
// sheet into a following TAG 18 field, and announces the total. force: sum even when a
// whole-form recalculation defers totals to its end.
void updateColumnTotal(FormState &chain, const FieldId &column, int index, bool force);

// The filled-cell counters of the form move when one of its cells turns filled or empty;
// changes made from the form's own window count apart from those coming from other forms.
void updateFillCounters(const FormState &chain, const FormId &form, const QString &newText, const QString &oldText);

// The names under which a cell's change is announced.
QString announceName(const FormId &form, const FieldDef &f);
// The display name of messages.
QString displayName(const FormId &form, const FieldDef &f);

// Recalculates a whole form by committing every input again (cancellable through the progress
// indicator); column totals are summed once at the end.
void recalcForm(FormState &form);
// The hidden recalculation of a form that no window shows: read-only inputs are re-committed too.
bool recalcHiddenForm(const FormId &form, int version);
// Evaluates one number field with a formula again at the current sheet (not a column, not a
// field with a fixed value).
void recalcCell(FormState &form, int fieldPos);

// The period of the form changed: every formula that reads earlier quarters is evaluated again.
void updatePeriodReferences(FormState &form);

// Reads cells of the loaded project for a formula that belongs to no field (formia-cli eval).
std::unique_ptr<FormulaEnvironment> projectFormulaEnvironment();

// Numbers as cells hold them: "," decimal, spaces ignored; unreadable counts 0.
double cellNumber(const QString &text);
// The standard text of a total: "," and all significant digits, empty for 0.
QString totalText(double value);

} // namespace formia
