/*
 * Prints declarations without a window. It collects a declaration's forms in print order, turns
 * the program settings into job options, and draws pages onto a paged device or into GIF files.
 * PaperJob keeps one QPainter across several print calls. Its startPage sets an A4 layout in the
 * sheet's orientation, then begins the painter on the first call and asks the device for a new
 * page on each later call. finish ends the painter, and the destructor ends it if finish was not
 * called. In blank mode each page is rendered to an image, cut by blankStrips and scaled onto
 * sheets. Otherwise paintPageData draws only the data straight onto the device.
 */
#include "print/print_job.h"

#include "catalogue/catalogue.h"
#include "common/messages.h"
#include "common/paths.h"
#include "engine/engine_context.h"
#include "print/gif_support.h"
#include "print/page_output.h"
#include "print/page_renderer.h"
#include "project/project.h"
#include "project/project_texts.h"
#include "settings/config.h"

#include <QDir>
#include <QFile>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace formia {

int copyDBorder(const QString &root)
{
    // The file is looked up in the given root folder.
    QFile f(resolvePath(joinPath(root, QStringLiteral("CopyD.txt"))));
    // A missing or unreadable file gives the default of 20.
    if (!f.open(QIODevice::ReadOnly))
        return 20;
    bool ok = false;
    // Only the first line is used. For example "15\r\n" is trimmed to 15, while text that is not a
    // number falls back to 20.
    const int v = QString::fromLatin1(f.readLine()).trimmed().toInt(&ok);
    return ok ? v : 20;
}

std::vector<QRect> blankStrips(const QSize &picture, int pageHeight, int border)
{
    std::vector<QRect> out;
    // A non-positive page height or an empty picture gives no strips.
    if (pageHeight <= 0 || picture.isEmpty())
        return out;
    // Trace for a picture 2500 high, pageHeight 1125 and border 20: strips start at rows 20, 1151
    // and 2282 with heights 1085, 1085 and 198, after which y = 2506 ends the loop. A strip that
    // would have zero or negative height after the border is removed is invalid and skipped.
    for (int y = 0; y <= picture.height();) {
        const int end = std::min(y + pageHeight, picture.height());
        const QRect r(border, y + border, picture.width() - 2 * border, end - y - 2 * border);
        if (r.isValid())
            out.push_back(r);
        // A 6-pixel gap between sheets is skipped in the picture.
        y = end + 6;
    }
    return out;
}

bool printFolderReady(const QString &folder, bool *confirmed)
{
    const QString shown = QDir::toNativeSeparators(folder);
    if (!QDir(folder).exists()) {
        if (askConfirmation(
                QStringLiteral("Указанная папка для выгрузки не существует:\r\n") + shown +
                    QStringLiteral("\r\n\r\nСоздать?\r\n\r\nПримечание: папку для выгрузки изображений можно\r\n"
                                   "указать в настройках программы на закладке \"Печать\"."),
                QStringLiteral("Папка не существует")) != Answer::Yes)
            return false;
        // mkpath also creates any missing parent folders.
        if (!QDir().mkpath(folder)) {
            showError(QStringLiteral("Не удалось создать папку:\r\n") + shown +
                          QStringLiteral("\r\n\r\nПечать в файл не возможна."),
                      QStringLiteral("Ошибка"));
            return false;
        }
        // A folder created just now needs no second question, but *confirmed is not set here.
        return true;
    }
    // Once confirmed in this job, the question is not asked again.
    if (confirmed && *confirmed)
        return true;
    if (askConfirmation(QStringLiteral("Файлы будут сохранены в папку: \r") + shown + QStringLiteral("\r\rПродолжить?"),
                        QStringLiteral("Печать в файл")) != Answer::Yes)
        return false;
    // With a null pointer the question is asked on every call.
    if (confirmed)
        *confirmed = true;
    return true;
}

void tellPicturesSaved(const QString &folder)
{
    showInformation(QStringLiteral("Изображения сохранены в ") + QDir::toNativeSeparators(folder),
                    QStringLiteral("Печать в файл"));
}

PrintRange wholeFormRange(const Catalogue &cat, const PageRequest &form)
{
    PrintRange r;
    r.lastPage = formPageCount(cat, form.formN, form.appendix, form.lineKey);
    // A sheet count of 0 or less still prints one sheet.
    r.lastSheet = std::max(1, form.sheetCount);
    return r;
}

namespace {

// True when any non-label field of the additional form with this line key holds a non-empty value,
// or a non-empty element in its list of values.
bool holdsValues(const EngineContext &context, int formN, int appendix, const QString &key)
{
    const Catalogue &cat = context.cat();
    const auto &list = cat.fieldDefs(FormKind::Additional, formN, appendix);
    // Field definitions and stored values share the same position index, so pos addresses both.
    for (int pos = 0; pos < static_cast<int>(list.size()); ++pos) {
        const FieldDef &f = list[pos];
        const FieldValue &v = context.values.get(FormKind::Additional, formN, appendix, pos);
        if (f.lineKey == key && f.fieldKind != FieldKind::Label &&
            (!v.value.isEmpty() ||
             std::any_of(v.values.begin(), v.values.end(), [](const QString &e) { return !e.isEmpty(); })))
            return true;
    }
    return false;
}

} // namespace

std::vector<PageRequest> declarationPrintForms(const Project &project, int formN)
{
    struct Addr {
        int appendix;
        QString key;
    };
    std::vector<Addr> forms;
    const ProjectTreeModel &tree = project.tree();
    for (int i = 0; i < tree.rootCount(); ++i) {
        const ProjectNode *root = tree.root(i);
        // Only tree roots whose declaration number matches are used.
        if (rootDeclaration(root->text) != formN)
            continue;
        for (const auto &c : root->children) {
            const int pril = appendixNodeNumber(c->text);
            // Nodes in state StNone are left out. An appendix in StNone still has its
            // additional-form children visited.
            if (c->state != StNone)
                forms.push_back({pril, {}});
            for (const auto &g : c->children) {
                QString lines;
                // Only the line-list part of the node's key is kept, and it becomes the request's
                // line key.
                parseAdditionalKey(additionalNodeKey(g->text), nullptr, nullptr, &lines);
                if (g->state != StNone)
                    forms.push_back({pril, lines});
            }
        }
    }
    const Catalogue &cat = project.cat();
    // The catalogue fallback also applies when every matching tree node is in StNone, because that
    // leaves the list empty.
    if (forms.empty()) {
        for (const Appendix &pr : cat.appendices(formN)) {
            // An appendix marked notReady is skipped together with all its additional forms.
            if (pr.notReady)
                continue;
            forms.push_back({pr.appendix, {}});
            // Additional forms are added right after their own appendix, and only when they hold
            // values.
            for (const AdditionalForm &d : cat.additionalForms(formN))
                if (d.appendix == pr.appendix &&
                    holdsValues(project.context(), formN, pr.appendix, additionalFormListKey(d.lineList)))
                    forms.push_back({pr.appendix, additionalFormListKey(d.lineList)});
        }
    }
    std::vector<PageRequest> out;
    // A single project version is used for every request of this declaration.
    const int version = project.versionOf(formN);
    for (const Addr &a : forms)
        out.push_back(formPageRequest(project.context(), formN, version, a.appendix, a.key));
    return out;
}

void setFilingDate(EngineContext &context, int formN, const QString &date)
{
    // Each appendix slot is searched separately, so every appendix gets the date.
    for (int p = 0; p < kAppendixSlots; ++p) {
        const auto &list = context.cat().fieldDefs(FormKind::Page, formN, p);
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].tag == FieldTag::FilingDate) {
                (*context.values.list(FormKind::Page, formN, p))[i].value = date;
                // Only the first field carrying the tag in each appendix is set.
                break;
            }
    }
}

PrintSettings printSettingsOf(const Config &c)
{
    PrintSettings s;
    s.cellWidth = c.cellWidth;
    s.cellHeight = c.cellHeight;
    s.cellStep = c.cellDistance;
    s.fontSize = c.printFontSize;
    // The settings store "black", so blue is its negation.
    s.blue = !c.printBlack;
    // Index 0 of the offset arrays is landscape and index 1 is portrait.
    s.landscapeDX = c.printOffsetX[0];
    s.portraitDX = c.printOffsetX[1];
    s.landscapeDY = c.printOffsetY[0];
    s.portraitDY = c.printOffsetY[1];
    s.printDate = c.printSubmitDate;
    return s;
}

void storePrintSettings(const PrintSettings &s, Config &c)
{
    // Only the offsets and the print-date switch are written back. Cell sizes, font size and
    // colour are left as they are.
    c.printOffsetX[0] = s.landscapeDX;
    c.printOffsetX[1] = s.portraitDX;
    c.printOffsetY[0] = s.landscapeDY;
    c.printOffsetY[1] = s.portraitDY;
    c.printSubmitDate = s.printDate;
}

namespace {

// A4 in the page's orientation, at `dpi`, as the preview measures it (two pixels of frame).
int paperHeightPixels(bool landscape, int dpi)
{
    // Portrait at 96 dpi: round(297 × 96 ÷ 25.4) = 1123, plus 2 gives 1125.
    return devicePixel(landscape ? 210 : 297, dpi) + 2;
}

// The part of a page picture that goes onto one paper sheet. At 96 dpi the white border is cut
// off; in HQ mode the page is framed by it instead (half as much again sideways for a portrait
// page of one sheet) so that the printer's margins cannot cut the blank.
QImage stripPicture(const QImage &page, const QRect &strip, int border, bool hq, bool widerSides)
{
    // Outside HQ mode the strip already excludes the border, so it is copied as is.
    if (!hq)
        return page.copy(strip);
    // In HQ mode the strips were cut without a border. The source area therefore spans the full
    // width and reaches border rows above and below the strip.
    const QRect full(0, strip.y() - border, page.width(), strip.height() + 2 * border);
    // For example a 63-pixel border gives sides of 63 × 3 / 2 = 94 pixels in integer arithmetic.
    const int side = widerSides ? border * 3 / 2 : border;
    QImage out(full.width() + 2 * side, full.height() + 2 * border, QImage::Format_Grayscale8);
    out.fill(Qt::white);
    QPainter p(&out);
    // The page part sits inside a white frame that is `side` wide on the left and right and
    // `border` high on the top and bottom.
    p.drawImage(QPoint(side, border), page, full);
    return out;
}

} // namespace

// The painter is created inactive, and it is begun on the device only by the first startPage.
PaperJob::PaperJob(QPagedPaintDevice &device) : device_(device), painter_(std::make_unique<QPainter>()) {}

PaperJob::~PaperJob()
{
    if (painter_->isActive())
        painter_->end();
}

bool PaperJob::startPage(bool landscape)
{
    // The layout is set before begin or newPage, so the page being started uses A4 in this sheet's
    // orientation.
    QPageLayout layout = device_.pageLayout();
    layout.setPageSize(QPageSize(QPageSize::A4));
    layout.setOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    device_.setPageLayout(layout);
    ++pages_;
    if (!begun_) {
        begun_ = true;
        // The first page begins the document. Every later page comes from newPage.
        return painter_->begin(&device_);
    }
    return device_.newPage();
}

namespace {

// One page of a job: drawn as printed, at the job's preview resolution.
PageRequest jobPage(const PageRequest &form, int page, int sheet, const PrintJobSettings &job)
{
    PageRequest r = form;
    r.page = page;
    r.sheet = sheet;
    r.preview = false;
    // HQ is chosen from the job's preview resolution, with anything above 96 dpi counting as HQ.
    r.hq = job.previewDpi > 96;
    return r;
}

RenderOptions jobRendering(const PrintJobSettings &job)
{
    RenderOptions o;
    o.dpi = job.previewDpi;
    o.settings = job.settings;
    return o;
}

} // namespace

bool PaperJob::print(const EngineContext &context, const PageRequest &form, const PrintRange &range,
                     const PrintJobSettings &job)
{
    const Catalogue &cat = context.cat();
    QPainter &painter = *painter_;
    const RenderOptions o = jobRendering(job);
    const bool hq = job.previewDpi > 96;
    // The border is given in 96-dpi pixels and scaled to the preview resolution. For example 20 at
    // 300 dpi gives lround(62.5) = 63.
    const int border = static_cast<int>(std::lround(job.border * double(job.previewDpi) / 96));
    // Copies are the outer loop, so copy 1 prints all its pages and sheets before copy 2 starts.
    for (int copy = 1; copy <= range.copies; ++copy)
        for (int page = range.firstPage; page <= range.lastPage; ++page)
            for (int sheet = range.firstSheet; sheet <= range.lastSheet; ++sheet) {
                PageRequest r = jobPage(form, page, sheet, job);
                const bool landscape = pageLandscape(cat, r);
                if (!r.blankMode) {
                    r.toPrinter = true;
                    // Data-only pages are drawn at the device's own resolution, so the HQ flag is
                    // cleared.
                    r.hq = false;
                    if (!startPage(landscape))
                        return false;
                    const double dpi = device_.logicalDpiX();
                    const QPoint offset =
                        job.useNonPrintable ? device_.pageLayout().paintRectPixels(int(dpi)).topLeft() : QPoint();
                    paintPageData(painter, context, r, job.settings, dpi, offset);
                    continue;
                }
                const QImage picture = renderPage(context, r, o);
                const int height = paperHeightPixels(landscape, job.previewDpi);
                // HQ strips are cut without a border because stripPicture adds the white frame
                // afterwards.
                const std::vector<QRect> strips = blankStrips(picture.size(), height, hq ? 0 : border);
                for (size_t i = 0; i < strips.size(); ++i) {
                    if (!startPage(landscape))
                        return false;
                    const QImage bitmap =
                        stripPicture(picture, strips[i], border, hq, !landscape && strips.size() == 1);
                    const QRect area(0, 0, device_.width(), device_.height());
                    // The bitmap is scaled to fit the device with its aspect ratio kept, and it is
                    // anchored at the top-left.
                    const QSize fit = bitmap.size().scaled(area.size(), Qt::KeepAspectRatio);
                    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
                    painter.drawImage(QRect(area.topLeft(), fit), bitmap);
                    if (i > 0) {
                        // Which part of the tall page this sheet is.
                        const double dpi = device_.logicalDpiX();
                        painter.setFont(printFont(10, dpi));
                        painter.setPen(QColor(170, 170, 170));
                        const QString label = QStringLiteral("Стр. ") + QString::number(i + 1);
                        const QFontMetrics m(painter.font(), &device_);
                        // The label is right-aligned 60 pixels (in 96-dpi terms, scaled to the
                        // device) in from the right edge, and its top sits one pixel below the
                        // page top.
                        painter.drawText(area.right() - int(60 * dpi / 96) - m.horizontalAdvance(label), 1 + m.ascent(),
                                         label);
                    }
                }
            }
    return true;
}

bool PaperJob::finish()
{
    // A painter that was never begun, because nothing was printed, counts as success.
    return !painter_->isActive() || painter_->end();
}

int printToDevice(const EngineContext &context, const PageRequest &form, const PrintRange &range,
                  const PrintJobSettings &job, QPagedPaintDevice &device)
{
    PaperJob paper(device);
    // If either printing or finishing fails, -1 is returned instead of the page count.
    if (!paper.print(context, form, range, job) || !paper.finish())
        return -1;
    return paper.pages();
}

QStringList printRangeToFiles(const EngineContext &context, const PageRequest &form, const PrintRange &range,
                              const PrintJobSettings &job, const QString &folder)
{
    // Every copy would write the same files again: one pass.
    QStringList written;
    const RenderOptions o = jobRendering(job);
    // Files always lose a fixed 20-pixel border, whatever job.border says.
    const int border = 20;
    for (int page = range.firstPage; page <= range.lastPage; ++page)
        for (int sheet = range.firstSheet; sheet <= range.lastSheet; ++sheet) {
            const PageRequest r = jobPage(form, page, sheet, job);
            const QImage img = renderPage(context, r, o);
            const QRect inner = img.rect().adjusted(border, border, -border, -border);
            const QString path = QDir(folder).filePath(
                printFileName(r.formN, r.appendix, r.lineKey, page, sheet, range.lastSheet, r.sheetCount, r.blankMode));
            // A picture too small for the border (40 pixels or less on a side) or a failed write
            // is skipped and not listed.
            if (inner.isValid() && writeGif(img.copy(inner), path))
                written << path;
        }
    return written;
}

} // namespace formia
