#pragma once
// A project opened for a formia-cli command that builds forms: the session with the calculation
// engine attached, so that entered values calculate as in the window.
#include "cli/project_session.h"
#include "project/core_project_engine.h"

#include <memory>

namespace formia {
class FormState;
}

namespace formia::cli {

struct CellAddress;
class FormCache;

struct EngineSession {
    Context &ctx;
    ProjectSession session;
    CoreProjectEngine engine;
    explicit EngineSession(Context &c);
    ~EngineSession();
    EngineContext &context();
    // Calculation as --autocalc says, the engine attached, then the file loaded.
    int load(const QString &file, bool writing);
    // load(), then the cell `text` of the project and its form built; nullptr after a message
    // whose exit code is in *rc. The form lives as long as the session.
    FormState *openCell(const QString &file, bool writing, const QString &text, CellAddress *cell, int *rc);
    // Saves the project as changed: every form written.
    int saveChanged();

private:
    std::unique_ptr<FormCache> forms_;
};

} // namespace formia::cli
