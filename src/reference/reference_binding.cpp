/*
 * Parses the "XX/Y" or "XX/Y/R/Z" binding of a field against the fixed table definitions, and
 * returns a chosen reference record into an open form. pickReference checks the record index and
 * the validity dates, finds the neighbour input for field Z, and then commits both values through
 * commitInput.
 */
#include "reference/reference_binding.h"

#include "catalogue/field_def.h"
#include "common/clock.h"
#include "common/messages.h"
#include "engine/cell_entry.h"
#include "engine/form_state.h"
#include "reference/reference_tables.h"

namespace formia {

namespace {

// The text is trimmed, so " 2 " reads as 2; an empty or non-numeric text gives false.
bool toInt(const QString &text, int *out)
{
    bool ok = false;
    *out = text.trimmed().toInt(&ok);
    return ok;
}

// The input that receives field Z: the field before this one on the same line, or the input
// the cursor moves on to.
int neighbourInput(const FormState &form, int input, int direction)
{
    // Going back, the field before must lie on the same line and belong to the form. Its input on
    // the same line is then looked up. Going forward, the first later input that is enabled, a tab
    // stop, not read-only and an edit or date control is taken, whichever line it is on.
    const InputControl &in = form.inputs[input];
    const auto &fields = form.fields();
    if (direction < 0) {
        const int pos = in.fieldPos - 1;
        if (pos < 0 || fields[pos].lineNo != fields[in.fieldPos].lineNo || !form.ownsField(fields[pos]))
            return -1;
        return form.inputOf(pos, in.line);
    }
    for (int i = input + 1; i < int(form.inputs.size()); ++i) {
        const InputControl &next = form.inputs[i];
        if (next.enabled && next.tabStop && !next.readOnly &&
            (next.kind == InputKind::Edit || next.kind == InputKind::Date))
            return i;
    }
    return -1;
}

} // namespace

std::optional<ReferenceBinding> parseReferenceBinding(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    // Three or five parts are refused. Example: "01/0/1/3" binds table 1, returns N1 into the cell
    // and NAME (field 3) into the next input.
    if (parts.size() != 2 && parts.size() != 4)
        return std::nullopt;
    ReferenceBinding b;
    if (!toInt(parts[0], &b.table) || !toInt(parts[1], &b.field))
        return std::nullopt;
    const ReferenceTableDef *def = referenceTableDef(b.table);
    if (!def || b.field < 0 || b.field >= def->fields.size())
        return std::nullopt;
    if (parts.size() == 4) {
        if (!toInt(parts[2], &b.direction) || !toInt(parts[3], &b.otherField))
            return std::nullopt;
        if ((b.direction != -1 && b.direction != 1) || b.otherField < 0 || b.otherField >= def->fields.size())
            return std::nullopt;
    }
    return b;
}

std::optional<ReferenceBinding> referenceBindingOf(const FieldDef &f)
{
    // A binding text without "/" counts as none, and only a currency field then gets a default:
    // table 2, field 1 (N2), with no second value.
    if (f.referenceBinding.contains(QLatin1Char('/')))
        return parseReferenceBinding(f.referenceBinding);
    if (f.tag == FieldTag::Currency)
        return ReferenceBinding{2, 1, 0, -1};
    return std::nullopt;
}

PickResult pickReference(FormState &form, int input, const ReferenceBinding &binding, const ReferenceTable &table,
                         int index, bool expiryConfirmed)
{
    if (index < 0 || index >= table.records().size())
        return PickResult::NoRecord;
    const ReferenceRecord &r = table.records()[index];
    // isExpired is false for tables without validity dates, so the question can only arise for
    // table 03.
    if (!expiryConfirmed && isExpired(table.def(), r, currentDate()) &&
        askWarningYesNo(QStringLiteral("У выбранной записи истёк срок действия.\rПродолжить?"), 1,
                        QStringLiteral("Срок истёк")) != Answer::Yes)
        return PickResult::Declined;
    // The neighbour is found before the commit: a commit may rebuild what the form shows.
    const int other = binding.direction != 0 ? neighbourInput(form, input, binding.direction) : -1;
    bool ok = commitInput(form, input, r.value(binding.field));
    if (other >= 0)
        ok = commitInput(form, other, r.value(binding.otherField)) && ok;
    return ok ? PickResult::Done : PickResult::Rejected;
}

} // namespace formia
