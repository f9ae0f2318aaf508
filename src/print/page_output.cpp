/*
 * Turns page requests into finished output: a picture at a chosen resolution, a multi-page PDF, or
 * the page data alone painted onto a caller's painter. Each path first resolves the page's
 * background (the blank image, a white sheet of the blank's pixel size, or nothing). From that
 * background it takes the paper size in millimetres and converts it to device pixels. It then
 * passes the layout from layOutPage to the renderer through drawPage. The form-level helpers read
 * the catalogue record and the stored values to count a form's pages and sheets, and to expand a
 * form into one request per page and sheet; writePagesPdf takes such requests in order.
 */
#include "print/page_output.h"

#include "catalogue/catalogue.h"
#include "engine/engine_context.h"
#include "print/gif_support.h"
#include "print/page_image.h"
#include "print/page_renderer.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace formia {

namespace {

// A4 in millimetres; paperOf falls back to it whenever there is no background image.
constexpr double kA4W = 210, kA4H = 297;

// Resolved once per page. In blank mode path is filled even when image is null, so callers can
// name the file that failed next to problem.
struct Background {
    QImage image; // the blank, null when not used or not readable
    QString path;
    QString problem;
};

// Outside blank mode this returns an empty Background, so the paper becomes A4. With drawImage off
// only the picture header is read. A missing file, an unreadable header or a side above
// kMaxPageImageSide leaves image null, and problem is cleared so nothing is reported.
Background backgroundOf(const Catalogue &cat, const PageRequest &req)
{
    Background b;
    if (!req.blankMode)
        return b;
    PageImageQuery q{req.formN, req.version, req.appendix, req.lineKey, req.page};
    bool exists = false;
    b.path = findPageImageFile(cat, q, &exists);
    if (!req.drawImage) {
        // White paper of the blank's size; only the header of the picture is read.
        const QSize size = exists ? QImageReader(b.path).size() : QSize();
        if (size.isValid() && size.width() <= kMaxPageImageSide && size.height() <= kMaxPageImageSide) {
            // A one-bit picture filled with index 1, which the colour table maps to white. It
            // draws as plain paper but keeps the blank's pixel dimensions for paperOf.
            b.image = QImage(size, QImage::Format_Mono);
            b.image.fill(1);
            b.image.setColor(1, qRgb(255, 255, 255));
            b.image.setColor(0, qRgb(0, 0, 0));
        }
        b.problem.clear();
        return b;
    }
    // The reason text left in problem is what renderPage and writePagesPdf report together with
    // the path.
    b.image = loadPageImage(b.path, &b.problem);
    return b;
}

bool landscapeOf(const Catalogue &cat, const PageRequest &req)
{
    return pageLandscape(cat, req);
}

QSizeF a4(bool landscape)
{
    return landscape ? QSizeF(kA4H, kA4W) : QSizeF(kA4W, kA4H);
}

// Example: a 2480×3508 picture at 300 dpi gives 2480·25.4/300 ≈ 209.97 mm by 3508·25.4/300 ≈
// 297.01 mm.
QSizeF paperOf(const Catalogue &cat, const PageRequest &req, const Background &b)
{
    if (!b.image.isNull()) {
        const double dpi = pageImageDpi(b.image);
        return QSizeF(b.image.width() * 25.4 / dpi, b.image.height() * 25.4 / dpi);
    }
    return a4(landscapeOf(cat, req));
}

PaintOptions paintOptions(const Catalogue &cat, const PageRequest &req, const PrintSettings &s, double dpi)
{
    PaintOptions o;
    o.dpiX = o.dpiY = dpi;
    o.formColour = formColour(cat, req.formN, req.version);
    o.fontPoints = pageFontPoints(req, s);
    o.blue = s.blue;
    // Cell frames are drawn only on the coloured-area view. Over a blank or onto pre-printed paper
    // the blank supplies its own frames.
    o.frames = !req.toPrinter && !req.blankMode;
    return o;
}

// Draws one page with its top-left at the painter's origin.
void drawPage(QPainter &p, const EngineContext &context, const PageRequest &req, const PrintSettings &s, double dpi,
              const QSize &pagePx, const Background &b)
{
    const Catalogue &cat = context.cat();
    const PaintOptions po = paintOptions(cat, req, s, dpi);
    const PageLayout layout = layOutPage(context, req, s);
    if (req.blankMode) {
        p.fillRect(QRect(QPoint(0, 0), pagePx), Qt::white);
        // In blank mode with drawImage off, a null image means the blank's size was unknown: the
        // data still goes onto the white fill. With drawImage on, a null image means loading
        // failed, so only the note is drawn and the data is left off.
        if (b.image.isNull() && !req.drawImage)
            return paintPageItems(p, layout, s, po);
        if (b.image.isNull()) {
            paintImageProblem(p, b.problem, QDir::toNativeSeparators(b.path), po);
            return;
        }
        // The blank is stretched from its own pixel count to pagePx, which differs whenever the
        // target dpi differs from the blank's.
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(QRect(QPoint(0, 0), pagePx), b.image);
    } else {
        paintColourArea(p, pagePx, layout, req.formN, po);
    }
    p.setRenderHint(QPainter::TextAntialiasing, true);
    paintPageItems(p, layout, s, po);
}

// Example: 210 mm at 300 dpi is round(210·300/25.4) = round(2480.3) = 2480 pixels.
QSize pixelsOf(const QSizeF &mm, double dpi)
{
    return QSize(devicePixel(mm.width(), dpi), devicePixel(mm.height(), dpi));
}

} // namespace

// No fill, no background and no frames. Because devicePixel subtracts the offset, positions
// measured from the paper corner land relative to the printable area the painter starts at.
void paintPageData(QPainter &p, const EngineContext &context, const PageRequest &req, const PrintSettings &s,
                   double dpi, const QPoint &offset)
{
    const Catalogue &cat = context.cat();
    PaintOptions po = paintOptions(cat, req, s, dpi);
    po.frames = false;
    po.offsetX = offset.x();
    po.offsetY = offset.y();
    p.setRenderHint(QPainter::TextAntialiasing, true);
    paintPageItems(p, layOutPage(context, req, s), s, po);
}

QSizeF pagePaperSize(const Catalogue &cat, const PageRequest &req)
{
    return paperOf(cat, req, backgroundOf(cat, req));
}

QImage renderPage(const EngineContext &context, const PageRequest &req, const RenderOptions &o, QString *problem)
{
    const Catalogue &cat = context.cat();
    const Background b = backgroundOf(cat, req);
    // A problem is reported only when a blank picture was wanted and not obtained; the white-paper
    // case never reports one.
    if (problem)
        *problem = b.image.isNull() && req.blankMode && req.drawImage
                       ? b.problem + QLatin1Char(' ') + QDir::toNativeSeparators(b.path)
                       : QString();
    const QSize px = pixelsOf(paperOf(cat, req, b), o.dpi);
    QImage image(px, QImage::Format_RGB32);
    // Stores the resolution in the picture, e.g. 300/0.0254 ≈ 11811 dots per metre.
    image.setDotsPerMeterX(static_cast<int>(std::lround(o.dpi / 0.0254)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(o.dpi / 0.0254)));
    QPainter p(&image);
    drawPage(p, context, req, o.settings, o.dpi, px, b);
    return image;
}

bool savePagePicture(const QImage &image, const QString &path, QString *error)
{
    if (path.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive))
        return writeGif(image, path, error);
    if (!image.save(path)) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл ") + path +
                     QStringLiteral(". Убедитесь в наличии прав доступа.");
        return false;
    }
    return true;
}

bool writePagesPdf(const EngineContext &context, const std::vector<PageRequest> &pages, const RenderOptions &o,
                   const QString &path, QString *error, QStringList *problems)
{
    const Catalogue &cat = context.cat();
    if (pages.empty()) {
        if (error)
            *error = QStringLiteral("Нет страниц для печати.");
        return false;
    }
    QPdfWriter writer(path);
    writer.setCreator(QStringLiteral("Formia"));
    writer.setResolution(1200);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    const double dpi = writer.resolution();
    QPainter painter;
    for (size_t i = 0; i < pages.size(); ++i) {
        PageRequest req = pages[i];
        // Forces the fixed high-quality font size from pageFontPoints, ignoring settings.fontSize.
        req.hq = true;
        const Background b = backgroundOf(cat, req);
        if (problems && req.blankMode && req.drawImage && b.image.isNull())
            *problems << b.problem + QLatin1Char(' ') + QDir::toNativeSeparators(b.path);
        const QSizeF mm = paperOf(cat, req, b);
        // Each page gets its own size before begin (first page) or newPage (later pages), so mixed
        // blank sizes and orientations share one file. Zero margins are applied again with each
        // size so the painter's origin stays at the paper corner.
        writer.setPageSize(QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        if (i == 0) {
            if (!painter.begin(&writer)) {
                if (error)
                    *error = QStringLiteral("Не удалось записать файл ") + path +
                             QStringLiteral(". Убедитесь в наличии прав доступа.");
                return false;
            }
        } else {
            writer.newPage();
        }
        // Only the copy is converted; b itself is left unchanged.
        Background small = b;
        // Scanned blanks are black and white: kept as one bit per pixel they stay small.
        if (!small.image.isNull() && small.image.allGray())
            small.image = small.image.colorCount() == 2 ? small.image.convertToFormat(QImage::Format_Mono)
                                                        : small.image.convertToFormat(QImage::Format_Grayscale8);
        drawPage(painter, context, req, o.settings, dpi, pixelsOf(mm, dpi), small);
    }
    const bool ok = painter.end();
    if (!ok && error)
        *error =
            QStringLiteral("Не удалось записать файл ") + path + QStringLiteral(". Убедитесь в наличии прав доступа.");
    // Success needs both a clean end of painting and a non-empty file.
    return ok && QFileInfo(path).size() > 0;
}

// An empty lineKey selects the appendix record, otherwise the additional-form record. A missing
// record or a page count of 0 both give 1.
int formPageCount(const Catalogue &cat, int formN, int appendix, const QString &lineKey)
{
    int kol = 0;
    if (lineKey.isEmpty()) {
        const int i = cat.appendixIndex(formN, appendix);
        if (i >= 0)
            kol = cat.appendices(formN)[i].pageCount;
    } else if (const int i = additionalFormRecordIndex(cat, formN, appendix, lineKey); i >= 0) {
        kol = cat.additionalForms(formN)[i].pageCount;
    }
    return std::max(1, kol);
}

// Each per-sheet field (for an additional form, only those of this lineKey) contributes the
// highest index holding a non-blank value. The downward scan stops at the first one it finds.
// Columns give lines divided by lines per sheet, rounded up: with last 23 and 10 lines this is
// (23+9)/10 = 3. Other fields give that index directly. Columns are ignored when linesPerSheet is
// 0.
int formSheetCount(const EngineContext &context, int formN, int appendix, const QString &lineKey, int linesPerSheet)
{
    const Catalogue &cat = context.cat();
    const bool dop = !lineKey.isEmpty();
    int count = 1;
    const FormKind kind = dop ? FormKind::Additional : FormKind::Page;
    const auto &list = cat.fieldDefs(kind, formN, appendix);
    for (int pos = 0; pos < static_cast<int>(list.size()); ++pos) {
        const FieldDef &f = list[pos];
        if ((dop && f.lineKey != lineKey) || !f.perSheet)
            continue;
        const ValueList &values = context.values.get(kind, formN, appendix, pos).values;
        int last = 0;
        for (int i = static_cast<int>(values.size()) - 1; i > 0 && last == 0; --i)
            if (!values[i].trimmed().isEmpty())
                last = i;
        if (f.isColumn && linesPerSheet > 0)
            count = std::max(count, (last + linesPerSheet - 1) / linesPerSheet);
        else if (!f.isColumn)
            count = std::max(count, last);
    }
    return count;
}

bool formHasSheets(const Catalogue &cat, int formN, int appendix, const QString &lineKey)
{
    const bool dop = !lineKey.isEmpty();
    for (const FieldDef &f : cat.fieldDefs(dop ? FormKind::Additional : FormKind::Page, formN, appendix))
        if (f.perSheet && (!dop || f.lineKey == lineKey))
            return true;
    return false;
}

PageRequest formPageRequest(const EngineContext &context, int formN, int version, int appendix, const QString &lineKey)
{
    const Catalogue &cat = context.cat();
    PageRequest r;
    r.formN = formN;
    r.version = version;
    r.appendix = appendix;
    r.lineKey = lineKey;
    // Without a matching record the request keeps one line per sheet and hand numbering off.
    int lines = 1;
    if (lineKey.isEmpty()) {
        const int i = cat.appendixIndex(formN, appendix);
        if (i >= 0) {
            lines = std::max<int>(1, cat.appendices(formN)[i].tableLines);
            r.handNumbering = context.values.counters(FormKind::Page, formN, i)->handNumbering;
        }
    } else if (const int i = additionalFormRecordIndex(cat, formN, appendix, lineKey); i >= 0) {
        lines = std::max<int>(1, cat.additionalForms(formN)[i].tableLines);
        r.handNumbering = context.values.counters(FormKind::Additional, formN, i)->handNumbering;
    }
    r.linesPerSheet = lines;
    r.sheetCount = formSheetCount(context, formN, appendix, lineKey, lines);
    return r;
}

// Pages form the outer loop and sheets the inner loop, so the order is page 1 for sheets
// first..last, then page 2. A positive sheet limits the output to that sheet. A sheetCount below 1
// counts as 1.
std::vector<PageRequest> formPageRequests(const Catalogue &cat, const PageRequest &form, int sheet)
{
    std::vector<PageRequest> out;
    const int pages = formPageCount(cat, form.formN, form.appendix, form.lineKey);
    const int first = sheet > 0 ? sheet : 1, last = sheet > 0 ? sheet : std::max(1, form.sheetCount);
    for (int page = 1; page <= pages; ++page)
        for (int s = first; s <= last; ++s) {
            out.push_back(form);
            out.back().page = page;
            out.back().sheet = s;
        }
    return out;
}

// Example: 100, 2, "001/002", page 1, sheet 3, lastSheet 5, sheetCount 5, not blank mode gives
// "100.02.001,002-A-003.gif". Additional-form pages are lettered from A, and appendix pages get
// two-digit numbers. The sheet suffix appears only when lastSheet exceeds 1, padded to at least
// three digits or to the digit count of sheetCount.
QString printFileName(int formN, int appendix, const QString &lineKey, int page, int sheet, int lastSheet,
                      int sheetCount, bool blankMode)
{
    QString name = QStringLiteral("%1.%2").arg(formN, 3, 10, QLatin1Char('0')).arg(appendix, 2, 10, QLatin1Char('0'));
    if (!lineKey.isEmpty()) {
        QString k = lineKey;
        name += QLatin1Char('.') + k.replace(QLatin1Char('/'), QLatin1Char(','));
        name += QLatin1Char('-') + QChar(u'A' + (page - 1));
    } else {
        name += QStringLiteral("-%1").arg(page, 2, 10, QLatin1Char('0'));
    }
    if (lastSheet > 1) {
        const int width = std::max(3, static_cast<int>(QString::number(sheetCount).size()));
        name += QStringLiteral("-%1").arg(sheet, width, 10, QLatin1Char('0'));
    }
    if (blankMode)
        name += QStringLiteral("-bw");
    return name + QStringLiteral(".gif");
}

QStringList missingPageImages(const Catalogue &cat, int formN, int version, int appendix, const QString &lineKey)
{
    QStringList missing;
    const int pages = formPageCount(cat, formN, appendix, lineKey);
    for (int page = 1; page <= pages; ++page) {
        bool exists = false;
        // findPageImageFile returns the expected path even when the file is absent, so it can be
        // listed.
        const QString path = findPageImageFile(cat, {formN, version, appendix, lineKey, page}, &exists);
        if (!exists)
            missing << QDir::toNativeSeparators(path);
    }
    return missing;
}

// Missing files are always reported, even when quiet, one per CRLF-separated line. The caption is
// set only when text is returned.
QString missingImagesText(const QStringList &missing, bool quiet, QString *caption)
{
    if (!missing.isEmpty()) {
        if (caption)
            *caption = QStringLiteral("Отсутствуют изображения");
        return QStringLiteral("Отсутствуют изображения форм. Файлы:\r\n") + missing.join(QStringLiteral("\r\n"));
    }
    if (quiet)
        return {};
    if (caption)
        *caption = QStringLiteral("Наличие изображений");
    return QStringLiteral("Все изображения присутствуют.");
}

} // namespace formia
