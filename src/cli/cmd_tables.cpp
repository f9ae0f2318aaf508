// formia-cli tables: the reference tables of Data/ListsDBF, browsed and kept as their window does.
#include "cli/cli.h"
#include "common/messages.h"
#include "reference/reference_tables.h"

namespace formia::cli {

namespace {

// The number is parsed as an integer, so "01" and "1" name the same table. Text that is not a
// number gives nullptr; otherwise the function returns what referenceTableDef gives, and the
// caller treats nullptr as an unknown table.
const ReferenceTableDef *tableArg(const QString &text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? referenceTableDef(n) : nullptr;
}

QString tableNo(const ReferenceTableDef &def)
{
    // Zero-pads to two digits, so table 1 prints as 01 and table 11 as 11.
    return QStringLiteral("%1").arg(def.number, 2, 10, QLatin1Char('0'));
}

// Record numbers as `tables show` prints them, from 1; -1 when the text is not one.
int recordArg(const QString &text, const ReferenceTable &table)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    // With five records, "3" gives index 2, while "0", "6" and "x" all give -1.
    return ok && n >= 1 && n <= table.records().size() ? n - 1 : -1;
}

int runList(Context &ctx, const QStringList &p)
{
    if (p.size() != 1)
        return usage(ctx, QStringLiteral("tables list"));
    // Each table is opened on its own. A table that is not available prints "unavailable" instead
    // of a record count, and the listing goes on.
    for (const ReferenceTableDef &def : referenceTables()) {
        ReferenceTable t(def);
        t.open(ctx.root);
        ctx.out->line(
            {QStringLiteral("no"), QStringLiteral("file"), QStringLiteral("title"), QStringLiteral("records")},
            {tableNo(def), def.fileName, def.title(),
             t.available() ? QString::number(t.records().size()) : QStringLiteral("unavailable")});
    }
    return ExitOk;
}

int runShow(Context &ctx, ReferenceTable &t, const QString &search)
{
    const ReferenceTableDef &def = t.def();
    // The header is recno, then the table's field names, then validity for tables that have one.
    // This matches the order of each record's values below.
    QStringList names{QStringLiteral("recno")};
    for (const ReferenceField &f : def.fields)
        names << f.name;
    if (def.hasValidity())
        names << QStringLiteral("validity");
    // filter returns the indexes of the matching records. Printing i + 1 gives the numbers that
    // recordArg reads back for edit and delete.
    for (const int i : t.filter(search)) {
        QStringList values{QString::number(i + 1)};
        values << t.records()[i];
        if (def.hasValidity())
            values << (isExpired(def, t.records()[i], ctx.today) ? QStringLiteral("expired") : QStringLiteral("valid"));
        ctx.out->line(names, values);
    }
    return ExitOk;
}

// A refused or failed change: the dialog's message, then why.
int changeFailed(const QString &caption, const QString &text, const QString &why)
{
    // Both warnings use the same caption. The return value is always ExitData, so callers return
    // it directly.
    showWarning(text, caption);
    showWarning(why, caption);
    return ExitData;
}

int runTables(Context &ctx)
{
    Args a(ctx.args);
    // All options are read before checkOptions and before the subcommand is known; each subcommand
    // below uses only its own.
    const auto search = a.option(QStringLiteral("--search"));
    const auto n1 = a.option(QStringLiteral("--n1"));
    const auto n2 = a.option(QStringLiteral("--n2"));
    const auto n3 = a.option(QStringLiteral("--n3"));
    const auto name = a.option(QStringLiteral("--name"));
    const bool n3FromN2 = a.flag(QStringLiteral("--n3-from-n2"));
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList p = a.positional();
    const QString sub = p.value(0);
    // ctx.command is set to the full subcommand before any branch runs, list included.
    ctx.command = QStringLiteral("tables ") + sub;
    // list needs no table number, so it runs before the number is parsed.
    if (sub == QLatin1String("list"))
        return runList(ctx, p);
    const bool known = sub == QLatin1String("show") || sub == QLatin1String("add") || sub == QLatin1String("edit") ||
                       sub == QLatin1String("delete") || sub == QLatin1String("reload");
    if (!known)
        return usage(ctx, QStringLiteral("list | show NO [--search TEXT] | add NO ... | edit NO RECNO ... | "
                                         "delete NO RECNO | reload NO FILE [--n3-from-n2]"));
    const ReferenceTableDef *def = tableArg(p.value(1));
    if (!def)
        return usage(ctx, QStringLiteral("NO is a table number, 01 to 11"));
    ReferenceTable t(*def);
    // opened is kept for the reload branch, where --n3-from-n2 still needs the table to be open.
    const bool opened = t.open(ctx.root);
    // A damaged or missing table can still be reloaded; nothing else works on it.
    if (!opened && sub != QLatin1String("reload"))
        return dataError(ctx, t.error());

    if (sub == QLatin1String("show")) {
        if (p.size() != 2)
            return usage(ctx, QStringLiteral("tables show NO [--search TEXT]"));
        return runShow(ctx, t, search.value_or(QString()));
    }
    QString why;
    if (sub == QLatin1String("add")) {
        // add needs --n1 and --name. --n2 and --n3 are passed as empty optionals when they are
        // absent.
        if (p.size() != 2 || !n1 || !name)
            return usage(ctx, QStringLiteral("tables add NO --n1 CODE [--n2 TEXT] [--n3 TEXT] --name NAME"));
        if (!def->editable())
            return usage(ctx, QStringLiteral("table 11 takes no new records"));
        if (!t.add({n1, n2, n3, name}, &why))
            return changeFailed(QStringLiteral("Добавление записи"),
                                QStringLiteral("Не удалось добавить новую запись."), why);
        return ExitOk;
    }
    if (sub == QLatin1String("edit")) {
        // edit refuses --n3 and passes nullopt in its place. The other fields pass as given, or as
        // nullopt when omitted.
        if (p.size() != 3 || n3)
            return usage(ctx, QStringLiteral("tables edit NO RECNO [--n1 CODE] [--n2 TEXT] [--name NAME]"));
        if (!def->editable())
            return usage(ctx, QStringLiteral("table 11 records are not edited"));
        // RECNO is the 1-based number that tables show prints. A number outside the table is a
        // data error, not a usage error.
        const int index = recordArg(p[2], t);
        if (index < 0)
            return dataError(ctx, QStringLiteral("Нет записи с номером ") + p[2]);
        if (!t.edit(index, {n1, n2, std::nullopt, name}, &why))
            return changeFailed(QStringLiteral("Изменение записи"), QStringLiteral("Не удалось изменить запись."), why);
        return ExitOk;
    }
    if (sub == QLatin1String("delete")) {
        if (p.size() != 3)
            return usage(ctx, QStringLiteral("tables delete NO RECNO"));
        const int index = recordArg(p[2], t);
        if (index < 0)
            return dataError(ctx, QStringLiteral("Нет записи с номером ") + p[2]);
        // The confirmation names the record by its value in the table's search column.
        const QString recordName = t.records()[index].value(def->searchColumn());
        // Any answer other than Yes leaves the table unchanged and still exits with ExitOk.
        if (askWarningYesNo(QStringLiteral("Удалить запись \"%1\"?").arg(recordName), 2,
                            QStringLiteral("Удаление записи")) != Answer::Yes)
            return ExitOk;
        if (!t.remove(index, &why))
            return changeFailed(QStringLiteral("Удаление записи"), QStringLiteral("Не удалось удалить запись."), why);
        return ExitOk;
    }
    // reload
    if (p.size() != 3)
        return usage(ctx, QStringLiteral("tables reload NO FILE [--n3-from-n2]"));
    const QString caption = QStringLiteral("Загрузка справочника");
    // --n3-from-n2 calls deriveN3FromN2 on the table instead of reading FILE. It is accepted only
    // for table 01 and needs the table opened above.
    if (n3FromN2) {
        if (def->number != 1)
            return usage(ctx, QStringLiteral("--n3-from-n2 is for table 01"));
        if (!opened)
            return dataError(ctx, t.error());
        // Declining the confirmation exits with ExitOk and changes nothing.
        if (askConfirmation(QStringLiteral("Замутить Страны 3->2?"), caption) != Answer::Yes)
            return ExitOk;
        if (!t.deriveN3FromN2(&why)) {
            showWarning(why, caption);
            return ExitData;
        }
        return ExitOk;
    }
    // A failed reload shows its reason under the load caption and ends with ExitData.
    if (!t.reload(p[2], &why)) {
        showWarning(why, caption);
        return ExitData;
    }
    return ExitOk;
}

Registrar reg("tables", runTables, "list, show, add, edit, delete, reload: the reference tables of Data/ListsDBF");

} // namespace

} // namespace formia::cli
