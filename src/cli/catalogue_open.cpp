/*
 * Opens one reporting year of the catalogue for the command-line tools and resolves a declaration
 * given as N or N:VER. The forms are loaded only after the number and version are found in that
 * year.
 */
#include "cli/catalogue_open.h"

#include "catalogue/catalogue.h"
#include "catalogue/start_up.h"

namespace formia::cli {

Catalogue &loadCatalogueYear(Context &ctx)
{
    setProgramFolderPath(ctx.root);
    Catalogue &c = *ctx.cat;
    c.setRoot(ctx.root);
    c.setEnglish(ctx.lang == QLatin1String("eng"));
    c.loadYear(ctx.year);
    return c;
}

bool parseDeclaration(const Catalogue &cat, const QString &text, DeclarationVersion *key)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    bool ok = false;
    key->number = parts[0].toInt(&ok);
    // Rejects "1:2:3", non-numbers and numbers outside 0..kMaxDeclaration.
    if (parts.size() > 2 || !ok || key->number < 0 || key->number > kMaxDeclaration)
        return false;
    if (parts.size() == 2) {
        key->version = parts[1].toInt(&ok);
        return ok && key->version >= 0;
    }
    key->version = 0;
    // Without an explicit version, the last matching entry in list order wins; no match leaves
    // version 0.
    for (const Declaration &d : cat.declarations())
        if (d.number == key->number)
            key->version = d.version;
    return true;
}

int openDeclaration(Context &ctx, const QString &text, const QString &usageText, DeclarationVersion *key)
{
    Catalogue &c = *ctx.cat;
    if (!parseDeclaration(c, text, key))
        return usage(ctx, usageText);
    if (c.declarationIndex(key->number, key->version) < 0)
        return dataError(ctx, QStringLiteral("Нет формы ") + text);
    c.ensureLoaded(key->number, key->version);
    return ExitOk;
}

} // namespace formia::cli
