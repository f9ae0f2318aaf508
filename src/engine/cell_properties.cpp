/*
 * Applies the cell menu's edits to a field definition in the editable catalogue and makes the
 * running engine follow them. Each entry point finds the definition by position and changes it
 * through a rule function (applyCellProperties, bindListTag, unbindListTag or the paper clamp).
 * saveAfterChange then drops the declaration's compiled links and facts and writes its field file.
 * A failed write is remembered in the context's unsaved marks until a later write of the same file
 * succeeds. When the formula changed, confirmCellProperties also switches the inputs between
 * taking typing and not, and re-evaluates the cell in the given open form.
 */
#include "engine/cell_properties.h"

#include "catalogue/catalogue.h"
#include "engine/calculation.h"
#include "engine/engine_context.h"
#include "engine/form_operations.h"
#include "engine/form_state.h"
#include "engine/value_lists.h"

#include <algorithm>
#include <cmath>

namespace formia {

namespace {

// Empty text, or text that is not a whole number after trimming, reads 0, so a cleared dialog
// field stores 0 instead of failing.
int wholeNumber(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Clamping before the cast keeps out-of-range text at the edge of the 16-bit range: "40000" stores
// 32767 instead of wrapping to a negative number.
std::int16_t shortNumber(const QString &text)
{
    return static_cast<std::int16_t>(std::clamp(wholeNumber(text), -32768, 32767));
}

// A null result means the position is outside the form's list; every caller then reports
// SaveOutcome::Unchanged and writes nothing.
FieldDef *editableField(EngineContext &context, const FieldId &field)
{
    auto &list = context.editableCatalogue().fieldDefs(field.form);
    if (field.position < 0 || field.position >= static_cast<int>(list.size()))
        return nullptr;
    return &list[static_cast<size_t>(field.position)];
}

// Definitions changed: compiled formulas, facts and the name index are rebuilt from them.
void definitionsChanged(EngineContext &context, int declaration)
{
    context.editableCatalogue().touch();
    // Resetting the declaration's indexed state makes the next keepIndexCurrent rebuild its links,
    // and clearing facts and formulas drops what was compiled from the old definition.
    context.invalidateLinks(declaration);
}

// Memory is invalidated before the write is attempted, so the engine follows the edit even when
// the save fails and SaveFailed is returned.
SaveOutcome saveAfterChange(EngineContext &context, const FieldId &field, int version)
{
    definitionsChanged(context, field.form.declaration);
    return saveFieldFile(context, field.form, version) ? SaveOutcome::Saved : SaveOutcome::SaveFailed;
}

} // namespace

// In an additional form, the form's own line key wins over the field's, and every "/" in it is
// written ", ". In a page form, the line number "g" names a column by its letter alone, and any
// other line joins number and letter: lineNo "001" with letter "A" gives "строки 100.00.001A".
QString cellDesignation(const FormId &form, const FieldDef &f)
{
    const QString nnn = threeDigits(form.declaration);
    const QString pp = twoDigits(form.appendix);
    if (form.kind == FormKind::Additional) {
        const QString key =
            QString(form.lineKey.isEmpty() ? f.lineKey : form.lineKey).replace(QLatin1Char('/'), QStringLiteral(", "));
        if (isTableColumn(f))
            return QStringLiteral("графы ") + f.letter + QStringLiteral(" доп. формы к строке ") + nnn +
                   QLatin1Char('.') + pp + QLatin1Char('.') + key;
        return QStringLiteral("строки ") + f.lineNo + f.letter + QStringLiteral(" доп. формы ") + nnn +
               QLatin1Char('.') + pp + QLatin1Char('.') + key;
    }
    if (f.lineNo == QLatin1String("g"))
        return QStringLiteral("графы ") + nnn + QLatin1Char('.') + pp + QLatin1Char('.') + f.letter;
    return QStringLiteral("строки ") + nnn + QLatin1Char('.') + pp + QLatin1Char('.') + f.lineNo + f.letter;
}

bool editableEnabled(const QString &formula, const QString &tagText)
{
    // A tag text that is not a number reads 0, so it never blocks the box. An empty or all-blank
    // formula always does.
    return !formula.trimmed().isEmpty() && wholeNumber(tagText) != tagNumber(FieldTag::DoubleEntry);
}

bool notNegativeEnabled(const QString &kind, const QString &formula)
{
    return kind == QLatin1String("N") && formula.trimmed().isEmpty();
}

bool totalEnabled(const CellProperties &p)
{
    return p.column;
}

// The leading "=" of the stored formula carries the manual-edit flag. It is stripped from the
// shown formula, and the box is ticked only when it was there and editableEnabled still allows it.
// The numbers go out as decimal text, which applyCellProperties parses back.
CellProperties cellPropertiesOf(const FieldDef &f)
{
    CellProperties p;
    QString formula = f.formula;
    if (formula.startsWith(QLatin1Char('=')))
        formula.remove(0, 1);
    p.formula = formula.trimmed();
    p.tag = QString::number(tagNumber(f.tag));
    p.editable = editableEnabled(p.formula, p.tag) && f.formula.startsWith(QLatin1Char('='));
    p.label = f.label;
    p.labelX = QString::number(f.labelX);
    p.labelY = QString::number(f.labelY);
    p.inputX = QString::number(f.inputX);
    p.inputY = QString::number(f.inputY);
    p.kind = f.fieldKind == FieldKind::Label ? QString() : QString(kindLetter(f.fieldKind));
    p.length = QString::number(f.length);
    p.decimals = QString::number(f.decimals);
    p.alignment = f.alignment;
    p.reference = f.referenceBinding;
    p.groupDigits = f.groupDigits;
    p.percent = f.percent;
    p.inCells = f.printInCells;
    p.column = f.isColumn;
    p.total = f.isColumn && f.hasTotal;
    p.notNegative = notNegativeEnabled(p.kind, p.formula) && f.st == 1;
    p.xml = f.xmlTags;
    return p;
}

// Keeps spaces, digits, ASCII capitals, and only the listed lower-case letters and signs.
// Everything else is dropped, including other lower-case letters and Cyrillic: "a1+b2" becomes
// "a1+2".
QString formulaTyped(const QString &text)
{
    // The formula language also reads earlier quarters ("[name,sy]") and list entries ("@n"):
    // without these an edit would silently drop them from a formula that holds them.
    static const QString lower = QStringLiteral("adegimnstxy");
    static const QString signs = QStringLiteral("()*+,-./<=>^_{}[]@");
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u' ' || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || lower.contains(c) || signs.contains(c))
            out += c;
    }
    return out;
}

// The limit is never below kReferenceLimit. A stored "01/0/-1/3" allows 9 characters, so
// confirming the dialog keeps that binding whole.
int referenceLimit(const QString &stored)
{
    return std::max<int>(kReferenceLimit, static_cast<int>(stored.size()));
}

// Taken by value, so the caller's string is untouched: "1@2|3" gives "123".
QString recordSafe(QString text)
{
    text.remove(QLatin1Char('@'));
    text.remove(QLatin1Char('|'));
    return text;
}

// The "=" is put back only when the box is ticked and the new formula and tag still allow it.
// Every "==" is then collapsed repeatedly, so a typed "=x" that gets the prefix is stored as "=x",
// and "===" also ends as "=".
bool applyCellProperties(const CellProperties &p, FieldDef &f)
{
    const QString before = f.formula;
    QString formula = p.formula.trimmed();
    if (!formula.isEmpty() && p.editable && editableEnabled(formula, p.tag))
        formula.prepend(QLatin1Char('='));
    while (formula.contains(QStringLiteral("==")))
        formula.replace(QStringLiteral("=="), QStringLiteral("="));
    f.formula = formula;
    f.isColumn = p.column;
    f.hasTotal = p.column && p.total;
    f.xmlTags = recordSafe(p.xml).trimmed();
    f.label = recordSafe(p.label);
    f.labelX = shortNumber(p.labelX);
    f.labelY = shortNumber(p.labelY);
    f.inputX = shortNumber(p.inputX);
    f.inputY = shortNumber(p.inputY);
    f.fieldKind = p.kind.isEmpty() ? FieldKind::Label : fieldKindFromLetter(p.kind.at(0));
    // Only the first character of the alignment is kept; an empty alignment stays empty.
    f.alignment = p.alignment.left(1);
    f.length = shortNumber(p.length);
    // Decimals are clamped to 0..255 to fit the 8-bit field, so "-3" stores 0.
    f.decimals = static_cast<std::uint8_t>(std::clamp(wholeNumber(p.decimals), 0, 255));
    f.tag = fieldTag(wholeNumber(p.tag));
    // The limit comes from the binding stored before this assignment, so a long existing binding
    // may be replaced by one of the same length.
    f.referenceBinding = recordSafe(p.reference).left(referenceLimit(f.referenceBinding));
    f.groupDigits = p.groupDigits;
    f.percent = p.percent;
    f.printInCells = p.inCells;
    // The box speaks for "Ст?" only while it can be clicked; then it decides it whatever it held.
    if (f.fieldKind == FieldKind::Number)
        f.st = notNegativeEnabled(p.kind, p.formula) && p.notNegative ? 1 : 0;
    // Also true when only the "=" prefix came or went; confirmCellProperties relies on that to
    // switch the inputs' typing.
    return f.formula != before;
}

// The mark pairs the kind index with the declaration. A successful write removes every copy of it,
// and a failure adds it only when it is absent, so each unsaved file is listed once.
bool saveFieldFile(EngineContext &context, const FormId &form, int version)
{
    auto &marks = context.unsavedFieldFiles;
    const std::pair<int, int> mark{kindIndex(form.kind), form.declaration};
    if (context.editableCatalogue().saveFieldDefs(form.kind, form.declaration, version)) {
        marks.erase(std::remove(marks.begin(), marks.end(), mark), marks.end());
        return true;
    }
    // The change stays in memory and is written with the next change of the same file.
    if (std::find(marks.begin(), marks.end(), mark) == marks.end())
        marks.push_back(mark);
    return false;
}

// Reads the definition from the read-only catalogue and does nothing for an unknown position. Only
// forms of the same kind, declaration and appendix that own the position are touched. Only their
// Edit and Date inputs change, except the line-0 input of a table column that has a total, and
// each change is announced through notifyInput.
void setEditables(EngineContext &context, const FieldId &field, bool editable)
{
    const FieldDef *f = nullptr;
    const auto &list = context.cat().fieldDefs(field.form);
    if (field.position >= 0 && field.position < static_cast<int>(list.size()))
        f = &list[static_cast<size_t>(field.position)];
    if (!f)
        return;
    for (FormState *form : context.forms.forms()) {
        if (form->id.kind != field.form.kind || form->id.declaration != field.form.declaration ||
            form->id.appendix != field.form.appendix || !form->ownsPosition(field.position))
            continue;
        for (const int i : form->inputsOf(field.position)) {
            InputControl &in = form->inputs[static_cast<size_t>(i)];
            if (isTableColumn(*f) && f->hasTotal && in.line == 0)
                continue;
            if (in.kind != InputKind::Edit && in.kind != InputKind::Date)
                continue;
            in.readOnly = !editable;
            in.tabStop = editable;
            form->notifyInput(i);
        }
    }
}

// The field file is written before anything is evaluated, and an unchanged formula returns right
// after that write. Inputs take typing when the new formula is empty or starts with "=", and
// become read-only otherwise. A table column recalculates the whole form. Any other cell with a
// formula is evaluated at the form's sheet when perSheet is set, and at -1 otherwise.
SaveOutcome confirmCellProperties(EngineContext &context, const FieldId &field, int version, const CellProperties &p,
                                  FormState *form, bool *valueChanged)
{
    if (valueChanged)
        *valueChanged = false;
    FieldDef *f = editableField(context, field);
    if (!f)
        return SaveOutcome::Unchanged;
    const bool formulaChanged = applyCellProperties(p, *f);
    const SaveOutcome saved = saveAfterChange(context, field, version);
    if (!formulaChanged)
        return saved;
    const bool editable = f->formula.isEmpty() || f->formula.startsWith(QLatin1Char('='));
    setEditables(context, field, editable);
    if (!form)
        return saved;
    const FieldValue before = form->context.values.get(field);
    const bool column = isTableColumn(*f);
    form->evaluationCount = 0;
    try {
        if (column) {
            recalcForm(*form);
        } else if (!f->formula.isEmpty()) {
            evaluateField(*form, field, f->perSheet ? form->sheetNo : -1);
        }
    } catch (const CalcAborted &) {
    }
    fillValues(*form, true);
    const FieldValue &after = form->context.values.get(field);
    if (valueChanged)
        *valueChanged = column || after.value != before.value || after.values != before.values;
    return saved;
}

// NaN and infinities give 0. Any other value is clamped to 0..999 and rounded to hundredths:
// 12.3456 gives 12.35, and -5 gives 0.
double clampPaperMillimetres(double mm)
{
    if (!std::isfinite(mm))
        return 0;
    return std::round(std::clamp(mm, 0.0, 999.0) * 100.0) / 100.0;
}

double paperMillimetres(const QString &text)
{
    bool ok = false;
    // "12,5" and "12.5" both read 12.5, and unparseable text reads 0.
    const double v = QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? clampPaperMillimetres(v) : 0;
}

PrintCoordinates printCoordinatesOf(const FieldDef &f)
{
    // Stored coordinates are clamped on reading as well, so the dialog never shows a value outside
    // 0..999.
    return {clampPaperMillimetres(f.paperX), clampPaperMillimetres(f.paperY), f.wrapSpec};
}

SaveOutcome savePrintCoordinates(EngineContext &context, const FieldId &field, int version, const PrintCoordinates &c)
{
    FieldDef *f = editableField(context, field);
    if (!f)
        return SaveOutcome::Unchanged;
    f->paperX = clampPaperMillimetres(c.left);
    f->paperY = clampPaperMillimetres(c.top);
    f->wrapSpec = recordSafe(c.wrap);
    return saveAfterChange(context, field, version);
}

QString cleanNote(const QString &typed)
{
    // The order is strip, cut, then trim, so the trimmed note can end up shorter than kNoteLimit.
    return recordSafe(typed).left(kNoteLimit).trimmed();
}

QString notePanelText(const QString &note)
{
    return QStringLiteral("~Примечание:~\r\n") + note;
}

// Returning false for an id outside 701..799, or for the list already bound, makes bindList report
// Unchanged without writing the file.
bool bindListTag(FieldDef &f, int listId)
{
    if (listId < 701 || listId > 799 || tagNumber(f.tag) == listId)
        return false;
    f.tag = fieldTag(listId);
    return true;
}

bool unbindListTag(FieldDef &f)
{
    // Only a list binding goes: the same TAG number means a requisite or a sheet rule elsewhere.
    const int tag = tagNumber(f.tag);
    if (tag < 701 || tag > 799)
        return false;
    f.tag = fieldTag(0);
    return true;
}

// The file is written only when the tag really changed.
SaveOutcome bindList(EngineContext &context, const FieldId &field, int version, int listId)
{
    FieldDef *f = editableField(context, field);
    if (!f || !bindListTag(*f, listId))
        return SaveOutcome::Unchanged;
    return saveAfterChange(context, field, version);
}

SaveOutcome unbindList(EngineContext &context, const FieldId &field, int version)
{
    FieldDef *f = editableField(context, field);
    if (!f || !unbindListTag(*f))
        return SaveOutcome::Unchanged;
    return saveAfterChange(context, field, version);
}

} // namespace formia
