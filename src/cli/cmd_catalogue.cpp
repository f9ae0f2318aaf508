// formia-cli catalogue: the catalogue and field definitions of the reporting year.
#include "catalogue/catalogue.h"
#include "catalogue/catalogue_lines.h"
#include "cli/catalogue_cells.h"
#include "cli/catalogue_open.h"
#include "cli/cli.h"

namespace formia::cli {

namespace {

QString yesNo(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

QString num(long long v)
{
    return QString::number(v);
}

// The name under which formulas refer to the field (without a list index).
QString referenceName(FormKind kind, int formN, int appendix, const FieldDef &f)
{
    // The prefix is the three-digit form number and the two-digit appendix, each followed by a
    // dot; form 12, appendix 3 gives "012.03.".
    const QString form =
        QStringLiteral("%1.%2.").arg(formN, 3, 10, QLatin1Char('0')).arg(appendix, 2, 10, QLatin1Char('0'));
    // Additional-form fields get a leading d and use the part of lineKey before the first slash.
    // For example, lineKey "040/1" with letter a gives "d012.03.040a".
    if (kind == FormKind::Additional)
        return QStringLiteral("d") + form + f.lineKey.section(QLatin1Char('/'), 0, 0) + f.letter;
    // Column fields are named by g and their letter, as in "012.03.gb"; other fields by line
    // number and letter, as in "012.03.010a".
    if (f.isColumn)
        return form + QStringLiteral("g") + f.letter;
    return form + f.lineNo + f.letter;
}

void listGroups(Context &ctx, const Catalogue &c)
{
    for (const DeclarationGroup &g : c.groups())
        ctx.out->line({QStringLiteral("GroupN"), QStringLiteral("Name"), QStringLiteral("Info")},
                      {num(g.groupNumber), g.name, g.info});
}

// Each declaration also reports the folder its form files come from, through formFolder of its
// number and version.
void listDecs(Context &ctx, const Catalogue &c)
{
    const QStringList names{QStringLiteral("GroupN"),    QStringLiteral("N"),       QStringLiteral("VerN"),
                            QStringLiteral("Name"),      QStringLiteral("PrilKol"), QStringLiteral("RaschN"),
                            QStringLiteral("Dark"),      QStringLiteral("Light"),   QStringLiteral("Sel"),
                            QStringLiteral("LoadCount"), QStringLiteral("Folder"),  QStringLiteral("Info")};
    for (const Declaration &d : c.declarations())
        ctx.out->line(names,
                      {num(d.groupNumber), num(d.number), num(d.version), d.name, num(d.appendixCount),
                       num(d.calculationNumber), num(static_cast<std::int32_t>(d.darkColour)),
                       num(static_cast<std::int32_t>(d.lightColour)), num(static_cast<std::int32_t>(d.selectionColour)),
                       num(d.loadCount), c.formFolder(d.number, d.version), d.info});
}

// One line per appendix record of declaration n, under the catalogue's own column names; boolean
// fields print as 1 or 0.
void listPrils(Context &ctx, const Catalogue &c, int n)
{
    const QStringList names{
        QStringLiteral("PrilN"),         QStringLiteral("PageKol"),    QStringLiteral("Orient"),
        QStringLiteral("GLinesKol"),     QStringLiteral("GLinesKol2"), QStringLiteral("GPrnDY"),
        QStringLiteral("GFit"),          QStringLiteral("PageWidths"), QStringLiteral("PageHeights"),
        QStringLiteral("Name"),          QStringLiteral("Info"),       QStringLiteral("EnableGrafaDY"),
        QStringLiteral("CopyDX"),        QStringLiteral("CopyDY"),     QStringLiteral("BlankDX"),
        QStringLiteral("BlankDY"),       QStringLiteral("ChildPril"),  QStringLiteral("CtrlIf"),
        QStringLiteral("CtrlThen"),      QStringLiteral("CtrlElse"),   QStringLiteral("ImageHeight"),
        QStringLiteral("FormID"),        QStringLiteral("NotReady"),   QStringLiteral("Meg"),
        QStringLiteral("IsNotTableForm")};
    for (const Appendix &p : c.appendices(n))
        ctx.out->line(names, {num(p.appendix),
                              num(p.pageCount),
                              num(p.orientation),
                              num(p.tableLines),
                              num(p.tableLinesNext),
                              p.printLineSpacing,
                              yesNo(p.fitColumns),
                              p.pageWidths,
                              p.pageHeights,
                              p.name,
                              p.info,
                              yesNo(p.enableColumnDy),
                              p.copyDx,
                              p.copyDy,
                              p.blankDx,
                              p.blankDy,
                              yesNo(p.childAppendix),
                              p.checkIf,
                              p.checkThen,
                              p.checkElse,
                              p.imageHeight,
                              p.formId,
                              yesNo(p.notReady),
                              p.sourceForm,
                              yesNo(p.notTableForm)});
}

// The same for the additional forms of declaration n. StrNList, GFirstN and MonthStrN carry the
// form's line numbering.
void listDops(Context &ctx, const Catalogue &c, int n)
{
    const QStringList names{
        QStringLiteral("PrilN"),      QStringLiteral("PageKol"),       QStringLiteral("Orient"),
        QStringLiteral("StrNList"),   QStringLiteral("EnableGrafaDY"), QStringLiteral("GLinesKol"),
        QStringLiteral("GLinesKol2"), QStringLiteral("GFirstN"),       QStringLiteral("GPrnDY"),
        QStringLiteral("GFit"),       QStringLiteral("PageWidths"),    QStringLiteral("PageHeights"),
        QStringLiteral("CopyDX"),     QStringLiteral("CopyDY"),        QStringLiteral("BlankDX"),
        QStringLiteral("BlankDY"),    QStringLiteral("FormID"),        QStringLiteral("CtrlIf"),
        QStringLiteral("CtrlThen"),   QStringLiteral("CtrlElse"),      QStringLiteral("PageIDs"),
        QStringLiteral("MonthStrN"),  QStringLiteral("ThisIsPril")};
    for (const AdditionalForm &d : c.additionalForms(n))
        ctx.out->line(names, {num(d.appendix),
                              num(d.pageCount),
                              num(d.orientation),
                              d.lineList,
                              yesNo(d.enableColumnDy),
                              num(d.tableLines),
                              num(d.tableLinesNext),
                              num(d.firstLineNo),
                              d.printLineSpacing,
                              yesNo(d.fitColumns),
                              d.pageWidths,
                              d.pageHeights,
                              d.copyDx,
                              d.copyDy,
                              d.blankDx,
                              d.blankDy,
                              d.formId,
                              d.checkIf,
                              d.checkThen,
                              d.checkElse,
                              d.pageIds,
                              d.monthLineNo,
                              yesNo(d.titledAsAppendix)});
}

// Items are read from every appendix slot, from 0 to kAppendixSlots - 1, and each line carries its
// slot as PrilN.
void listPunkts(Context &ctx, const Catalogue &c, int n)
{
    for (int p = 0; p < kAppendixSlots; ++p)
        for (const Item &k : c.items(n, p))
            ctx.out->line({QStringLiteral("PrilN"), QStringLiteral("OwnerKey"), QStringLiteral("StrN"),
                           QStringLiteral("Name"), QStringLiteral("Info")},
                          {num(p), k.ownerKey, k.lineNo, k.name, k.info});
}

// An onlyKind or onlyPril of -1 means no filter. With raw, each definition is printed as its
// catalogue text line, and lines that isDefaultFieldDefLine accepts are skipped. Otherwise each
// definition is printed as a named record.
void listFields(Context &ctx, const Catalogue &c, int n, int onlyKind, int onlyPril, bool raw)
{
    const QStringList names{
        QStringLiteral("kind"), QStringLiteral("pril"),   QStringLiteral("pos"),    QStringLiteral("key"),
        QStringLiteral("page"), QStringLiteral("str"),    QStringLiteral("bs"),     QStringLiteral("kom"),
        QStringLiteral("len"),  QStringLiteral("dec"),    QStringLiteral("tag"),    QStringLiteral("formula"),
        QStringLiteral("list"), QStringLiteral("graf"),   QStringLiteral("itog"),   QStringLiteral("st"),
        QStringLiteral("xml"),  QStringLiteral("cellid"), QStringLiteral("refname")};
    for (const FormKind kind : kFormKinds) {
        // kindIndex gives the number that --kind selects on and that the kind column prints.
        if (onlyKind >= 0 && kindIndex(kind) != onlyKind)
            continue;
        for (int p = 0; p < kAppendixSlots; ++p) {
            if (onlyPril >= 0 && p != onlyPril)
                continue;
            const auto &list = c.fieldDefs(kind, n, p);
            // pos is the field's index within this kind-and-appendix list, the same index cell.pos
            // takes in the cell commands.
            for (size_t i = 0; i < list.size(); ++i) {
                const FieldDef &f = list[i];
                if (raw) {
                    const QString line = fieldDefLine(kind, p, f);
                    if (isDefaultFieldDefLine(line))
                        continue;
                    // In JSON mode the text line becomes a one-field object, because raw bytes
                    // would break the JSON array. Otherwise it is written verbatim with a newline.
                    if (ctx.out->json())
                        ctx.out->line({QStringLiteral("line")}, {line});
                    else
                        ctx.out->raw(line.toUtf8() + '\n');
                    continue;
                }
                // kom is empty for labels; for every other field it is the field kind's letter.
                ctx.out->line(names, {num(kindIndex(kind)), num(p), num(static_cast<long long>(i)), f.lineKey,
                                      num(f.page), f.lineNo, f.letter,
                                      f.fieldKind == FieldKind::Label ? QString() : QString(kindLetter(f.fieldKind)),
                                      num(f.length), num(f.decimals), num(tagNumber(f.tag)), f.formula,
                                      yesNo(f.perSheet), yesNo(f.isColumn), yesNo(f.hasTotal), num(f.st), f.xmlTags,
                                      cellIdentifier(kind, n, p, f), referenceName(kind, n, p, f)});
            }
        }
    }
}

// A few subcommands go to the registered editors before any option parsing. groups and decs need
// no declaration. The rest need N[:VER] as the first positional and load that declaration first.
int runCatalogue(Context &ctx)
{
    if (ctx.args.isEmpty())
        return usage(ctx, QStringLiteral("catalogue "
                                         "groups|decs|prils|dops|punkts|fields|resave|find-dop|explain|from-target|"
                                         "bind-list|unbind-list|edit-pril|edit-dop|punkt|import-package|package-names"));
    // These five are forwarded with ctx.args untouched, so runSubcommand finds the subcommand name
    // in args[0].
    const QString sub = ctx.args.first();
    // The editors of the debug mode register themselves as subcommands.
    if (sub == QLatin1String("edit-pril") || sub == QLatin1String("edit-dop") || sub == QLatin1String("punkt") ||
        sub == QLatin1String("import-package") || sub == QLatin1String("package-names"))
        return runSubcommand("catalogue", ctx);
    // The subcommand name is dropped, and every option is taken before checkOptions, so any option
    // not taken here is reported as unknown.
    Args a(ctx.args.mid(1));
    const auto kindOpt = a.option(QStringLiteral("--kind"));
    const auto prilOpt = a.option(QStringLiteral("--pril"));
    const auto whatOpt = a.option(QStringLiteral("--what"));
    const bool raw = a.flag(QStringLiteral("--raw"));
    const bool shift = a.flag(QStringLiteral("--shift"));
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList pos = a.positional();

    // The year's catalogue is loaded for every remaining subcommand, including the ones that only
    // list groups or declarations.
    Catalogue &c = loadCatalogueYear(ctx);

    if (sub == QLatin1String("groups")) {
        listGroups(ctx, c);
        return ExitOk;
    }
    if (sub == QLatin1String("decs")) {
        listDecs(ctx, c);
        return ExitOk;
    }

    // resave needs a declaration only when --what names per-form data. Without --what it needs
    // none, and the missing --what is reported further down.
    const bool needsForm = sub != QLatin1String("resave") ||
                           (whatOpt && *whatOpt != QLatin1String("groups") && *whatOpt != QLatin1String("decs"));
    DeclarationVersion key;
    // Example: "catalogue prils 12" lists the appendices of declaration 12; a missing or
    // unparsable first argument is a usage error.
    if (needsForm && (pos.isEmpty() || !parseDeclaration(c, pos[0], &key)))
        return usage(ctx, QStringLiteral("catalogue ") + sub + QStringLiteral(": N[:VER] expected"));
    // Brings in the chosen version's form data before the per-form lists and the cell commands
    // read it.
    if (needsForm)
        c.ensureLoaded(key.number, key.version);

    // explain, from-target, bind-list and unbind-list run with the declaration already loaded, and
    // --shift is passed through to them.
    if (isCatalogueCellCommand(sub))
        return runCatalogueCell(ctx, c, key.number, key.version, sub, pos, shift);
    if (sub == QLatin1String("prils")) {
        listPrils(ctx, c, key.number);
    } else if (sub == QLatin1String("dops")) {
        listDops(ctx, c, key.number);
    } else if (sub == QLatin1String("punkts")) {
        listPunkts(ctx, c, key.number);
    } else if (sub == QLatin1String("fields")) {
        int kind = -1, pril = -1;
        bool ok = true;
        if (kindOpt) {
            kind = kindOpt->toInt(&ok);
            // --kind accepts only the two indexes kindIndex gives, and --pril accepts an appendix
            // slot. The same ok flag serves both checks.
            if (!ok || kind < 0 || kind > 1)
                return usage(ctx, QStringLiteral("--kind takes 0 or 1"));
        }
        if (prilOpt) {
            pril = prilOpt->toInt(&ok);
            if (!ok || pril < 0 || pril >= kAppendixSlots)
                return usage(ctx, QStringLiteral("--pril takes 0..99"));
        }
        listFields(ctx, c, key.number, kind, pril, raw);
    } else if (sub == QLatin1String("find-dop")) {
        // Takes N PP STRN and prints whatever index additionalFormIndex returns for that appendix
        // and line list.
        bool ok = false;
        const int pril = pos.value(1).toInt(&ok);
        if (pos.size() != 3 || !ok)
            return usage(ctx, QStringLiteral("catalogue find-dop N PP STRN"));
        ctx.out->line({QStringLiteral("index")}, {num(c.additionalFormIndex(key.number, pril, pos[2]))});
    } else if (sub == QLatin1String("resave")) {
        if (!whatOpt)
            return usage(
                ctx, QStringLiteral("catalogue resave N[:VER] --what groups|decs|prils|dops|punkts|fields|dfields"));
        const QString &w = *whatOpt;
        // ok is set on every save branch; an unknown --what returns before ok is read. groups and
        // decs save whole-year tables, while the rest save one declaration version whose key was
        // parsed because needsForm held.
        bool ok;
        if (w == QLatin1String("groups"))
            ok = c.saveGroups();
        else if (w == QLatin1String("decs"))
            ok = c.saveDeclarations();
        else if (w == QLatin1String("prils"))
            ok = c.saveAppendices(key.number, key.version);
        else if (w == QLatin1String("dops"))
            ok = c.saveAdditionalForms(key.number, key.version);
        else if (w == QLatin1String("punkts"))
            ok = c.saveItems(key.number, key.version);
        else if (w == QLatin1String("fields"))
            ok = c.saveFieldDefs(FormKind::Page, key.number, key.version);
        else if (w == QLatin1String("dfields"))
            ok = c.saveFieldDefs(FormKind::Additional, key.number, key.version);
        else
            return usage(ctx, QStringLiteral("--what takes groups, decs, prils, dops, punkts, fields or dfields"));
        // A failed save exits with ExitData and prints no message here.
        return ok ? ExitOk : ExitData;
    } else {
        return usage(ctx, QStringLiteral("unknown catalogue command ") + sub);
    }
    return ExitOk;
}

Registrar reg("catalogue", runCatalogue,
              "groups, decs, prils, dops, punkts, fields, resave, find-dop, explain, from-target, bind-list, "
              "unbind-list, edit-pril, edit-dop, punkt, import-package, package-names: the forms of the year");

} // namespace

} // namespace formia::cli
