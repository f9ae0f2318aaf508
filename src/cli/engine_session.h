#pragma once
// A project opened for a formia-cli command that builds forms: the session with the calculation
// engine attached, so that entered values calculate as in the window.
#include "cli/project_session.h"
#include "project/core_project_engine.h"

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
    EngineContext &context();
    // Calculation as --autocalc says, the engine attached, then the file loaded.
    int load(const QString &file, bool writing);
    // Saves the project as changed: every form written.
    int saveChanged();
};

// The cell `text` of the loaded project and its form built in `cache`; nullptr after a data
// error whose exit code is in *rc.
FormState *openCellForm(Context &ctx, EngineSession &s, FormCache &cache, const QString &text, CellAddress *cell,
                        int *rc);

} // namespace formia::cli
