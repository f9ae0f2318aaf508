/*
 * Writes every form of a project into one PDF through a QSaveFile, so the target file is replaced
 * only after the whole document is committed. Each declaration first gets today's filing date in
 * its values. Then each of its forms is printed in blank mode over its whole range into a single
 * PaperJob and marked as printed in the project. PdfBatchTask wraps this for one batch row: it
 * creates the output folder and records the written file and page count in the row.
 */
#include "print/project_pdf.h"

#include "catalogue/catalogue.h"
#include "common/clock.h"
#include "common/numbers.h"
#include "common/save_file.h"
#include "print/print_job.h"
#include "print/print_texts.h"
#include "project/project.h"
#include "project/project_texts.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>

namespace formia {

bool printProjectPdf(Project &project, const QString &file, int *pages, QString *error)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write ") + file + QStringLiteral(" (") + out.errorString() + u')';
        return false;
    }
    QPdfWriter writer(&out);
    writer.setCreator(QStringLiteral("Formia"));
    // A resolution of 600 dpi and zero margins make the paint area the whole A4 sheet.
    writer.setResolution(600);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    PaperJob paper(writer);
    const Catalogue &cat = project.cat();
    EngineContext &context = project.context();
    PrintJobSettings job;
    // The blank border comes from CopyD.txt in the catalogue's root folder.
    job.border = copyDBorder(cat.root());
    const QString filingDate = formatDate(currentDate());
    int forms = 0;
    for (const int n : project.formNumbers()) {
        // The date is stored in the context before the forms are rendered, so the printed pages
        // show it.
        setFilingDate(context, n, filingDate);
        for (PageRequest form : declarationPrintForms(project, n)) {
            form.filingDate = filingDate;
            form.blankMode = true;
            // The resolution is chosen per form, 300 dpi where the HQ preview would be used and 96
            // dpi otherwise.
            job.previewDpi = useHqPreview(cat, form.formN, form.version, form.appendix, form.lineKey) ? 300 : 96;
            if (!paper.print(context, form, wholeFormRange(cat, form), job)) {
                *error = QStringLiteral("cannot write ") + file;
                // Cancelling leaves any existing file at the target path unchanged.
                out.cancelWriting();
                return false;
            }
            // Forms are marked printed one by one, so forms already marked stay marked if a later
            // form fails.
            project.markForm(form.formN, form.appendix, form.lineKey, StPrinted);
            ++forms;
        }
    }
    // A project without printable forms gives an error and writes no file.
    if (forms == 0) {
        *error = QStringLiteral("no forms to print");
        out.cancelWriting();
        return false;
    }
    // The painter must finish the PDF before the save file is committed.
    if (!paper.finish() || !out.commit()) {
        *error = QStringLiteral("cannot write ") + file + QStringLiteral(" (") + writeFailureReason(out) + u')';
        return false;
    }
    *pages = paper.pages();
    return true;
}

bool PdfBatchTask::run(Project &project, const QString &outputStem, BatchRow &row)
{
    const QString file = QDir(folder_).filePath(outputStem + QStringLiteral(".pdf"));
    // The stem may contain folders, so the file's whole parent path is created.
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        row.message = QStringLiteral("cannot create ") + QFileInfo(file).absolutePath();
        return false;
    }
    int pages = 0;
    if (!printProjectPdf(project, file, &pages, &row.message))
        return false;
    row.written << file;
    // On success the row's message is replaced by the page count.
    row.message = QStringLiteral("%1 pages").arg(pages);
    return true;
}

} // namespace formia
