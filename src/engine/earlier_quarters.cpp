/*
 * Builds the model of one cell's earlier-quarter sums from an open form and writes it back.
 * earlierQuartersOf reads the name between the formula's "[" and "]", cut at the first comma. It
 * takes year and quarter from the form's period fields and fetches the stored value of each of the
 * four quarters under that name. saveEarlierQuarters stores all four values, recommits the input
 * and re-evaluates the cell. A model without a period is still returned, but it holds no values
 * and saving it does nothing.
 */
#include "engine/earlier_quarters.h"

#include "engine/calculation.h"
#include "engine/cell_entry.h"
#include "engine/engine_context.h"
#include "engine/form_state.h"
#include "engine/last_data_period.h"

namespace formia {

QString EarlierQuarters::periodText() const
{
    QString text = QString::number(year) + QStringLiteral(", ") + QString::number(quarter) + QStringLiteral(" кв.");
    // With year 2026, quarter 3 and sheet 2 this gives "2026, 3 кв. ЛИСТ 2"; sheet 0 leaves out
    // the sheet part.
    if (sheet > 0)
        text += QStringLiteral(" ЛИСТ ") + QString::number(sheet);
    return text;
}

QString noPeriodText()
{
    return QStringLiteral("Не указан налоговый период (квартал, год).");
}

std::optional<EarlierQuarters> earlierQuartersOf(const FormState &form, int input)
{
    if (input < 0 || input >= static_cast<int>(form.inputs.size()))
        return std::nullopt;
    const InputControl &in = form.inputs[static_cast<size_t>(input)];
    const FieldDef *f = form.field(in.fieldPos);
    if (!f || in.kind != InputKind::Edit || (f->fieldKind != FieldKind::Number && f->fieldKind != FieldKind::Text))
        return std::nullopt;
    // Only the first "[" of the formula counts.
    const qsizetype open = f->formula.indexOf(QLatin1Char('['));
    if (open < 0)
        return std::nullopt;
    const qsizetype close = f->formula.indexOf(QLatin1Char(']'));
    EarlierQuarters q;
    q.currentName = carryName(form.id.declaration, form.id.appendix, f->lineNo, f->letter,
                              form.id.isAdditional() ? form.id.lineKey : QString());
    // When no "]" follows the "[", the rest of the formula is the name. For "[abc,sy]+1" the text
    // is "abc,sy", and the next line cuts it to "abc".
    q.sourceName = close > open ? f->formula.mid(open + 1, close - open - 1) : f->formula.mid(open + 1);
    // "[name,options]": the options are not part of the name.
    q.sourceName = q.sourceName.section(QLatin1Char(','), 0, 0).trimmed();
    // A missing period field reads 0, which leaves the model without a period.
    const auto number = [&form](int pos) { return form.field(pos) ? periodNumber(form.valueAt(pos).value) : 0; };
    q.year = number(form.yearField);
    q.quarter = number(form.quarterField);
    q.hasPeriod = q.year > 0 && q.quarter > 0;
    if (!q.hasPeriod)
        return q;
    q.sheet = form.multiSheet ? form.sheetNo : 0;
    const LastDataStore &store = form.context.lastData;
    for (int k = 1; k <= 4; ++k) {
        // Only quarters before the current one are editable: in quarter 3, that means quarters 1
        // and 2.
        q.editable[static_cast<size_t>(k - 1)] = k < q.quarter;
        const int i = store.findStored(q.year, k, q.sourceName);
        if (i < 0)
            continue;
        const LastDataRecord &r = store.stored()[i];
        // In a multi-sheet form, sheet n reads entry n-1 of the record's values. Quarters without
        // a record keep an empty value.
        q.values[static_cast<size_t>(k - 1)] = q.sheet > 0 ? r.values.value(q.sheet - 1) : r.value;
    }
    return q;
}

void saveEarlierQuarters(FormState &form, int input, const EarlierQuarters &q)
{
    if (!q.hasPeriod || input < 0 || input >= static_cast<int>(form.inputs.size()))
        return;
    // All four quarters are written, including those the dialog does not let the user edit.
    for (int k = 1; k <= 4; ++k)
        form.context.lastData.setStored(q.year, k, q.sourceName, q.sheet, q.values[static_cast<size_t>(k - 1)]);
    InputControl &in = form.inputs[static_cast<size_t>(input)];
    // The evaluation count is reset before the recommit and again before the evaluation, so each
    // starts from zero. An aborted calculation is swallowed.
    form.evaluationCount = 0;
    commitInput(form, input, in.text, true);
    const FieldDef *f = form.field(in.fieldPos);
    if (f && !f->formula.isEmpty()) {
        form.evaluationCount = 0;
        try {
            evaluateField(form, FieldId{form.id, in.fieldPos}, form.sheetNo);
        } catch (const CalcAborted &) {
        }
    }
}

} // namespace formia
