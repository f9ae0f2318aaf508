// formia-cli lists and nk: the user lists and the tax committee codes of the program folder.
#include "catalogue/catalogue.h"
#include "cli/cli.h"
#include "cli/form_access.h"
#include "cli/project_session.h"
#include "reference/tax_committees.h"
#include "reference/user_lists.h"

namespace formia::cli {

namespace {

// Field names of the rows printed by "lists list".
const QStringList kListFields{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("sep"),
                              QStringLiteral("count")};

// "on" / "off" of --sep; nullopt when absent.
std::optional<bool> separatorOption(Args &a, bool *bad)
{
    // *bad is set when --sep has a value other than "on" or "off". nullopt is then returned as
    // well, so the caller must check *bad to tell this from an absent option. Example: "--sep yes"
    // gives nullopt with *bad true.
    const auto sep = a.option(QStringLiteral("--sep"));
    *bad = sep && *sep != QLatin1String("on") && *sep != QLatin1String("off");
    if (!sep || *bad)
        return std::nullopt;
    return *sep == QLatin1String("on");
}

// text is the list's number, not its position. indexOf maps that number to an index into lists().
// A text that is not a number fails even when the 0 from toInt would be found.
int listIndex(const Context &ctx, const UserLists &lists, const QString &text, int *index)
{
    bool ok = false;
    *index = lists.indexOf(text.toInt(&ok));
    if (!ok || *index < 0)
        return dataError(ctx, QStringLiteral("Нет списка с номером ") + text);
    return ExitOk;
}

int refused(const Context &ctx, const QString &error)
{
    // When addList or editList gives no reason, this general rule text is shown instead.
    return dataError(ctx, error.isEmpty() ? QStringLiteral("Номер списка должен быть от 701 до 799 и не занят другим "
                                                           "списком, название не должно быть пустым")
                                          : error);
}

// Saving the forms adds the values of their bound fields to the lists.
int collect(Context &ctx, Args &a, UserLists &lists)
{
    // Without FORM arguments, every appendix of every form number in the project is collected,
    // along with each additional form of that same appendix. With FORM arguments, only the forms
    // given are collected.
    ProjectSession session(ctx);
    QStringList p = a.positional();
    if (p.size() < 2)
        return usage(ctx, QStringLiteral("lists collect PROJECT [FORM ...]"));
    if (int rc = session.load(p[1], false))
        return rc;
    Project &project = session.project();
    std::vector<FormId> forms;
    if (p.size() == 2) {
        for (int n : project.formNumbers())
            for (const Appendix &pril : project.cat().appendices(n)) {
                // An empty line key stands for the appendix's page form itself.
                forms.push_back(FormId::of(n, pril.appendix, QString()));
                for (const AdditionalForm &dop : project.cat().additionalForms(n))
                    if (dop.appendix == pril.appendix)
                        forms.push_back(FormId::of(n, pril.appendix, dop.lineList));
            }
    } else {
        for (const QString &text : p.mid(2)) {
            FormAddress form;
            if (!parseFormAddress(text, &form))
                return usage(ctx, QStringLiteral("FORM is DDD.PP or DDD.PP.L: ") + text);
            forms.push_back(FormId::of(form.declaration, form.appendix, form.lineKey));
        }
    }
    // The lists' changed state is cleared before collecting and saved after it. Each collected
    // pair is printed as soon as it is found.
    lists.clearChanged();
    for (const FormId &form : forms)
        for (const auto &[id, value] : collectFormValues(lists, project.cat(), project.context().values, form))
            ctx.out->line({QStringLiteral("id"), QStringLiteral("value")}, {QString::number(id), value});
    QString error;
    // A failed save is reported after the collected values have already been printed.
    if (!lists.saveChanged(&error))
        return dataError(ctx, error);
    return ExitOk;
}

int runLists(Context &ctx)
{
    Args a(ctx.args);
    bool badSep = false;
    // All options are read before checkOptions. A bad --sep is reported only after the check for
    // unknown options has passed.
    const std::optional<bool> sep = separatorOption(a, &badSep);
    const auto newId = a.option(QStringLiteral("--id"));
    const auto newName = a.option(QStringLiteral("--name"));
    if (int rc = checkOptions(ctx, a))
        return rc;
    if (badSep)
        return usage(ctx, QStringLiteral("--sep on|off"));
    const QStringList p = a.positional();
    const QString sub = p.value(0);
    UserLists lists;
    QStringList warnings;
    const bool loaded = lists.load(ctx.root, &warnings);
    // std::as_const keeps the range-for from detaching the QStringList. Warnings are printed even
    // when the load then fails.
    for (const QString &w : std::as_const(warnings))
        ctx.out->line({QStringLiteral("type"), QStringLiteral("caption"), QStringLiteral("text")},
                      {QStringLiteral("WARN"), QStringLiteral("Списки"), w});
    if (!loaded)
        return dataError(ctx, QStringLiteral("Не удалось прочитать списки: ") + lists.listsFile());
    QString error;
    int index = -1;
    if (sub == QLatin1String("list") && p.size() == 1) {
        // The sep column is "+" when the list has a separator after it and empty otherwise. count
        // is the number of values.
        for (const UserList &l : lists.lists())
            ctx.out->line(kListFields,
                          {QString::number(l.id), l.name, l.separatorAfter ? QStringLiteral("+") : QString(),
                           QString::number(l.values.size())});
        return ExitOk;
    }
    if (sub == QLatin1String("show") && p.size() == 2) {
        if (int rc = listIndex(ctx, lists, p[1], &index))
            return rc;
        for (const QString &v : lists.lists()[static_cast<size_t>(index)].values)
            ctx.out->line({QStringLiteral("value")}, {v});
        return ExitOk;
    }
    if (sub == QLatin1String("add") && p.size() == 3) {
        bool ok = false;
        const int id = p[1].toInt(&ok);
        // An id that is not a number leaves error empty, so the general rule text is shown. --sep
        // defaults to off for a new list.
        return ok && lists.addList(id, p[2], sep.value_or(false), &error) ? ExitOk : refused(ctx, error);
    }
    if (sub == QLatin1String("edit") && p.size() == 2) {
        if (int rc = listIndex(ctx, lists, p[1], &index))
            return rc;
        const UserList &l = lists.lists()[static_cast<size_t>(index)];
        bool ok = true;
        // Any option left out keeps the list's current value. A --id that is not a number is
        // refused with the general rule text.
        const int id = newId ? newId->toInt(&ok) : l.id;
        return ok && lists.editList(index, id, newName.value_or(l.name), sep.value_or(l.separatorAfter), &error)
                   ? ExitOk
                   : refused(ctx, error);
    }
    if (sub == QLatin1String("remove") && p.size() == 2) {
        if (int rc = listIndex(ctx, lists, p[1], &index))
            return rc;
        return lists.removeList(index, &error) ? ExitOk : dataError(ctx, error);
    }
    if ((sub == QLatin1String("add-value") || sub == QLatin1String("remove-value")) && p.size() >= 3) {
        if (int rc = listIndex(ctx, lists, p[1], &index))
            return rc;
        // The values are edited on a copy and stored all at once by setValues. A value missing
        // from remove-value ends the command before anything is stored.
        QStringList values = lists.lists()[static_cast<size_t>(index)].values;
        for (const QString &v : p.mid(2)) {
            if (sub == QLatin1String("add-value")) {
                insertListValue(values, v);
            } else if (!values.removeOne(v.trimmed())) {
                return dataError(ctx, QStringLiteral("В списке нет значения \"") + v.trimmed() + QLatin1Char('"'));
            }
        }
        return lists.setValues(index, values, &error) ? ExitOk : dataError(ctx, error);
    }
    if (sub == QLatin1String("import") && p.size() == 3) {
        if (int rc = listIndex(ctx, lists, p[1], &index))
            return rc;
        QStringList values;
        // The lines read from FILE replace the whole value list.
        if (!readImportLines(p[2], &values))
            return dataError(ctx, QStringLiteral("Не удалось прочитать файл ") + p[2]);
        return lists.setValues(index, values, &error) ? ExitOk : dataError(ctx, error);
    }
    if (sub == QLatin1String("complete") && p.size() == 3) {
        if (int rc = listIndex(ctx, lists, p[1], &index))
            return rc;
        // When no completion exists, nothing is printed and the exit code is OK.
        if (const auto c = completeTypedText(lists.lists()[static_cast<size_t>(index)].values, p[2]))
            ctx.out->line({QStringLiteral("value"), QStringLiteral("tail")}, {c->value, c->tail});
        return ExitOk;
    }
    // collect checks its own positionals, so any count reaches it.
    if (sub == QLatin1String("collect"))
        return collect(ctx, a, lists);
    return usage(ctx, QStringLiteral("lists list | show ID | add ID NAME [--sep on|off] | edit ID [--id NEW] "
                                     "[--name NAME] [--sep on|off] | remove ID | add-value ID VALUE ... | "
                                     "remove-value ID VALUE ... | import ID FILE | complete ID TEXT | "
                                     "collect PROJECT [FORM ...]"));
}

int duplicate(const Context &ctx, const QString &message)
{
    // A duplicate is printed as a WARN line under the committees' duplicate caption and still ends
    // with ExitData.
    ctx.out->line({QStringLiteral("type"), QStringLiteral("caption"), QStringLiteral("text")},
                  {QStringLiteral("WARN"), TaxCommittees::duplicateCaption(), message});
    return ExitData;
}

int runNk(Context &ctx)
{
    Args a(ctx.args);
    // --code and --name are read for every subcommand but are used only by edit.
    const auto code = a.option(QStringLiteral("--code"));
    const auto name = a.option(QStringLiteral("--name"));
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList p = a.positional();
    const QString sub = p.value(0);
    TaxCommittees nk;
    if (!nk.load(ctx.root))
        return dataError(ctx, QStringLiteral("Не удалось прочитать ") + nk.fileName());
    const QString notAccepted = QStringLiteral("Код НК - 4 цифры, город (район) не может быть пустым");
    QString message;
    QString error;
    if (sub == QLatin1String("list") && p.size() == 1) {
        for (const TaxCommittee &c : nk.items())
            ctx.out->line({QStringLiteral("code"), QStringLiteral("name")}, {c.code, c.name});
        return ExitOk;
    }
    if (sub == QLatin1String("add") && p.size() == 3) {
        // The code and name are checked before add is tried. When add fails, a non-empty message
        // means a duplicate, which is shown as a warning; otherwise error is reported.
        if (!TaxCommittees::acceptable(p[1], p[2]))
            return dataError(ctx, notAccepted);
        if (nk.add(p[1], p[2], &message, &error))
            return ExitOk;
        return message.isEmpty() ? dataError(ctx, error) : duplicate(ctx, message);
    }
    // edit and remove find the committee by its code. For edit, any option left out keeps the
    // committee's current code or name.
    if ((sub == QLatin1String("edit") || sub == QLatin1String("remove")) && p.size() == 2) {
        const int index = nk.indexOfCode(p[1]);
        if (index < 0)
            return dataError(ctx, QStringLiteral("Нет налогового комитета с кодом ") + p[1]);
        if (sub == QLatin1String("remove"))
            return nk.remove(index, &error) ? ExitOk : dataError(ctx, error);
        const TaxCommittee &c = nk.items()[static_cast<size_t>(index)];
        const QString newCode = code.value_or(c.code);
        const QString newName = name.value_or(c.name);
        if (!TaxCommittees::acceptable(newCode, newName))
            return dataError(ctx, notAccepted);
        if (nk.edit(index, newCode, newName, &message, &error))
            return ExitOk;
        return message.isEmpty() ? dataError(ctx, error) : duplicate(ctx, message);
    }
    return usage(ctx, QStringLiteral("nk list | add CODE NAME | edit CODE [--code C] [--name NAME] | remove CODE"));
}

Registrar listsReg("lists", runLists,
                   "the user lists: list, show, add, edit, remove, values, import, complete, collect");
Registrar nkReg("nk", runNk, "the tax committee codes: list, add, edit, remove");

} // namespace

} // namespace formia::cli
