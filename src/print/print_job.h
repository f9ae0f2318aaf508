#pragma once
// The print job without a window: the forms of a declaration in print order, the chosen ranges,
// cutting a tall blank picture into paper sheets, drawing onto a printer (or any paged device),
// pictures for "print to file", the filing date, and the questions about the print-to-file folder.
#include "print/page_layout.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace formia {

class EngineContext;

class Project;
struct Config;

// The white border (96-dpi pixels) cut from every side of a page picture printed in blank mode:
// the first line of "CopyD.txt" in the program folder; 20 when missing or not a number.
int copyDBorder(const QString &root);

// The parts of a page picture that go onto separate paper sheets: strips of `pageHeight` pixels,
// each starting 6 pixels below the end of the one before, without `border` pixels on each side.
std::vector<QRect> blankStrips(const QSize &picture, int pageHeight, int border);

// Before printing to files: a missing folder is offered for creation (No or a failure ends the
// job); an existing one is confirmed once per job (`*confirmed` remembers it). False: do not print.
bool printFolderReady(const QString &folder, bool *confirmed);
// After a job to files that wrote something.
void tellPicturesSaved(const QString &folder);

// What one job prints: copies × pages × sheets, in that nesting.
struct PrintRange {
    int copies = 1;
    int firstPage = 1, lastPage = 1;
    int firstSheet = 1, lastSheet = 1;
};

// Printing a whole declaration: one copy, every page and every sheet.
PrintRange wholeFormRange(const Catalogue &cat, const PageRequest &form);

// The appendices and additional forms of a declaration in project order, skipping those marked
// "not available"; without a tree, the catalogue's appendices and the additional forms holding
// values. Each request starts at page 1, sheet 1 with the form's own sheet count.
std::vector<PageRequest> declarationPrintForms(const Project &project, int formN);

// The filing date goes into the first TAG 840 field of every appendix of the declaration.
void setFilingDate(EngineContext &context, int formN, const QString &date);

// The print settings of the program's settings record, and back: the general offsets and the
// print-date switch that the print dialog changes.
PrintSettings printSettingsOf(const Config &config);
void storePrintSettings(const PrintSettings &settings, Config &config);

// Everything a job reads besides the range.
struct PrintJobSettings {
    PrintSettings settings;
    int previewDpi = 96;          // the preview's resolution: 96, or 300 in HQ mode
    int border = 20;              // "CopyD.txt", in 96-dpi pixels
    bool useNonPrintable = false; // data on pre-printed paper shift by the printer's unprintable margin
};

// The job onto paper: a printer, or any paged device (a PDF printer in tests and the CLI).
// Blank mode: each page is drawn as a picture at the preview resolution, cut into paper sheets
// (blankStrips), each stretched onto the printable area; the second and later sheets of one page
// carry "Стр. n". Blank mode off: the data alone, drawn straight onto the page for pre-printed
// paper, with the general offsets. Returns the paper pages printed, -1 when the device would not
// start a document.
int printToDevice(const EngineContext &context, const PageRequest &form, const PrintRange &range,
                  const PrintJobSettings &job, QPagedPaintDevice &device);

// Several forms into one document (one printer job), as printToDevice draws them.
class PaperJob {
public:
    explicit PaperJob(QPagedPaintDevice &device);
    ~PaperJob();
    PaperJob(const PaperJob &) = delete;
    PaperJob &operator=(const PaperJob &) = delete;

    // False when the device would not start the document or a page.
    bool print(const EngineContext &context, const PageRequest &form, const PrintRange &range,
               const PrintJobSettings &job);
    // Ends the document; false when it could not be written.
    bool finish();
    int pages() const { return pages_; }

private:
    bool startPage(bool landscape);

    QPagedPaintDevice &device_;
    std::unique_ptr<QPainter> painter_;
    bool begun_ = false;
    int pages_ = 0;
};

// The job to files: GIF pictures at the preview resolution without a 20-pixel border, named by
// printFileName, into `folder` (which must exist). Unwritable files are skipped.
QStringList printRangeToFiles(const EngineContext &context, const PageRequest &form, const PrintRange &range,
                              const PrintJobSettings &job, const QString &folder);

} // namespace formia
