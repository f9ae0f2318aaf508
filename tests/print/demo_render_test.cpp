// The demo project of the program folder rendered at 300 dpi: every value drawn lies inside the
// cell or box computed from its field definition, and every non-blank cell carries ink.
#include "catalogue/catalogue.h"
#include "catalogue/codec_key.h"
#include "common/messages.h"
#include "print/page_image.h"
#include "print/page_output.h"
#include "print/page_renderer.h"
#include "project/project.h"
#include "project/project_file.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace formia;

namespace {

// Converts a rectangle in page units to device pixels at 300 dpi, edge by edge. A QRect built from
// two corners includes its right and bottom pixels.
QRect pixels(const QRectF &r)
{
    return QRect(QPoint(devicePixel(r.left(), 300), devicePixel(r.top(), 300)),
                 QPoint(devicePixel(r.right(), 300), devicePixel(r.bottom(), 300)));
}

TEST(DemoRender, ValuesOfTheDemoProjectLandInTheirCells)
{
    const QString root = QStringLiteral(FORMIA_DIST);
    const QStringList projects = QDir(root + QStringLiteral("/Save")).entryList({QStringLiteral("*.tax6")});
    // Without a saved project in the program folder the test is skipped rather than failed.
    if (projects.isEmpty())
        GTEST_SKIP() << "no demo project in " << qPrintable(root);
    // Messages are recorded so that a failed load prints their texts.
    RecordingMessages rec;
    ScopedMessages scope(&rec);
    // Key material from the program folder is set before the catalogue loads anything.
    setKeyMaterial(loadKeyMaterial(root));
    Catalogue cat;
    cat.setRoot(root);
    cat.setTaxYear(latestInstalledYear(root));
    cat.loadGroups();
    cat.loadDeclarations();
    Project project(cat);
    ASSERT_TRUE(doLoadProject(project, root + QStringLiteral("/Save/") + projects.front()))
        << qPrintable(rec.texts().join(u'\n'));

    const EngineContext &context = project.context();
    int pagesChecked = 0, cellsChecked = 0;
    for (int formN : project.formNumbers()) {
        for (const Appendix &pril : cat.appendices(formN)) {
            const PageRequest form = formPageRequest(context, formN, project.versionOf(formN), pril.appendix, {});
            for (const PageRequest &req : formPageRequests(cat, form)) {
                QString problem;
                const QImage page = renderPage(context, req, RenderOptions{}, &problem);
                // Pages whose render reports a problem are skipped and not counted.
                if (!problem.isEmpty())
                    continue;
                // The page's blank image, scaled to the render and converted to RGB32 so its scan
                // lines are read as QRgb, as the rendered page's are.
                const QImage blank =
                    loadPageImage(findPageImageFile(cat, {formN, req.version, req.appendix, {}, req.page}), nullptr)
                        .scaled(page.size())
                        .convertToFormat(QImage::Format_RGB32);
                const PageLayout layout = layOutPage(context, req, PrintSettings{});
                // allowed holds 1 for every pixel inside some layout item's rectangle, clipped to
                // the page, and 0 elsewhere.
                QImage allowed(page.size(), QImage::Format_Grayscale8);
                allowed.fill(0);
                for (const PageItem &it : layout.items) {
                    const QRect r = pixels(it.rect).intersected(allowed.rect());
                    for (int y = r.top(); y <= r.bottom(); ++y)
                        std::fill_n(allowed.scanLine(y) + r.left(), r.width(), 1);
                }
                // Ink is what the page has darker than its blank.
                QImage ink(page.size(), QImage::Format_Grayscale8);
                int stray = 0;
                for (int y = 0; y < page.height(); ++y) {
                    const QRgb *p = reinterpret_cast<const QRgb *>(page.constScanLine(y));
                    const QRgb *b = reinterpret_cast<const QRgb *>(blank.constScanLine(y));
                    uchar *k = ink.scanLine(y);
                    for (int x = 0; x < page.width(); ++x) {
                        // A pixel is ink when it is more than 60 grey levels darker than the
                        // blank: with a blank of 255, a page value of 190 is ink and 200 is not.
                        // Ink outside every item rectangle counts as stray.
                        k[x] = qGray(p[x]) + 60 < qGray(b[x]);
                        stray += k[x] && !allowed.constScanLine(y)[x];
                    }
                }
                EXPECT_EQ(stray, 0) << formN << "." << req.appendix << " page " << req.page;
                // Every cell with non-blank text must hold more than 10 ink pixels within its
                // rectangle.
                for (const PageItem &it : layout.items) {
                    if (it.kind != PageItem::Cell || it.text.trimmed().isEmpty())
                        continue;
                    const QRect r = pixels(it.rect).intersected(ink.rect());
                    int n = 0;
                    for (int y = r.top(); y <= r.bottom(); ++y)
                        for (int x = r.left(); x <= r.right(); ++x)
                            n += ink.constScanLine(y)[x];
                    EXPECT_GT(n, 10) << formN << "." << req.appendix << " page " << req.page << " '"
                                     << qPrintable(it.text) << "'";
                    ++cellsChecked;
                }
                ++pagesChecked;
            }
        }
    }
    // Both totals keep the test from passing when nothing was rendered or checked.
    EXPECT_GT(pagesChecked, 0);
    EXPECT_GT(cellsChecked, 10);
}

} // namespace
