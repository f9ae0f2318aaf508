#include "cli/engine_session.h"

#include "cli/form_access.h"

namespace formia::cli {

EngineSession::EngineSession(Context &c) : ctx(c), session(c), engine(session.project().context()) {}

EngineContext &EngineSession::context()
{
    return session.project().context();
}

int EngineSession::load(const QString &file, bool writing)
{
    context().calculationOff = !ctx.autocalc;
    session.project().setEngine(&engine);
    return session.load(file, writing);
}

int EngineSession::saveChanged()
{
    session.project().setUnsaved();
    session.project().markAllForms();
    return session.save();
}

FormState *openCellForm(Context &ctx, EngineSession &s, FormCache &cache, const QString &text, CellAddress *cell,
                        int *rc)
{
    if (!resolveCell(s.session.project().cat(), text, false, cell)) {
        *rc = dataError(ctx, QStringLiteral("no such cell: ") + text);
        return nullptr;
    }
    FormState *form = cache.formOf(*cell);
    if (!form)
        *rc = dataError(ctx, QStringLiteral("the form of the cell cannot be opened: ") + text);
    return form;
}

} // namespace formia::cli
