/*
 * Evaluates the field formulas of declaration pages and additional forms and spreads each change
 * through the cells that read it. StoreEnvironment answers a formula's references from the
 * EngineContext value store. evaluateField and evaluateColumnCell store each result, refresh the
 * inputs of every open form that shows the cell, carry values to the last-data store and recurse
 * into dependents, with FormState's evaluationCount as the cycle guard. updateColumnTotal resums a
 * table column with its per-sheet subtotal or month sums and then announces the total. During a
 * whole-form recalculation, evaluations can be put off until one input's turn or until the end,
 * and totals are deferred.
 */
#include "engine/calculation.h"

#include "catalogue/catalogue.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "common/progress.h"
#include "engine/engine_context.h"
#include "engine/form_state.h"
#include "engine/formula.h"
#include "engine/formula_compiled.h"
#include "engine/formula_names.h"
#include "engine/formula_refs.h"
#include "engine/formula_values.h"
#include "engine/last_data.h"
#include "engine/last_data_period.h"
#include "engine/rounding.h"
#include "engine/sheets.h"
#include "engine/value_lists.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <utility>

namespace formia {

namespace {

// Gives the text before the first '/', or the whole key when it has none: "A/3" gives "A".
QString keyPart(const QString &lineKey)
{
    return lineKey.section(QLatin1Char('/'), 0, 0);
}

// Gathers the naming parts that cellDisplayName needs from the form and the field definition.
CellNameParts partsOf(const FormId &form, const FieldDef &f)
{
    CellNameParts p;
    p.additional = form.isAdditional();
    p.declaration = form.declaration;
    p.appendix = form.appendix;
    p.lineKey = f.lineKey;
    p.str = f.lineNo;
    p.bs = f.letter;
    p.tableColumn = isTableColumn(f);
    return p;
}

// The number in the form's first plain field of that TAG (quarter or year), 0 when none.
int quarterOrYear(const EngineContext &context, const FormId &form, FieldTag tag)
{
    const auto &list = context.cat().fieldDefs(form);
    for (int pos = 0; pos < static_cast<int>(list.size()); ++pos)
        if (!list[pos].perSheet && list[pos].tag == tag)
            return periodNumber(context.values.get(FieldId{form, pos}).value);
    return 0;
}

// The evaluator is told what kind of cell it writes: field kind, decimals, length, tag, and
// whether the form is additional.
FormulaTarget targetOf(FormKind kind, const FieldDef &f)
{
    FormulaTarget target;
    target.kind = f.fieldKind;
    target.dec = f.decimals;
    target.len = f.length;
    target.tag = f.tag;
    target.additional = kind == FormKind::Additional;
    return target;
}

// The store seen by one evaluation.
class StoreEnvironment : public FormulaEnvironment {
public:
    // self_ is the definition of the evaluated field, and index_ is the sheet or line index the
    // evaluation is for.
    StoreEnvironment(EngineContext &context, const FieldId &field, int index)
        : context_(context), cat_(context.cat()), form_(field.form), index_(index),
          self_(cat_.fieldDefs(field.form)[field.position])
    {
    }
    // A formula of no field: a plain referring cell of no form.
    explicit StoreEnvironment(EngineContext &context)
        : context_(context), cat_(context.cat()), form_(FormId::page(0, 0)), index_(-1), self_(noField())
    {
    }

    // Written through a pointer by declarationReferenceValue. evaluateAt passes it on to
    // storeResult, where it keeps a TAG 10 field marked as formula-made even when its value is
    // empty.
    bool nonNumericMulti = false;

    // Resolves the reference again on every call, whereas resolveSlot resolves once and keeps the
    // positions in the slot.
    QString referenceValue(const FormulaReference &ref) override
    {
        int at[2];
        resolveReference(ref, at);
        return referenceValueAt(ref, at);
    }

    // Positions are looked up once and stored in slot.resolved, so that slotValue reads them
    // without searching. EarlierQuarters slots stay unresolved and are answered by the base class.
    void resolveSlot(FormulaSlot &slot) override
    {
        switch (slot.kind) {
        case FormulaSlot::Kind::Reference: resolveReference(slot.reference, slot.resolved); break;
        case FormulaSlot::Kind::Column: slot.resolved[0] = columnPosition(slot.letter); break;
        case FormulaSlot::Kind::TableToken: slot.resolved[0] = tableTokenPosition(slot.text); break;
        case FormulaSlot::Kind::MainItem:
            slot.resolved[0] = mainItemPosition(slot.declaration, slot.appendix, slot.text);
            break;
        case FormulaSlot::Kind::EarlierQuarters: return;
        }
        slot.isResolved = true;
    }

    std::optional<QString> slotValue(const FormulaSlot &slot) override
    {
        // An unresolved slot falls back to the base class's answer.
        if (!slot.isResolved)
            return FormulaEnvironment::slotValue(slot);
        const int pos = slot.resolved[0];
        switch (slot.kind) {
        case FormulaSlot::Kind::Reference: return referenceValueAt(slot.reference, slot.resolved);
        case FormulaSlot::Kind::Column: return columnValueAt(pos);
        case FormulaSlot::Kind::TableToken: return tableTokenValueAt(pos);
        case FormulaSlot::Kind::MainItem: return mainItemValueAt(slot.declaration, slot.appendix, pos);
        case FormulaSlot::Kind::EarlierQuarters: break;
        }
        return FormulaEnvironment::slotValue(slot);
    }

    // Sums stored values of earlier periods from the last-data store. Without onlyPrevious it sums
    // quarters 1 to q-1 of year y; with it, only quarter q-1, or quarter 4 of the year before when
    // q is 1 and previousYear is set. Example: q 3 sums quarters 1 and 2, or only 2.
    QString previousPeriodValue(QStringView name, bool onlyPrevious, bool previousYear) override
    {
        const int q = quarterOrYear(context_, form_, FieldTag::Quarter);
        const int y = quarterOrYear(context_, form_, FieldTag::Year);
        // A form with no quarter or no year number reads "0".
        if (q <= 0 || y <= 0)
            return QStringLiteral("0");
        // Per-sheet fields read their own sheet's stored values, and a negative index counts as
        // sheet 0.
        const int sheet = self_.perSheet ? std::max(index_, 0) : 0;
        const QString nm = name.toString();
        double sum = 0;
        const LastDataStore &store = context_.lastData;
        if (!onlyPrevious) {
            for (int k = 1; k < q; ++k)
                sum += store.storedSum(y, k, nm, sheet);
        } else if (q > 1) {
            sum = store.storedSum(y, q - 1, nm, sheet);
        } else if (previousYear) {
            sum = store.storedSum(y - 1, 4, nm, sheet);
        }
        return formatSignificant(sum, 15, u'.');
    }

    std::optional<QString> columnValue(QChar letter) override { return columnValueAt(columnPosition(letter)); }

    QString tableTokenValue(QStringView token) override { return tableTokenValueAt(tableTokenPosition(token)); }

    std::optional<QString> mainFormItemValue(int declaration, int appendix, QStringView item) override
    {
        return mainItemValueAt(declaration, appendix, mainItemPosition(declaration, appendix, item));
    }

private:
    // Finds a single-letter table column with the same line key as the evaluated field, or gives
    // -1.
    int columnPosition(QChar letter) const
    {
        const auto &list = cat_.fieldDefs(form_);
        for (int pos = 0; pos < static_cast<int>(list.size()); ++pos) {
            const FieldDef &f = list[pos];
            if (f.lineKey == self_.lineKey && isTableColumn(f) && f.letter.size() == 1 && f.letter[0] == letter)
                return pos;
        }
        return -1;
    }

    std::optional<QString> columnValueAt(int pos) const
    {
        if (pos < 0)
            return std::nullopt;
        // Reads the column's entry at this evaluation's index.
        return valueEntry(valueOf(form_, pos), index_);
    }

    // On the evaluated field's line key, a token matches a column by its letter, or a field with a
    // three-character line number by its letter followed by the line number text.
    int tableTokenPosition(QStringView token) const
    {
        const auto &list = cat_.fieldDefs(form_);
        for (int pos = 0; pos < static_cast<int>(list.size()); ++pos) {
            const FieldDef &f = list[pos];
            if (f.lineKey != self_.lineKey)
                continue;
            if ((f.isColumn && f.letter == token) ||
                (f.lineNo.size() == 3 && (f.letter + lineNumberText(f.lineNo)) == token))
                return pos;
        }
        return -1;
    }

    // An entry read as it stands is handed over without copying the field's values; a sum
    // over the lines and a date go through the reading rule.
    QString tableTokenValueAt(int pos) const
    {
        if (pos < 0)
            return {};
        const FieldDef &g = cat_.fieldDefs(form_)[pos];
        const FieldValue &v = valueOf(form_, pos);
        // A per-sheet field read from a plain cell, such as a sum over lines, and any date go
        // through tableTokenFieldValue with a copy of the values.
        if ((g.perSheet && !self_.perSheet) || g.fieldKind == FieldKind::Date)
            return tableTokenFieldValue(fieldValues(g, v), referrer());
        if (!g.perSheet)
            return v.value;
        // Per-sheet read from per-sheet gives the entry at the same index, or empty when the index
        // is out of range.
        return index_ >= 0 && index_ < v.values.size() ? v.values[index_] : QString();
    }

    int mainItemPosition(int declaration, int appendix, QStringView item) const
    {
        // Declarations or appendices outside the catalogue's bounds never match.
        if (declaration < 0 || declaration > kMaxDeclaration || appendix < 0 || appendix >= kAppendixSlots)
            return -1;
        const auto &list = cat_.fieldDefs(FormKind::Page, declaration, appendix);
        for (int pos = 0; pos < static_cast<int>(list.size()); ++pos)
            if (list[pos].lineNo == item && list[pos].letter.isEmpty())
                return pos;
        return -1;
    }

    std::optional<QString> mainItemValueAt(int declaration, int appendix, int pos) const
    {
        if (pos < 0)
            return std::nullopt;
        return context_.values.get(FormKind::Page, declaration, appendix, pos).value;
    }

    // Where a reference's field (and its filter's test column) lies; -1 when nowhere.
    void resolveReference(const FormulaReference &ref, int *at)
    {
        // at[0] receives the field and at[1] the filter's test column; both stay -1 when not
        // found.
        at[0] = at[1] = -1;
        const FormulaCellName &n = ref.name;
        if (n.declaration < 0 || n.declaration > kMaxDeclaration || n.appendix < 0 || n.appendix >= kAppendixSlots)
            return;
        // A declaration form is searched through the context's name lookup, and the test column is
        // looked up the same way only once the field is found.
        if (!n.additional) {
            at[0] = findDeclarationField(n.declaration, n.appendix, n.rest);
            if (at[0] >= 0 && ref.filter.present) {
                const FormulaCellName &c = ref.filter.column;
                at[1] = findDeclarationField(c.declaration, c.appendix, c.rest);
            }
            return;
        }
        const FormId form{FormKind::Additional, n.declaration, n.appendix, {}};
        const auto &list = cat_.fieldDefs(form);
        // An additional form is scanned for a field whose line key starts with the name's key part
        // and whose column letter or letter-plus-line token equals the name's field.
        for (int pos = 0; pos < static_cast<int>(list.size()); ++pos) {
            const FieldDef &f = list[pos];
            if (keyPart(f.lineKey) != n.keyPart)
                continue;
            if ((f.isColumn && f.letter == n.field) ||
                (f.lineNo.size() == 3 && (f.letter + lineNumberText(f.lineNo)) == n.field)) {
                at[0] = pos;
                break;
            }
        }
        if (at[0] < 0 || !ref.filter.present)
            return;
        const FieldDef &g = list[at[0]];
        // The test column is a single-letter column on the found field's own line key.
        for (int pos = 0; pos < static_cast<int>(list.size()); ++pos) {
            const FieldDef &f = list[pos];
            if (f.lineKey == g.lineKey && f.isColumn && f.letter.size() == 1 && f.letter[0] == ref.filter.letter) {
                at[1] = pos;
                break;
            }
        }
    }

    QString referenceValueAt(const FormulaReference &ref, const int *at)
    {
        const FormulaCellName &n = ref.name;
        // Unresolved references, and references into declarations that are not open, read as
        // empty.
        if (at[0] < 0 || !context_.isOpen(n.declaration))
            return {};
        return n.additional ? additionalValue(ref, at) : declarationValue(ref, at);
    }

    // The referring cell of a formula that belongs to no field; read-only.
    static const FieldDef &noField()
    {
        // A default-constructed definition shared by every environment that has no field.
        static const FieldDef none;
        return none;
    }

    const FieldValue &valueOf(const FormId &form, int pos) const
    {
        return context_.values.get(form.kind, form.declaration, form.appendix, pos);
    }

    static FormulaFieldValues fieldValues(const FieldDef &g, const FieldValue &v)
    {
        FormulaFieldValues out;
        out.kind = g.fieldKind;
        out.dec = g.decimals;
        out.sheet = g.perSheet;
        out.column = g.isColumn;
        out.total = g.hasTotal;
        out.numbering = isNumberingLabel(g.label);
        out.value = v.value;
        out.values = v.values;
        return out;
    }

    // The reader is described to the value rules by whether it is per sheet, by its tag, and by
    // the index.
    FormulaReferrer referrer() const { return {self_.perSheet, self_.tag, index_}; }

    // The position of a declaration field named by its rest, -1 when there is none.
    int findDeclarationField(int declaration, int appendix, QStringView rest) const
    {
        return context_.declarationFieldPosition(declaration, appendix, rest);
    }

    QString filterWanted(const FormulaFilter &filter)
    {
        // The filter's right side is either another cell, read as a reference without filter, or
        // literal text.
        if (filter.rightCell) {
            FormulaReference r;
            r.name = *filter.rightCell;
            return referenceValue(r);
        }
        return filter.right.toString();
    }

    QString declarationValue(const FormulaReference &ref, const int *at)
    {
        const FormulaCellName &n = ref.name;
        const int pos = at[0];
        const FieldDef &g = cat_.fieldDefs(FormKind::Page, n.declaration, n.appendix)[pos];
        FormulaLineFilter filter;
        if (ref.filter.present) {
            const FormulaCellName &c = ref.filter.column;
            // When no test column was found, testValues stays null.
            filter.testValues = at[1] >= 0 ? &valueOf(FormId::page(c.declaration, c.appendix), at[1]).values : nullptr;
            filter.right = filterWanted(ref.filter);
        }
        return declarationReferenceValue(fieldValues(g, valueOf(FormId::page(n.declaration, n.appendix), pos)),
                                         referrer(), ref.index, ref.filter.present ? &filter : nullptr,
                                         &nonNumericMulti);
    }

    QString additionalValue(const FormulaReference &ref, const int *at)
    {
        const FormulaCellName &n = ref.name;
        const FormId form{FormKind::Additional, n.declaration, n.appendix, {}};
        const FieldDef &g = cat_.fieldDefs(form)[at[0]];
        FormulaLineFilter filter;
        if (ref.filter.present) {
            if (at[1] >= 0)
                filter.testValues = &valueOf(form, at[1]).values;
            filter.right = filterWanted(ref.filter);
        }
        return additionalReferenceValue(fieldValues(g, valueOf(form, at[0])), referrer(), ref.index,
                                        ref.filter.present ? &filter : nullptr);
    }

    EngineContext &context_;
    const Catalogue &cat_;
    FormId form_;
    int index_;
    const FieldDef &self_;
};

std::vector<FieldId> dependentsOf(FormState &chain, const QString &name)
{
    return chain.context.dependents(name);
}

// More than 1000 evaluations since the counter was last reset mark the chain as stopped, and
// propagation loops end without further evaluation.
bool chainStopped(const FormState &chain)
{
    return chain.evaluationCount > 1000;
}

void cycleWarning(const QString &inputName)
{
    showWarning(QStringLiteral("Обнаружена циклическая ссылка.\r\nРассчёт прерван в строке ") + inputName,
                QStringLiteral("Циклическая ссылка"));
}

// The name of the input that shows the cell, for the cycle message.
QString inputNameOf(FormKind kind, const FieldDef &f, int index)
{
    // Example: a number field in a table column with line "010", letter "A" and index 3 gives
    // "e_010_A_3"; a plain field gives "e_010_A".
    const QString key = f.lineNo + QLatin1Char('_') + f.letter;
    const QString prefix = f.fieldKind == FieldKind::Date    ? QStringLiteral("d_")
                           : f.fieldKind == FieldKind::Check ? QStringLiteral("c_")
                                                             : QStringLiteral("e_");
    if (isTableColumn(f))
        return prefix + key + QLatin1Char('_') + QString::number(std::max(index, 0));
    Q_UNUSED(kind);
    return prefix + key;
}

// Shows a computed value in every open form that shows the cell.
void refreshInputs(EngineContext &context, const FieldId &field, int index)
{
    // Each open form showing the same form kind, declaration and appendix, and owning the
    // position, gets the new text.
    const FieldDef &f = context.cat().fieldDefs(field.form)[field.position];
    const FieldValue &v = context.values.get(field);
    const int pos = field.position;
    for (FormState *form : context.forms.forms()) {
        if (form->id.kind != field.form.kind || form->id.declaration != field.form.declaration ||
            form->id.appendix != field.form.appendix || !form->ownsPosition(pos))
            continue;
        // A check box refills the whole form rather than one input.
        if (f.fieldKind == FieldKind::Check) {
            fillValues(*form, false);
            continue;
        }
        const bool column = isTableColumn(f);
        // A plain per-sheet field is shown only on the form that is at that sheet.
        if (!column && f.perSheet && index != form->sheetNo)
            continue;
        auto show = [&](int i) {
            InputControl &in = form->inputs[i];
            in.text = displayText(f, column       ? valueEntry(v, index)
                                     : f.perSheet ? valueEntry(v, form->sheetNo)
                                                  : v.value);
            // A TAG 10 input becomes read-only once it holds text or its value came from a
            // formula.
            if (f.tag == FieldTag::DoubleEntry)
                in.readOnly = !in.text.isEmpty() || (v.flags & kFlagFromFormula);
            form->notifyInput(i);
        };
        // A table column shows the entry on the line of the current sheet that holds it.
        const int line = index - (form->sheetNo - 1) * form->linesPerSheet;
        if (column) {
            if (const std::vector<int> *byLine = form->inputsByLine(pos)) {
                if (line > 0 && line < static_cast<int>(byLine->size()) && (*byLine)[line] >= 0)
                    show((*byLine)[line]);
                continue;
            }
        }
        for (int i : form->inputsOf(pos))
            if (!column || (form->inputs[i].line != 0 && form->inputs[i].line == line))
                show(i);
    }
}

// Stores an evaluated result in the field. False when a value the user typed into a TAG 10
// field was kept instead.
bool storeResult(FormState &chain, const FormId &form, const FieldDef &f, FieldValue &v, int index,
                 const QString &result, bool doubleRule, bool nonNumericMulti)
{
    // The counters of an additional form are those of the form the field belongs to.
    const auto count = [&](const QString &now, const QString &before) {
        // The counters move only when a value turns from empty to filled or back, and never during
        // a TAG 10 refill.
        if (chain.inDoubleRefill || now.isEmpty() == before.isEmpty())
            return;
        updateFillCounters(
            chain, FormId{form.kind, form.declaration, form.appendix, form.isAdditional() ? f.lineKey : QString()}, now,
            before);
    };
    // Per-sheet values are stored as the entry at index, without the TAG 10 rule, and always count
    // as stored.
    if (f.perSheet) {
        const QString old = valueEntry(v, index);
        setValueEntry(v, index, result);
        count(result, old);
        return true;
    }
    QString value = result;
    if (doubleRule && f.tag == FieldTag::DoubleEntry) {
        const bool typed = !(v.flags & kFlagFromFormula);
        // A typed, non-empty TAG 10 value survives a zero or empty result; false tells the caller
        // that nothing was stored.
        if (!v.value.isEmpty() && (value == QLatin1String("0") || value.isEmpty()) && typed)
            return false;
        // A TAG 10 field holds zero as empty.
        if (value == QLatin1String("0"))
            value.clear();
        // The formula flag is set when the formula gave something (or a non-numeric multi-value)
        // and cleared otherwise, which refreshInputs then reads to unlock the input.
        if (!value.isEmpty() || nonNumericMulti)
            v.flags |= kFlagFromFormula;
        else
            v.flags &= static_cast<std::uint8_t>(~kFlagFromFormula);
    }
    const QString old = v.value;
    v.value = value;
    count(value, old);
    return true;
}

// Gives savePeriodValue the form's quarter and year text: the first plain field of each tag, or
// nothing when the form has none. It holds the form by reference, so it must not outlive the
// FormId it was made with.
class PeriodOfForm : public FormPeriod {
public:
    PeriodOfForm(const EngineContext &context, const FormId &form) : context_(context), form_(form) {}
    std::optional<QString> quarterText() const override { return find(FieldTag::Quarter); }
    std::optional<QString> yearText() const override { return find(FieldTag::Year); }

private:
    std::optional<QString> find(FieldTag tag) const
    {
        const auto &list = context_.cat().fieldDefs(form_);
        for (int pos = 0; pos < static_cast<int>(list.size()); ++pos)
            if (!list[pos].perSheet && list[pos].tag == tag)
                return context_.values.get(FieldId{form_, pos}).value;
        return std::nullopt;
    }
    const EngineContext &context_;
    const FormId &form_;
};

// Only plain declaration fields whose columnDy is "+" (spaces trimmed) are saved to the last-data
// store under their carry name; table columns and additional forms never are.
void carry(EngineContext &context, const FormId &form, const FieldDef &f, int index, const QString &value)
{
    if (form.isAdditional() || isTableColumn(f) || f.columnDy.trimmed() != QLatin1String("+"))
        return;
    PeriodOfForm period(context, form);
    savePeriodValue(context.lastData, period, carryName(form.declaration, form.appendix, f.lineNo, f.letter),
                    f.perSheet ? std::max(index, 0) : 0, value);
}

} // namespace

// The environment gets index -1 and the empty shared definition as its referring cell.
std::unique_ptr<FormulaEnvironment> projectFormulaEnvironment(EngineContext &context)
{
    return std::make_unique<StoreEnvironment>(context);
}

// Builds the name that dependents are registered under: declaration, appendix, then line number
// and letter, or "g" plus the letter for a table column. An additional form's name starts with "d"
// and uses the line key's first part, adding the line number text only to plain fields with a
// three-character line number.
QString announceName(const FormId &form, const FieldDef &f)
{
    if (form.kind == FormKind::Additional) {
        QString name = QLatin1Char('d') + threeDigits(form.declaration) + QLatin1Char('.') + twoDigits(form.appendix) +
                       QLatin1Char('.') + keyPart(f.lineKey) + f.letter;
        if (!isTableColumn(f) && f.lineNo.size() == 3)
            name += lineNumberText(f.lineNo);
        return name;
    }
    if (isTableColumn(f))
        return threeDigits(form.declaration) + QLatin1Char('.') + twoDigits(form.appendix) + QStringLiteral(".g") +
               f.letter;
    return threeDigits(form.declaration) + QLatin1Char('.') + twoDigits(form.appendix) + QLatin1Char('.') + f.lineNo +
           f.letter;
}

QString displayName(const FormId &form, const FieldDef &f)
{
    return cellDisplayName(partsOf(form, f));
}

// A value longer than length plus decimals, points removed, puts the field's display name on the
// list, and a value that fits takes it off. Example: length 5 and decimals 2 make "12345.678"
// eight digits, over the limit of 7. Check boxes are never listed.
void checkOverflow(OverflowList &ol, const QString &value, const FormId &form, const FieldDef &f)
{
    if (!ol.enabled || f.fieldKind == FieldKind::Check)
        return;
    QString v = value;
    v.remove(QLatin1Char('.'));
    const QString name = displayName(form, f);
    const bool over = v.size() > f.length + f.decimals;
    const bool listed = ol.names.contains(name);
    if (over && !listed)
        ol.names << name;
    else if (!over && listed)
        ol.names.removeAll(name);
}

// Counts fields turning from empty to filled and back: filledOwn when the form is the chain's own,
// filledOther otherwise. The counter never drops below zero, and a form without counters is
// skipped.
void updateFillCounters(FormState &chain, const FormId &form, const QString &newText, const QString &oldText)
{
    if (newText.isEmpty() == oldText.isEmpty())
        return;
    FormCounters *rt = chain.context.values.counters(form);
    if (!rt)
        return;
    const bool own = chain.sameForm(form);
    int &counter = own ? rt->filledOwn : rt->filledOther;
    counter = newText.isEmpty() ? std::max(counter - 1, 0) : counter + 1;
}

namespace {

// Evaluates a dependent met by name; an aborted chain is reported with the cell it stopped at.
void evaluateDependent(FormState &chain, const FieldId &r, int index)
{
    const auto &list = chain.context.cat().fieldDefs(r.form);
    // A position past the catalogue's list is skipped.
    if (r.position >= static_cast<int>(list.size()))
        return;
    try {
        evaluateField(chain, r, index);
    } catch (const CalcAborted &) {
        // The warning names the cell where the chain stopped, and the abort still travels up to
        // the caller.
        showWarning(calcAbortedText(displayName(r.form, list[r.position])), calcAbortedCaption());
        throw;
    }
}

void evaluateDependents(FormState &chain, const std::vector<FieldId> &deps, int index)
{
    for (const FieldId &r : deps) {
        // The check runs before each dependent, so a cycle warning ends the remaining list at
        // once.
        if (chainStopped(chain))
            return;
        evaluateDependent(chain, r, index);
    }
}

} // namespace

void announceChange(FormState &chain, const QString &name, int index)
{
    // Nothing runs when calculation is off or the name is empty.
    if (chain.context.calculationOff || name.isEmpty())
        return;
    evaluateDependents(chain, dependentsOf(chain, name), index);
}

void announceChange(FormState &chain, const FieldId &field, int index)
{
    if (chain.context.calculationOff)
        return;
    // Held: the chain may reach the same field again.
    const std::shared_ptr<const std::vector<FieldId>> deps = chain.context.dependentsOf(field);
    evaluateDependents(chain, *deps, index);
}

namespace {

// The formula of the field at `pos` evaluated for `index`: a field formula, or a column formula
// of an additional form. Nothing when there is no such field, no formula, or nothing to store;
// an overflow ends the chain.
struct Evaluated {
    const FieldDef &field;
    FieldValue &value;
    FormulaOutcome out;
    bool nonNumericMulti = false;
};

std::optional<Evaluated> evaluateAt(FormState &chain, const FieldId &field, int index, bool column)
{
    const auto &list = chain.context.cat().fieldDefs(field.form);
    const int pos = field.position;
    if (pos < 0 || pos >= static_cast<int>(list.size()))
        return std::nullopt;
    const FieldDef &f = list[pos];
    // Fields without a formula, and fields without a stored value, give nothing.
    if (f.formula.isEmpty())
        return std::nullopt;
    FieldValue *value = chain.context.values.find(field);
    if (!value)
        return std::nullopt;
    StoreEnvironment env(chain.context, field, index);
    const FormulaTarget target = targetOf(field.form.kind, f);
    // Messages are kept quiet during a whole-form recalculation and during a TAG 10 refill.
    const bool quiet = chain.inRecalc || chain.inDoubleRefill;
    const QString current = f.perSheet ? valueEntry(*value, index) : value->value;
    // The current text and the catalogue's generation go to the evaluator with the formula, and a
    // Skipped outcome means there is nothing to store.
    FormulaOutcome out = chain.context.formulas.evaluate(field, f.formula, target, env, column, quiet,
                                                         chain.context.cat().generation(), &current);
    if (out.status == FormulaStatus::Skipped)
        return std::nullopt;
    // An overflow throws CalcAborted, which evaluateDependent reports with the cell's name.
    if (out.status == FormulaStatus::Overflow)
        throw CalcAborted("overflow");
    return Evaluated{f, *value, std::move(out), env.nonNumericMulti};
}

} // namespace

namespace {

// A whole-form recalculation recommits every input of the form in turn, and each commit
// re-evaluates the cells that read it: a cell whose own input comes later in the pass would be
// evaluated again at every change on the way. It is evaluated once instead, when the pass reaches
// its input (before that input is recommitted). The stored outcome is the same: the cell is then
// evaluated after every change before it that it reads, a change after it reaches it as before,
// and its readers are evaluated again from it. A plain cell of another form that reads the
// form (a declaration line summing a column) is evaluated once when the recalculation ends.
// Kept-value (TAG 10) fields and check boxes are never put off, because what they store depends
// on the values met on the way.
bool evaluationPutOff(FormState &chain, const FieldId &field, int index, std::uint8_t kind)
{
    // Deferral applies only when it is switched on and either a recalculation pass is at an input
    // or cells of other forms are being collected.
    if (!chain.context.deferInRecalc || (chain.recalcInput < 0 && !chain.puttingOffElsewhere))
        return false;
    const FormId &form = field.form;
    const int pos = field.position;
    const auto &list = chain.context.cat().fieldDefs(form);
    if (pos < 0 || pos >= static_cast<int>(list.size()))
        return false;
    const FieldDef &f = list[pos];
    if (f.formula.isEmpty() || f.tag == FieldTag::DoubleEntry || f.fieldKind == FieldKind::Check)
        return false;
    // A cell of another form is put off only while collecting, only when plain, and only as a
    // field evaluation.
    if (form.kind != chain.id.kind || form.declaration != chain.id.declaration || form.appendix != chain.id.appendix) {
        // A plain cell of another form stores one value whatever line of the pass reached it:
        // it is evaluated once at the end, from the whole table.
        if (!chain.puttingOffElsewhere || f.perSheet || kind != FormState::kFieldEvaluation)
            return false;
        // A field that is already waiting takes the latest index instead of getting a second
        // entry.
        for (FormState::PutOff &p : chain.putOffElsewhere)
            if (p.field == field) {
                p.index = index;
                return true;
            }
        chain.putOffElsewhere.push_back(FormState::PutOff{field, index, kind});
        return true;
    }
    // Cells of the form itself wait only during a pass, and only when the form shows them.
    if (chain.recalcInput < 0 || !chain.ownsPosition(pos))
        return false;
    // later is the input, after the current one, that shows this cell for this index, or -1 when
    // there is none.
    int later = -1;
    if (isTableColumn(f)) {
        const int line = index - (chain.sheetNo - 1) * chain.linesPerSheet;
        if (const std::vector<int> *byLine = chain.inputsByLine(pos)) {
            // With a line map the input comes straight from the map, whether or not it comes after
            // the current one; the check below decides.
            if (line > 0 && line < static_cast<int>(byLine->size()))
                later = (*byLine)[line];
        } else if (line > 0) {
            for (int i : chain.inputsOf(pos))
                if (i > chain.recalcInput && chain.inputs[i].line == line) {
                    later = i;
                    break;
                }
        }
    } else if (!f.perSheet || index == chain.sheetNo) {
        for (int i : chain.inputsOf(pos))
            if (i > chain.recalcInput) {
                later = i;
                break;
            }
    }
    // An input at or before the current one has already been recommitted, so the evaluation runs
    // now, as it does for an input without a putOff slot.
    if (later <= chain.recalcInput || later >= static_cast<int>(chain.putOff.size()))
        return false;
    FormState::PutOff &p = chain.putOff[later];
    // One evaluation per input: a second one for another index or field is not put off.
    if (p.kinds && (p.index != index || !(p.field == field)))
        return false;
    p.field = field;
    p.index = index;
    // kinds can collect both a field and a column evaluation for the same cell.
    p.kinds |= kind;
    return true;
}

} // namespace

// Called when the pass reaches an input: what waits on it runs once, with a fresh cycle counter,
// and an empty or out-of-range slot does nothing.
void evaluatePutOff(FormState &form, int input)
{
    if (input < 0 || input >= static_cast<int>(form.putOff.size()) || !form.putOff[input].kinds)
        return;
    // The slot is cleared before running, and the copy is what is evaluated.
    const FormState::PutOff p = std::exchange(form.putOff[input], FormState::PutOff{});
    form.evaluationCount = 0;
    try {
        // A field evaluation runs before a column evaluation when both wait.
        if (p.kinds & FormState::kFieldEvaluation)
            evaluateDependent(form, p.field, p.index);
        if (p.kinds & FormState::kColumnEvaluation)
            evaluateColumnCell(form, p.field, p.index);
    } catch (const CalcAborted &) {
        // Reported on its way out, as the commit that put it off would have.
    }
}

void evaluatePutOffElsewhere(FormState &form)
{
    // Collecting stops first, so the evaluations below run at once instead of being put off again.
    form.puttingOffElsewhere = false;
    const std::vector<FormState::PutOff> cells = std::exchange(form.putOffElsewhere, {});
    for (const FormState::PutOff &p : cells) {
        // Each waiting cell gets its own fresh counter, and an abort in one does not stop the
        // others.
        form.evaluationCount = 0;
        try {
            evaluateDependent(form, p.field, p.index);
        } catch (const CalcAborted &) {
        }
    }
}

void evaluateField(FormState &chain, const FieldId &field, int index)
{
    const FormId &form = field.form;
    const int pos = field.position;
    // A put-off evaluation returns here and runs later from evaluatePutOff or
    // evaluatePutOffElsewhere.
    if (evaluationPutOff(chain, field, index, FormState::kFieldEvaluation))
        return;
    const std::optional<Evaluated> e = evaluateAt(chain, field, index, false);
    if (!e)
        return;
    EngineContext &context = chain.context;
    const FieldDef &f = e->field;
    FieldValue &v = e->value;
    const FormulaOutcome &out = e->out;
    const FieldFacts &facts = context.factsOf(field);
    // The trace shows KEEP when the evaluator kept the current value, and otherwise the text.
    if (context.evalTrace)
        context.evalTrace(facts.announceName, index,
                          out.status == FormulaStatus::Kept ? QStringLiteral("KEEP") : out.text);
    // storeIndex is the entry index for a per-sheet field and -1 for a plain one.
    const int storeIndex = f.perSheet ? index : -1;
    if (out.status != FormulaStatus::Kept) {
        checkOverflow(context.overflow, out.text, form, f);
        // Only a stored result is shown and counted; a kept TAG 10 value skips both but still
        // propagates.
        if (storeResult(chain, form, f, v, storeIndex, out.text, true, e->nonNumericMulti)) {
            refreshInputs(context, field, f.perSheet ? index : -1);
            // Past 1000 evaluations the chain is taken to be a cycle: the warning names the input,
            // and this field's propagation stops.
            if (++chain.evaluationCount > 1000) {
                cycleWarning(inputNameOf(form.kind, f, index));
                return;
            }
        }
    }
    // Propagation.
    if (form.kind == FormKind::Additional) {
        if (isTableColumn(f) && f.hasTotal)
            updateColumnTotal(chain, FieldId{form, pos}, index, false);
        announceChange(chain, field, index);
        for (const int i : context.readersOf(field).fieldReaders) {
            if (chainStopped(chain))
                break;
            evaluateColumnCell(chain, FieldId{form, i}, index);
        }
        return;
    }
    // For declaration forms: the column total, the carry of plain fields, then each dependent
    // except the field itself.
    if (isTableColumn(f) && f.hasTotal)
        updateColumnTotal(chain, FieldId{form, pos}, index, false);
    if (!isTableColumn(f))
        carry(context, form, f, index, f.perSheet ? valueEntry(v, index) : v.value);
    const std::shared_ptr<const std::vector<FieldId>> deps = context.dependentsOf(field);
    for (const FieldId &r : *deps) {
        if (chainStopped(chain))
            return;
        // A field among its own dependents is skipped, so it does not evaluate itself again.
        if (r == field)
            continue;
        evaluateField(chain, r, index);
    }
}

void evaluateColumnCell(FormState &chain, const FieldId &field, int index)
{
    const FormId &form = field.form;
    const int pos = field.position;
    EngineContext &context = chain.context;
    // Unlike evaluateField, a column cell is also skipped here when calculation is off.
    if (context.calculationOff || evaluationPutOff(chain, field, index, FormState::kColumnEvaluation))
        return;
    const std::optional<Evaluated> e = evaluateAt(chain, field, index, true);
    if (!e)
        return;
    const auto &list = context.cat().fieldDefs(form);
    const FieldDef &f = e->field;
    FieldValue &v = e->value;
    // A number column's outcome already is the cell text (blanks dropped, zero held empty).
    const QString &result = e->out.text;
    const FieldFacts &facts = context.factsOf(field);
    if (context.evalTrace)
        context.evalTrace(facts.announceName, index, result);
    // Column cells store without the TAG 10 rule, and the result is checked for overflow and
    // shown.
    storeResult(chain, form, f, v, f.perSheet ? index : -1, result, false, false);
    checkOverflow(context.overflow, result, form, f);
    refreshInputs(context, field, f.perSheet ? index : -1);
    if (!isTableColumn(f))
        carry(context, form, f, index, f.perSheet ? valueEntry(v, index) : v.value);
    // The cycle guard runs after storing, so the 1001st evaluation is still stored and shown
    // before the warning.
    if (++chain.evaluationCount > 1000) {
        cycleWarning(inputNameOf(form.kind, f, index));
        return;
    }
    // A table column re-evaluates its letter readers that are table columns. A plain field
    // re-evaluates its line readers when its line token is not a number, except those with the
    // same line number and letter.
    if (isTableColumn(f)) {
        for (const int i : context.readersOf(field).letterReaders) {
            if (chainStopped(chain))
                break;
            if (isTableColumn(list[i]))
                evaluateColumnCell(chain, FieldId{form, i}, index);
        }
    } else if (!facts.lineTokenIsNumber) {
        for (const int i : context.readersOf(field).lineReaders) {
            if (chainStopped(chain))
                break;
            if (list[i].lineNo != f.lineNo || list[i].letter != f.letter)
                evaluateColumnCell(chain, FieldId{form, i}, index);
        }
    }
    // A column with a total announces through updateColumnTotal, while other page cells announce
    // by their text name, which reaches formulas that refer to them by name.
    if (f.hasTotal)
        updateColumnTotal(chain, FieldId{form, pos}, index, false);
    else if (form.kind == FormKind::Page)
        announceChange(chain,
                       threeDigits(form.declaration) + QLatin1Char('.') + twoDigits(form.appendix) + QLatin1Char('.') +
                           f.lineNo + f.letter,
                       index);
    if (form.kind == FormKind::Additional) {
        const QString &name = facts.announceName;
        int announceIndex = index;
        // On form 600/01, a cell named in row k of this table announces with index k+1 instead of
        // its own index.
        if (form.declaration == 600 && form.appendix == 1) {
            static const char *fixed[3][3] = {{"d600.01.028A1", "d600.01.028B1", "d600.01.028C1"},
                                              {"d600.01.029A1", "d600.01.029B1", "d600.01.029C1"},
                                              {"d600.01.030A1", "d600.01.030B1", "d600.01.030C1"}};
            for (int k = 0; k < 3; ++k)
                for (const char *nm : fixed[k])
                    if (name == QLatin1String(nm))
                        announceIndex = k + 1;
        }
        announceChange(chain, field, announceIndex);
    }
}

namespace {

// Month-keyed additional forms sum per month of each sheet: the field holding the month, or -1.
// runLength: the lines of a sheet there.
int monthFieldOf(const Catalogue &cat, const FormId &form, const FieldDef &f, int *runLength)
{
    // Only additional forms can be month-keyed.
    if (form.kind != FormKind::Additional)
        return -1;
    const auto &list = cat.fieldDefs(form);
    for (const AdditionalForm &d : cat.additionalForms(form.declaration)) {
        // The matching entry is the one for this appendix whose line list appears in the field's
        // line key and which names a month line; runLength becomes its table lines, at least 1.
        if (d.appendix != form.appendix || !f.lineKey.contains(d.lineList) || d.monthLineNo.isEmpty())
            continue;
        *runLength = std::max<int>(d.tableLines, 1);
        for (int i = 0; i < static_cast<int>(list.size()); ++i)
            if (list[i].lineKey == f.lineKey && list[i].lineNo == d.monthLineNo && list[i].letter.isEmpty())
                return i;
        return -1;
    }
    return -1;
}

// The column is followed by a per-sheet subtotal (TAG 18).
bool hasSheetSubtotal(const std::vector<FieldDef> &list, int pos)
{
    // The next field in the catalogue must be tagged as a sheet subtotal and be per sheet.
    return pos + 1 < static_cast<int>(list.size()) && list[pos + 1].tag == FieldTag::SheetSubtotal &&
           list[pos + 1].perSheet;
}

} // namespace

bool columnTotalObserved(EngineContext &context, const FieldId &column)
{
    const auto &list = context.cat().fieldDefs(column.form);
    // True, meaning the total must be kept up to date at once, for an out-of-range position, while
    // overflow checking is on, or when a dependent lies in the same form.
    if (column.position < 0 || column.position >= static_cast<int>(list.size()) || context.overflow.enabled)
        return true;
    // Subtotals and month sums are summed over every sheet at once, and a formula of another form
    // is evaluated again when the total summed at the end differs: only a formula of the form
    // itself would read a total that is not yet whole. Summing after every sheet made a
    // month-keyed table quadratic in its lines.
    const auto dependents = context.dependentsOf(column);
    return std::any_of(dependents->begin(), dependents->end(),
                       [&column](const FieldId &d) { return d.form == column.form; });
}

void updateColumnTotal(FormState &chain, const FieldId &column, int index, bool force)
{
    const FormId &form = column.form;
    const int pos = column.position;
    // A whole-form recalculation re-commits every line: each column total is summed once at
    // its end instead of at every line.
    if (chain.inRecalc) {
        // A deferred total keeps one entry per column, carrying the latest index.
        for (auto &d : chain.deferredTotals)
            if (d.first == column) {
                d.second = index;
                return;
            }
        chain.deferredTotals.emplace_back(column, index);
        return;
    }
    EngineContext &context = chain.context;
    const Catalogue &cat = context.cat();
    const auto &list = cat.fieldDefs(form);
    if (pos < 0 || pos >= static_cast<int>(list.size()))
        return;
    const FieldDef &f = list[pos];
    auto &values = *context.values.list(form);
    FieldValue &v = values[pos];

    // runLength starts at the lines per sheet; monthFieldOf replaces it with the form's table
    // lines when the form is month-keyed.
    int runLength = std::max(chain.linesPerSheet, 1);
    const int monthField = monthFieldOf(cat, form, f, &runLength);
    const QString old = valueEntry(v, 0);
    const bool subtotal = hasSheetSubtotal(list, pos);

    double sum = 0;
    std::array<double, 3> months{0, 0, 0};
    std::vector<double> sheetSums;
    const int lpl = std::max(chain.linesPerSheet, 1);
    ColumnNumbers &numbers = context.factsOf(column).numbers;
    // Without month sums or a subtotal, ColumnNumbers totals the column in one call. Otherwise the
    // entries from 1 are walked, entry 0 being the total.
    if (monthField < 0 && !subtotal)
        sum = numbers.total(v.values, f.tag);
    else
        for (int i = 1; i < v.values.size(); ++i) {
            const double number = numbers.at(v.values, i);
            if (monthField >= 0) {
                // Example: with runLength 10, entry 23 lies on sheet 3, and its number goes to the
                // month that sheet holds when that month is 1 to 3. Month sums skip the tag test.
                const int sheet = (i - 1) / runLength + 1;
                const int m = sheetMonth(values, monthField, sheet);
                if (m >= 1 && m <= 3)
                    months[m - 1] += number;
                continue;
            }
            if (!totalAdmits(f.tag, number))
                continue;
            sum += number;
            if (subtotal) {
                const int sheet = (i - 1) / lpl + 1;
                if (static_cast<int>(sheetSums.size()) < sheet)
                    sheetSums.resize(sheet, 0.0);
                sheetSums[sheet - 1] += number;
            }
        }
    if (subtotal) {
        FieldValue &s = values[pos + 1];
        const QString before = valueEntry(s, chain.sheetNo);
        // Every sheet up to the last with entries, or up to the current sheet, gets a subtotal, 0
        // when it has no numbers.
        for (int sheet = 1; sheet <= static_cast<int>(sheetSums.size()) || sheet <= chain.sheetNo; ++sheet)
            setValueEntry(s, sheet,
                          totalText(sheet <= static_cast<int>(sheetSums.size()) ? sheetSums[sheet - 1] : 0.0));
        // Only the current sheet's subtotal input is refreshed, and only when it changed.
        if (valueEntry(s, chain.sheetNo) != before)
            refreshInputs(context, FieldId{form, pos + 1}, chain.sheetNo);
    }
    QString total;
    // A month-keyed total joins three month sums with '|'. Only the listed tags get a single sum;
    // any other tag gets an empty total.
    if (monthField >= 0)
        total =
            totalText(months[0]) + QLatin1Char('|') + totalText(months[1]) + QLatin1Char('|') + totalText(months[2]);
    else if (f.tag == FieldTag::None || f.tag == FieldTag::VatRate || f.tag == FieldTag::XmlRoundedTotal ||
             f.tag == FieldTag::PositiveOnly || f.tag == FieldTag::NegativeOnly)
        total = totalText(sum);
    // Entry 0 holds the total, but a list that would hold only an empty total is left empty.
    if (f.hasTotal) {
        if (v.values.isEmpty())
            v.values.append(QString());
        v.values[0] = total;
        if (v.values.size() == 1 && total.isEmpty())
            v.values.clear();
    }
    // An unchanged total stops here unless force is set, so neither the inputs nor the dependents
    // hear of it.
    if (valueEntry(v, 0) == old && !force)
        return;
    checkOverflow(context.overflow, valueEntry(v, 0), form, f);
    for (FormState *form : context.forms.forms()) {
        if (form->id.kind != column.form.kind || form->id.declaration != column.form.declaration ||
            form->id.appendix != column.form.appendix || !form->ownsField(f))
            continue;
        const int i = form->inputOf(pos, 0);
        if (i < 0)
            continue;
        form->inputs[i].text = totalInputText(*form, f, v);
        form->notifyInput(i);
    }
    announceChange(chain, column, index);
}

void fillValues(FormState &form, bool refresh)
{
    const auto &list = form.fields();
    auto &values = form.values();
    // The month field of a month-keyed additional form is looked up once and kept in monthField.
    if (form.monthField < 0 && form.id.kind == FormKind::Additional) {
        const auto &additionalForms = form.context.cat().additionalForms(form.id.declaration);
        if (form.additionalIndex >= 0 && form.additionalIndex < static_cast<int>(additionalForms.size()) &&
            !additionalForms[form.additionalIndex].monthLineNo.isEmpty()) {
            for (int i = 0; i < static_cast<int>(list.size()); ++i)
                if (form.ownsField(list[i]) && list[i].lineNo == additionalForms[form.additionalIndex].monthLineNo &&
                    list[i].letter.isEmpty()) {
                    form.monthField = i;
                    break;
                }
        }
    }
    bool table = false;
    for (int i = 0; i < static_cast<int>(form.inputs.size()); ++i) {
        InputControl &in = form.inputs[i];
        const FieldDef &f = list[in.fieldPos];
        const FieldValue &v = values[in.fieldPos];
        in.message.clear();
        if (in.sheetNumber) {
            form.multiSheet = true;
            if (f.tag == FieldTag::SheetNumberSingle)
                form.singleSheet = true;
            // A sheet number input shows the stored value under hand numbering, and otherwise the
            // current sheet zero-padded to the field's length.
            in.text = form.handNumbering() ? storedShown(form, in, f, v) : zeroPadded(form.sheetNo, f.length);
            continue;
        }
        if (in.sheetCount) {
            in.text = zeroPadded(form.sheetCount, f.length);
            continue;
        }
        if (isTableColumn(f))
            table = true;
        if (in.kind == InputKind::Mark) {
            // A mark is checked when the value contains the appendix in two digits followed by
            // '|'.
            in.checked = v.value.contains(twoDigits(in.markAppendix) + QLatin1Char('|'));
            continue;
        }
        if (isTableColumn(f) && in.line == 0) {
            in.text = totalInputText(form, f, v);
            continue;
        }
        const QString value = storedShown(form, in, f, v);
        if (in.kind == InputKind::Check) {
            // "-1" means checked, and a predefined "-1" checks the box whatever is stored.
            in.checked = value == QLatin1String("-1") || f.predefined == QLatin1String("-1");
            continue;
        }
        in.text = displayText(f, value);
        if (in.text.isEmpty() && !f.predefined.isEmpty()) {
            const QString part = f.predefined.split(QLatin1Char('/')).value(isTableColumn(f) ? in.line : 0);
            if (!part.isEmpty() && !part.startsWith(QLatin1Char('_')))
                in.text = part.startsWith(QLatin1Char('=')) ? part.mid(1) : part;
        }
    }
    // Double fields (TAG 10) are evaluated again as the window fills.
    for (int i = 0; i < static_cast<int>(form.inputs.size()); ++i) {
        InputControl &in = form.inputs[i];
        const FieldDef &f = list[in.fieldPos];
        if (f.tag != FieldTag::DoubleEntry || f.formula.isEmpty() || in.kind != InputKind::Edit)
            continue;
        // The refill flag silences messages and counters during the evaluation, and it is cleared
        // again even after an abort.
        form.inDoubleRefill = true;
        try {
            evaluateField(form, FieldId{form.id, in.fieldPos}, form.sheetNo);
        } catch (const CalcAborted &) {
        }
        form.inDoubleRefill = false;
        const FieldValue &v = values[in.fieldPos];
        // Read-only follows the formula flag left by storeResult.
        in.readOnly = (v.flags & kFlagFromFormula) != 0;
        in.text = displayText(f, storedShown(form, in, f, v));
    }
    // Tables, several lines per sheet, and multi-sheet forms are renumbered after filling.
    if (table || form.linesPerSheet > 1 || form.sheetCount > 1 || form.multiSheet)
        renumberTable(form, refresh);
    form.notifyFilled();
}

void renumberTable(FormState &form, bool recount)
{
    // renumberLines gives the column whose change must be announced, or a negative number when
    // there is none; the announcement uses index -1.
    const int column = renumberLines(form, recount);
    if (column < 0)
        return;
    try {
        announceChange(form, announceName(form.id, form.fields()[column]), -1);
    } catch (const CalcAborted &) {
    }
}

void recalcCell(FormState &form, int fieldPos)
{
    const FieldDef *f = form.field(fieldPos);
    // Only plain number fields with a formula and no predefined text are recalculated here; table
    // columns are not.
    if (!f || f->fieldKind != FieldKind::Number || f->formula.isEmpty() || !f->predefined.isEmpty() ||
        isTableColumn(*f))
        return;
    // Each call starts with a fresh cycle counter.
    form.evaluationCount = 0;
    try {
        evaluateField(form, FieldId{form.id, fieldPos}, form.sheetNo);
    } catch (const CalcAborted &) {
    }
}

void updatePeriodReferences(FormState &form)
{
    form.evaluationCount = 0;
    EngineContext &context = form.context;
    const Catalogue &cat = context.cat();
    // The year comes from the form's year field, or is 0 when the form has none.
    const int y = form.yearField >= 0 ? periodNumber(form.valueAt(form.yearField).value) : 0;
    // A copy of the open declarations is iterated, not the context's own list.
    for (const int n : std::vector<int>(context.openDeclarations())) {
        const auto &appendices = cat.appendices(n);
        for (const FormKind kind : kFormKinds) {
            for (int k = 0; k < static_cast<int>(appendices.size()); ++k) {
                const int appendix = appendices[k].appendix;
                // Each appendix gets at least one index, and more when the last-data store holds
                // more values for that year and appendix.
                const int count = std::max(context.lastData.maxStoredValues(y, appendix), 1);
                const auto &list = cat.fieldDefs(kind, n, k);
                for (int pos = 0; pos < static_cast<int>(list.size()) && !chainStopped(form); ++pos) {
                    // Only formulas containing '[' are evaluated again, and each of them for every
                    // index up to the count.
                    if (!list[pos].formula.contains(QLatin1Char('[')))
                        continue;
                    for (int idx = 1; idx <= count && !chainStopped(form); ++idx)
                        evaluateField(form, FieldId{FormId{kind, n, k, {}}, pos}, idx);
                }
            }
        }
    }
}

} // namespace formia
