// "catalogue import-package" and "catalogue package-names": a form package of the tax
// authority into the year's catalogue, and the map between its cells and the package's names.
#include "authoring/package_import.h"
#include "catalogue/catalogue.h"
#include "cli/catalogue_open.h"
#include "cli/cli.h"
#include "cli/package_drawer.h"
#include "catalogue/start_up.h"

#include <QDir>
#include <QFile>

namespace formia::cli {

namespace {

// Reads one form package from the single positional path (a folder or a file), imports it into the
// catalogue of ctx.year, and prints one output line per row of the import report.
int runImportPackage(Context &ctx)
{
    Args a(ctx.args);
    // The flag is read from Args before checkOptions runs, the same order every command in these
    // files keeps.
    const bool dryRun = a.flag(QStringLiteral("--dry-run"));
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList pos = a.positional();
    if (pos.size() != 1)
        return usage(ctx, QStringLiteral("catalogue import-package DIR|FILE --year YYYY [--dry-run]"));
    setProgramFolderPath(ctx.root);
    FormPackage package;
    QString error;
    if (!readFormPackage(pos[0], &package, &error))
        return dataError(ctx, error);
    PackageImportOptions options;
    options.year = ctx.year;
    options.dryRun = dryRun;
    // The import gets the page drawer through its options rather than choosing one itself.
    options.drawPage = packagePageDrawer();
    PackageImportResult result;
    // With --dry-run this call still builds the result, so the report below is printed either way;
    // on failure the message comes from result.error.
    if (!importFormPackage(ctx.root, package, options, &result))
        return dataError(ctx, result.error);
    // Three column sets, one per kind of report row: a form row, a skip note and the closing
    // summary.
    static const QStringList formNames = {QStringLiteral("form"), QStringLiteral("pages"), QStringLiteral("fields"),
                                          QStringLiteral("tables")};
    static const QStringList noteNames = {QStringLiteral("type"), QStringLiteral("where"), QStringLiteral("reason")};
    static const QStringList closeNames = {QStringLiteral("type"), QStringLiteral("forms"), QStringLiteral("what"),
                                           QStringLiteral("skips")};
    const QList<QStringList> report = packageImportReport(result);
    for (qsizetype i = 0; i < report.size(); ++i) {
        const QStringList &line = report[i];
        const bool note = line[0] == QLatin1String("SKIP");
        // The last row always takes the closing columns, even when its first cell is SKIP; any
        // other row with SKIP first takes the note columns, and every remaining row takes the form
        // columns. With three rows, rows 1 and 2 are form or note rows and row 3 is the summary.
        ctx.out->line(i + 1 == report.size() ? closeNames : note ? noteNames : formNames, line);
    }
    return ExitOk;
}

// Prints the cell-to-name pairs that an earlier import-package stored for one appendix of one
// declaration.
int runPackageNames(Context &ctx)
{
    Args a(ctx.args);
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList pos = a.positional();
    const QStringList parts = pos.value(0).split(u'.');
    bool okN = false, okP = false;
    const int n = parts.value(0).toInt(&okN);
    const int appendix = parts.value(1).toInt(&okP);
    // FORM must be N.AA with exactly two digits after the dot: "200.00" gives n=200 and
    // appendix=0, while "200.0" and "200" are rejected, as is any n outside 1..kMaxDeclaration.
    if (pos.size() != 1 || parts.size() != 2 || !okN || !okP || parts[1].size() != 2 || n < 1 || n > kMaxDeclaration)
        return usage(ctx, QStringLiteral("catalogue package-names FORM (as 200.00)"));
    Catalogue &c = loadCatalogueYear(ctx);
    DeclarationVersion key;
    // parseDeclaration resolves the number to a version key, and a negative declarationIndex means
    // that version is not in this year's catalogue.
    if (!parseDeclaration(c, QString::number(n), &key) || c.declarationIndex(n, key.version) < 0)
        return dataError(ctx, QStringLiteral("Нет декларации %1 в %2 году").arg(n).arg(ctx.year));
    // The names file lives in the form's own folder, so a missing file means the form was never
    // imported from a package.
    QFile f(c.fullPath(c.formFolder(n, key.version) + QLatin1String(kPackageNamesFile)));
    if (!f.open(QIODevice::ReadOnly))
        return dataError(ctx, QStringLiteral("Форма %1 не импортирована из пакета").arg(pos[0]));
    // Both parts are zero-padded so they match the stored cell keys: n=5 and appendix=1 give the
    // prefix "005.01.".
    const QString prefix = QStringLiteral("%1.%2.").arg(n, 3, 10, QLatin1Char('0')).arg(appendix, 2, 10, QLatin1Char('0'));
    int shown = 0;
    // Each non-empty line holds a cell, a tab and a name, and only lines of the requested appendix
    // are printed.
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith(prefix))
            continue;
        // Only the first two tab-separated fields are shown; a line without a tab gives an empty
        // name.
        ctx.out->line({QStringLiteral("cell"), QStringLiteral("name")}, {line.section(u'\t', 0, 0), line.section(u'\t', 1, 1)});
        ++shown;
    }
    // A file that exists but has no line for this appendix is reported with the same message as a
    // missing file.
    if (shown == 0)
        return dataError(ctx, QStringLiteral("Форма %1 не импортирована из пакета").arg(pos[0]));
    return ExitOk;
}

SubRegistrar r1("catalogue", "import-package", runImportPackage, "DIR|FILE --year YYYY [--dry-run]");
SubRegistrar r2("catalogue", "package-names", runPackageNames, "FORM: cell<TAB>page.field of an imported form");

} // namespace

} // namespace formia::cli
