// formia-cli project ...: the subcommands register themselves with SubRegistrar("project", ...).
#include "cli/cli.h"

namespace formia::cli {

namespace {

int runProject(Context &ctx)
{
    return runSubcommand("project", ctx);
}

Registrar reg("project", runProject, "new, add, remove, forms, get, set, recalc, check, xml, ...: a project file");

} // namespace

} // namespace formia::cli
