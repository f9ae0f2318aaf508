// formia-cli catalogue edit-pril, edit-dop, punkt: the record dialogs and the items window of
// the debug mode, confirmed with the given changes.
#include "authoring/catalogue_editing.h"
#include "catalogue/catalogue.h"
#include "catalogue/start_up.h"
#include "cli/cli.h"

namespace formia::cli {

namespace {

QString flag(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

bool isYes(const QString &v)
{
    return v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Loads the year and the declaration N[:VER] of the first positional argument.
int openDeclaration(Context &ctx, const QStringList &pos, DeclarationVersion *key)
{
    setProgramFolderPath(ctx.root);
    Catalogue &c = *ctx.cat;
    c.setRoot(ctx.root);
    c.setEnglish(ctx.lang == QLatin1String("eng"));
    c.loadYear(ctx.year);
    const QStringList parts = pos.value(0).split(QLatin1Char(':'));
    bool ok = false;
    key->number = parts[0].toInt(&ok);
    if (pos.isEmpty() || parts.size() > 2 || !ok || key->number < 0 || key->number > kMaxDeclaration)
        return usage(ctx, QStringLiteral("N[:VER] expected"));
    key->version = 0;
    if (parts.size() == 2) {
        key->version = parts[1].toInt(&ok);
        if (!ok || key->version < 0)
            return usage(ctx, QStringLiteral("N[:VER] expected"));
    } else {
        for (const Declaration &d : c.declarations())
            if (d.number == key->number)
                key->version = d.version;
    }
    if (c.declarationIndex(key->number, key->version) < 0)
        return dataError(ctx, QStringLiteral("Нет формы ") + pos[0]);
    c.ensureLoaded(key->number, key->version);
    return ExitOk;
}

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

QString pagesText(const std::vector<PageRow> &rows, bool withIds)
{
    QStringList out;
    for (int i = 0; i < pageCountOf(rows); ++i)
        out << rows[i].width + QLatin1Char('x') + rows[i].height +
                   (withIds ? QLatin1Char('x') + rows[i].pageId : QString());
    return out.join(QLatin1Char('/'));
}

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
    switch (o) {
    case EditOutcome::Stored: return ExitOk;
    case EditOutcome::Refused: return dataError(ctx, refusal);
    default: return ExitData; // the writer's warning was printed
    }
}

int runEditPril(Context &ctx)
{
    Args a(ctx.args);
    const QStringList sets = a.options(QStringLiteral("--set"));
    const QStringList ctrl = a.options(QStringLiteral("--ctrl"));
    const bool noCtrl = a.flag(QStringLiteral("--no-ctrl"));
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList pos = a.positional();
    int pp = 0;
    if (pos.size() != 2 || appendixNumber(pos[1], &pp) != ExitOk)
        return usage(ctx, QStringLiteral("N[:VER] PP expected"));
    DeclarationVersion key;
    if (int rc = openDeclaration(ctx, pos, &key))
        return rc;
    Catalogue &c = *ctx.cat;
    const int index = c.appendixIndex(key.number, pp);
    if (index < 0)
        return dataError(ctx, QStringLiteral("Нет приложения ") + pos[1]);
    AppendixText t = appendixText(c.appendices(key.number)[index]);
    if (sets.isEmpty() && ctrl.isEmpty() && !noCtrl) {
        printField(ctx, QStringLiteral("c_ChildPril"), flag(t.childAppendix));
        printField(ctx, QStringLiteral("e_PrilN"), t.number);
        printField(ctx, QStringLiteral("e_Meg"), t.meg);
        printField(ctx, QStringLiteral("cb_Orient"), QString::number(t.orientation));
        printField(ctx, QStringLiteral("m_Name"), t.name);
        printField(ctx, QStringLiteral("m_Info"), t.info);
        printField(ctx, QStringLiteral("SG"), pagesText(t.pages, false));
        printField(ctx, QStringLiteral("e_GLinesKol"), t.tableLines);
        printField(ctx, QStringLiteral("e_GPrnDY"), t.printLineSpacing);
        printField(ctx, QStringLiteral("e_ImageHeight"), t.imageHeight);
        printField(ctx, QStringLiteral("c_GFit"), flag(t.fitColumns));
        printField(ctx, QStringLiteral("c_EnableGrafaDY"), flag(t.enableColumnDy));
        printField(ctx, QStringLiteral("c_IsNotTableForm"), flag(t.notTableForm));
        printField(ctx, QStringLiteral("e_FormID"), t.formId);
        printField(ctx, QStringLiteral("c_NotReady"), flag(t.notReady));
        printControl(ctx, t.control);
        return ExitOk;
    }
    for (const QString &s : sets) {
        const qsizetype eq = s.indexOf(QLatin1Char('='));
        const QString name = s.left(eq), v = s.mid(eq + 1);
        if (eq < 0)
            return usage(ctx, QStringLiteral("--set NAME=VALUE expected"));
        if (name == QLatin1String("c_ChildPril"))
            t.childAppendix = isYes(v);
        else if (name == QLatin1String("e_PrilN"))
            t.number = v;
        else if (name == QLatin1String("e_Meg"))
            t.meg = v;
        else if (name == QLatin1String("cb_Orient"))
            t.orientation = v.toInt() == 1 ? 1 : 0;
        else if (name == QLatin1String("m_Name"))
            t.name = v;
        else if (name == QLatin1String("m_Info"))
            t.info = v;
        else if (name == QLatin1String("SG"))
            t.pages = pagesFrom(v);
        else if (name == QLatin1String("e_GLinesKol"))
            t.tableLines = v;
        else if (name == QLatin1String("e_GPrnDY"))
            t.printLineSpacing = v;
        else if (name == QLatin1String("e_ImageHeight"))
            t.imageHeight = v;
        else if (name == QLatin1String("c_GFit"))
            t.fitColumns = isYes(v);
        else if (name == QLatin1String("c_EnableGrafaDY"))
            t.enableColumnDy = isYes(v);
        else if (name == QLatin1String("c_IsNotTableForm"))
            t.notTableForm = isYes(v);
        else if (name == QLatin1String("e_FormID"))
            t.formId = v;
        else if (name == QLatin1String("c_NotReady"))
            t.notReady = isYes(v);
        else
            return usage(ctx, QStringLiteral("unknown field ") + name);
    }
    QString why;
    if (noCtrl)
        t.control.clear();
    else if (!ctrl.isEmpty() && !controlRows(ctrl, &t.control, &why))
        return dataError(ctx, why);
    return outcome(ctx, editAppendix(c, key.number, key.version, index, t),
                   QStringLiteral("Номер приложения не изменён: \"") + t.number +
                       QStringLiteral("\" занят или не число"));
}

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
    Args a(ctx.args);
    const QStringList sets = a.options(QStringLiteral("--set"));
    const QStringList ctrl = a.options(QStringLiteral("--ctrl"));
    const bool noCtrl = a.flag(QStringLiteral("--no-ctrl"));
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList pos = a.positional();
    int pp = 0;
    if (pos.size() != 3 || appendixNumber(pos[1], &pp) != ExitOk)
        return usage(ctx, QStringLiteral("N[:VER] PP L expected"));
    DeclarationVersion key;
    if (int rc = openDeclaration(ctx, pos, &key))
        return rc;
    Catalogue &c = *ctx.cat;
    const int index = additionalIndex(c, key.number, pp, pos[2]);
    if (index < 0)
        return dataError(ctx, QStringLiteral("Нет дополнительной формы ") + pos[1] + QLatin1Char('.') + pos[2]);
    AdditionalFormText t = additionalFormText(c.additionalForms(key.number)[index]);
    if (sets.isEmpty() && ctrl.isEmpty() && !noCtrl) {
        printField(ctx, QStringLiteral("e_PrilN"), t.number);
        printField(ctx, QStringLiteral("cb_Orient"), QString::number(t.orientation));
        printField(ctx, QStringLiteral("SG"), pagesText(t.pages, true));
        printField(ctx, QStringLiteral("SG_StrNL"), t.lineNumbers.join(QLatin1Char('/')));
        printField(ctx, QStringLiteral("e_FormID"), t.formId);
        printField(ctx, QStringLiteral("e_GLinesKol"), t.tableLines);
        printField(ctx, QStringLiteral("e_GPrnDY"), t.printLineSpacing);
        printField(ctx, QStringLiteral("e_GFirstN"), t.firstLineNo);
        printField(ctx, QStringLiteral("e_MonthStrN"), t.monthLineNo);
        printField(ctx, QStringLiteral("c_GFit"), flag(t.fitColumns));
        printField(ctx, QStringLiteral("c_EnableGrafaDY"), flag(t.enableColumnDy));
        printField(ctx, QStringLiteral("c_ThisIsPril"), flag(t.titledAsAppendix));
        printControl(ctx, t.control);
        return ExitOk;
    }
    for (const QString &s : sets) {
        const qsizetype eq = s.indexOf(QLatin1Char('='));
        const QString name = s.left(eq), v = s.mid(eq + 1);
        if (eq < 0)
            return usage(ctx, QStringLiteral("--set NAME=VALUE expected"));
        if (name == QLatin1String("e_PrilN"))
            t.number = v;
        else if (name == QLatin1String("cb_Orient"))
            t.orientation = v.toInt() == 1 ? 1 : 0;
        else if (name == QLatin1String("SG"))
            t.pages = pagesFrom(v);
        else if (name == QLatin1String("SG_StrNL"))
            t.lineNumbers = v.split(QLatin1Char('/'));
        else if (name == QLatin1String("e_FormID"))
            t.formId = v;
        else if (name == QLatin1String("e_GLinesKol"))
            t.tableLines = v;
        else if (name == QLatin1String("e_GPrnDY"))
            t.printLineSpacing = v;
        else if (name == QLatin1String("e_GFirstN"))
            t.firstLineNo = v;
        else if (name == QLatin1String("e_MonthStrN"))
            t.monthLineNo = v;
        else if (name == QLatin1String("c_GFit"))
            t.fitColumns = isYes(v);
        else if (name == QLatin1String("c_EnableGrafaDY"))
            t.enableColumnDy = isYes(v);
        else if (name == QLatin1String("c_ThisIsPril"))
            t.titledAsAppendix = isYes(v);
        else
            return usage(ctx, QStringLiteral("unknown field ") + name);
    }
    QString why;
    if (noCtrl)
        t.control.clear();
    else if (!ctrl.isEmpty() && !controlRows(ctrl, &t.control, &why))
        return dataError(ctx, why);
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
    return text.isEmpty() ? text : explanationOnClose(formatExplanation(text));
}

int runPunkt(Context &ctx)
{
    const QString sub = ctx.args.value(0);
    Args a(ctx.args.mid(1));
    const auto dop = a.option(QStringLiteral("--dop"));
    const auto number = a.option(QStringLiteral("--number"));
    const auto name = a.option(QStringLiteral("--name"));
    const auto info = a.option(QStringLiteral("--info"));
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList pos = a.positional();
    if (sub == QLatin1String("format")) {
        if (pos.size() != 1)
            return usage(ctx, QStringLiteral("catalogue punkt format TEXT"));
        ctx.out->line({QStringLiteral("text")}, {formattedInfo(pos[0])});
        return ExitOk;
    }
    const bool needsNumber = sub == QLatin1String("edit") || sub == QLatin1String("delete");
    int pp = 0;
    if (pos.size() != (needsNumber ? 3 : 2) || appendixNumber(pos[1], &pp) != ExitOk)
        return usage(
            ctx, QStringLiteral("catalogue punkt list|next-number|add|edit|delete|format N[:VER] PP [--dop L] ..."));
    DeclarationVersion key;
    if (int rc = openDeclaration(ctx, pos, &key))
        return rc;
    Catalogue &c = *ctx.cat;
    const QString owner = dop.value_or(QString());
    const auto &items = c.items(key.number, pp);
    QString last;
    for (const Item &i : items)
        if (i.ownerKey == owner)
            last = i.lineNo;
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

SubRegistrar r1("catalogue", "edit-pril", runEditPril,
                "N[:VER] PP [--set NAME=VALUE ...] [--ctrl IF|THEN|ELSE ...] [--no-ctrl]");
SubRegistrar r2("catalogue", "edit-dop", runEditDop,
                "N[:VER] PP L [--set NAME=VALUE ...] [--ctrl IF|THEN|ELSE ...] [--no-ctrl]");
SubRegistrar r3("catalogue", "punkt", runPunkt, "list|next-number|add|edit|delete|format ...: the items of a form");

} // namespace

} // namespace formia::cli
