// formia-cli sq: the stored sums of earlier quarters of one taxpayer.
#include "catalogue/catalogue.h"
#include "cli/cli.h"
#include "cli/engine_session.h"
#include "cli/form_access.h"
#include "common/messages.h"
#include "engine/calculation.h"
#include "engine/earlier_quarters.h"
#include "engine/last_data.h"
#include "engine/value_lists.h"
#include "taxpayers/faces.h"

namespace formia::cli {

namespace {

// "sq show" and "sq set": the dialog "Суммы прошлых кварталов" of a cell of a project.
int runSqCell(Context &ctx, bool set)
{
    // args[0] is show or set and is dropped here, so the positionals are PROJECT, CELL and, for
    // set, the Q=VALUE items.
    Args a(ctx.args.mid(1));
    const auto sheetOpt = a.option(QStringLiteral("--sheet"));
    EngineSession s(ctx);
    // Save options are taken only for set, since show never writes the project.
    if (set)
        s.session.takeSaveOptions(a);
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList p = a.positional();
    const QString syntax = set ? QStringLiteral("sq set PROJECT CELL [--sheet S] Q=VALUE ...")
                               : QStringLiteral("sq show PROJECT CELL [--sheet S]");
    // show needs exactly PROJECT and CELL; set needs at least one Q=VALUE after them.
    if (p.size() < 2 || (set && p.size() < 3) || (!set && p.size() != 2))
        return usage(ctx, syntax);
    int sheet = 1;
    if (sheetOpt) {
        bool ok = false;
        sheet = sheetOpt->toInt(&ok);
        if (!ok || sheet < 1)
            return usage(ctx, QStringLiteral("--sheet takes a sheet number from 1"));
    }
    CellAddress cell;
    int rc = ExitOk;
    FormState *form = s.openCell(p[0], set, p[1], &cell, &rc);
    if (!form)
        return rc;
    // The sheet is kept within the form's sheets. For example, --sheet 5 on a form of 3 sheets
    // reads sheet 3, and a form reporting 0 sheets still reads sheet 1.
    form->sheetNo = std::clamp(sheet, 1, std::max(form->sheetCount, 1));
    fillValues(*form, true);
    const FieldDef &f = form->fields()[static_cast<size_t>(cell.pos)];
    // Cells in a table column pass 1 to inputOf and other cells pass -1. The result is the input
    // whose earlier quarters are read here and saved below.
    const int input = form->inputOf(cell.pos, isTableColumn(f) ? 1 : -1);
    std::optional<EarlierQuarters> q = earlierQuartersOf(*form, input);
    if (!q)
        return dataError(ctx, QStringLiteral("the cell reads no earlier quarters: ") + p[1]);
    // When there is no period, the message is shown. show still succeeds, but set ends with
    // ExitData because nothing can be stored.
    if (!q->hasPeriod) {
        showInformation(noPeriodText());
        return set ? ExitData : ExitOk;
    }
    if (set) {
        for (const QString &assignment : p.mid(2)) {
            // eq is -1 when there is no '=' and 0 when Q is empty, and eq <= 0 catches both. For
            // example, "2=1 000" sets quarter 2 to "1000" once spaces and no-break spaces are
            // removed.
            const qsizetype eq = assignment.indexOf(QLatin1Char('='));
            bool ok = false;
            const int quarter = assignment.left(eq).toInt(&ok);
            if (eq <= 0 || !ok || quarter < 1 || quarter > 4)
                return usage(ctx, QStringLiteral("Q=VALUE expected, Q from 1 to 4: ") + assignment);
            // A fixed quarter stops the whole command before saveEarlierQuarters runs, so the
            // assignments already taken in this run are not kept either.
            if (!q->editable[static_cast<size_t>(quarter - 1)])
                return dataError(ctx, QStringLiteral("Квартал ") + QString::number(quarter) +
                                          QStringLiteral(" не может быть изменён в ") + q->periodText());
            QString value = assignment.mid(eq + 1);
            value.remove(QLatin1Char(' ')).remove(QChar(0xA0));
            q->values[static_cast<size_t>(quarter - 1)] = value;
        }
        // All assignments are written in one call. saveChanged then marks the project's forms and
        // saves the project.
        saveEarlierQuarters(*form, input, *q);
        return s.saveChanged();
    }
    // show prints the period, then the current and source names, then one line for each of the
    // four quarters with its value and whether it can be set.
    ctx.out->line({QStringLiteral("what"), QStringLiteral("year"), QStringLiteral("quarter")},
                  {QStringLiteral("period"), QString::number(q->year), QString::number(q->quarter)});
    ctx.out->line({QStringLiteral("what"), QStringLiteral("name")}, {QStringLiteral("current"), q->currentName});
    ctx.out->line({QStringLiteral("what"), QStringLiteral("name")}, {QStringLiteral("source"), q->sourceName});
    for (int k = 1; k <= 4; ++k)
        ctx.out->line({QStringLiteral("quarter"), QStringLiteral("value"), QStringLiteral("state")},
                      {QString::number(k), q->values[static_cast<size_t>(k - 1)],
                       q->editable[static_cast<size_t>(k - 1)] ? QStringLiteral("editable") : QStringLiteral("fixed")});
    return ExitOk;
}

int runSq(Context &ctx)
{
    // show and set are dispatched before Args parses ctx.args, so their own options reach
    // runSqCell.
    const QString sub = ctx.args.value(0);
    if (sub == QLatin1String("show") || sub == QLatin1String("set"))
        return runSqCell(ctx, sub == QLatin1String("set"));
    Args a(ctx.args);
    const QStringList p = a.positional();
    if (int rc = checkOptions(ctx, a))
        return rc;
    // Anything other than the single word list, including extra positionals, gets the usage text
    // for all three subcommands.
    if (p != QStringList{QStringLiteral("list")})
        return usage(ctx, QStringLiteral("sq list | show PROJECT CELL | set PROJECT CELL Q=VALUE ..."));

    // --rnn, held in ctx.rnn, takes precedence. Otherwise the current taxpayer from Faces is used,
    // and having no current taxpayer is a data error.
    QString key = ctx.rnn;
    if (key.isEmpty()) {
        Faces faces;
        if (!faces.load(ctx.root))
            return ExitData;
        key = faces.currentRnn();
        if (key.isEmpty())
            return dataError(ctx, QStringLiteral("Не задан текущий налогоплательщик."));
    }
    // isStoreKey checks the key before the store is loaded with it.
    if (!isStoreKey(key))
        return dataError(ctx, QStringLiteral("Недопустимый РНН: ") + key);

    LastDataStore store;
    store.load(ctx.root, key);
    const QStringList names{QStringLiteral("year"), QStringLiteral("quarter"), QStringLiteral("name"),
                            QStringLiteral("value"), QStringLiteral("values")};
    // Each stored record prints as one line. Its values are joined with a trailing slash, so
    // {"1","2"} prints as 1/2/, and a record with no values prints an empty field.
    for (const LastDataRecord &r : store.stored()) {
        QString values;
        for (const QString &v : r.values)
            values += v + QLatin1Char('/');
        ctx.out->line(names, {QString::number(r.year), QString::number(r.quarter), r.name, r.value, values});
    }
    return ExitOk;
}

Registrar reg("sq", runSq,
              "list: the stored earlier-quarter records of the taxpayer (--rnn, else the current one); show, set: "
              "the earlier quarters of a cell");

} // namespace

} // namespace formia::cli
