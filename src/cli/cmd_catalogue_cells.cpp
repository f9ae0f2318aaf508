/*
 * Handles the catalogue subcommands that act on one cell of a declaration: explaining the cell's
 * input, showing which form and cell its formula opens, and binding a value list to the cell or
 * unbinding it. runCatalogueCell checks the argument count and resolves the cell, which must
 * belong to the chosen declaration. It then opens that declaration in an EngineContext before
 * branching, and explain builds a form state to find the cell's input.
 */
#include "catalogue/catalogue.h"
#include "cli/catalogue_cells.h"
#include "cli/form_access.h"
#include "engine/calculation.h"
#include "engine/cell_properties.h"
#include "engine/engine_context.h"
#include "engine/fill_guidance.h"
#include "engine/form_state.h"
#include "engine/value_lists.h"

namespace formia::cli {

namespace {

// Three-digit declaration, a dot and two-digit appendix, plus a dot and the key for an additional
// form.
QString formText(const OpenFormTarget &t)
{
    QString text = threeDigits(t.declaration) + QLatin1Char('.') + twoDigits(t.appendix);
    if (t.additional)
        text += QLatin1Char('.') + t.key;
    return text;
}

int explain(Context &ctx, EngineContext &context, const CellAddress &cell, int version)
{
    std::unique_ptr<FormState> form = buildForm(context, cell.form(), version, true);
    if (!form)
        return dataError(ctx, QStringLiteral("the form of the cell cannot be built"));
    const FieldDef &f = form->fields()[static_cast<size_t>(cell.pos)];
    int line = -1;
    if (isTableColumn(f)) {
        // A table column maps a 1-based list index to a line within its sheet. With 10 lines per
        // sheet, index 23 gives (22 % 10) + 1 = 3. An index of 0 counts as 1, and a sheet size
        // below 1 counts as 1.
        const int index = std::max(cell.index, 1);
        line = (index - 1) % std::max(form->linesPerSheet, 1) + 1;
    }
    // line stays -1 for fields that are not table columns.
    const int input = form->inputOf(cell.pos, line);
    if (input < 0)
        return dataError(ctx, QStringLiteral("the cell has no input"));
    const CellExplanation e = explainInput(*form, input);
    const auto &items = context.cat().items(cell.declaration, cell.appendix);
    // When the explanation names no item, the code prints as "-".
    const QString code = e.item >= 0 ? items[static_cast<size_t>(e.item)].lineNo : QStringLiteral("-");
    ctx.out->line({QStringLiteral("item"), QStringLiteral("text")}, {code, e.text});
    return ExitOk;
}

} // namespace

bool isCatalogueCellCommand(const QString &sub)
{
    return sub == QLatin1String("explain") || sub == QLatin1String("from-target") ||
           sub == QLatin1String("bind-list") || sub == QLatin1String("unbind-list");
}

int runCatalogueCell(Context &ctx, Catalogue &cat, int declaration, int version, const QString &sub,
                     const QStringList &pos, bool shift)
{
    const bool bind = sub == QLatin1String("bind-list");
    const int wanted = bind ? 3 : 2;
    if (pos.size() != wanted)
        return usage(ctx, QStringLiteral("catalogue ") + sub +
                              (bind ? QStringLiteral(" N[:VER] CELL ID") : QStringLiteral(" N[:VER] CELL")));
    CellAddress cell;
    // A cell that resolves but lies in another declaration is reported as missing.
    if (!resolveCell(cat, pos[1], false, &cell) || cell.declaration != declaration)
        return dataError(ctx, QStringLiteral("no such cell: ") + pos[1]);
    EngineContext context(cat);
    context.openDeclaration(declaration, version);
    const FieldDef &f = cat.fieldDefs(cell.form())[static_cast<size_t>(cell.pos)];

    if (sub == QLatin1String("explain"))
        return explain(ctx, context, cell, version);
    if (sub == QLatin1String("from-target")) {
        if (const auto t = openFormTarget(f.formula, cell.declaration, cell.appendix, shift))
            ctx.out->line({QStringLiteral("form"), QStringLiteral("cell")}, {formText(*t), t->cell});
        return ExitOk;
    }
    SaveOutcome outcome;
    if (bind) {
        bool ok = false;
        const int id = pos[2].toInt(&ok);
        if (!ok)
            return usage(ctx, QStringLiteral("ID is a list number: ") + pos[2]);
        outcome = bindList(context, cell.field(), version, id);
    } else {
        outcome = unbindList(context, cell.field(), version);
    }
    // Only SaveFailed counts as an error; every other outcome exits with ExitOk.
    return outcome == SaveOutcome::SaveFailed ? ExitData : ExitOk;
}

} // namespace formia::cli
