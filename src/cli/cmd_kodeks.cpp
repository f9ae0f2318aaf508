// formia-cli kodeks and docs: the tax code of the reporting year and the reference documents.
#include "catalogue/tax_year.h"
#include "cli/cli.h"
#include "reference/tax_code.h"

#include <QFileInfo>

namespace formia::cli {

namespace {

int runKodeks(Context &ctx)
{
    // --from is read for every subcommand but is used only by search.
    Args a(ctx.args);
    const auto from = a.option(QStringLiteral("--from"));
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList p = a.positional();
    const QString sub = p.value(0);
    TaxCode code;
    // The tax code is loaded from the directory that the year names give for ctx.year, before the
    // subcommand is chosen. Each branch below also needs an exact count of positionals, and
    // anything else falls through to the usage text.
    code.load(ctx.root, yearNamesFor(ctx.root, ctx.year).taxCodeDir);
    if (sub == QLatin1String("sections") && p.size() == 1) {
        for (int i = 0; i < static_cast<int>(code.sections().size()); ++i) {
            const TaxCodeSection &s = code.sections()[static_cast<size_t>(i)];
            // The document column shows only the file name when the file exists, and "-"
            // otherwise.
            const QString doc = code.documentPath(i);
            ctx.out->line({QStringLiteral("section"), QStringLiteral("name"), QStringLiteral("first"),
                           QStringLiteral("last"), QStringLiteral("document")},
                          {s.number, s.name, s.firstArticle, s.lastArticle,
                           QFileInfo::exists(doc) ? QFileInfo(doc).fileName() : QStringLiteral("-")});
        }
        return ExitOk;
    }
    if (sub == QLatin1String("articles") && p.size() == 2) {
        // sectionIndex returns a negative index for an unknown section, which becomes a data error
        // naming the section.
        const int i = code.sectionIndex(p[1]);
        if (i < 0)
            return dataError(ctx, QStringLiteral("Нет раздела ") + p[1]);
        for (const QString &article : taxCodeArticles(code.sections()[static_cast<size_t>(i)]))
            ctx.out->line({QStringLiteral("article")}, {article});
        return ExitOk;
    }
    if (sub == QLatin1String("find") && p.size() == 2) {
        QString heading;
        // When no article matches, nothing is printed and the exit code is still OK. link and
        // search behave the same way.
        const int i = code.findArticle(p[1], &heading);
        if (i >= 0)
            ctx.out->line({QStringLiteral("section"), QStringLiteral("heading")},
                          {code.sections()[static_cast<size_t>(i)].number, heading});
        return ExitOk;
    }
    if (sub == QLatin1String("link") && p.size() == 2) {
        // The link target is worked out from the text alone, without the loaded code.
        const TaxCodeLink link = taxCodeLinkTarget(p[1]);
        if (link.kind != TaxCodeLink::Kind::None)
            ctx.out->line(
                {QStringLiteral("kind"), QStringLiteral("target")},
                {link.kind == TaxCodeLink::Kind::Section ? QStringLiteral("section") : QStringLiteral("article"),
                 link.target});
        return ExitOk;
    }
    if (sub == QLatin1String("search") && p.size() == 2) {
        // The search starts at the section named by --from, or at index 0 when --from is absent.
        // An unknown --from is an error rather than a search from the start.
        const int start = from ? code.sectionIndex(*from) : 0;
        if (from && start < 0)
            return dataError(ctx, QStringLiteral("Нет раздела ") + *from);
        const int i = code.searchFrom(start, p[1]);
        if (i >= 0)
            ctx.out->line({QStringLiteral("section")}, {code.sections()[static_cast<size_t>(i)].number});
        return ExitOk;
    }
    return usage(ctx, QStringLiteral("kodeks sections | articles SECTION | find ARTICLE | link TEXT | "
                                     "search TEXT [--from SECTION]"));
}

int runDocs(Context &ctx)
{
    Args a(ctx.args);
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList p = a.positional();
    // Only the single positional "list" is accepted.
    if (p != QStringList{QStringLiteral("list")})
        return usage(ctx, QStringLiteral("docs list"));
    for (const ReferenceDocument &d : loadReferenceDocuments(ctx.root))
        ctx.out->line({QStringLiteral("file"), QStringLiteral("title")}, {d.file, d.title});
    return ExitOk;
}

Registrar kodeksReg("kodeks", runKodeks, "the tax code of --year: sections, articles, find, link, search");
Registrar docsReg("docs", runDocs, "list: the reference documents");

} // namespace

} // namespace formia::cli
