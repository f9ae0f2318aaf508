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

// Only "1" or "true", in any case, counts as on. For example, "yes" sets the bit to off.
bool isOn(const QString &v)
{
    return v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString millimetres(double v)
{
    // Two decimals with a comma separator: 12.5 prints as "12,50".
    return QString::number(v, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

// The project `file` loaded, then the definition behind its cell `text`; nullptr after a message
// whose exit code is in *rc.
const FieldDef *definitionOf(EngineSession &s, const QString &file, bool writing, const QString &text,
                             CellAddress *cell, int *rc)
{
    // *rc is set on every path. It stays ExitOk when a definition is returned.
    if ((*rc = s.load(file, writing)) != ExitOk)
        return nullptr;
    if (!resolveCell(s.session.project().cat(), text, false, cell)) {
        *rc = dataError(s.ctx, QStringLiteral("no such cell: ") + text);
        return nullptr;
    }
    // The definition is the one at index cell->pos in the definitions of the cell's form. The
    // returned pointer points into the catalogue's storage.
    return &s.context().cat().fieldDefs(cell->form())[static_cast<size_t>(cell->pos)];
}

// Pointer-to-member template parameters turn each field into a plain function, so it fits the
// function-pointer slots of PropertyControl.
template <QString CellProperties::*M> QString textOf(const CellProperties &p)
{
    return p.*M;
}

template <QString CellProperties::*M> void setText(CellProperties &p, const QString &v)
{
    p.*M = v;
}

template <bool CellProperties::*M> QString bitOf(const CellProperties &p)
{
    return bit(p.*M);
}

template <bool CellProperties::*M> void setBit(CellProperties &p, const QString &v)
{
    p.*M = isOn(v);
}

// A control of "Свойства ячейки": its value as text, what --set NAME=VALUE does to it (typing
// or pasting into the control; nullptr: shown only) and whether it takes clicks (nullptr: always).
struct PropertyControl {
    // The control's name as printed and as matched by --set NAME=VALUE.
    const char *name;
    QString (*get)(const CellProperties &);
    void (*set)(CellProperties &, const QString &);
    // Checked only when printing. setProperty does not consult it, so --set changes a disabled
    // control too.
    bool (*enabled)(const CellProperties &);
};

// The order here is the order of printing. Most setters store the text as given. The formula goes
// through formulaTyped, and the label and XML through recordSafe. The kind and alignment keep only
// their first letter in upper case, so "left" stores "L". The reference is cut to referenceLimit
// of its current value. c_Grafa has no setter and is always disabled.
const PropertyControl kControls[] = {
    {"m_FromStr", textOf<&CellProperties::formula>,
     [](CellProperties &p, const QString &v) { p.formula = formulaTyped(v); }, nullptr},
    {"c_Editable", bitOf<&CellProperties::editable>, setBit<&CellProperties::editable>,
     [](const CellProperties &p) { return editableEnabled(p.formula, p.tag); }},
    {"m_Cap", textOf<&CellProperties::label>, [](CellProperties &p, const QString &v) { p.label = recordSafe(v); },
     nullptr},
    {"e_CapX", textOf<&CellProperties::labelX>, setText<&CellProperties::labelX>, nullptr},
    {"e_CapY", textOf<&CellProperties::labelY>, setText<&CellProperties::labelY>, nullptr},
    {"e_Left", textOf<&CellProperties::inputX>, setText<&CellProperties::inputX>, nullptr},
    {"e_Top", textOf<&CellProperties::inputY>, setText<&CellProperties::inputY>, nullptr},
    {"cb_What", textOf<&CellProperties::kind>,
     [](CellProperties &p, const QString &v) { p.kind = v.left(1).toUpper(); }, nullptr},
    {"e_Len", textOf<&CellProperties::length>, setText<&CellProperties::length>, nullptr},
    {"e_Des", textOf<&CellProperties::decimals>, setText<&CellProperties::decimals>, nullptr},
    {"cb_Align", textOf<&CellProperties::alignment>,
     [](CellProperties &p, const QString &v) { p.alignment = v.left(1).toUpper(); }, nullptr},
    {"e_TAG", textOf<&CellProperties::tag>, setText<&CellProperties::tag>, nullptr},
    {"e_Buh", textOf<&CellProperties::reference>,
     [](CellProperties &p, const QString &v) { p.reference = recordSafe(v).left(referenceLimit(p.reference)); },
     nullptr},
    {"c_Razr", bitOf<&CellProperties::groupDigits>, setBit<&CellProperties::groupDigits>, nullptr},
    {"c_Procent", bitOf<&CellProperties::percent>, setBit<&CellProperties::percent>, nullptr},
    {"c_ByLetter", bitOf<&CellProperties::inCells>, setBit<&CellProperties::inCells>, nullptr},
    {"c_Grafa", bitOf<&CellProperties::column>, nullptr, [](const CellProperties &) { return false; }},
    {"c_Itog", bitOf<&CellProperties::total>, setBit<&CellProperties::total>, totalEnabled},
    {"c_LagerZero", bitOf<&CellProperties::notNegative>, setBit<&CellProperties::notNegative>,
     [](const CellProperties &p) { return notNegativeEnabled(p.kind, p.formula); }},
    {"e_XML", textOf<&CellProperties::xml>, [](CellProperties &p, const QString &v) { p.xml = recordSafe(v); },
     nullptr},
};

void printProperties(Context &ctx, const CellProperties &p)
{
    const QStringList names{QStringLiteral("name"), QStringLiteral("value"), QStringLiteral("state")};
    for (const PropertyControl &c : kControls) {
        // A control without an enabled test is always shown as enabled.
        const bool enabled = !c.enabled || c.enabled(p);
        ctx.out->line(names, {QString::fromLatin1(c.name), c.get(p),
                              enabled ? QStringLiteral("enabled") : QStringLiteral("disabled")});
    }
}

// One NAME=VALUE of --set, entered as typing or pasting into the control would.
bool setProperty(CellProperties &p, const QString &name, const QString &value, QString *error)
{
    for (const PropertyControl &c : kControls) {
        // Names are compared exactly, case included, and the first matching control is used.
        if (name != QLatin1String(c.name))
            continue;
        if (!c.set) {
            *error = name + QStringLiteral(" is shown only");
            return false;
        }
        c.set(p, value);
        return true;
    }
    *error = QStringLiteral("unknown property ") + name;
    return false;
}

int runCellProps(Context &ctx)
{
    Args a(ctx.args);
    const QStringList sets = a.options(QStringLiteral("--set"));
    EngineSession s(ctx);
    // Save options are taken before checkOptions, so they are not reported as unknown. The project
    // is loaded for writing only when --set is present.
    s.session.takeSaveOptions(a);
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList p = a.positional();
    if (p.size() != 2)
        return usage(ctx, QStringLiteral("project cell-props PROJECT CELL [--set NAME=VALUE ...]"));
    CellAddress cell;
    int rc = ExitOk;
    const FieldDef *def = definitionOf(s, p[0], !sets.isEmpty(), p[1], &cell, &rc);
    if (!def)
        return rc;
    const FieldDef &f = *def;
    CellProperties props = cellPropertiesOf(f);
    if (sets.isEmpty()) {
        printProperties(ctx, props);
        return ExitOk;
    }
    for (const QString &set : sets) {
        const qsizetype eq = set.indexOf(QLatin1Char('='));
        QString error;
        // eq <= 0 rejects both a missing '=' and an empty name. An empty value such as "e_TAG=" is
        // accepted.
        if (eq <= 0)
            return usage(ctx, QStringLiteral("--set NAME=VALUE expected: ") + set);
        // A rejected --set stops the command before anything is confirmed, so earlier --set pairs
        // are dropped too.
        if (!setProperty(props, set.left(eq), set.mid(eq + 1), &error))
            return usage(ctx, error);
    }
    FormCache cache(s.context());
    FormState *form = cache.formOf(cell);
    // For a per-sheet definition outside a table column with a sheet index above 0, the form is
    // switched to that sheet and its values are refilled before confirming.
    if (form && f.perSheet && !isTableColumn(f) && cell.index > 0) {
        form->sheetNo = cell.index;
        fillValues(*form, true);
    }
    const int version = s.session.project().versionOf(cell.declaration);
    bool valueChanged = false;
    // Only SaveFailed ends the command here. Every other outcome goes on to save the project.
    if (confirmCellProperties(s.context(), cell.field(), version, props, form, &valueChanged) ==
        SaveOutcome::SaveFailed)
        return ExitData;
    // The project is marked unsaved only when the confirmation changed a value. All forms are
    // marked in any case, and the session's save result becomes the exit code.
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
    CellAddress cell;
    int rc = ExitOk;
    // The project is loaded without writing. New coordinates are stored through
    // savePrintCoordinates rather than through the session.
    const FieldDef *def = definitionOf(s, p[0], false, p[1], &cell, &rc);
    if (!def)
        return rc;
    const FieldDef &f = *def;
    PrintCoordinates c = printCoordinatesOf(f);
    // With no option given, the current coordinates are only printed.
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
        // The coordinates are read back from the definition, so the line printed shows what the
        // definition holds after saving, not the typed values.
        c = printCoordinatesOf(f);
    }
    ctx.out->line({QStringLiteral("left"), QStringLiteral("top"), QStringLiteral("wrap")},
                  {millimetres(c.left), millimetres(c.top), c.wrap});
    return ExitOk;
}

// These subcommands are reached through the "project" command's runSubcommand.
SubRegistrar r1("project", "cell-props", runCellProps,
                "the properties of a cell's definition; --set NAME=VALUE confirms the dialog with changes");
SubRegistrar r2("project", "print-coords", runPrintCoords,
                "where a cell is printed (left, top, wrapping); options store new ones");

} // namespace

} // namespace formia::cli
