#pragma once
// Whole pages out of the renderer: pictures (PNG, GIF) and PDF documents. The preview, the print
// job and `formia-cli project render` all come here.
#include "print/page_layout.h"

#include <QImage>
#include <QString>

#include <vector>

class QPainter;
class QPoint;

namespace formia {

class EngineContext;

struct RenderOptions {
    int dpi = 300;
    PrintSettings settings;
};

// One page drawn into a picture. Blank mode: over the page image scaled to the resolution (the
// picture has the size of the blank); otherwise a white A4 sheet with the coloured form area.
// A missing, damaged or oversized page image gives a page with the note and no data, and the
// reason in `problem`.
QImage renderPage(const EngineContext &context, const PageRequest &req, const RenderOptions &o,
                  QString *problem = nullptr);

// The paper size of a page in millimetres: the blank's size, or A4 in the page's orientation.
QSizeF pagePaperSize(const Catalogue &cat, const PageRequest &req);

// Saves a page picture; the format follows the suffix (".gif" through giflib, else by Qt).
bool savePagePicture(const QImage &image, const QString &path, QString *error = nullptr);

// One PDF of the pages in order: each page the size of its blank, the blank as a picture and the
// values as text over it. page problems are collected in `problems` (one line each).
bool writePagesPdf(const EngineContext &context, const std::vector<PageRequest> &pages, const RenderOptions &o,
                   const QString &path, QString *error = nullptr, QStringList *problems = nullptr);

// The number of pages of a form (its catalogue record; at least 1).
int formPageCount(const Catalogue &cat, int formN, int appendix, const QString &lineKey);

// The sheets of a form by its stored values: the larger of the highest filled line of its sheet
// table columns over the lines per sheet (rounded up) and the highest filled sheet of its sheet
// fields; at least 1.
int formSheetCount(const EngineContext &context, int formN, int appendix, const QString &lineKey, int linesPerSheet);

// The form keeps values per sheet (sheet fields or sheet table columns).
bool formHasSheets(const Catalogue &cat, int formN, int appendix, const QString &lineKey);

// A page request for a form of the catalogue with its own lines per sheet, sheet count and
// hand-numbering state.
PageRequest formPageRequest(const EngineContext &context, int formN, int version, int appendix, const QString &lineKey);

// Every page of a form, for each of its sheets (sheet 0) or for one sheet.
std::vector<PageRequest> formPageRequests(const Catalogue &cat, const PageRequest &form, int sheet = 0);

// The name of a page picture printed to a file: 100.01-02-bw.gif, 100.02.001,002-A-003.gif.
QString printFileName(int formN, int appendix, const QString &lineKey, int page, int sheet, int lastSheet,
                      int sheetCount, bool blankMode);

// The page-image paths of every page of a form that do not exist (full paths, in page order).
QStringList missingPageImages(const Catalogue &cat, int formN, int version, int appendix, const QString &lineKey);
// The message of the image check: the list of missing files, or the all-present text (empty
// when `quiet`); sets the caption.
QString missingImagesText(const QStringList &missing, bool quiet, QString *caption);

} // namespace formia

namespace formia {

// The data of a page alone (no blank, no colour area) for pre-printed paper: drawn at `dpi` with
// the painter's origin at the printable area, `offset` being that area's corner on the paper in
// device pixels (0, 0 when the unprintable margins are not taken into account).
void paintPageData(QPainter &p, const EngineContext &context, const PageRequest &req, const PrintSettings &s,
                   double dpi, const QPoint &offset);

} // namespace formia
