// formia-cli fields ...: the field editor's grid of one page, edited and saved as the window does.
#include "authoring/field_grid.h"
#include "catalogue/catalogue.h"
#include "cli/catalogue_open.h"
#include "cli/cli.h"
#include "common/messages.h"

#include <memory>

namespace formia::cli {

namespace {

// "A-B" or "A", counted from 1; into grid rows from 0.
bool parseRows(const QString &text, int count, std::vector<int> *rows)
{
    // Splitting on '-' gives one part for "A" and two for "A-B"; with one part b falls back to a.
    // Example: "3-5" with count 10 gives rows 2, 3 and 4, and "4" gives row 3.
    const QStringList ab = text.split(QLatin1Char('-'));
    bool ok1 = false, ok2 = false;
    const int a = ab.value(0).toInt(&ok1);
    const int b = ab.size() == 2 ? ab[1].toInt(&ok2) : a;
    // The range is rejected for more than one '-', a part that is not a number, a start below 1, a
    // reversed range such as "5-3", or an end past the grid. An empty text fails as a non-number.
    if (ab.size() > 2 || !ok1 || (ab.size() == 2 && !ok2) || a < 1 || b < a || b > count)
        return false;
    // Rows are appended to whatever *rows already holds, shifted to count from 0.
    for (int r = a; r <= b; ++r)
        rows->push_back(r - 1);
    return true;
}

// The state shared by the grid commands: a copy of the arguments that options are taken out of,
// the grid that openGrid creates, and the positional arguments that are left for the subcommand.
struct GridCommand {
    Args args;
    std::unique_ptr<FieldGrid> grid;
    QStringList pos; // after N and PP
};

// Loads the catalogue and fills the grid of N PP [--dop L] --page P; the options of the
// command itself are taken out by `takeOptions` before the check for unknown ones.
template <typename F> int openGrid(Context &ctx, GridCommand &g, F takeOptions)
{
    // --dop and --page are taken here for every grid command, so each subcommand's lambda takes
    // only its own options.
    const auto dop = g.args.option(QStringLiteral("--dop"));
    const auto page = g.args.option(QStringLiteral("--page"));
    // A nonzero code from the lambda ends the command with that code. Every lambda in these
    // commands returns 0.
    if (int rc = takeOptions())
        return rc;
    if (int rc = checkOptions(ctx, g.args))
        return rc;
    QStringList pos = g.args.positional();
    // N and PP are the first two positionals. Any further ones stay for the subcommand in g.pos.
    if (pos.size() < 2 || !page)
        return usage(ctx, ctx.command + QStringLiteral(": N[:VER] PP [--dop L] --page P expected"));
    Catalogue &c = loadCatalogueYear(ctx);
    const QString badForm = QStringLiteral("bad form, appendix or page");
    bool ok1 = false, ok2 = false;
    const int appendix = pos[1].toInt(&ok1);
    const int pageNo = page->toInt(&ok2);
    // The appendix must be in 0..kAppendixSlots-1 and the page must be 1 or more. For example,
    // "--page 0" or a PP that is not a number gives the same usage message.
    if (!ok1 || appendix < 0 || appendix >= kAppendixSlots || !ok2 || pageNo < 1)
        return usage(ctx, badForm);
    DeclarationVersion key;
    if (int rc = openDeclaration(ctx, pos[0], badForm, &key))
        return rc;
    // With --dop the grid is the additional form of line list L. Without it, the grid is the page
    // form with an empty line list.
    g.grid = std::make_unique<FieldGrid>(c, dop ? FormKind::Additional : FormKind::Page, key.number, key.version,
                                         appendix, dop.value_or(QString()));
    // The rows of the requested page are loaded before any subcommand reads or edits them.
    g.grid->fill(pageNo);
    // Drops N and PP, leaving only the subcommand's own positionals.
    g.pos = pos.mid(2);
    return ExitOk;
}

// Maps the grid's save result onto the CLI's exit codes.
int saveGrid(FieldGrid &grid)
{
    return grid.save() ? ExitOk : ExitData;
}

// A command on one column of the grid: --col COL, and --rows A-B whose need the command checks.
struct ColumnCommand {
    GridCommand g;
    // Stays nullopt when --rows is absent. Each command decides whether that is allowed before
    // calling takeRows, which dereferences it.
    std::optional<QString> rowsText;
    // Becomes -1 when --col is absent or unreadable, which open reports as a usage error.
    int col = 0;
    // Filled only by takeRows, so it stays empty when --rows is not given.
    std::vector<int> rows;

    // The arguments are copied from ctx, so options taken out here do not change ctx.args.
    explicit ColumnCommand(Context &ctx) : g{Args(ctx.args), nullptr, {}} {}
    // openGrid with --col and --rows taken.
    int open(Context &ctx)
    {
        std::optional<QString> colText;
        // Runs inside openGrid before checkOptions, so --col and --rows are not counted as unknown
        // options.
        auto take = [&] {
            colText = g.args.option(QStringLiteral("--col"));
            rowsText = g.args.option(QStringLiteral("--rows"));
            return 0;
        };
        if (int rc = openGrid(ctx, g, take))
            return rc;
        // An absent --col and a caption that gridColumnFromText cannot match both end in the same
        // usage message.
        col = colText ? gridColumnFromText(*colText) : -1;
        return col < 0 ? usage(ctx, QStringLiteral("--col takes 0..31 or a column caption")) : ExitOk;
    }
    // The rows of --rows; false when it is malformed or outside the grid.
    bool takeRows() { return parseRows(*rowsText, g.grid->rowCount(), &rows); }
};

int runGrid(Context &ctx)
{
    // Prints each grid row as one output line. The captions of all kGridColumns columns serve as
    // its field names.
    GridCommand g{Args(ctx.args), nullptr, {}};
    if (int rc = openGrid(ctx, g, [] { return 0; }))
        return rc;
    QStringList names;
    for (int c = 0; c < kGridColumns; ++c)
        names << gridColumn(c).caption;
    for (int r = 0; r < g.grid->rowCount(); ++r)
        ctx.out->line(names, g.grid->row(r));
    return ExitOk;
}

int runEdit(Context &ctx)
{
    // Edits run in a fixed order: deletions, then appends, then inserts, then cell texts. Row
    // numbers in --insert and ROW:COL therefore count in the grid as it is after the earlier
    // steps.
    GridCommand g{Args(ctx.args), nullptr, {}};
    int appends = 0;
    QStringList inserts, deletes;
    auto take = [&] {
        // --append may be given several times. The loop counts while flag keeps returning true.
        while (g.args.flag(QStringLiteral("--append")))
            ++appends;
        inserts = g.args.options(QStringLiteral("--insert"));
        deletes = g.args.options(QStringLiteral("--delete"));
        return 0;
    };
    if (int rc = openGrid(ctx, g, take))
        return rc;
    FieldGrid &grid = *g.grid;
    // Turns a row counted from 1 into one counted from 0. Example: "3" gives 2, while "0" or a
    // non-number gives false.
    auto rowNumber = [&](const QString &t, int *row) {
        bool ok = false;
        *row = t.toInt(&ok) - 1;
        return ok && *row >= 0;
    };
    for (const QString &d : deletes) {
        int row = 0;
        // --delete accepts only filled rows. Each deletion works on the grid as the previous one
        // left it.
        if (!rowNumber(d, &row) || row >= grid.filledRowCount())
            return usage(ctx, QStringLiteral("--delete takes a row of the page"));
        // Any failure here or below returns before saveGrid, so none of the edits are written.
        if (!grid.deleteDefinition(row))
            return ExitData;
    }
    for (int i = 0; i < appends; ++i)
        grid.appendRow();
    for (const QString &t : inserts) {
        int row = 0;
        // A row equal to rowCount is allowed, so a grid of 10 rows accepts "--insert 11" and
        // inserts at the end.
        if (!rowNumber(t, &row) || row > grid.rowCount())
            return usage(ctx, QStringLiteral("--insert takes a row from 1"));
        grid.insertRow(row);
    }
    for (const QString &a : g.pos) {
        // The colon must come before the first '=', and the text after that '=' is taken whole.
        // Example: "2:5=a:b=c" gives row 1, column text "5" and text "a:b=c".
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        const qsizetype colon = a.indexOf(QLatin1Char(':'));
        int row = 0;
        if (eq < 0 || colon < 0 || colon > eq || !rowNumber(a.left(colon), &row))
            return usage(ctx, QStringLiteral("ROW:COL=TEXT expected: ") + a);
        const int col = gridColumnFromText(a.mid(colon + 1, eq - colon - 1));
        // Rows added by --append or --insert count here, because the check uses rowCount and not
        // filledRowCount.
        if (col < 0 || row >= grid.rowCount())
            return usage(ctx, QStringLiteral("no such cell: ") + a);
        QString refusal;
        // enterText may refuse a text and give a reason. The reason is reported as a data error,
        // and the whole edit is left unsaved.
        if (!grid.enterText(row, col, a.mid(eq + 1), &refusal))
            return dataError(ctx, refusal);
    }
    // When nothing changed, nothing is written and the command still exits OK.
    return grid.anyChanged() ? saveGrid(grid) : ExitOk;
}

int runCoord(Context &ctx)
{
    ColumnCommand c(ctx);
    if (int rc = c.open(ctx))
        return rc;
    // --rows and exactly one AMOUNT are required. The test on rowsText comes first because
    // takeRows dereferences it.
    if (!c.rowsText || c.g.pos.size() != 1 || !c.takeRows())
        return usage(ctx, QStringLiteral("--col COL --rows A-B AMOUNT expected"));
    if (!isCoordinateColumn(c.col))
        return usage(ctx, QStringLiteral("coordinates change only in the coordinate columns"));
    // A false result from changeCoordinates exits OK without saving.
    return c.g.grid->changeCoordinates(c.col, c.rows, c.g.pos[0]) ? saveGrid(*c.g.grid) : ExitOk;
}

int runReplace(Context &ctx)
{
    ColumnCommand c(ctx);
    if (int rc = c.open(ctx))
        return rc;
    // --rows is optional here. Without it, an empty row list is passed to findReplace.
    if (c.g.pos.size() != 2 || (c.rowsText && !c.takeRows()))
        return usage(ctx, QStringLiteral("--col COL [--rows A-B] FIND REPLACEMENT expected"));
    const GridOutcome out = c.g.grid->findReplace(c.col, c.rows, c.g.pos[0], c.g.pos[1]);
    // The grid is saved only when the outcome says the replacement was done. A failed save returns
    // ExitData before any message is shown.
    if (out.done && saveGrid(*c.g.grid) != ExitOk)
        return ExitData;
    // The outcome's message goes to an error box or an information box. In both cases the exit
    // code is OK.
    if (!out.text.isEmpty()) {
        if (out.error)
            showError(out.text, out.caption);
        else
            showInformation(out.text, out.caption);
    }
    return ExitOk;
}

int runFill(Context &ctx)
{
    ColumnCommand c(ctx);
    if (int rc = c.open(ctx))
        return rc;
    // One or two positionals are accepted. They are joined with a space, so "10 5" reaches
    // fillColumn as START STEP and a single word as TEXT.
    if (!c.rowsText || c.g.pos.isEmpty() || c.g.pos.size() > 2 || !c.takeRows())
        return usage(ctx, QStringLiteral("--col COL --rows A-B START STEP|TEXT expected"));
    return c.g.grid->fillColumn(c.col, c.rows, c.g.pos.join(QLatin1Char(' '))) ? saveGrid(*c.g.grid) : ExitOk;
}

int runNextBlock(Context &ctx)
{
    GridCommand g{Args(ctx.args), nullptr, {}};
    bool wide = false;
    auto take = [&] {
        wide = g.args.flag(QStringLiteral("--wide"));
        return 0;
    };
    if (int rc = openGrid(ctx, g, take))
        return rc;
    if (!g.pos.isEmpty())
        return usage(ctx, QStringLiteral("no positional arguments after PP expected"));
    // The grid is saved only when nextBlock reports true. Otherwise the command exits OK without
    // writing.
    return g.grid->nextBlock(wide) ? saveGrid(*g.grid) : ExitOk;
}

int runFields(Context &ctx)
{
    // Passes the command on to the subcommand registered under "fields" by the SubRegistrar
    // objects below.
    return runSubcommand("fields", ctx);
}

Registrar reg("fields", runFields, "grid, edit, coord, replace, fill, next-block: the field editor");
SubRegistrar r1("fields", "grid", runGrid, "N[:VER] PP [--dop L] --page P: the grid rows of a page");
SubRegistrar r2("fields", "edit", runEdit,
                "N[:VER] PP [--dop L] --page P [--append] [--insert ROW] [--delete ROW] [ROW:COL=TEXT ...]");
SubRegistrar r3("fields", "coord", runCoord, "... --col COL --rows A-B AMOUNT: change coordinates");
SubRegistrar r4("fields", "replace", runReplace, "... --col COL [--rows A-B] FIND REPLACEMENT: find and replace");
SubRegistrar r5("fields", "fill", runFill, "... --col COL --rows A-B START STEP|TEXT: fill a column");
SubRegistrar r6("fields", "next-block", runNextBlock, "... [--wide]: the next line of a repeated block (form 001)");

} // namespace

} // namespace formia::cli
