/*
 * Wraps a project session with a calculation engine bound to the project's context. load attaches
 * the engine and sets whether calculation runs, both before the project is read. openCell loads
 * the project, resolves a cell address and opens the cell's form through a new form cache.
 * saveChanged marks the project and every form as changed, then saves.
 */
#include "cli/engine_session.h"

#include "cli/form_access.h"

namespace formia::cli {

EngineSession::EngineSession(Context &c) : ctx(c), session(c), engine(session.project().context()) {}

EngineSession::~EngineSession() = default;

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

FormState *EngineSession::openCell(const QString &file, bool writing, const QString &text, CellAddress *cell, int *rc)
{
    if ((*rc = load(file, writing)) != ExitOk)
        return nullptr;
    if (!resolveCell(session.project().cat(), text, false, cell)) {
        *rc = dataError(ctx, QStringLiteral("no such cell: ") + text);
        return nullptr;
    }
    // A new cache is built after each load, replacing any earlier one, and the form is taken from
    // it.
    forms_ = std::make_unique<FormCache>(context());
    FormState *form = forms_->formOf(*cell);
    if (!form)
        *rc = dataError(ctx, QStringLiteral("the form of the cell cannot be opened: ") + text);
    return form;
}

} // namespace formia::cli
