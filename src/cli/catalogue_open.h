#pragma once
// The catalogue of one reporting year as the catalogue commands of formia-cli open it, without
// a project: loaded from the program folder, a declaration named N or N:VER.
#include "cli/cli.h"

namespace formia {
struct DeclarationVersion;
}

namespace formia::cli {

// Loads the groups and declarations of --year in --lang from the program folder.
Catalogue &loadCatalogueYear(Context &ctx);

// N or N:VER; without a version the last declaration with that number in the list gives it.
bool parseDeclaration(const Catalogue &cat, const QString &text, DeclarationVersion *key);

// `text` as N[:VER] of the year loaded before, its forms loaded: ExitOk; a usage error with
// `usageText` when malformed, a data error when the year has no such declaration.
int openDeclaration(Context &ctx, const QString &text, const QString &usageText, DeclarationVersion *key);

} // namespace formia::cli
