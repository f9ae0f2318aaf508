#pragma once
// Automatic calculation: a change is announced under the cell's name, every formula of the
// project that uses the name is evaluated again, stores its result and announces its own
// change, depth first, across forms. The form in which a chain began (shown or not) carries
// the chain's counter and flags.
#include "catalogue/form_id.h"
#include "engine/cell_display.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace formia {

class EngineContext;
class FormState;
class FormulaEnvironment;
struct FieldDef;
struct OverflowList;

// Lists or unlists a cell whose value does not fit its size (when the list is enabled).
void checkOverflow(OverflowList &list, const QString &value, const FormId &form, const FieldDef &f);

// An arithmetic fault ends the chain; every announcement on the way out names its cell.
struct CalcAborted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Announces that the cell known by `name` changed: every formula of the project that uses the
// name is evaluated again, in walk order. index: the sheet or line entry that changed, or -1.
void announceChange(FormState &chain, const QString &name, int index);
// The same for the name of a field, with its dependents kept with the field.
void announceChange(FormState &chain, const FieldId &field, int index);
// Evaluates the formula of a field for `index`, stores the result and announces the change
// (in an additional form, to the columns of the same line as well).
void evaluateField(FormState &chain, const FieldId &field, int index);
// The same for a table cell of an additional form, whose formula names columns and lines of
// its own form by letter.
void evaluateColumnCell(FormState &chain, const FieldId &field, int index);
// The evaluation that a whole-form recalculation put off until it reached the input.
void evaluatePutOff(FormState &form, int input);
// The cells of other forms put off by a whole-form recalculation, evaluated once at its end.
void evaluatePutOffElsewhere(FormState &form);
// Something sees a column's total before a recalculation ends: a formula of its own form reading
// it, or the overflow list.
bool columnTotalObserved(EngineContext &context, const FieldId &column);
// Sums a table column into its total (entry 0): by month in month-keyed additional forms, per
// sheet into a following TAG 18 field, and announces the total. force: sum even when a
// whole-form recalculation defers totals to its end.
void updateColumnTotal(FormState &chain, const FieldId &column, int index, bool force);

// The filled-cell counters of the form move when one of its cells turns filled or empty;
// changes made from the form's own window count apart from those coming from other forms.
void updateFillCounters(FormState &chain, const FormId &form, const QString &newText, const QString &oldText);

// The names under which a cell's change is announced.
QString announceName(const FormId &form, const FieldDef &f);
// The display name of messages.
QString displayName(const FormId &form, const FieldDef &f);

// Writes the values of the current sheet into every input, refreshes TAG 10 fields and the
// numbering.
void fillValues(FormState &form, bool refresh);
// Recounts and numbers the table lines (see renumberLines) and announces a changed count.
void renumberTable(FormState &form, bool recount);
// Evaluates one number field with a formula again at the current sheet (not a column, not a
// field with a fixed value).
void recalcCell(FormState &form, int fieldPos);

// The period of the form changed: every formula that reads earlier quarters is evaluated again.
void updatePeriodReferences(FormState &form);

// Reads cells of the loaded project for a formula that belongs to no field (formia-cli eval).
std::unique_ptr<FormulaEnvironment> projectFormulaEnvironment(EngineContext &context);

} // namespace formia
