// formia-cli project pick: a record of the cell's reference table returned into the form as the
// picker returns it.
#include "catalogue/catalogue.h"
#include "cli/cli.h"
#include "cli/engine_session.h"
#include "cli/form_access.h"
#include "engine/calculation.h"
#include "engine/cell_entry.h"
#include "reference/reference_binding.h"
#include "reference/reference_tables.h"

namespace formia::cli {

namespace {

int runPick(Context &ctx)
{
    Args a(ctx.args);
    EngineSession s(ctx);
    s.session.takeSaveOptions(a);
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList p = a.positional();
    bool ok = false;
    const int recno = p.value(2).toInt(&ok);
    if (p.size() != 3 || !ok)
        return usage(ctx, QStringLiteral("project pick PROJECT CELL[@i] RECNO"));

    CellAddress cell;
    int rc = ExitOk;
    FormState *form = s.openCell(p[0], true, p[1], &cell, &rc);
    if (!form)
        return rc;
    const FieldDef &f = form->fields()[cell.pos];
    const auto binding = referenceBindingOf(f);
    if (!binding)
        return dataError(ctx, QStringLiteral("the cell has no reference table: ") + p[1]);
    // The sheet or table line of the cell, as its window would show it.
    int line = -1;
    if (f.isColumn && f.perSheet) {
        const int index = std::max(cell.index, 1);
        form->sheetNo = (index - 1) / form->linesPerSheet + 1;
        line = (index - 1) % form->linesPerSheet + 1;
    } else if (f.perSheet) {
        form->sheetNo = std::max(cell.index, 1);
    }
    fillValues(*form, true);
    const int input = form->inputOf(cell.pos, line);
    if (input < 0)
        return dataError(ctx, QStringLiteral("the cell has no input: ") + p[1]);
    const InputControl &in = form->inputs[input];
    // The picker opens only from a cell the user can type into.
    if (in.readOnly || !in.enabled || !f.formula.isEmpty())
        return dataError(ctx, QStringLiteral("the cell takes no input: ") + p[1]);

    ReferenceTable table(*referenceTableDef(binding->table));
    if (!table.open(ctx.root))
        return dataError(ctx, table.error());
    if (recno < 1 || recno > table.records().size())
        return dataError(ctx, QStringLiteral("Нет записи с номером %1").arg(recno));
    switch (pickReference(*form, input, *binding, table, recno - 1)) {
    case PickResult::Declined: return ExitOk; // the window stays open: nothing is chosen
    case PickResult::NoRecord: return dataError(ctx, QStringLiteral("Нет записи с номером %1").arg(recno));
    case PickResult::Done:
    case PickResult::Rejected: break; // a refused value keeps its message, as typing it would
    }
    return s.saveChanged();
}

SubRegistrar reg("project", "pick", runPick, "return a reference-table record into a cell");

} // namespace

} // namespace formia::cli
