/*
 * Ties a form's identity to the catalogue's field definitions and to the value store and counters
 * held by its EngineContext, all looked up again by kind, declaration and appendix on each call.
 * buildForm checks the catalogue for the form and sets its pages, lines per sheet and line offset.
 * It then has Builder create the inputs page by page: one per shown field, one per line for table
 * columns, and one per appendix mark. Each input's name, size and read-only, tab and enabled state
 * come from the definition. rebuildIndex must run whenever the inputs change, because name, field,
 * line and numbering lookups read only the tables it fills. Plain fields then take their fixed
 * values, and the quarter and year fields are located.
 */
#include "engine/form_state.h"

#include "catalogue/catalogue.h"
#include "common/messages.h"
#include "engine/engine_context.h"
#include "engine/formula_refs.h"
#include "engine/value_lists.h"

#include <algorithm>

namespace formia {

namespace {

// The formula counts for building: requisites fill themselves, except TAG 850 lines.
bool hasBuildFormula(const FieldDef &f)
{
    // Any non-requisite field with a formula counts. Among requisites, only a TaxAuthority field
    // with both a line number and a letter counts.
    if (f.formula.isEmpty())
        return false;
    if (!isRequisite(f.tag))
        return true;
    return f.tag == FieldTag::TaxAuthority && !f.lineNo.isEmpty() && !f.letter.isEmpty();
}

// References of a formula to other forms: "Ф. NNN.PP" and, in declaration windows,
// "Д. NNN.PP.LLL".
QStringList openFormTargets(const FieldDef &f, const FormId &form)
{
    // Targets are listed once each, in order of first appearance. Additional-form targets appear
    // only outside additional forms, and cells of the form's own declaration and appendix give
    // none.
    QStringList targets;
    const QString &text = f.formula;
    for (qsizetype i = 0; i < text.size(); ++i) {
        FormulaCellName name;
        if (i > 0 && text[i - 1] == u'd')
            continue; // read with its "d"
        if (!parseFormulaCellName(QStringView(text).mid(i), &name))
            continue;
        QString target;
        if (name.additional) {
            if (!form.isAdditional())
                target = QStringLiteral("Д. %1.%2.%3")
                             .arg(threeDigits(name.declaration), twoDigits(name.appendix), name.keyPart.toString());
        } else if (name.declaration != form.declaration || name.appendix != form.appendix) {
            target = QStringLiteral("Ф. %1.%2").arg(threeDigits(name.declaration), twoDigits(name.appendix));
        }
        if (!target.isEmpty() && !targets.contains(target))
            targets << target;
        // Jumps past the parsed name, one character further for an additional name; the -1 offsets
        // the loop's ++i.
        i += name.text.size() + (name.additional ? 1 : 0) - 1;
    }
    return targets;
}

// Without an explicit width, each character takes 8 units plus 10, and digit grouping adds a third
// more. Length 12 gives 106, or 138 when grouped.
int editWidth(const FieldDef &f)
{
    if (f.inputWidth > 0)
        return f.inputWidth;
    int w = 8 * f.length + 10;
    if (f.groupDigits)
        w += 8 * f.length / 3;
    return w;
}

} // namespace

const std::vector<FieldDef> &FormState::fields() const
{
    // The definitions are fetched from the catalogue on every call, not kept in the form.
    return context.cat().fieldDefs(id.kind, id.declaration, id.appendix);
}

const FieldDef *FormState::field(int pos) const
{
    const auto &list = fields();
    return pos >= 0 && pos < static_cast<int>(list.size()) ? &list[pos] : nullptr;
}

ValueStore::List &FormState::values()
{
    // A built form has definitions, so its list exists.
    return *context.values.list(id);
}

const FieldValue &FormState::valueAt(int pos) const
{
    return context.values.get(id.kind, id.declaration, id.appendix, pos);
}

FieldValue *FormState::value(int pos)
{
    auto &list = values();
    return pos >= 0 && pos < static_cast<int>(list.size()) ? &list[pos] : nullptr;
}

FormCounters *FormState::counters()
{
    // Additional forms keep their counters under their additional-form index, other forms under
    // their appendix index. The result can be null.
    return context.values.counters(id.kind, id.declaration,
                                   id.kind == FormKind::Additional ? additionalIndex : appendixIndex);
}

const FormCounters *FormState::counters() const
{
    return std::as_const(context.values)
        .counters(id.kind, id.declaration, id.kind == FormKind::Additional ? additionalIndex : appendixIndex);
}

bool FormState::handNumbering() const
{
    const FormCounters *c = counters();
    return c && c->handNumbering;
}

void FormState::setHandNumbering(bool on)
{
    if (FormCounters *c = counters())
        c->handNumbering = on;
}

int FormState::inputIndex(const QString &name) const
{
    // An unknown name gives -1.
    return byName_.value(name, -1);
}

const std::vector<int> &FormState::inputsOf(int fieldPos) const
{
    // An out-of-range field position gets a shared empty list.
    static const std::vector<int> none;
    return fieldPos >= 0 && fieldPos < static_cast<int>(byField_.size()) ? byField_[fieldPos] : none;
}

int FormState::inputOf(int fieldPos, int line) const
{
    // A negative line matches the field's first input.
    for (int i : inputsOf(fieldPos))
        if (line < 0 || inputs[i].line == line)
            return i;
    return -1;
}

bool FormState::ownsField(const FieldDef &f) const
{
    // A Page form owns every field. An additional form owns fields whose lineKey contains its own
    // lineKey as a substring.
    return id.kind == FormKind::Page || f.lineKey.contains(id.lineKey);
}

QString FormState::formNumber() const
{
    return threeDigits(id.declaration) + QLatin1Char('.') + twoDigits(id.appendix);
}

void FormState::notifyInput(int index)
{
    // A form built without a window has no view, and notifications are then dropped.
    if (view)
        view->inputChanged(index);
}

void FormState::notifyFilled()
{
    if (view)
        view->valuesFilled();
}

// Fills the lookup tables: inputs by name and by field, ownership per field, inputs by line for
// fields shown more than once, and numbering inputs by page and line.
void FormState::rebuildIndex()
{
    byName_.clear();
    byName_.reserve(static_cast<qsizetype>(inputs.size()));
    byField_.assign(fields().size(), {});
    for (int i = 0; i < static_cast<int>(inputs.size()); ++i) {
        byName_.insert(inputs[i].name, i);
        if (inputs[i].fieldPos >= 0 && inputs[i].fieldPos < static_cast<int>(byField_.size()))
            byField_[inputs[i].fieldPos].push_back(i);
    }
    const auto &list = fields();
    owns_.assign(list.size(), 0);
    byLine_.assign(list.size(), {});
    for (size_t pos = 0; pos < list.size(); ++pos) {
        owns_[pos] = ownsField(list[pos]) ? 1 : 0;
        const std::vector<int> &shown = byField_[pos];
        // A field shown by fewer than two inputs gets no line table.
        if (shown.size() < 2)
            continue;
        std::vector<int> lines;
        bool unique = true;
        for (const int i : shown) {
            const int line = inputs[i].line;
            // A line outside 0..100000, or one repeated within the field, leaves the field without
            // a line table.
            if (line < 0 || line > 100000) {
                unique = false;
                break;
            }
            if (static_cast<int>(lines.size()) <= line)
                lines.resize(static_cast<size_t>(line) + 1, -1);
            unique = unique && lines[static_cast<size_t>(line)] < 0;
            lines[static_cast<size_t>(line)] = i;
        }
        if (unique)
            byLine_[pos] = std::move(lines);
    }
    // Indexed by page from 1 to pageCount; entry 0 stays empty.
    numbering_.assign(pageCount + 1, {});
    for (int i = 0; i < static_cast<int>(inputs.size()); ++i) {
        const QString &name = inputs[i].name;
        if (!name.startsWith(QLatin1String("e_g_A_")))
            continue;
        const QStringList parts = name.split(QLatin1Char('_'));
        bool okL = false, okP = false;
        const int line = parts.value(3).toInt(&okL);
        const int page = parts.value(4).toInt(&okP);
        if (parts.size() != 5 || !okL || !okP || line < 0 || page < 1 || page > pageCount)
            continue;
        auto &lines = numbering_[page];
        if (static_cast<int>(lines.size()) <= line)
            lines.resize(line + 1, -1);
        lines[line] = i;
    }
}

namespace {

// Appends InputControls to form.inputs in call order. Each input keeps its definition's position
// in fieldPos.
class Builder {
public:
    Builder(FormState &form) : form_(form), fields_(form.fields()) {}

    void buildField(int pos, int page)
    {
        const FieldDef &f = fields_[pos];
        const FieldTag tag = f.tag;
        // Person requisites (part 0) and the range of date requisites are not shown, except in
        // declaration 328.
        if (((tag >= FieldTag::RequisitePerson1 && tag <= FieldTag::RequisiteRepresentativeRnn &&
              f.requisitePart() == 0) ||
             (tag >= FieldTag::FilingDate && tag <= FieldTag::LastDateRequisite)) &&
            form_.id.declaration != 328)
            return;
        // A TaxAuthority field lacking both line number and letter gets no input.
        if (tag == FieldTag::TaxAuthority && f.lineNo.isEmpty() && f.letter.isEmpty())
            return;
        if (f.fieldKind == FieldKind::Label)
            return;
        // A field placed left of the page is kept and exported, but not shown.
        if (f.inputX < 0)
            return;
        const FieldKind kind = f.fieldKind;
        // The key joins line number and letter, e.g. "001_A". Table columns are the isColumn
        // fields on line "g".
        const QString key = f.lineNo + QLatin1Char('_') + f.letter;
        const bool column = f.isColumn && f.lineNo == QLatin1String("g");
        const bool numbering = column && isNumberingLabel(f.label);
        const bool shortItemNoLetter = f.lineNo.size() < 3 && f.letter.isEmpty();
        const QString pageText = QString::number(page);

        if (kind == FieldKind::Marks) {
            buildMarks(pos, page, key);
            return;
        }
        if (column) {
            const int first = f.hasTotal ? 0 : 1;
            for (int line = first; line <= form_.linesPerSheet; ++line) {
                InputControl in = baseInput(f, pos, page, kind);
                QString name = prefixFor(kind) + key;
                if (form_.linesPerSheet > 1 || line == 0)
                    name += QLatin1Char('_') + QString::number(line);
                if (numbering || f.letter == QLatin1String("A"))
                    name += QLatin1Char('_') + pageText;
                in.name = name;
                in.line = form_.linesPerSheet > 1 || line == 0 ? line : 1;
                in.y = f.inputY + in.line * form_.context.formSettings.lineStep;
                // For an additional form whose lines start above 2, later lines move down by
                // (firstLineBase − 2) steps, plus 4. For example, firstLineBase 4 with step 20
                // adds 44.
                if (in.line > 0 && form_.id.kind == FormKind::Additional && form_.firstLineBase > 1) {
                    in.y += (form_.firstLineBase - 2) * form_.context.formSettings.lineStep;
                    if (form_.firstLineBase > 2)
                        in.y += 4;
                }
                applyRules(in, f, true, line);
                push(in);
            }
            return;
        }
        InputControl in = baseInput(f, pos, page, kind);
        if (isSheetNumber(tag)) {
            in.name = QStringLiteral("e_") + f.lineNo + QStringLiteral("_ListN_") + pageText;
            in.sheetNumber = true;
        } else if (tag == FieldTag::SheetCount) {
            in.name = QStringLiteral("e_") + f.lineNo + QStringLiteral("_ListKol_") + pageText;
            in.sheetCount = true;
        } else if (kind == FieldKind::Check) {
            // A check box's name carries the page only when its line number is shorter than 3
            // characters.
            in.name = QStringLiteral("c_") + key + (f.lineNo.size() < 3 ? QLatin1Char('_') + pageText : QString());
        } else {
            // A short line number without a letter gets the page appended. Line "1" on page 2
            // gives "e_1_2".
            in.name = prefixFor(kind) + key + (shortItemNoLetter ? pageText : QString());
        }
        applyRules(in, f, false, 0);
        if (in.sheetNumber || in.sheetCount) {
            // Sheet number and sheet count inputs are read-only and out of the tab order unless
            // lines are numbered by hand.
            if (!form_.handNumbering()) {
                in.readOnly = true;
                in.tabStop = false;
            }
        }
        push(in);
    }

private:
    static QString prefixFor(FieldKind kind)
    {
        return kind == FieldKind::Date    ? QStringLiteral("d_")
               : kind == FieldKind::Check ? QStringLiteral("c_")
                                          : QStringLiteral("e_");
    }

    InputControl baseInput(const FieldDef &f, int pos, int page, FieldKind kind)
    {
        InputControl in;
        in.fieldPos = pos;
        in.page = page;
        in.x = f.inputX;
        in.y = f.inputY;
        in.kind = kind == FieldKind::Date    ? InputKind::Date
                  : kind == FieldKind::Check ? InputKind::Check
                                             : InputKind::Edit;
        // One extra character for the decimal point. Grouped right-aligned numbers get 0 instead.
        in.maxLength = f.length + (f.decimals > 0 ? 1 : 0);
        if (kind == FieldKind::Number && f.groupDigits && f.alignment == QLatin1String("R"))
            in.maxLength = 0;
        if (in.kind == InputKind::Date) {
            // A date is 95 wide for length 8 and 80 otherwise. A check box is 7 per label
            // character plus 22.
            in.w = f.inputWidth > 0 ? f.inputWidth : (f.length == 8 ? 95 : 80);
        } else if (in.kind == InputKind::Check) {
            in.w = f.inputWidth > 0 ? f.inputWidth : 7 * static_cast<int>(f.label.size()) + 22;
        } else {
            in.w = editWidth(f);
            bool ok = false;
            // A wrapSpec that is a plain positive number (no "/") sets the height.
            const int hgt = f.wrapSpec.trimmed().toInt(&ok);
            if (ok && !f.wrapSpec.contains(QLatin1Char('/')) && hgt > 0)
                in.h = hgt;
        }
        // Unicode input applies to plain untagged text without a reference binding and not
        // centred, and also to the four name requisites.
        in.unicode = kind == FieldKind::Text && f.referenceBinding.isEmpty() && f.tag == FieldTag::None &&
                     f.alignment != QLatin1String("C");
        if (f.tag == FieldTag::RequisitePersonName || f.tag == FieldTag::RequisiteEntrepreneurName ||
            f.tag == FieldTag::RequisiteCompanyName || f.tag == FieldTag::RequisiteNameStart)
            in.unicode = true;
        // A reference button appears only on a field without a formula whose binding contains "/"
        // or whose tag is Currency.
        in.referenceButton =
            f.formula.isEmpty() && (f.referenceBinding.contains(QLatin1Char('/')) || f.tag == FieldTag::Currency);
        return in;
    }

    void applyRules(InputControl &in, const FieldDef &f, bool column, int line)
    {
        // Fixed values printed on the blank.
        if (!f.predefined.isEmpty()) {
            const QStringList parts = f.predefined.split(QLatin1Char('/'));
            const QString part = parts.value(column ? line : 0);
            if (!part.isEmpty()) {
                if (part.startsWith(QLatin1Char('='))) {
                    // shown while the cell is empty; stays editable
                } else if (column && part.startsWith(QLatin1Char('_'))) {
                    in.enabled = false;
                } else {
                    in.readOnly = true;
                    if (column) {
                        in.tabStop = false;
                        in.grey = true;
                    } else {
                        in.enabled = false;
                    }
                }
                // A single, non-per-sheet field with a fixed value stays enabled but is skipped by
                // Tab.
                if (!column && !f.perSheet) {
                    in.enabled = true;
                    in.tabStop = false;
                }
            }
        }
        if (hasBuildFormula(f)) {
            // A computed cell is editable when it is a DoubleEntry field, holds a "=" proposal, or
            // calculation is off. The total line of a column is always read-only.
            const bool editable = f.tag == FieldTag::DoubleEntry || f.formula.startsWith(QLatin1Char('=')) ||
                                  form_.context.calculationOff;
            const bool totalLine = column && line == 0 && f.hasTotal;
            in.readOnly = in.readOnly || !editable || totalLine;
            // An open-form button goes to formulas not starting with "_" on a 3-character line, on
            // right-aligned fields of length 12 or more, or containing "g".
            const bool button = !f.formula.startsWith(QLatin1Char('_')) &&
                                (f.lineNo.size() == 3 || (f.length >= 12 && f.alignment == QLatin1String("R")) ||
                                 f.formula.contains(QLatin1Char('g')));
            if (button)
                in.openTargets = openFormTargets(f, form_.id);
            // A read-only computed cell stays in the tab order only when it has targets or is
            // DoubleEntry.
            in.tabStop = in.tabStop && (!in.openTargets.isEmpty() || f.tag == FieldTag::DoubleEntry || !in.readOnly);
        } else if (column && line == 0 && f.hasTotal) {
            in.readOnly = true; // totals are computed
            in.tabStop = false;
        }
        // The checks below run in order, so later ones override earlier ones: locked requisites,
        // forced Tab for TaxAuthority, Computed, SheetSubtotal, and the always-checked box.
        if (isRequisite(f.tag) && f.requisitePart() == 0 && !form_.context.formSettings.requisitesEditable) {
            in.readOnly = true;
            in.tabStop = false;
        }
        if (f.tag == FieldTag::TaxAuthority && !f.lineNo.isEmpty() && !f.letter.isEmpty())
            in.tabStop = true;
        if (f.tag == FieldTag::Computed) {
            in.readOnly = true;
            in.tabStop = false;
        }
        if (f.tag == FieldTag::SheetSubtotal) {
            in.enabled = true;
            in.tabStop = false;
        }
        // A fixed value "-1" makes a check box checked and disabled.
        if (in.kind == InputKind::Check && f.predefined == QLatin1String("-1")) {
            in.enabled = false;
            in.checked = true;
        }
    }

    void buildMarks(int pos, int page, const QString &key)
    {
        const FieldDef &f = fields_[pos];
        const auto &appendices = form_.context.cat().appendices(form_.id.declaration);
        bool ok = false;
        const int perRow = f.wrapSpec.section(QLatin1Char('/'), 0, 0).toInt(&ok);
        int placed = 0;
        // One mark per appendix number from 1 to length that the declaration has, or every number
        // for MarkByHand.
        for (int p = 1; p <= f.length; ++p) {
            const bool known =
                std::any_of(appendices.begin(), appendices.end(), [p](const Appendix &r) { return r.appendix == p; });
            if (!known && f.tag != FieldTag::MarkByHand)
                continue;
            InputControl in;
            in.kind = InputKind::Mark;
            in.fieldPos = pos;
            in.page = page;
            in.markAppendix = p;
            // Named "shaPr_" plus key plus two-digit appendix, with "_page" only beyond page 1.
            in.name = QStringLiteral("shaPr_") + key + twoDigits(p) +
                      (page > 1 ? QLatin1Char('_') + QString::number(page) : QString());
            // Marks fill rows of perRow, 16 apart across and 23 down. With perRow 5, the seventh
            // mark (placed 6) sits at row 1, column 1. Without a valid perRow, all marks stay in
            // one row.
            const int row = ok && perRow > 0 ? placed / perRow : 0;
            const int col = ok && perRow > 0 ? placed % perRow : placed;
            in.x = f.inputX + col * 16;
            in.y = f.inputY + row * 23;
            in.w = 17;
            in.h = 19;
            in.tabStop = false;
            push(in);
            ++placed;
        }
    }

    void push(InputControl &in) { form_.inputs.push_back(std::move(in)); }

    FormState &form_;
    const std::vector<FieldDef> &fields_;
};

} // namespace

std::unique_ptr<FormState> buildForm(EngineContext &context, const FormId &id, int version, bool shown, int page)
{
    const int declaration = id.declaration;
    const int appendix = id.appendix;
    const QString lineKey = id.additionalKey();
    const Catalogue &cat = context.cat();
    // A version from 10 to 99 has 2000 added before the catalogue lookup.
    if (version >= 10 && version <= 99)
        version += 2000;
    const int declarationIndex = cat.declarationIndex(declaration, version);
    if (declarationIndex < 0)
        return nullptr;
    auto form = std::make_unique<FormState>(context);
    form->id.declaration = declaration;
    form->id.appendix = appendix;
    form->version = version;
    form->declarationIndex = declarationIndex;
    form->shown = shown;
    form->appendixIndex = cat.appendixIndex(declaration, appendix);
    // An additional form needs its appendix and a page of at least 1, and warns otherwise. Its key
    // is tried whole, then by its first three characters if longer.
    if (!lineKey.isEmpty()) {
        if (form->appendixIndex < 0 || page < 1) {
            showWarning(
                QStringLiteral("Нельзя использовать дополнительную форму\r\nбез приложения к которому она относится."),
                QStringLiteral("Нет приложения %1.%2").arg(threeDigits(declaration), twoDigits(appendix)));
            return nullptr;
        }
        int di = cat.additionalFormIndex(declaration, appendix, lineKey);
        if (di < 0 && lineKey.size() > 3)
            di = cat.additionalFormIndex(declaration, appendix, lineKey.left(3));
        if (di < 0)
            return nullptr;
        const AdditionalForm &dop = cat.additionalForms(declaration)[di];
        if (page > dop.pageCount)
            return nullptr;
        form->id.kind = FormKind::Additional;
        form->additionalIndex = di;
        // The form's lineKey becomes the additional form's line list, which ownsField then tests
        // against.
        form->id.lineKey = dop.lineList;
        form->pageCount = std::max<int>(1, dop.pageCount);
        form->linesPerSheet = std::max<int>(1, dop.tableLines);
        form->firstLineBase = dop.firstLineNo;
    } else {
        if (form->appendixIndex < 0 || page < 1)
            return nullptr;
        const Appendix &pril = cat.appendices(declaration)[form->appendixIndex];
        if (page > pril.pageCount)
            return nullptr;
        form->pageCount = std::max<int>(1, pril.pageCount);
        form->linesPerSheet = std::max<int>(1, pril.tableLines);
        // With base 2, appendix lines get no extra offset in Builder.
        form->firstLineBase = 2;
    }
    const auto &list = form->fields();
    // A form without definitions, or owning none of them, is not built.
    if (list.empty())
        return nullptr;
    bool any = false;
    for (const FieldDef &f : list)
        if (form->ownsField(f)) {
            any = true;
            break;
        }
    if (!any)
        return nullptr;
    form->page = page;

    Builder builder(*form);
    // Inputs are built page by page, and by definition order within a page; their order in inputs
    // follows this.
    for (int p = 1; p <= form->pageCount; ++p)
        for (int pos = 0; pos < static_cast<int>(list.size()); ++pos)
            if (list[pos].page == p && form->ownsField(list[pos]))
                builder.buildField(pos, p);
    // Must follow building, since every lookup by name, field, line or numbering reads these
    // tables.
    form->rebuildIndex();

    // Plain fields take their fixed values while empty.
    auto &values = form->values();
    for (int pos = 0; pos < static_cast<int>(list.size()); ++pos) {
        const FieldDef &f = list[pos];
        // Only owned single-value fields outside table columns take fixed values, from part 0.
        if (!form->ownsField(f) || f.predefined.isEmpty() || f.perSheet ||
            (f.isColumn && f.lineNo == QLatin1String("g")))
            continue;
        const QString part = f.predefined.section(QLatin1Char('/'), 0, 0);
        if (part.isEmpty())
            continue;
        // A "=" proposal fills only an empty value. Any other fixed value overwrites it, except on
        // check boxes.
        if (part.startsWith(QLatin1Char('='))) {
            if (values[pos].value.isEmpty())
                values[pos].value = part.mid(1);
        } else if (f.fieldKind != FieldKind::Check) {
            values[pos].value = part;
        }
    }
    for (int pos = 0; pos < static_cast<int>(list.size()); ++pos) {
        const FieldDef &f = list[pos];
        if (!form->ownsField(f) || f.perSheet)
            continue;
        // The first owned, non-per-sheet Quarter and Year fields are recorded.
        if (f.tag == FieldTag::Quarter && form->quarterField < 0)
            form->quarterField = pos;
        if (f.tag == FieldTag::Year && form->yearField < 0)
            form->yearField = pos;
    }
    return form;
}

} // namespace formia
