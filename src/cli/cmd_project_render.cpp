// formia-cli project render: pages of a form of a project as the preview and the printer draw them.
#include "catalogue/catalogue.h"
#include "cli/cli.h"
#include "cli/project_session.h"
#include "common/clock.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "print/page_output.h"

#include <QDir>
#include <QFileInfo>

namespace formia::cli {

namespace {

// DDD.PP or DDD.PP.L
bool parseForm(const QString &text, int *formN, int *prilN, QString *key)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return false;
    bool a = false, b = false;
    *formN = parts[0].toInt(&a);
    *prilN = parts[1].toInt(&b);
    *key = parts.mid(2).join(QLatin1Char('.'));
    return a && b && *formN > 0 && *formN <= kMaxFormN && *prilN >= 0 && *prilN < kPrilSlots;
}

int runRender(Context &ctx)
{
    Args a(ctx.args);
    ProjectSession s(ctx);
    const std::optional<QString> page = a.option(QStringLiteral("--page"));
    const std::optional<QString> pages = a.option(QStringLiteral("--pages"));
    const std::optional<QString> sheet = a.option(QStringLiteral("--sheet"));
    const std::optional<QString> dpi = a.option(QStringLiteral("--dpi"));
    const std::optional<QString> out = a.option(QStringLiteral("--out"));
    const bool noImage = a.flag(QStringLiteral("--no-image"));
    const bool colour = a.flag(QStringLiteral("--colour-areas"));
    QString unknown;
    if (a.error())
        return usage(ctx, a.errorText());
    if (a.hasUnknownOptions(&unknown))
        return usage(ctx, QStringLiteral("unknown option ") + unknown);
    const QStringList p = a.positional();
    const QString syntax = QStringLiteral("project render PROJECT FORM --page P|--pages all [--sheet S] [--dpi D] "
                                          "[--no-image] [--colour-areas] --out FILE.png|.gif|.pdf|DIR");
    int formN = 0, prilN = 0;
    QString key;
    if (p.size() != 2 || !out || (!page && !pages) || !parseForm(p[1], &formN, &prilN, &key))
        return usage(ctx, syntax);
    const bool all = pages && *pages == QLatin1String("all");
    if (pages && !all)
        return usage(ctx, syntax);
    RenderOptions o;
    if (dpi) {
        o.dpi = dpi->toInt();
        if (o.dpi < 24 || o.dpi > 1200)
            return usage(ctx, QStringLiteral("--dpi must be 24..1200"));
    }

    if (const int rc = s.load(p[0]); rc != ExitOk)
        return rc;
    Catalogue &cat = catalogue();
    const int verN = s.project().variantOf(formN);
    if (cat.loadedVersion(formN) == kNotLoaded)
        return dataError(ctx, QStringLiteral("form ") + p[1] + QStringLiteral(" is not in the project"));
    if (key.isEmpty() ? cat.GetPrilIndex(formN, prilN) < 0 : cat.GetDopIndex(formN, prilN, key.section(QLatin1Char('/'), 0, 0)) < 0)
        return dataError(ctx, QStringLiteral("no form ") + p[1] + QStringLiteral(" in the catalogue"));

    PageRequest base = FormPageRequest(cat, formN, verN, prilN, key);
    base.filingDate = FormatDate(Today());
    base.preview = false;
    base.blankMode = !colour;
    base.drawImage = !noImage;
    base.hq = o.dpi >= 200;
    if (sheet) {
        base.sheet = sheet->toInt();
        if (base.sheet < 1 || base.sheet > base.sheetCount)
            return usage(ctx, QStringLiteral("--sheet must be 1..") + QString::number(base.sheetCount));
    }
    const int pageCount = FormPageCount(cat, formN, prilN, key);
    std::vector<PageRequest> list;
    if (all) {
        for (int i = 1; i <= pageCount; ++i) {
            list.push_back(base);
            list.back().page = i;
        }
    } else {
        base.page = page->toInt();
        if (base.page < 1 || base.page > pageCount)
            return usage(ctx, QStringLiteral("--page must be 1..") + QString::number(pageCount));
        list.push_back(base);
    }

    const QString target = *out;
    const QStringList names{QStringLiteral("file")};
    auto warn = [](const QString &problem) {
        if (!problem.isEmpty())
            MyWarning(problem);
    };
    QString error;
    if (target.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        QStringList problems;
        if (!WritePagesPdf(cat, list, o, target, &error, &problems))
            return dataError(ctx, error);
        for (const QString &pr : problems)
            warn(pr);
        ctx.out->line(names, {target});
        return ExitOk;
    }
    const bool toDir = all || QFileInfo(target).isDir();
    if (toDir && !QDir().mkpath(target))
        return dataError(ctx, QStringLiteral("cannot create ") + target);
    for (const PageRequest &r : list) {
        QString file = target;
        if (toDir) {
            QString name = PrintFileName(formN, prilN, key, r.page, r.sheet, r.sheet, r.sheetCount, r.blankMode);
            name.chop(4);
            file = QDir(target).filePath(name + QStringLiteral(".png"));
        }
        QString problem;
        const QImage img = RenderPage(cat, r, o, &problem);
        warn(problem);
        if (!SavePagePicture(img, file, &error))
            return dataError(ctx, error);
        ctx.out->line(names, {file});
    }
    return ExitOk;
}

SubRegistrar reg("project", "render", runRender,
                 "PROJECT FORM --page P|--pages all [--sheet S] [--dpi D] [--no-image] [--colour-areas] --out FILE|DIR");

} // namespace

} // namespace formia::cli
