#pragma once
// formia-cli catalogue explain | from-target | bind-list | unbind-list: what a cell of a form
// leads to, from the loaded catalogue without a project.
#include "cli/cli.h"

namespace formia::cli {

// True when `sub` is one of these commands.
bool isCatalogueCellCommand(const QString &sub);
// pos: N[:VER] first, then the command's own arguments; the declaration is loaded.
int runCatalogueCell(Context &ctx, Catalogue &cat, int declaration, int version, const QString &sub,
                     const QStringList &pos, bool shift);

} // namespace formia::cli
