// formia-cli project import: "Приём данных" of an accounting-program file.
#include "cli/cli.h"
#include "cli/project_session.h"
#include "project/accounting_import.h"
#include "project/core_project_engine.h"

namespace formia::cli {

namespace {

// Runs the project import subcommand. It takes the save options and the --name-sep, --multi-sep
// and --no-recalc options, and requires exactly a project and a file with both separators
// non-empty. It then loads the project for writing and passes the file to importAccountingFile. A
// refused file ends in a data error before any save; otherwise one line with the received and
// skipped counts is printed and the session saves.
int runImport(Context &ctx)
{
    Args a(ctx.args);
    ProjectSession session(ctx);
    session.takeSaveOptions(a);
    AccountingImportOptions options;
    if (const auto s = a.option(QStringLiteral("--name-sep")))
        options.nameSeparator = *s;
    if (const auto s = a.option(QStringLiteral("--multi-sep")))
        options.multiSeparator = *s;
    options.recalculate = !a.flag(QStringLiteral("--no-recalc"));
    options.today = ctx.today;
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList p = a.positional();
    if (p.size() != 2 || options.nameSeparator.isEmpty() || options.multiSeparator.isEmpty())
        return usage(ctx, QStringLiteral("project import PROJECT FILE [--name-sep S] [--multi-sep S] [--no-recalc]"));
    // The engine is a local whose address the project is given, so it is attached before load and
    // stays valid only while runImport runs.
    CoreProjectEngine engine(session.project().context());
    session.project().context().calculationOff = !ctx.autocalc;
    session.project().setEngine(&engine);
    if (int rc = session.load(p[0], true))
        return rc;
    AccountingImportResult result;
    if (!importAccountingFile(session.project(), p[1], options, &result))
        return dataError(ctx, QStringLiteral("Файл не принят: ") + p[1]);
    ctx.out->line({QStringLiteral("what"), QStringLiteral("received"), QStringLiteral("skipped")},
                  {QStringLiteral("received"), QString::number(result.received), QString::number(result.skipped)});
    return session.save();
}

SubRegistrar reg("project", "import", runImport, "PROJECT FILE: receive an accounting-program file");

} // namespace

} // namespace formia::cli
