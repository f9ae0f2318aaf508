// formia-cli project cell-props | print-coords: the definition behind a cell of a project's
// form, as "Свойства ячейки" and "Координаты печати" show and change it.
#include "catalogue/catalogue.h"
#include "cli/cli.h"
#include "cli/engine_session.h"
#include "cli/form_access.h"
#include "engine/calculation.h"
#include "engine/cell_properties.h"
#include "engine/value_lists.h"

namespace formia::cli {

namespace {

QString bit(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

bool isOn(const QString &v)
{
    return v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString millimetres(double v)
{
    return QString::number(v, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

// The definition behind the cell `text` of the loaded project; nullptr when there is no such cell.
const FieldDef *definitionOf(EngineSession &s, const QString &text, CellAddress *cell)
{
    if (!resolveCell(s.session.project().cat(), text, false, cell))
        return nullptr;
    return &s.context().cat().fieldDefs(cell->form())[static_cast<size_t>(cell->pos)];
}

void printProperties(Context &ctx, const CellProperties &p)
{
    const QStringList names{QStringLiteral("name"), QStringLiteral("value"), QStringLiteral("state")};
    const auto row = [&](const char *name, const QString &value, bool enabled) {
        ctx.out->line(names, {QString::fromLatin1(name), value,
                              enabled ? QStringLiteral("enabled") : QStringLiteral("disabled")});
    };
    row("m_FromStr", p.formula, true);
    row("c_Editable", bit(p.editable), editableEnabled(p.formula, p.tag));
    row("m_Cap", p.label, true);
    row("e_CapX", p.labelX, true);
    row("e_CapY", p.labelY, true);
    row("e_Left", p.inputX, true);
    row("e_Top", p.inputY, true);
    row("cb_What", p.kind, true);
    row("e_Len", p.length, true);
    row("e_Des", p.decimals, true);
    row("cb_Align", p.alignment, true);
    row("e_TAG", p.tag, true);
    row("e_Buh", p.reference, true);
    row("c_Razr", bit(p.groupDigits), true);
    row("c_Procent", bit(p.percent), true);
    row("c_ByLetter", bit(p.inCells), true);
    row("c_Grafa", bit(p.column), false);
    row("c_Itog", bit(p.total), totalEnabled(p));
    row("c_LagerZero", bit(p.notNegative), notNegativeEnabled(p.kind, p.formula));
    row("e_XML", p.xml, true);
}

// One NAME=VALUE of --set, entered as typing or pasting into the control would.
bool setProperty(CellProperties &p, const QString &name, const QString &value, QString *error)
{
    if (name == QLatin1String("m_FromStr"))
        p.formula = formulaTyped(value);
    else if (name == QLatin1String("c_Editable"))
        p.editable = isOn(value);
    else if (name == QLatin1String("m_Cap"))
        p.label = recordSafe(value);
    else if (name == QLatin1String("e_CapX"))
        p.labelX = value;
    else if (name == QLatin1String("e_CapY"))
        p.labelY = value;
    else if (name == QLatin1String("e_Left"))
        p.inputX = value;
    else if (name == QLatin1String("e_Top"))
        p.inputY = value;
    else if (name == QLatin1String("cb_What"))
        p.kind = value.left(1).toUpper();
    else if (name == QLatin1String("e_Len"))
        p.length = value;
    else if (name == QLatin1String("e_Des"))
        p.decimals = value;
    else if (name == QLatin1String("cb_Align"))
        p.alignment = value.left(1).toUpper();
    else if (name == QLatin1String("e_TAG"))
        p.tag = value;
    else if (name == QLatin1String("e_Buh"))
        p.reference = recordSafe(value).left(referenceLimit(p.reference));
    else if (name == QLatin1String("c_Razr"))
        p.groupDigits = isOn(value);
    else if (name == QLatin1String("c_Procent"))
        p.percent = isOn(value);
    else if (name == QLatin1String("c_ByLetter"))
        p.inCells = isOn(value);
    else if (name == QLatin1String("c_Itog"))
        p.total = isOn(value);
    else if (name == QLatin1String("c_LagerZero"))
        p.notNegative = isOn(value);
    else if (name == QLatin1String("e_XML"))
        p.xml = recordSafe(value);
    else {
        *error = name == QLatin1String("c_Grafa") ? QStringLiteral("c_Grafa is shown only")
                                                  : QStringLiteral("unknown property ") + name;
        return false;
    }
    return true;
}

int runCellProps(Context &ctx)
{
    Args a(ctx.args);
    const QStringList sets = a.options(QStringLiteral("--set"));
    EngineSession s(ctx);
    s.session.takeSaveOptions(a);
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList p = a.positional();
    if (p.size() != 2)
        return usage(ctx, QStringLiteral("project cell-props PROJECT CELL [--set NAME=VALUE ...]"));
    if (int rc = s.load(p[0], !sets.isEmpty()))
        return rc;
    CellAddress cell;
    const FieldDef *def = definitionOf(s, p[1], &cell);
    if (!def)
        return dataError(ctx, QStringLiteral("no such cell: ") + p[1]);
    const FieldDef &f = *def;
    CellProperties props = cellPropertiesOf(f);
    if (sets.isEmpty()) {
        printProperties(ctx, props);
        return ExitOk;
    }
    for (const QString &set : sets) {
        const qsizetype eq = set.indexOf(QLatin1Char('='));
        QString error;
        if (eq <= 0)
            return usage(ctx, QStringLiteral("--set NAME=VALUE expected: ") + set);
        if (!setProperty(props, set.left(eq), set.mid(eq + 1), &error))
            return usage(ctx, error);
    }
    FormCache cache(s.context());
    FormState *form = cache.formOf(cell);
    if (form && f.perSheet && !isTableColumn(f) && cell.index > 0) {
        form->sheetNo = cell.index;
        fillValues(*form, true);
    }
    const int version = s.session.project().versionOf(cell.declaration);
    bool valueChanged = false;
    if (confirmCellProperties(s.context(), cell.field(), version, props, form, &valueChanged) ==
        SaveOutcome::SaveFailed)
        return ExitData;
    if (valueChanged)
        s.session.project().setUnsaved();
    s.session.project().markAllForms();
    return s.session.save();
}

int runPrintCoords(Context &ctx)
{
    Args a(ctx.args);
    const auto left = a.option(QStringLiteral("--left"));
    const auto top = a.option(QStringLiteral("--top"));
    const auto wrap = a.option(QStringLiteral("--wrap"));
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList p = a.positional();
    if (p.size() != 2)
        return usage(ctx, QStringLiteral("project print-coords PROJECT CELL [--left MM] [--top MM] [--wrap TEXT]"));
    EngineSession s(ctx);
    if (int rc = s.load(p[0], false))
        return rc;
    CellAddress cell;
    const FieldDef *def = definitionOf(s, p[1], &cell);
    if (!def)
        return dataError(ctx, QStringLiteral("no such cell: ") + p[1]);
    const FieldDef &f = *def;
    PrintCoordinates c = printCoordinatesOf(f);
    if (left || top || wrap) {
        if (left)
            c.left = paperMillimetres(*left);
        if (top)
            c.top = paperMillimetres(*top);
        if (wrap)
            c.wrap = *wrap;
        if (savePrintCoordinates(s.context(), cell.field(), s.session.project().versionOf(cell.declaration), c) ==
            SaveOutcome::SaveFailed)
            return ExitData;
        c = printCoordinatesOf(f);
    }
    ctx.out->line({QStringLiteral("left"), QStringLiteral("top"), QStringLiteral("wrap")},
                  {millimetres(c.left), millimetres(c.top), c.wrap});
    return ExitOk;
}

SubRegistrar r1("project", "cell-props", runCellProps,
                "the properties of a cell's definition; --set NAME=VALUE confirms the dialog with changes");
SubRegistrar r2("project", "print-coords", runPrintCoords,
                "where a cell is printed (left, top, wrapping); options store new ones");

} // namespace

} // namespace formia::cli
