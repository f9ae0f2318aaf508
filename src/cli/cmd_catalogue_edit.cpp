// formia-cli catalogue edit-pril, edit-dop, punkt: the record dialogs and the items window of
// the debug mode, confirmed with the given changes.
#include "authoring/catalogue_editing.h"
#include "catalogue/catalogue.h"
#include "cli/catalogue_open.h"
#include "cli/cli.h"

#include <algorithm>
#include <functional>

namespace formia::cli {

namespace {

QString flag(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// Accepts "1" or "true" in any case; any other text, including a typo, clears the check box.
bool isYes(const QString &v)
{
    return v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Loads the year and the declaration N[:VER] of the first positional argument.
int loadDeclaration(Context &ctx, const QStringList &pos, DeclarationVersion *key)
{
    loadCatalogueYear(ctx);
    return openDeclaration(ctx, pos.value(0), QStringLiteral("N[:VER] expected"), key);
}

// Parses an appendix slot from 0 to kAppendixSlots - 1 into *pp. It returns an exit code rather
// than a bool, so callers compare the result with ExitOk.
int appendixNumber(const QString &text, int *pp)
{
    bool ok = false;
    *pp = text.toInt(&ok);
    return ok && *pp >= 0 && *pp < kAppendixSlots ? ExitOk : ExitUsage;
}

// The control table from --ctrl IF|THEN|ELSE rows; false on a malformed or refused row.
bool controlRows(const QStringList &rows, std::vector<ControlRow> *out, QString *why)
{
    out->clear();
    // Each row must split into exactly three cells on '|'. Cells are checked by
    // controlTextAccepted before trimming and stored trimmed. out is cleared first, so on failure
    // it holds only the rows before the bad one.
    for (const QString &r : rows) {
        const QStringList cells = r.split(QLatin1Char('|'));
        if (cells.size() != 3) {
            *why = QStringLiteral("--ctrl takes IF|THEN|ELSE");
            return false;
        }
        for (const QString &cell : cells)
            if (!controlTextAccepted(cell)) {
                *why = QStringLiteral("\"/\" и \"@\" в таблице контроля недопустимы: ") + r;
                return false;
            }
        out->push_back({cells[0].trimmed(), cells[1].trimmed(), cells[2].trimmed()});
    }
    // The row limit is checked only after every row has parsed, so a malformed row is reported
    // before a table that is too long.
    if (static_cast<int>(out->size()) > kMaxControlRows) {
        *why = QStringLiteral("at most 99 control rows");
        return false;
    }
    return true;
}

void printControl(Context &ctx, const std::vector<ControlRow> &rows)
{
    for (const ControlRow &r : rows)
        ctx.out->line({QStringLiteral("name"), QStringLiteral("if"), QStringLiteral("then"), QStringLiteral("else")},
                      {QStringLiteral("ctrl"), r.condition, r.requirement, r.message});
}

void printField(Context &ctx, const QString &name, const QString &value)
{
    ctx.out->line({QStringLiteral("name"), QStringLiteral("value")}, {name, value});
}

// Each page becomes WIDTHxHEIGHT, or WIDTHxHEIGHTxID with withIds, and pages are joined by '/';
// only the first pageCountOf(rows) rows are written. Two pages 210x297 and 297x210 give
// "210x297/297x210".
QString pagesText(const std::vector<PageRow> &rows, bool withIds)
{
    QStringList out;
    for (int i = 0; i < pageCountOf(rows); ++i)
        out << rows[i].width + QLatin1Char('x') + rows[i].height +
                   (withIds ? QLatin1Char('x') + rows[i].pageId : QString());
    return out.join(QLatin1Char('/'));
}

// The reverse of pagesText. An empty text gives no pages, a missing part becomes an empty string,
// and everything after the second x forms the id, so an id may itself contain x.
std::vector<PageRow> pagesFrom(const QString &text)
{
    std::vector<PageRow> rows;
    if (text.isEmpty())
        return rows;
    for (const QString &p : text.split(QLatin1Char('/'))) {
        const QStringList cells = p.split(QLatin1Char('x'));
        rows.push_back({cells.value(0), cells.value(1), cells.mid(2).join(QLatin1Char('x'))});
    }
    return rows;
}

int outcome(Context &ctx, EditOutcome o, const QString &refusal)
{
    // Refused prints the given reason; any other outcome that was not stored returns ExitData
    // without printing anything here.
    switch (o) {
    case EditOutcome::Stored: return ExitOk;
    case EditOutcome::Refused: return dataError(ctx, refusal);
    default: return ExitData; // the writer's warning was printed
    }
}

// What edit-pril and edit-dop share: --set, --ctrl, --no-ctrl, the declaration and the appendix.
struct RecordEdit {
    // Every --set and every --ctrl, in command-line order; pp is the appendix slot parsed from the
    // second positional.
    QStringList sets;
    QStringList ctrl;
    bool noCtrl = false;
    QStringList pos;
    DeclarationVersion key;
    int pp = 0;
    // No change asked for: the record is shown.
    bool showOnly() const { return sets.isEmpty() && ctrl.isEmpty() && !noCtrl; }
};

// Takes the options and `positionals` arguments (N[:VER] PP first) and loads the declaration.
int openRecordEdit(Context &ctx, int positionals, const QString &syntax, RecordEdit *e)
{
    // positionals counts N[:VER] and PP, plus L for edit-dop; a wrong count or an invalid PP
    // prints the given syntax.
    Args a(ctx.args);
    e->sets = a.options(QStringLiteral("--set"));
    e->ctrl = a.options(QStringLiteral("--ctrl"));
    e->noCtrl = a.flag(QStringLiteral("--no-ctrl"));
    if (int rc = checkOptions(ctx, a))
        return rc;
    e->pos = a.positional();
    if (e->pos.size() != positionals || appendixNumber(e->pos[1], &e->pp) != ExitOk)
        return usage(ctx, syntax);
    return loadDeclaration(ctx, e->pos, &e->key);
}

// A control of a record dialog: shown as text, set from the text of --set NAME=VALUE.
struct DialogControl {
    QString name;
    std::function<QString()> get;
    std::function<void(const QString &)> set;
};

DialogControl textEdit(const char *name, QString &v)
{
    // Getter and setter capture the variable by reference, so a control must not outlive the
    // record text it points into; each controls vector below lives in the same scope as its
    // record.
    return {QString::fromLatin1(name), [&v] { return v; }, [&v](const QString &s) { v = s; }};
}

DialogControl checkBox(const char *name, bool &v)
{
    return {QString::fromLatin1(name), [&v] { return flag(v); }, [&v](const QString &s) { v = isYes(s); }};
}

DialogControl orientation(int &v)
{
    // Any text other than 1, including text that is not a number, sets orientation 0.
    return {QStringLiteral("cb_Orient"), [&v] { return QString::number(v); },
            [&v](const QString &s) { v = s.toInt() == 1 ? 1 : 0; }};
}

DialogControl pageGrid(std::vector<PageRow> &v, bool withIds)
{
    // Shows the page grid as pagesText output and replaces the whole grid on --set.
    return {QStringLiteral("SG"), [&v, withIds] { return pagesText(v, withIds); },
            [&v](const QString &s) { v = pagesFrom(s); }};
}

// No change asked for: prints the controls and the control table. Otherwise applies every
// --set, then --ctrl or --no-ctrl, and sets *edited.
int showOrEdit(Context &ctx, const RecordEdit &e, const std::vector<DialogControl> &controls,
               std::vector<ControlRow> *control, bool *edited)
{
    // When nothing is to change, this prints every control and the control table and leaves
    // *edited false, so the caller stores nothing.
    if (e.showOnly()) {
        for (const DialogControl &c : controls)
            printField(ctx, c.name, c.get());
        printControl(ctx, *control);
        return ExitOk;
    }
    // Values are applied in order, so a later --set for the same name wins. The name is taken
    // before the '=' check, and a value without '=' is a usage error.
    for (const QString &s : e.sets) {
        const qsizetype eq = s.indexOf(QLatin1Char('='));
        const QString name = s.left(eq);
        if (eq < 0)
            return usage(ctx, QStringLiteral("--set NAME=VALUE expected"));
        // Controls are matched by exact, case-sensitive name.
        const auto c =
            std::find_if(controls.begin(), controls.end(), [&](const DialogControl &c) { return c.name == name; });
        if (c == controls.end())
            return usage(ctx, QStringLiteral("unknown field ") + name);
        c->set(s.mid(eq + 1));
    }
    // --no-ctrl clears the table and takes precedence over --ctrl; with neither option the table
    // stays as loaded.
    QString why;
    if (e.noCtrl)
        control->clear();
    else if (!e.ctrl.isEmpty() && !controlRows(e.ctrl, control, &why))
        return dataError(ctx, why);
    *edited = true;
    return ExitOk;
}

int runEditPril(Context &ctx)
{
    RecordEdit e;
    if (int rc = openRecordEdit(ctx, 2, QStringLiteral("N[:VER] PP expected"), &e))
        return rc;
    const QStringList &pos = e.pos;
    const DeclarationVersion &key = e.key;
    const int pp = e.pp;
    Catalogue &c = *ctx.cat;
    // appendixIndex finds the record of slot pp; -1 means the declaration has no such appendix.
    const int index = c.appendixIndex(key.number, pp);
    if (index < 0)
        return dataError(ctx, QStringLiteral("Нет приложения ") + pos[1]);
    // The record is copied into editable text that the controls point into; editAppendix receives
    // it only when something was changed.
    AppendixText t = appendixText(c.appendices(key.number)[index]);
    const std::vector<DialogControl> controls{checkBox("c_ChildPril", t.childAppendix),
                                              textEdit("e_PrilN", t.number),
                                              textEdit("e_Meg", t.meg),
                                              orientation(t.orientation),
                                              textEdit("m_Name", t.name),
                                              textEdit("m_Info", t.info),
                                              pageGrid(t.pages, false),
                                              textEdit("e_GLinesKol", t.tableLines),
                                              textEdit("e_GPrnDY", t.printLineSpacing),
                                              textEdit("e_ImageHeight", t.imageHeight),
                                              checkBox("c_GFit", t.fitColumns),
                                              checkBox("c_EnableGrafaDY", t.enableColumnDy),
                                              checkBox("c_IsNotTableForm", t.notTableForm),
                                              textEdit("e_FormID", t.formId),
                                              checkBox("c_NotReady", t.notReady)};
    bool edited = false;
    // Returns early both on an error and on show-only, where rc is ExitOk.
    if (int rc = showOrEdit(ctx, e, controls, &t.control, &edited); rc != ExitOk || !edited)
        return rc;
    return outcome(ctx, editAppendix(c, key.number, key.version, index, t),
                   QStringLiteral("Номер приложения не изменён: \"") + t.number +
                       QStringLiteral("\" занят или не число"));
}

// First looks for a record whose appendix and line-list text match exactly; failing that, it falls
// back to the catalogue's additionalFormIndex lookup.
int additionalIndex(const Catalogue &c, int n, int pp, const QString &lines)
{
    const auto &forms = c.additionalForms(n);
    for (size_t i = 0; i < forms.size(); ++i)
        if (forms[i].appendix == pp && forms[i].lineList == lines)
            return static_cast<int>(i);
    return c.additionalFormIndex(n, pp, lines);
}

int runEditDop(Context &ctx)
{
    RecordEdit e;
    if (int rc = openRecordEdit(ctx, 3, QStringLiteral("N[:VER] PP L expected"), &e))
        return rc;
    const QStringList &pos = e.pos;
    const DeclarationVersion &key = e.key;
    const int pp = e.pp;
    Catalogue &c = *ctx.cat;
    const int index = additionalIndex(c, key.number, pp, pos[2]);
    if (index < 0)
        return dataError(ctx, QStringLiteral("Нет дополнительной формы ") + pos[1] + QLatin1Char('.') + pos[2]);
    AdditionalFormText t = additionalFormText(c.additionalForms(key.number)[index]);
    // SG_StrNL shows the line numbers joined by '/', and setting it splits on '/', so an empty
    // value gives one empty entry.
    const std::vector<DialogControl> controls{textEdit("e_PrilN", t.number),
                                              orientation(t.orientation),
                                              pageGrid(t.pages, true),
                                              {QStringLiteral("SG_StrNL"),
                                               [&t] { return t.lineNumbers.join(QLatin1Char('/')); },
                                               [&t](const QString &v) { t.lineNumbers = v.split(QLatin1Char('/')); }},
                                              textEdit("e_FormID", t.formId),
                                              textEdit("e_GLinesKol", t.tableLines),
                                              textEdit("e_GPrnDY", t.printLineSpacing),
                                              textEdit("e_GFirstN", t.firstLineNo),
                                              textEdit("e_MonthStrN", t.monthLineNo),
                                              checkBox("c_GFit", t.fitColumns),
                                              checkBox("c_EnableGrafaDY", t.enableColumnDy),
                                              checkBox("c_ThisIsPril", t.titledAsAppendix)};
    bool edited = false;
    if (int rc = showOrEdit(ctx, e, controls, &t.control, &edited); rc != ExitOk || !edited)
        return rc;
    // The refusal text is chosen before the edit. A trimmed number that is not an appendix slot
    // gets the "not a number" text, and any other number gets the move text. It is printed only
    // when editAdditionalForm refuses.
    int number = 0;
    const QString refusal =
        appendixNumber(t.number.trimmed(), &number) != ExitOk
            ? QStringLiteral("Номер приложения не число: \"") + t.number + QLatin1Char('"')
            : QStringLiteral("Дополнительная форма не перенесена: приложения \"") + t.number +
                  QStringLiteral("\" нет, или в нём уже есть форма, поля или пункты с этими строками");
    return outcome(ctx, editAdditionalForm(c, key.number, key.version, index, t), refusal);
}

// The explanation as the item dialog leaves it: formatted as a pasted text, then as on closing.
QString formattedInfo(const QString &text)
{
    // An empty text is returned unchanged, skipping both formatting passes.
    return text.isEmpty() ? text : explanationOnClose(formatExplanation(text));
}

int runPunkt(Context &ctx)
{
    // punkt takes its own subcommand as the first argument and parses its options from the rest.
    const QString sub = ctx.args.value(0);
    Args a(ctx.args.mid(1));
    const auto dop = a.option(QStringLiteral("--dop"));
    const auto number = a.option(QStringLiteral("--number"));
    const auto name = a.option(QStringLiteral("--name"));
    const auto info = a.option(QStringLiteral("--info"));
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList pos = a.positional();
    // format needs no catalogue; it only prints the text as the dialog would leave it.
    if (sub == QLatin1String("format")) {
        if (pos.size() != 1)
            return usage(ctx, QStringLiteral("catalogue punkt format TEXT"));
        ctx.out->line({QStringLiteral("text")}, {formattedInfo(pos[0])});
        return ExitOk;
    }
    // edit and delete take the item number as a third positional, while the others take only
    // N[:VER] PP; for example, "punkt delete 12 3 040".
    const bool needsNumber = sub == QLatin1String("edit") || sub == QLatin1String("delete");
    int pp = 0;
    if (pos.size() != (needsNumber ? 3 : 2) || appendixNumber(pos[1], &pp) != ExitOk)
        return usage(
            ctx, QStringLiteral("catalogue punkt list|next-number|add|edit|delete|format N[:VER] PP [--dop L] ..."));
    DeclarationVersion key;
    if (int rc = loadDeclaration(ctx, pos, &key))
        return rc;
    Catalogue &c = *ctx.cat;
    // Without --dop the owner is empty, selecting the appendix's own items; --dop L selects the
    // items of that additional form.
    const QString owner = dop.value_or(QString());
    const auto &items = c.items(key.number, pp);
    // last ends as the number of the owner's last item in list order, or stays empty when the
    // owner has none; nextItemNumber builds its proposal from it.
    QString last;
    for (const Item &i : items)
        if (i.ownerKey == owner)
            last = i.lineNo;
    // Returns the catalogue-wide index of the owner's item with that number, or -1. That index,
    // not the position among the owner's items, is what editItem and deleteItem receive.
    auto find = [&](const QString &no) {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].ownerKey == owner && items[i].lineNo == no)
                return static_cast<int>(i);
        return -1;
    };
    if (sub == QLatin1String("list")) {
        for (const Item &i : items)
            if (i.ownerKey == owner)
                ctx.out->line({QStringLiteral("StrN"), QStringLiteral("Name"), QStringLiteral("Info")},
                              {i.lineNo, i.name, i.info});
        return ExitOk;
    }
    if (sub == QLatin1String("next-number")) {
        ctx.out->line({QStringLiteral("number")}, {nextItemNumber(last, dop.has_value())});
        return ExitOk;
    }
    if (sub == QLatin1String("add")) {
        // --number overrides the proposed number. Either one is trimmed before addItem, and the
        // stored number is printed back.
        const QString no = number.value_or(nextItemNumber(last, dop.has_value())).trimmed();
        if (!addItem(c, key.number, key.version, pp, owner, no, name.value_or(QString()),
                     formattedInfo(info.value_or(QString()))))
            return dataError(ctx,
                             QStringLiteral("Пункт не добавлен: номер \"") + no + QStringLiteral("\" пуст или занят"));
        ctx.out->line({QStringLiteral("number")}, {no});
        return ExitOk;
    }
    const int index = find(pos[2]);
    if (index < 0)
        return dataError(ctx, QStringLiteral("Нет пункта ") + pos[2]);
    if (sub == QLatin1String("edit")) {
        // Omitted options keep the item's current number, name and explanation. The explanation is
        // always passed through formattedInfo, even when it is unchanged.
        const Item &item = items[index];
        if (!editItem(c, key.number, key.version, pp, index, number.value_or(item.lineNo), name.value_or(item.name),
                      formattedInfo(info.value_or(item.info))))
            return dataError(ctx, QStringLiteral("Пункт не изменён: номер пуст или занят"));
        return ExitOk;
    }
    if (sub == QLatin1String("delete"))
        return deleteItem(c, key.number, key.version, pp, index) ? ExitOk : ExitData;
    return usage(ctx, QStringLiteral("unknown punkt command ") + sub);
}

// Registered under the catalogue group; runCatalogue forwards edit-pril, edit-dop and punkt to
// these by name.
SubRegistrar r1("catalogue", "edit-pril", runEditPril,
                "N[:VER] PP [--set NAME=VALUE ...] [--ctrl IF|THEN|ELSE ...] [--no-ctrl]");
SubRegistrar r2("catalogue", "edit-dop", runEditDop,
                "N[:VER] PP L [--set NAME=VALUE ...] [--ctrl IF|THEN|ELSE ...] [--no-ctrl]");
SubRegistrar r3("catalogue", "punkt", runPunkt, "list|next-number|add|edit|delete|format ...: the items of a form");

} // namespace

} // namespace formia::cli
