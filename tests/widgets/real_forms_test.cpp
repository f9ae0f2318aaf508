// The forms imported from the tax authority's packages in the preview and the form window: the
// official page, with each typed value inside the cell the package draws for it.
#include "widget_test.h"

#include "catalogue/catalogue.h"
#include "common/clock.h"
#include "common/messages.h"
#include "project/project.h"
#include "support/files.h"
#include "support/records.h"
#include "taxpayers/faces.h"

#include "engine/engine_context.h"
#include "engine/widgets/form_window.h"
#include "print/page_output.h"
#include "print/widgets/preview_window.h"

#include <QDate>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QRectF>
#include <QTest>

#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <optional>

using namespace formia;
using namespace formia::test;

namespace {

// A value typed into the field the package names `field` on page `page` of form N.PP, and the
// rectangle of that field on the package's page (millimetres).
struct Typed {
    int appendix, page;
    const char *field;
    const char *value;
    QRectF cell;
};

// Dark pixels of a page of values alone drawn at 300 dpi, inside a rectangle (millimetres).
int ink(const QImage &page, const QRectF &mm)
{
    const double s = 300 / 25.4;
    int n = 0;
    for (int y = std::max(0, int(std::ceil(mm.top() * s))); y < std::min(page.height(), int(mm.bottom() * s)); ++y)
        for (int x = std::max(0, int(std::ceil(mm.left() * s))); x < std::min(page.width(), int(mm.right() * s)); ++x)
            n += qGray(page.pixel(x, y)) < 128;
    return n;
}

// Before every test function a fresh copy of the shipped program folder's data (the real forms
// of 2026, the demo taxpayer current), with the process catalogue and a project over it.
class RealFormsTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        scoped.emplace(&msgs);
        QVERIFY(copyTree(QStringLiteral(FORMIA_SHIPPED_DIST "/Data"), dir->path() + QStringLiteral("/Data")));
        setCurrentDate(QDate(2026, 7, 15));
        Catalogue &c = catalogue();
        c.releaseAll();
        c.setRoot(dir->path());
        c.loadYear(2026);
        faces = Faces();
        faces.load(dir->path());
        project = std::make_unique<Project>(c);
        project->setFaces(&faces);
    }
    void cleanup()
    {
        project.reset();
        catalogue().releaseAll();
        faces = Faces();
        scoped.reset();
        dir.reset();
    }
    void previewShowsValuesInTheirCells_data();
    void previewShowsValuesInTheirCells();
    void formWindowShowsTheOfficialPage();

private:
    std::unique_ptr<QTemporaryDir> dir;
    RecordingMessages msgs;
    std::optional<ScopedMessages> scoped;
    Faces faces;
    std::unique_ptr<Project> project;

    // The declaration's index when the program folder holds it imported from its package.
    int imported(int n) const
    {
        const Catalogue &c = catalogue();
        const int index = declarationIndex(c, n);
        return index >= 0 && QFileInfo::exists(c.fullPath(c.formFolder(n, 2026)) + QStringLiteral("PackageNames.txt"))
                   ? index
                   : -1;
    }
    bool put(int n, const Typed &t)
    {
        auto &list = catalogue().fieldDefs(FormKind::Page, n, t.appendix);
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].page == t.page && list[i].xmlTags == QLatin1String(t.field)) {
                (*project->context().values.list(FormKind::Page, n, t.appendix))[i].value = QString::fromUtf8(t.value);
                return true;
            }
        return false;
    }
};

void RealFormsTest::previewShowsValuesInTheirCells_data()
{
    QTest::addColumn<int>("declaration");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("shot");
    QTest::newRow("200.00") << 200 << 1 << QStringLiteral("preview_real_200_00_p1");
    QTest::newRow("300.00") << 300 << 1 << QStringLiteral("preview_real_300_00_p1");
}

void RealFormsTest::previewShowsValuesInTheirCells()
{
    QFETCH(int, declaration);
    QFETCH(int, page);
    QFETCH(QString, shot);
    const int index = imported(declaration);
    QVERIFY2(index >= 0, "the shipped program folder has the form imported from its package");
    QVERIFY(project->addDeclaration(index));
    // Positions as the package gives them for page 1.
    const std::vector<Typed> typed =
        declaration == 200
            ? std::vector<Typed>{{0, 1, "iin", "040540001230", {34.59, 35.44, 59, 5}},
                                 {0, 1, "period_quarter", "2", {129.93, 41.28, 4, 5}},
                                 {0, 1, "period_year", "2026", {145.16, 41.28, 19, 5}},
                                 {0, 1, "field_200_00_001_1", "1250000", {27.91, 243.14, 59, 5}}}
            : std::vector<Typed>{{0, 1, "iin", "040540001230", {32.55, 35.07, 59, 5}},
                                 {0, 1, "period_quarter", "3", {134.04, 63.16, 4, 5}},
                                 {0, 1, "period_year", "2026", {148.04, 63.16, 19, 5}},
                                 {0, 1, "field_300_00_001_A", "48500000", {76.96, 204.72, 59, 5}},
                                 {0, 1, "field_300_00_006", "5820000", {77.10, 263.24, 59, 5}}};
    for (const Typed &t : typed)
        QVERIFY2(put(declaration, t), t.field);

    PageRequest req = formPageRequest(project->context(), declaration, 2026, 0, {});
    PreviewWindow preview(project->context(), req);
    preview.resize(1000, 1300);
    preview.show();
    QVERIFY(preview.hq()); // the official page is a 300-dpi blank
    screenshot(&preview, shot.toUtf8().constData());

    // The values alone on white paper of the blank's size: each inside its cell, nothing
    // elsewhere on the page.
    req.page = page;
    req.blankMode = true;
    req.drawImage = false;
    const QImage values = renderPage(project->context(), req, RenderOptions{});
    QCOMPARE(values.width(), int(std::lround(210 * 300 / 25.4)));
    for (const Typed &t : typed)
        QVERIFY2(ink(values, t.cell) > 20, t.field);
    // Every other value (the requisites) inside the box of some field of the page too.
    QImage boxes(values.size(), QImage::Format_RGB32);
    boxes.fill(Qt::black);
    {
        QPainter p(&boxes);
        p.scale(300 / 25.4, 300 / 25.4);
        for (const FieldDef &f : catalogue().fieldDefs(FormKind::Page, declaration, 0))
            if (f.page == page && (f.paperX > 0 || f.paperY > 0))
                p.fillRect(QRectF(f.paperX - 0.5, f.paperY - 0.5, f.paperLength + 1, 6), Qt::white);
    }
    int outside = 0;
    for (int y = 0; y < values.height(); ++y)
        for (int x = 0; x < values.width(); ++x)
            outside += qGray(values.pixel(x, y)) < 128 && qGray(boxes.pixel(x, y)) < 128;
    QCOMPARE(outside, 0);
}

void RealFormsTest::formWindowShowsTheOfficialPage()
{
    const int index = imported(200);
    QVERIFY2(index >= 0, "the shipped program folder has the form imported from its package");
    QVERIFY(project->addDeclaration(index));
    QVERIFY(put(200, {1, 1, "field_200_01_001_A", "1500000", {}}));
    FormWindowHost host(project->context());
    FormWindow *w = host.openForm(FormId::of(200, 1, {}), 2026, {}, 1, false);
    QVERIFY(w);
    w->resize(900, 1000);
    w->show();
    // The page's screen copy behind the inputs instead of a blank drawn from the definitions.
    const auto *blank = w->findChild<QLabel *>(QStringLiteral("imBlank_1"));
    QVERIFY(blank);
    QVERIFY(!blank->pixmap().isNull());
    QCOMPARE(blank->pixmap().width(), int(std::lround(210 * 96 / 25.4)));
    screenshot(w, "form_real_200_01");
    delete w;
}

} // namespace

FORMIA_WIDGET_TEST(RealFormsTest);

#include "real_forms_test.moc"
