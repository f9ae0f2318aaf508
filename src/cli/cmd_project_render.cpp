// formia-cli project render | print | check-images: pages of a form (or of a whole declaration)
// of a project as the preview and the printer draw them, the print job itself, and the check
// that the page images exist.
#include "catalogue/catalogue.h"
#include "cli/cli.h"
#include "cli/project_session.h"
#include "common/clock.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "engine/engine_context.h"
#include "print/page_output.h"
#include "print/print_job.h"
#include "print/print_texts.h"
#include "project/project.h"
#include "project/project_texts.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>

#include <algorithm>
#include <memory>

namespace formia::cli {

namespace {

// Turns a form address from the command line into page requests, then renders, prints or checks
// them. FormAddr and parseForm read DDD, DDD.PP or DDD.PP.L. render builds its own PageRequest
// list and writes one PDF or PNG pictures. print gathers forms through formsOf and feeds each
// form's range to a PaperJob over a QPdfWriter or to printRangeToFiles, marking each form printed
// before saving. check-images prints the page images that are missing.
struct FormAddr {
    int formN = 0;
    int appendix = -1; // -1: the whole declaration
    // Everything after the second dot, joined back with dots, so "328.2.A.B" keeps "A.B"; it is
    // empty for DDD and DDD.PP.
    QString key;
};

// DDD, DDD.PP or DDD.PP.L
bool parseForm(const QString &text, FormAddr *f)
{
    // Example: "328.2" gives formN 328 and appendix 2, while "328" leaves appendix as *f held it,
    // which is -1 only for a fresh FormAddr, and keeps b true.
    const QStringList parts = text.split(QLatin1Char('.'));
    bool a = false, b = true;
    f->formN = parts[0].toInt(&a);
    if (parts.size() > 1)
        f->appendix = parts[1].toInt(&b);
    f->key = parts.mid(2).join(QLatin1Char('.'));
    // A bad number in either part, a declaration outside 1..kMaxDeclaration, an appendix of
    // kAppendixSlots or more, or a negative appendix written out ("328.-1") all fail.
    return a && b && f->formN > 0 && f->formN <= kMaxDeclaration && f->appendix < kAppendixSlots &&
           (parts.size() == 1 || f->appendix >= 0);
}

// Checks every option and builds one PageRequest per page before anything is written, so an
// out-of-range --page or --sheet on any form stops the command before a file or directory is
// touched.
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
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList p = a.positional();
    const QString syntax = QStringLiteral("project render PROJECT FORM --page P|--pages all [--sheet S] [--dpi D] "
                                          "[--no-image] [--colour-areas] --out FILE.png|.gif|.pdf|DIR");
    FormAddr addr;
    if (p.size() != 2 || !out || (!page && !pages) || !parseForm(p[1], &addr))
        return usage(ctx, syntax);
    // Only the literal value all is accepted for --pages, and a whole declaration needs it: "328
    // --page 1" and "328.1 --pages 2" are both usage errors.
    const bool all = pages && *pages == QLatin1String("all");
    if ((pages && !all) || (addr.appendix < 0 && !all))
        return usage(ctx, syntax);
    RenderOptions o;
    if (dpi) {
        o.dpi = dpi->toInt();
        if (o.dpi < 24 || o.dpi > 1200)
            return usage(ctx, QStringLiteral("--dpi must be 24..1200"));
    }

    if (const int rc = s.load(p[0], false); rc != ExitOk)
        return rc;
    const Catalogue &cat = s.project().cat();
    const EngineContext &context = s.project().context();
    if (!context.isOpen(addr.formN))
        return dataError(ctx, QStringLiteral("form ") + p[1] + QStringLiteral(" is not in the project"));
    // One version, that of the named declaration, is used for every form in the list.
    const int version = s.project().versionOf(addr.formN);
    std::vector<FormAddr> forms;
    if (addr.appendix >= 0)
        forms.push_back(addr);
    else
        for (const PageRequest &r : declarationPrintForms(s.project(), addr.formN))
            forms.push_back({r.formN, r.appendix, r.lineKey});

    std::vector<PageRequest> list;
    for (const FormAddr &f : forms) {
        // Only the key's part before the first '/' picks the additional form, so key "A/B" is
        // looked up as "A"; the first missing form fails the whole command.
        if (f.key.isEmpty() ? cat.appendixIndex(f.formN, f.appendix) < 0
                            : cat.additionalFormIndex(f.formN, f.appendix, f.key.section(QLatin1Char('/'), 0, 0)) < 0)
            return dataError(ctx, QStringLiteral("no form ") + formAddress(f.formN, f.appendix, f.key) +
                                      QStringLiteral(" in the catalogue"));
        PageRequest base = formPageRequest(context, f.formN, version, f.appendix, f.key);
        base.filingDate = formatDate(currentDate());
        base.preview = false;
        // Pages are drawn as blanks unless --colour-areas is given; high quality follows the dpi,
        // so --dpi 300 sets it and --dpi 150 does not.
        base.blankMode = !colour;
        base.drawImage = !noImage;
        base.hq = o.dpi >= 200;
        int oneSheet = 0;
        if (sheet) {
            oneSheet = sheet->toInt();
            // The sheet is checked against each form's own sheet count, so in a declaration one
            // form with fewer sheets fails the command.
            if (oneSheet < 1 || oneSheet > base.sheetCount)
                return usage(ctx, QStringLiteral("--sheet must be 1..") + QString::number(base.sheetCount));
        }
        if (all) {
            // With --pages all, --page is ignored and every page request of the form is appended;
            // oneSheet stays 0 when no --sheet was given.
            const std::vector<PageRequest> more = formPageRequests(cat, base, oneSheet);
            list.insert(list.end(), more.begin(), more.end());
            continue;
        }
        base.page = page->toInt();
        base.sheet = std::max(1, oneSheet);
        const int pageCount = formPageCount(cat, f.formN, f.appendix, f.key);
        if (base.page < 1 || base.page > pageCount)
            return usage(ctx, QStringLiteral("--page must be 1..") + QString::number(pageCount));
        list.push_back(base);
    }
    if (list.empty())
        return dataError(ctx, QStringLiteral("no pages to render"));

    const QString target = *out;
    const QStringList names{QStringLiteral("file")};
    auto warn = [](const QString &problem) {
        if (!problem.isEmpty())
            showWarning(problem);
    };
    QString error;
    // A .pdf target takes every page into one file and shows the collected problems only after it
    // is written.
    if (target.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        QStringList problems;
        if (!writePagesPdf(context, list, o, target, &error, &problems))
            return dataError(ctx, error);
        for (const QString &pr : problems)
            warn(pr);
        ctx.out->line(names, {target});
        return ExitOk;
    }
    // Files go into a directory for --pages all or when the target already is one; a single page
    // to any other path is saved under that exact name.
    const bool toDir = all || QFileInfo(target).isDir();
    if (toDir && !QDir().mkpath(target))
        return dataError(ctx, QStringLiteral("cannot create ") + target);
    for (const PageRequest &r : list) {
        QString file = target;
        if (toDir) {
            // The names of print-to-file pictures, as PNG.
            const int lastSheet = sheet ? r.sheet : r.sheetCount;
            QString name =
                printFileName(r.formN, r.appendix, r.lineKey, r.page, r.sheet, lastSheet, r.sheetCount, r.blankMode);
            // The last four characters of the print-to-file name are replaced by .png.
            name.chop(4);
            file = QDir(target).filePath(name + QStringLiteral(".png"));
        }
        QString problem;
        const QImage img = renderPage(context, r, o, &problem);
        warn(problem);
        // The first picture that cannot be saved stops the loop; files written before it stay and
        // were already listed.
        if (!savePagePicture(img, file, &error))
            return dataError(ctx, error);
        ctx.out->line(names, {file});
    }
    return ExitOk;
}

SubRegistrar reg("project", "render", runRender,
                 "PROJECT FORM --page P|--pages all [--sheet S] [--dpi D] [--no-image] [--colour-areas] --out FILE|DIR "
                 "(FORM DDD with --pages all: the whole declaration)");

// The forms a print or image command names: one form, or every form of a declaration.
int formsOf(Context &ctx, ProjectSession &s, const QString &text, std::vector<PageRequest> *out)
{
    FormAddr addr;
    if (!parseForm(text, &addr))
        return usage(ctx, QStringLiteral("FORM is DDD, DDD.PP or DDD.PP.LINES"));
    const Catalogue &cat = s.project().cat();
    if (!s.project().context().isOpen(addr.formN))
        return dataError(ctx, QStringLiteral("form ") + text + QStringLiteral(" is not in the project"));
    // A whole declaration replaces *out with its print forms, while one form is appended; both
    // callers here pass an empty vector.
    if (addr.appendix < 0) {
        *out = declarationPrintForms(s.project(), addr.formN);
        return ExitOk;
    }
    // The same catalogue check as in runRender, with the key's part before the first '/' naming
    // the additional form.
    if (addr.key.isEmpty()
            ? cat.appendixIndex(addr.formN, addr.appendix) < 0
            : cat.additionalFormIndex(addr.formN, addr.appendix, addr.key.section(QLatin1Char('/'), 0, 0)) < 0)
        return dataError(ctx, QStringLiteral("no form ") + formAddress(addr.formN, addr.appendix, addr.key) +
                                  QStringLiteral(" in the catalogue"));
    out->push_back(
        formPageRequest(s.project().context(), addr.formN, s.project().versionOf(addr.formN), addr.appendix, addr.key));
    return ExitOk;
}

// One number option within limits; `*value` keeps its default when the option is absent.
bool numberOption(const std::optional<QString> &text, int lo, int hi, int *value)
{
    // An absent option returns true and leaves *value alone; a malformed or out-of-range one
    // returns false and also leaves it, e.g. "0" for 1..999.
    if (!text)
        return true;
    bool ok = false;
    const int v = text->toInt(&ok);
    if (!ok || v < lo || v > hi)
        return false;
    *value = v;
    return true;
}

// Checks all options, loads the project, then prints every form of the address in order into one
// PDF or into files in a directory, marking each form printed and saving the project at the end.
int runPrint(Context &ctx)
{
    Args a(ctx.args);
    ProjectSession s(ctx);
    s.takeSaveOptions(a);
    const std::optional<QString> copies = a.option(QStringLiteral("--copies"));
    const std::optional<QString> page = a.option(QStringLiteral("--page"));
    const std::optional<QString> sheet = a.option(QStringLiteral("--sheet"));
    const std::optional<QString> date = a.option(QStringLiteral("--filing-date"));
    const std::optional<QString> pdf = a.option(QStringLiteral("--pdf"));
    const std::optional<QString> dir = a.option(QStringLiteral("--to-dir"));
    const std::optional<QString> dpi = a.option(QStringLiteral("--preview-dpi"));
    const bool onPaper = a.flag(QStringLiteral("--on-paper"));
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList p = a.positional();
    // Exactly one of --pdf and --to-dir is required: both or neither is a usage error.
    if (p.size() != 2 || bool(pdf) == bool(dir))
        return usage(ctx, QStringLiteral("project print PROJECT FORM (--pdf FILE | --to-dir DIR) [--copies N] "
                                         "[--page P] [--sheet S] [--filing-date DD.MM.YYYY] [--on-paper] "
                                         "[--preview-dpi 96|300]"));
    int copyCount = 1, previewDpi = 0;
    if (!numberOption(copies, 1, 999, &copyCount))
        return usage(ctx, QStringLiteral("--copies must be 1..999"));
    if (dpi && *dpi != QLatin1String("96") && *dpi != QLatin1String("300"))
        return usage(ctx, QStringLiteral("--preview-dpi must be 96 or 300"));
    if (dpi)
        previewDpi = dpi->toInt();
    if (date && !parseDate(*date).isValid())
        return usage(ctx, QStringLiteral("--filing-date takes DD.MM.YYYY"));
    if (const int rc = s.load(p[0]); rc != ExitOk)
        return rc;
    std::vector<PageRequest> forms;
    if (const int rc = formsOf(ctx, s, p[1], &forms); rc != ExitOk)
        return rc;
    if (forms.empty())
        return dataError(ctx, QStringLiteral("no forms to print"));

    const Catalogue &cat = s.project().cat();
    EngineContext &context = s.project().context();
    const QString filingDate = date ? *date : formatDate(currentDate());
    PrintJobSettings job;
    job.border = copyDBorder(cat.root());
    // Without --filing-date, today's date is still used as the filing date, but printDate is left
    // as the job default.
    if (date)
        job.settings.printDate = true;
    const QStringList names{QStringLiteral("file")};
    // paper is built over *writer and, being declared after it, is destroyed before it.
    std::unique_ptr<QPdfWriter> writer;
    std::unique_ptr<PaperJob> paper;
    if (pdf) {
        writer = std::make_unique<QPdfWriter>(*pdf);
        writer->setCreator(QStringLiteral("Formia"));
        writer->setResolution(600);
        writer->setPageMargins(QMarginsF(0, 0, 0, 0));
        paper = std::make_unique<PaperJob>(*writer);
    } else if (!QDir().mkpath(*dir)) {
        return dataError(ctx, QStringLiteral("cannot create ") + *dir);
    }
    // The forms are of one declaration: its appendices take the filing date once.
    setFilingDate(context, forms.front().formN, filingDate);
    // One document for every form, as one printer job would take them in turn.
    for (PageRequest form : forms) {
        form.filingDate = filingDate;
        form.blankMode = !onPaper;
        PrintRange range = wholeFormRange(cat, form);
        range.copies = copyCount;
        const int pageCount = range.lastPage;
        if (page) {
            // --page and --sheet are checked against each form in turn, so in a declaration a
            // number valid for the first form can still fail on a later one after earlier forms
            // were already printed.
            if (!numberOption(page, 1, pageCount, &range.firstPage))
                return usage(ctx, QStringLiteral("--page must be 1..") + QString::number(pageCount));
            range.lastPage = range.firstPage;
        }
        if (sheet) {
            if (!numberOption(sheet, 1, form.sheetCount, &range.firstSheet))
                return usage(ctx, QStringLiteral("--sheet must be 1..") + QString::number(form.sheetCount));
            range.lastSheet = range.firstSheet;
        }
        // Without --preview-dpi, each form gets 300 when useHqPreview says so for its version,
        // appendix and line key, and 96 otherwise.
        job.previewDpi = previewDpi
                             ? previewDpi
                             : (useHqPreview(cat, form.formN, form.version, form.appendix, form.lineKey) ? 300 : 96);
        if (dir) {
            for (const QString &f : printRangeToFiles(context, form, range, job, *dir))
                ctx.out->line(names, {f});
        } else {
            if (!paper->print(context, form, range, job))
                return dataError(ctx, QStringLiteral("cannot write ") + *pdf);
        }
        // A form is marked printed as soon as it is sent; a later failure returns before save, so
        // those marks are not saved.
        s.project().markForm(form.formN, form.appendix, form.lineKey, StPrinted);
    }
    if (pdf) {
        if (!paper->finish())
            return dataError(ctx, QStringLiteral("cannot write ") + *pdf);
        ctx.out->line({QStringLiteral("file"), QStringLiteral("pages")}, {*pdf, QString::number(paper->pages())});
    }
    return s.save();
}

// Prints one form and missing-path line per absent page image of every form of the address; when
// nothing is missing it prints nothing and still exits with ExitOk.
int runCheckImages(Context &ctx)
{
    Args a(ctx.args);
    ProjectSession s(ctx);
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList p = a.positional();
    if (p.size() != 2)
        return usage(ctx, QStringLiteral("project check-images PROJECT FORM"));
    if (const int rc = s.load(p[0], false); rc != ExitOk)
        return rc;
    std::vector<PageRequest> forms;
    if (const int rc = formsOf(ctx, s, p[1], &forms); rc != ExitOk)
        return rc;
    const QStringList names{QStringLiteral("form"), QStringLiteral("missing")};
    for (const PageRequest &f : forms)
        for (const QString &path : missingPageImages(s.project().cat(), f.formN, f.version, f.appendix, f.lineKey))
            ctx.out->line(names, {formAddress(f.formN, f.appendix, f.lineKey), path});
    return ExitOk;
}

SubRegistrar regPrint("project", "print", runPrint,
                      "PROJECT FORM (--pdf FILE | --to-dir DIR) [--copies N] [--page P] [--sheet S] "
                      "[--filing-date DD.MM.YYYY] [--on-paper] [--preview-dpi 96|300] [--out P2|--no-save]: the print "
                      "job into a PDF printer or GIF files; marks the forms printed");
SubRegistrar
    regImages("project", "check-images", runCheckImages,
              "PROJECT FORM: the page images of the form (or of every form of a declaration DDD) that are missing");

} // namespace

} // namespace formia::cli
