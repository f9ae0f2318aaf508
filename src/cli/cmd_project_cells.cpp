// formia-cli project get | set | note | recalc | recalc-cell | layout | table | sheet | clear |
// hand-numbering: the engine on a project file, exactly as the windows drive it.
#include "catalogue/catalogue.h"
#include "cli/cli.h"
#include "cli/form_access.h"
#include "cli/project_session.h"
#include "common/messages.h"
#include "engine/calculation.h"
#include "engine/cell_display.h"
#include "engine/cell_entry.h"
#include "engine/form_operations.h"
#include "engine/value_lists.h"
#include "project/core_project_engine.h"
#include "project/project_recalc.h"

#include <cstdio>

namespace formia::cli {

namespace {

// Column names of the `get` output, in the order printField emits them. Entries 3 and 4 are added
// only with --notes and --flags.
const QStringList kGetNames = {QStringLiteral("cell"), QStringLiteral("index"), QStringLiteral("value"),
                               QStringLiteral("note"), QStringLiteral("flags")};

// A table column is a field flagged as a column that also holds one value per index. Only such
// fields have their index split into a sheet and a line in showCell, and only they can be picked
// by `clear --column`.
bool isColumn(const FieldDef &f)
{
    return f.isColumn && f.perSheet;
}

// Holds what every command here needs: the context, a session, and an engine built from the
// session project's engine context. The engine is initialized from session, so it must stay
// declared after it. A command calls open once, then finish to save.
struct Opened {
    Context &ctx;
    ProjectSession session;
    CoreProjectEngine engine;
    explicit Opened(Context &c) : ctx(c), session(c), engine(session.project().context()) {}
    EngineContext &context() { return session.project().context(); }
    const Catalogue &cat() { return session.project().cat(); }
    // The common start of a command: save options, the option check, at least `least`
    // positionals (at most `most`, -1: any), and the project of the first one loaded.
    int open(Args &a, int least, int most, const QString &syntax, QStringList *p)
    {
        // Save options are taken from the arguments before checkOptions runs, so the check sees
        // them already consumed.
        session.takeSaveOptions(a);
        if (int rc = checkOptions(ctx, a))
            return rc;
        *p = a.positional();
        // With least 2 and most 2, "p.prj X" passes, while "p.prj" alone or three positionals give
        // the usage text. A most of -1 lifts the upper bound.
        if (p->size() < least || (most >= 0 && p->size() > most))
            return usage(ctx, syntax);
        return load(p->front());
    }
    // Read-only commands such as get clear this before open, and load hands it to session.load.
    bool writing = true; // the command saves the project
    int load(const QString &file)
    {
        // Calculation follows the autocalc setting of the context. It is set before the engine is
        // attached and the file is loaded.
        context().calculationOff = !ctx.autocalc;
        session.project().setEngine(&engine);
        return session.load(file, writing);
    }
    int finish()
    {
        // Only success paths reach finish. runSet, for example, returns before it on any failure,
        // so the file keeps its old contents.
        session.project().markAllForms();
        return session.save();
    }
};

// Prints one line per value. A single-value field prints once with an empty index. A per-sheet
// field prints once per stored index, or only at onlyIndex when that is 0 or more.
void printField(Context &ctx, const QString &id, const FieldDef &f, const FieldValue &v, bool notes, bool flags,
                int onlyIndex)
{
    auto line = [&](const QString &index, const QString &value) {
        QStringList names = {kGetNames[0], kGetNames[1], kGetNames[2]};
        QStringList values = {id, index, value};
        if (notes) {
            names << kGetNames[3];
            values << v.note;
        }
        if (flags) {
            names << kGetNames[4];
            // The flags column reads "computed" only for a double-entry field whose value carries
            // kFlagFromFormula. Every other field shows "-".
            values << ((f.tag == FieldTag::DoubleEntry && (v.flags & kFlagFromFormula)) ? QStringLiteral("computed")
                                                                                        : QStringLiteral("-"));
        }
        ctx.out->line(names, values);
    };
    if (!f.perSheet) {
        line(QString(), v.value);
        return;
    }
    if (onlyIndex >= 0) {
        // QStringList::value gives an empty string for an out-of-range index, so asking for index
        // 7 of a three-value column still prints a line with an empty value.
        line(QString::number(onlyIndex), v.values.value(onlyIndex));
        return;
    }
    for (int i = 0; i < v.values.size(); ++i)
        line(QString::number(i), v.values[i]);
}

// The forms of the project with their fields and values, in output order.
template <typename Fn> void forEachField(const EngineContext &context, Fn fn)
{
    const Catalogue &cat = context.cat();
    // Visit order is: each open declaration, then each kind in kFormKinds order, then each
    // appendix slot, then each field position. fn receives the field definition and its stored
    // value.
    for (const int n : context.openDeclarations()) {
        for (const FormKind kind : kFormKinds)
            for (int p = 0; p < kAppendixSlots; ++p) {
                const auto &list = cat.fieldDefs(kind, n, p);
                for (int pos = 0; pos < static_cast<int>(list.size()); ++pos)
                    fn(kind, n, p, pos, list[pos], context.values.get(kind, n, p, pos));
            }
    }
}

// There are four modes. --positions dumps every field with its form and position. A bare project
// prints every non-label field that holds something. Listed cells print only those cells. --flags
// first opens the forms of double-entry fields that have formulas. An unknown cell is reported and
// skipped while the others still print, and the exit code is that of the last failure.
int runGet(Context &ctx)
{
    Args a(ctx.args);
    const bool names = a.flag(QStringLiteral("--name"));
    const bool notes = a.flag(QStringLiteral("--notes"));
    const bool flags = a.flag(QStringLiteral("--flags"));
    const bool positions = a.flag(QStringLiteral("--positions"));
    Opened o(ctx);
    QStringList p;
    // get never saves: writing is cleared before open, so load receives false.
    o.writing = false;
    if (int rc = o.open(a, 1, -1, QStringLiteral("project get PROJECT [CELL ...]"), &p))
        return rc;
    FormCache cache(o.context());
    if (flags) {
        // Double fields are refreshed as their window would on opening.
        forEachField(o.context(), [&](FormKind kind, int n, int pril, int, const FieldDef &f, const FieldValue &) {
            // Only double-entry fields with a formula cause their form to be opened. Additional
            // forms are keyed by the field's lineKey, and other kinds by an empty key.
            if (f.tag == FieldTag::DoubleEntry && !f.formula.isEmpty())
                cache.form(n, pril, kind == FormKind::Additional ? f.lineKey : QString());
        });
    }
    if (positions) {
        forEachField(o.context(), [&](FormKind kind, int n, int pril, int pos, const FieldDef &f, const FieldValue &v) {
            const QString form =
                QStringLiteral("%1.%2").arg(n, 3, 10, QLatin1Char('0')).arg(pril, 2, 10, QLatin1Char('0'));
            // Labels get an empty cell id but still appear in the positions output.
            const QString id = f.fieldKind == FieldKind::Label ? QString() : cellIdentifier(kind, n, pril, f);
            const QStringList cols = {QStringLiteral("form"), QStringLiteral("kind"),  QStringLiteral("pos"),
                                      QStringLiteral("cell"), QStringLiteral("index"), QStringLiteral("value")};
            if (!f.perSheet) {
                ctx.out->line(cols,
                              {form, QString::number(kindIndex(kind)), QString::number(pos), id, QString(), v.value});
                return;
            }
            for (int i = 0; i < v.values.size(); ++i)
                ctx.out->line(cols, {form, QString::number(kindIndex(kind)), QString::number(pos), id,
                                     QString::number(i), v.values[i]});
        });
        return ExitOk;
    }
    if (p.size() == 1) {
        forEachField(o.context(), [&](FormKind kind, int n, int pril, int, const FieldDef &f, const FieldValue &v) {
            // Labels and empty fields are skipped. A per-sheet field counts as empty when its
            // value list is empty, and a single field when its text is empty.
            if (f.fieldKind == FieldKind::Label || (f.perSheet ? v.values.isEmpty() : v.value.isEmpty()))
                return;
            printField(ctx, cellIdentifier(kind, n, pril, f), f, v, notes, flags, -1);
        });
        return ExitOk;
    }
    // rc keeps the last failure. Later good cells are still printed.
    int rc = ExitOk;
    for (const QString &cellText : p.mid(1)) {
        CellAddress cell;
        if (!resolveCell(o.cat(), cellText, names, &cell)) {
            rc = dataError(ctx, QStringLiteral("no such cell: ") + cellText);
            continue;
        }
        // cell.pos indexes the field list of the resolved kind, declaration and appendix.
        const FieldDef &f = o.cat().fieldDefs(cell.kind, cell.declaration, cell.appendix)[cell.pos];
        // With --name the printed id is the given text up to its first '@', so "X@2" prints as
        // "X". Otherwise the catalogue identifier is used. cell.index limits the output to the
        // addressed index.
        printField(ctx,
                   names ? cellText.section(QLatin1Char('@'), 0, 0)
                         : cellIdentifier(cell.kind, cell.declaration, cell.appendix, f),
                   f, o.context().values.get(cell.field()), notes, flags, cell.index);
    }
    return rc;
}

// Points the form at the cell's sheet and returns the input that shows it, -1 when none.
int showCell(FormState &form, const CellAddress &cell)
{
    const FieldDef &f = form.fields()[cell.pos];
    int line = -1;
    if (isColumn(f)) {
        const int index = std::max(cell.index, 1);
        form.sheetNo = (index - 1) / form.linesPerSheet + 1;
        line = (index - 1) % form.linesPerSheet + 1;
    } else if (f.perSheet) {
        // For a per-sheet field that is not a column, the index is the sheet number itself.
        form.sheetNo = std::max(cell.index, 1);
    }
    // Values are refilled for the chosen sheet before the input is looked up. A single-value field
    // keeps the current sheet and asks with line -1.
    fillValues(form, true);
    return form.inputOf(cell.pos, line);
}

// Assignments are applied in order through the same form states the windows use. Each cell's form
// is opened through the cache, pointed at the cell's sheet, and the value is entered through the
// cell's input. A malformed assignment stops the loop, while other failures skip only that cell.
// Any failure leaves the file unsaved.
int runSet(Context &ctx)
{
    Args a(ctx.args);
    const bool raw = a.flag(QStringLiteral("--raw"));
    const bool force = a.flag(QStringLiteral("--force"));
    const bool trace = a.flag(QStringLiteral("--trace"));
    const bool names = a.flag(QStringLiteral("--name"));
    Opened o(ctx);
    QStringList p;
    if (int rc = o.open(a, 2, -1, QStringLiteral("project set PROJECT CELL[@i]=VALUE ..."), &p))
        return rc;
    if (force)
        o.session.forceSave();
    if (trace)
        o.context().evalTrace = [&ctx](const QString &name, int index, const QString &result) {
            ctx.out->line(
                {QStringLiteral("type"), QStringLiteral("name"), QStringLiteral("index"), QStringLiteral("result")},
                {QStringLiteral("EVAL"), name, QString::number(index), result});
        };
    FormCache cache(o.context());
    int rc = ExitOk;
    for (const QString &assignment : p.mid(1)) {
        const qsizetype eq = assignment.indexOf(QLatin1Char('='));
        // eq <= 0 catches both a missing '=' (-1) and an empty cell name ("=5" gives 0). Either
        // one ends the processing of the remaining assignments.
        if (eq <= 0) {
            rc = usage(ctx, QStringLiteral("CELL=VALUE expected: ") + assignment);
            break;
        }
        CellAddress cell;
        if (!resolveCell(o.cat(), assignment.left(eq), names, &cell)) {
            rc = dataError(ctx, QStringLiteral("no such cell: ") + assignment.left(eq));
            continue;
        }
        // Everything after the first '=' is the value. "A1=x=y" stores "x=y", and "A1=" stores an
        // empty value.
        const QString value = assignment.mid(eq + 1);
        FormState *form = cache.formOf(cell);
        if (!form) {
            rc = dataError(ctx, QStringLiteral("the form of the cell cannot be opened: ") + assignment.left(eq));
            continue;
        }
        // The input index depends on the sheet that showCell selects, so the input is found only
        // after the form is positioned.
        const int input = showCell(*form, cell);
        const FieldDef &f = form->fields()[cell.pos];
        FieldValue &v = *form->value(cell.pos);
        const QString id = cellIdentifier(cell.kind, cell.declaration, cell.appendix, f);
        if (input < 0) {
            rc = dataError(ctx, QStringLiteral("the cell has no input: ") + id);
            continue;
        }
        InputControl &in = form->inputs[input];
        // A read-only, disabled or non-tab-stop input is refused unless --force or --raw is given;
        // check boxes are exempt from the tab-stop test. The refusal is reported as a cell message
        // and the cell is skipped.
        if ((in.readOnly || !in.enabled || (!in.tabStop && in.kind != InputKind::Check)) && !force && !raw) {
            messages().cellMessage({id, readOnlyMessage(*form, input)});
            rc = ExitData;
            continue;
        }
        if (raw) {
            const int idx =
                f.perSheet ? (isColumn(f) ? (form->sheetNo - 1) * form->linesPerSheet + in.line : form->sheetNo) : -1;
            setShownValue(v, idx, value);
            try {
                // The evaluation count is reset before the column total and the change
                // announcement. A CalcAborted thrown by either is swallowed, and the raw value
                // stays stored.
                form->evaluationCount = 0;
                if (isColumn(f) && f.hasTotal)
                    updateColumnTotal(*form, cell.field(), idx, true);
                // The announced index is the flat index, or the current sheet for a single-value
                // field.
                announceChange(*form, announceName(cell.form(), f), idx < 0 ? form->sheetNo : idx);
            } catch (const CalcAborted &) {
            }
        } else if (in.kind == InputKind::Check) {
            // "1" and "-1" check the box, and any other text clears it.
            in.checked = value == QLatin1String("1") || value == QLatin1String("-1");
            clickCheck(*form, input, force);
        } else if (in.kind == InputKind::Mark) {
            // Mark inputs are passed over: nothing is stored and this assignment does not mark the
            // project unsaved.
            continue;
        } else {
            // The window clears a refused cell and shows why; a script keeps the stored value:
            // the command fails and writes nothing.
            const CommitResult result = commitEntry(*form, input, value);
            if (result.refused)
                rc = ExitData;
            // A value longer than the typing limit is shortened and reported on stderr. The
            // command still succeeds.
            if (result.cut)
                std::fprintf(stderr, "formia-cli: %s: the value was cut to the cell's length (%d characters)\n",
                             qPrintable(id), typingLimit(in, f));
        }
        // Every assignment that reaches this point marks the project, including refused entries. A
        // refused entry still sets rc, though, so nothing is saved.
        o.session.project().setUnsaved();
    }
    o.context().evalTrace = {};
    // A command that failed writes nothing: the file keeps what it held.
    if (rc != ExitOk)
        return rc;
    return o.finish();
}

int runNote(Context &ctx)
{
    Args a(ctx.args);
    Opened o(ctx);
    QStringList p;
    if (int rc = o.open(a, 3, 3, QStringLiteral("project note PROJECT CELL TEXT"), &p))
        return rc;
    CellAddress cell;
    if (!resolveCell(o.cat(), p[1], false, &cell))
        return dataError(ctx, QStringLiteral("no such cell: ") + p[1]);
    // When the cell has no stored value, no note is written, yet the project is still marked
    // unsaved and saved.
    if (FieldValue *v = o.context().values.find(cell.field()))
        v->note = p[2];
    o.session.project().setUnsaved();
    return o.finish();
}

int runRecalc(Context &ctx)
{
    Args a(ctx.args);
    Opened o(ctx);
    QStringList p;
    if (int rc = o.open(a, 1, -1, QStringLiteral("project recalc PROJECT [FORM ...]"), &p))
        return rc;
    Project &project = o.session.project();
    // Without forms, the whole project is recalculated. Otherwise each DDD.PP or DDD.PP.L form is
    // recalculated hidden, using its declaration's version. The first bad address or form that
    // cannot be opened returns at once without saving, so forms recalculated before it are not
    // written.
    if (p.size() == 1) {
        recalcProjectForms(project);
    } else {
        for (const QString &text : p.mid(1)) {
            FormAddress form;
            if (!parseFormAddress(text, &form))
                return usage(ctx, QStringLiteral("FORM is DDD.PP or DDD.PP.L: ") + text);
            if (!project.engine().recalcFormHidden(FormId::of(form.declaration, form.appendix, form.lineKey),
                                                   project.versionOf(form.declaration)))
                return dataError(ctx, QStringLiteral("the form cannot be opened: ") + text);
        }
    }
    project.setUnsaved();
    return o.finish();
}

int runRecalcCell(Context &ctx)
{
    Args a(ctx.args);
    Opened o(ctx);
    QStringList p;
    if (int rc = o.open(a, 2, 2, QStringLiteral("project recalc-cell PROJECT CELL[@sheet]"), &p))
        return rc;
    CellAddress cell;
    if (!resolveCell(o.cat(), p[1], false, &cell))
        return dataError(ctx, QStringLiteral("no such cell: ") + p[1]);
    FormCache cache(o.context());
    FormState *form = cache.formOf(cell);
    if (!form)
        return dataError(ctx, QStringLiteral("the form of the cell cannot be opened: ") + p[1]);
    // The index after '@' picks the sheet. A missing index or 0 means sheet 1.
    form->sheetNo = std::max(cell.index, 1);
    recalcCell(*form, cell.pos);
    o.session.project().setUnsaved();
    return o.finish();
}

// The form named by the second positional, built and filled at --sheet.
FormState *openForm(Context &ctx, Opened &o, Args &a, FormCache &cache, int *rc, const char *usageText)
{
    // --sheet is taken from the arguments before open runs the option check. On failure, *rc holds
    // the exit code and nullptr is returned.
    const auto sheet = a.option(QStringLiteral("--sheet"));
    QStringList p;
    if ((*rc = o.open(a, 2, -1, QString::fromUtf8(usageText), &p)))
        return nullptr;
    FormAddress addr;
    if (!parseFormAddress(p[1], &addr)) {
        *rc = usage(ctx, QStringLiteral("FORM is DDD.PP or DDD.PP.L: ") + p[1]);
        return nullptr;
    }
    FormState *form = cache.form(addr.declaration, addr.appendix, addr.lineKey);
    if (!form) {
        *rc = dataError(ctx, QStringLiteral("the form cannot be opened: ") + p[1]);
        return nullptr;
    }
    if (sheet) {
        // toInt gives 0 for text that is not a number, so such text, 0 or a negative number all
        // select sheet 1.
        form->sheetNo = std::max(sheet->toInt(), 1);
        fillValues(*form, true);
    }
    return form;
}

// Layout only prints. It never calls finish, so the project is not saved.
int runLayout(Context &ctx)
{
    Args a(ctx.args);
    Opened o(ctx);
    FormCache cache(o.context());
    int rc = ExitOk;
    FormState *form = openForm(ctx, o, a, cache, &rc, "project layout PROJECT FORM [--sheet S]");
    if (!form)
        return rc;
    ctx.out->line({QStringLiteral("name"), QStringLiteral("value")},
                  {QStringLiteral("sheets"), QString::number(form->sheetCount)});
    ctx.out->line({QStringLiteral("name"), QStringLiteral("value")},
                  {QStringLiteral("used_lines"), QString::number(std::max(form->usedLines - 1, 0))});
    QStringList numbers{QStringLiteral("numbers")};
    for (int l = 1; l <= form->linesPerSheet; ++l) {
        const int i = form->inputIndex(QStringLiteral("e_g_A_%1_1").arg(l));
        if (i < 0)
            break;
        numbers << (form->inputs[i].text.isEmpty() ? QStringLiteral("-") : form->inputs[i].text);
    }
    QStringList cols{QStringLiteral("name")};
    // Headers n1 to nk line up with the numbers that follow the leading "numbers" label.
    for (int i = 1; i < numbers.size(); ++i)
        cols << QStringLiteral("n%1").arg(i);
    ctx.out->line(cols, numbers);
    return ExitOk;
}

int runTable(Context &ctx)
{
    Args a(ctx.args);
    Opened o(ctx);
    FormCache cache(o.context());
    int rc = ExitOk;
    FormState *form = openForm(ctx, o, a, cache, &rc, "project table PROJECT FORM insert|delete LINE [--sheet S]");
    if (!form)
        return rc;
    // The positionals are project, form, operation and line, so the operation and the line are
    // items 2 and 3.
    const QStringList p = a.positional();
    bool ok = false;
    const int line = p.value(3).toInt(&ok);
    const QString op = p.value(2);
    // LINE must be a whole number of at least 1.
    if (!ok || line < 1 || (op != QLatin1String("insert") && op != QLatin1String("delete")))
        return usage(ctx, QStringLiteral("project table PROJECT FORM insert|delete LINE [--sheet S]"));
    const bool done = op == QLatin1String("insert") ? insertLineAt(*form, form->sheetNo, line)
                                                    : deleteLineAt(*form, form->sheetNo, line);
    // A refused insert or delete exits with ExitOk without saving.
    if (!done)
        return ExitOk;
    o.session.project().setUnsaved();
    return o.finish();
}

int runSheet(Context &ctx)
{
    Args a(ctx.args);
    Opened o(ctx);
    FormCache cache(o.context());
    int rc = ExitOk;
    FormState *form = openForm(ctx, o, a, cache, &rc, "project sheet PROJECT FORM duplicate|remove [S]");
    if (!form)
        return rc;
    const QStringList p = a.positional();
    const QString op = p.value(2);
    // An optional fourth positional picks the sheet and overrides --sheet. Values below 1 become
    // 1.
    if (p.size() > 3) {
        form->sheetNo = std::max(p[3].toInt(), 1);
        fillValues(*form, true);
    }
    bool done = false;
    if (op == QLatin1String("duplicate"))
        done = duplicateLastSheet(*form);
    else if (op == QLatin1String("remove"))
        done = removeCurrentSheet(*form);
    else
        return usage(ctx, QStringLiteral("project sheet PROJECT FORM duplicate|remove [S]"));
    if (done)
        o.session.project().setUnsaved();
    // finish runs even when the operation did nothing, so the project is saved either way.
    return o.finish();
}

int runClear(Context &ctx)
{
    Args a(ctx.args);
    const auto column = a.option(QStringLiteral("--column"));
    // Whether --sheet appears is read from ctx.args, separately from the value that openForm reads
    // from a.
    const bool sheetGiven = ctx.args.contains(QStringLiteral("--sheet"));
    Opened o(ctx);
    FormCache cache(o.context());
    int rc = ExitOk;
    FormState *form = openForm(ctx, o, a, cache, &rc, "project clear PROJECT FORM [--column X] [--sheet S]");
    if (!form)
        return rc;
    // Precedence is --column first, then --sheet, then the whole form.
    if (column) {
        int pos = -1;
        // The last owned column field whose letter matches wins.
        for (int i = 0; i < static_cast<int>(form->fields().size()); ++i)
            if (form->ownsField(form->fields()[i]) && isColumn(form->fields()[i]) &&
                form->fields()[i].letter == *column)
                pos = i;
        if (pos < 0 || !clearColumn(*form, pos))
            return dataError(ctx, QStringLiteral("the column cannot be cleared: ") + *column);
    } else if (sheetGiven) {
        // With --sheet, the current sheet chosen by openForm is removed.
        if (!removeCurrentSheet(*form))
            return dataError(ctx, QStringLiteral("the sheet cannot be cleared"));
    } else {
        clearForm(*form);
    }
    o.session.project().setUnsaved();
    return o.finish();
}

int runHandNumbering(Context &ctx)
{
    Args a(ctx.args);
    Opened o(ctx);
    FormCache cache(o.context());
    int rc = ExitOk;
    FormState *form = openForm(ctx, o, a, cache, &rc, "project hand-numbering PROJECT FORM on|off");
    if (!form)
        return rc;
    // The third positional must be exactly "on" or "off".
    const QString state = a.positional().value(2);
    if (state != QLatin1String("on") && state != QLatin1String("off"))
        return usage(ctx, QStringLiteral("project hand-numbering PROJECT FORM on|off"));
    setHandNumbering(*form, state == QLatin1String("on"));
    o.session.project().setUnsaved();
    return o.finish();
}

// Each registrar binds a "project" subcommand to its handler with a help line.
SubRegistrar r1("project", "get", runGet, "cell values");
SubRegistrar r2("project", "set", runSet, "commit cell values as typed");
SubRegistrar r3("project", "note", runNote, "set a cell's note");
SubRegistrar r4("project", "recalc", runRecalc, "whole-form recalculation");
SubRegistrar r5("project", "recalc-cell", runRecalcCell, "recalculate one cell");
SubRegistrar r6("project", "layout", runLayout, "sheets, used lines and numbering of a form");
SubRegistrar r7("project", "table", runTable, "insert or delete a table line");
SubRegistrar r8("project", "sheet", runSheet, "duplicate or remove a sheet");
SubRegistrar r9("project", "clear", runClear, "clear a form, a column or a sheet");
SubRegistrar r10("project", "hand-numbering", runHandNumbering, "hand numbering of table lines");

} // namespace

} // namespace formia::cli
