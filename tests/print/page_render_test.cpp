// Pages drawn into pictures and PDF: values inside their cells, image lookup, damaged images.
#include "print/gif_support.h"
#include "print/page_image.h"
#include "print/page_output.h"
#include "print/page_renderer.h"
#include "print_fixture.h"

#include <QFile>
#include <QFontInfo>
#include <QProcess>
#include <QStandardPaths>

using namespace formia;
using formia::test::PrintFixture;
using formia::test::valueOf;

namespace {

TEST(PageImageNames, FileNamesOfAppendicesAndAdditionalForms)
{
    // The appendix is written with two digits and the page after a dash, and the key's slashes
    // become commas. For appendix 5 with source 3, the name starts with 03 instead.
    EXPECT_EQ(pageImageFileName(1, {}, {}, 2), QStringLiteral("01-2.gif"));
    EXPECT_EQ(pageImageFileName(2, {}, QStringLiteral("001/002"), 1), QStringLiteral("02.001,002-1.gif"));
    EXPECT_EQ(pageImageFileName(5, QStringLiteral("3"), {}, 1), QStringLiteral("03.1-1.gif"));
}

TEST(PagePixels, RoundHalfToEvenMinusOffset)
{
    // Millimetres become pixels as mm × dpi / 25.4 minus the offset: 25.4 mm at 300 dpi is 300
    // pixels, and 300 − 12 = 288.
    EXPECT_EQ(devicePixel(25.4, 300), 300);
    EXPECT_EQ(devicePixel(25.4, 300, 12), 288);
    // One pixel per millimetre: halves go to the even neighbour.
    EXPECT_EQ(devicePixel(0.5, 25.4), 0);
    EXPECT_EQ(devicePixel(1.5, 25.4), 2);
    EXPECT_EQ(devicePixel(2.5, 25.4), 2);
    // −2.5 rounds to the even −2, and the offset of 1 then gives −3.
    EXPECT_EQ(devicePixel(-2.5, 25.4, 1), -3);
}

TEST(PrintFonts, MetricCompatibleSubstituteIsFound)
{
    // The pixel size is 10 × 300 / 72 = 41.67, rounded to 42.
    const QFont f = printFont(10, 300);
    EXPECT_EQ(QFontInfo(f).family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(f.pixelSize(), 42); // 10 points at 300 dpi
}

TEST(PrintFileNames, PagesSheetsAndLetters)
{
    // When the last two numbers are 1 the sheet part is dropped. Two sheets give a three-digit
    // sheet number, and 1200 widens sheet 12 to four digits; the final flag adds -bw.
    EXPECT_EQ(printFileName(100, 1, {}, 1, 1, 2, 2, true), QStringLiteral("100.01-01-001-bw.gif"));
    EXPECT_EQ(printFileName(100, 1, {}, 2, 1, 1, 1, true), QStringLiteral("100.01-02-bw.gif"));
    EXPECT_EQ(printFileName(100, 2, QStringLiteral("001/002"), 2, 12, 12, 1200, false),
              QStringLiteral("100.02.001,002-B-0012.gif"));
}

using PageImageLookup = PrintFixture;

TEST_F(PageImageLookup, FallbacksAndCaseInsensitiveNames)
{
    // Nothing exists yet, so the first candidate comes back with exists cleared: the folder with
    // the year suffix and the full key.
    PageImageQuery q{100, 2015, 2, QStringLiteral("001/002"), 1};
    bool exists = true;
    QString path = findPageImageFile(*cat, q, &exists);
    EXPECT_FALSE(exists);
    EXPECT_TRUE(path.endsWith(QStringLiteral("Data/FImages/2015/100_2015/02.001,002-1.gif"))) << qPrintable(path);

    // The image of the first line, in the folder without the variant, in other letter case.
    QDir().mkpath(dir.path() + QStringLiteral("/Data/FImages/2015/100"));
    QFile f(dir.path() + QStringLiteral("/Data/FImages/2015/100/02.001-1.GIF"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The file is found even though it sits in the folder without the year, has an upper-case
    // extension and carries only the first line of the key.
    path = findPageImageFile(*cat, q, &exists);
    EXPECT_TRUE(exists);
    EXPECT_TRUE(path.endsWith(QStringLiteral("/100/02.001-1.GIF"))) << qPrintable(path);

    // A key ending in a capital Latin letter falls back to the key without the letters.
    q.lineKey = QStringLiteral("001A");
    path = findPageImageFile(*cat, q, &exists);
    EXPECT_TRUE(exists);

    // An appendix that borrows the pages of another.
    const QStringList names = pageImageCandidates(*cat, {100, 2015, 1, {}, 2});
    // Without a source form the first candidate is the appendix's own page; with sourceForm 4 it
    // becomes 04.1-2.gif.
    EXPECT_EQ(names.front(), QStringLiteral("Data/FImages/2015/100_2015/01-2.gif"));
    pril().sourceForm = QStringLiteral("4");
    EXPECT_EQ(pageImageCandidates(*cat, {100, 2015, 1, {}, 2}).front(),
              QStringLiteral("Data/FImages/2015/100_2015/04.1-2.gif"));
}

using PageRender = PrintFixture;

bool dark(QRgb c)
{
    // A pixel counts as ink when its grey level is below 160.
    return qGray(c) < 160;
}

// Every dark pixel of the rendered page lies in the rectangle of some item, and every non-blank
// cell has dark pixels.
TEST_F(PageRender, ValuesLandInsideTheirCellsAt300Dpi)
{
    // writeBlank puts a page image in place, so the render should report no problem. The copy
    // offsets below shift page 1's values by 0.7 and −0.3 mm.
    writeBlank(QStringLiteral("01-1.gif"));
    add("N", 10, 20, 30, QStringLiteral("-1234,5")).alignment = QStringLiteral("R");
    cat->fieldDefs(FormKind::Page, 100, 1).back().decimals = 2;
    add("D", 8, 20, 45, QStringLiteral("15.03.2024"));
    add("T", 6, 20, 60, QStringLiteral("Жук W8"));
    FieldDef &box = add("T", 30, 20, 75, QStringLiteral("Товарищество Восток"));
    box.printInCells = false;
    box.paperLength = 80;
    FieldDef &col = add("N", 4, 120, 100);
    col.alignment = QStringLiteral("R");
    col.isColumn = col.perSheet = true;
    valueOf(context, col).values = {QString(), "1", "22", "333"};
    pril().copyDx = QStringLiteral("0/0,7/");
    pril().copyDy = QStringLiteral("0/-0,3/");

    QString problem;
    RenderOptions o;
    const QImage img = renderPage(context, req, o, &problem);
    ASSERT_TRUE(problem.isEmpty()) << qPrintable(problem);
    // The options use the default dpi, giving a portrait A4 at 300 dpi.
    ASSERT_EQ(img.size(), QSize(2480, 3508));
    const PageLayout layout = layOutPage(context, req, settings);
    // Converts a layout rectangle to pixels through devicePixel, so cell edges follow its
    // half-to-even rounding.
    auto px = [](const QRectF &r) {
        return QRect(QPoint(devicePixel(r.left(), 300), devicePixel(r.top(), 300)),
                     QPoint(devicePixel(r.right(), 300), devicePixel(r.bottom(), 300)));
    };
    int inked = 0;
    // Only cells with visible characters must show ink; blank cells and boxes are skipped in this
    // pass.
    for (const PageItem &it : layout.items) {
        if (it.kind != PageItem::Cell || it.text.trimmed().isEmpty())
            continue;
        const QRect r = px(it.rect);
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += dark(img.pixel(x, y));
        EXPECT_GT(n, 20) << qPrintable(it.text) << " at " << it.rect.x() << "," << it.rect.y();
        ++inked;
    }
    // The non-blank cells are 7 from "-   123450", 8 from the date, 5 from the six cells of "Жук
    // W8" without its space, and 1 + 2 + 3 from the column's lines.
    EXPECT_EQ(inked, 7 + 8 + 5 + 6);
    // Builds a mask of every item rectangle, boxes included; any dark pixel outside it counts as
    // stray ink.
    QImage allowed(img.size(), QImage::Format_Grayscale8);
    allowed.fill(0);
    for (const PageItem &it : layout.items) {
        const QRect r = px(it.rect).intersected(allowed.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill_n(allowed.scanLine(y) + r.left(), r.width(), 1);
    }
    // No stray pixels are allowed, so no value spills past its rectangle, not even the offset
    // ones.
    int stray = 0;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            stray += dark(line[x]) && !allowed.constScanLine(y)[x];
    }
    EXPECT_EQ(stray, 0);
}

TEST_F(PageRender, ColourAreaWithoutTheImage)
{
    add("N", 3, 20, 30, QStringLiteral("7"));
    pril().blankDx = QStringLiteral("10/");
    pril().blankDy = QStringLiteral("10/");
    req.blankMode = false;
    RenderOptions o;
    o.dpi = 96;
    QString problem;
    const QImage img = renderPage(context, req, o, &problem);
    EXPECT_TRUE(problem.isEmpty());
    EXPECT_EQ(img.size(), QSize(794, 1123)); // A4 at 96 dpi
    // A 10 mm margin is about 37.8 pixels at 96 dpi, so pixel 5,5 lies in the white margin.
    EXPECT_EQ(img.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(300, 600), qRgb(0xE0, 0xFF, 0xE0)); // the declaration's colour
    EXPECT_EQ(img.pixel(60, 60), qRgb(51, 51, 51));         // a corner square of forms above 9
}

TEST_F(PageRender, MissingDamagedAndHugeImagesGiveANoteNotACrash)
{
    add("N", 3, 20, 30, QStringLiteral("7"));
    QString problem;
    RenderOptions o;
    o.dpi = 96;
    // No image file exists yet, but the render still returns a page and fills in the note.
    QImage img = renderPage(context, req, o, &problem);
    EXPECT_TRUE(problem.startsWith(QStringLiteral("Изображение бланка не найдено:"))) << qPrintable(problem);
    EXPECT_FALSE(img.isNull());

    QDir().mkpath(imageFolder());
    QFile f(imageFolder() + QStringLiteral("01-1.gif"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A GIF signature followed by too few bytes is reported as damaged.
    f.write("GIF89a\x01\x00");
    f.close();
    img = renderPage(context, req, o, &problem);
    EXPECT_TRUE(problem.startsWith(QStringLiteral("Изображение бланка повреждено:"))) << qPrintable(problem);

    // A header that claims 65535 × 65535 pixels.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("GIF89a\xff\xff\xff\xff\xf7\x00\x00", 13) + QByteArray(768, '\0') +
            QByteArray(",\0\0\0\0\xff\xff\xff\xff\0\x08\x02\x4c\x01\0;", 16));
    f.close();
    QString why;
    // loadPageImage returns a null image with a reason, and renderPage reports a problem for the
    // same file.
    EXPECT_TRUE(loadPageImage(f.fileName(), &why).isNull());
    EXPECT_FALSE(why.isEmpty());
    img = renderPage(context, req, o, &problem);
    EXPECT_FALSE(problem.isEmpty());
}

TEST_F(PageRender, GifRoundTrip)
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::white);
    // One dark blue pixel on white must come back with exactly the same colour after the GIF round
    // trip.
    img.setPixel(3, 4, qRgb(0, 0, 128));
    const QString path = dir.path() + QStringLiteral("/p.gif");
    ASSERT_TRUE(savePagePicture(img, path));
    QImage back(path);
    ASSERT_EQ(back.size(), img.size());
    EXPECT_EQ(back.pixel(3, 4), qRgb(0, 0, 128));
    EXPECT_EQ(back.pixel(0, 0), qRgb(255, 255, 255));
    // Writing into a folder that does not exist returns false.
    EXPECT_FALSE(writeGif(img, dir.path() + QStringLiteral("/no/such/folder/p.gif")));
}

TEST_F(PageRender, PdfHasTheBlankAndSelectableValues)
{
    // The check needs the poppler command-line tools and is skipped without them.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftotext.isEmpty() || pdftoppm.isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    writeBlank(QStringLiteral("01-1.gif"));
    writeBlank(QStringLiteral("01-2.gif"));
    FieldDef &name = add("T", 30, 20, 75, QStringLiteral("Товарищество Восток"));
    name.printInCells = false;
    name.paperLength = 80;
    add("N", 6, 20, 30, QStringLiteral("987654")).alignment = QStringLiteral("R");
    add("N", 3, 20, 40, QStringLiteral("55")).page = 2;
    // Requests for pages 1 and 2 of the same appendix go into one PDF.
    std::vector<PageRequest> pages{req, req};
    pages[1].page = 2;
    const QString pdf = dir.path() + QStringLiteral("/100.01.pdf");
    QString error;
    ASSERT_TRUE(writePagesPdf(context, pages, RenderOptions{}, pdf, &error)) << qPrintable(error);

    QProcess text;
    text.start(pdftotext, {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    // Spaces are removed because values drawn cell by cell may come out separated in the extracted
    // text.
    QString compact = out;
    compact.remove(QLatin1Char(' '));
    // The box text is checked upper-cased, as the layout prints it.
    EXPECT_TRUE(out.contains(QStringLiteral("ТОВАРИЩЕСТВО ВОСТОК"))) << qPrintable(out);
    EXPECT_TRUE(compact.contains(QStringLiteral("987654"))) << qPrintable(out);
    EXPECT_TRUE(compact.contains(QStringLiteral("55"))) << qPrintable(out);

    QProcess ppm;
    // pdftoppm at 20 dpi writes one PNG per page, so pg-2.png exists only when the PDF has a
    // second page.
    ppm.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"), pdf,
                         dir.path() + QStringLiteral("/pg")});
    ASSERT_TRUE(ppm.waitForFinished(60000));
    EXPECT_EQ(ppm.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/pg-2.png")));
}

} // namespace

#include "print/print_job.h"

namespace {

using PrintJobs = PrintFixture;

TEST_F(PrintJobs, SheetCountImageCheckAndFiles)
{
    FieldDef &col = add("N", 3, 20, 40);
    col.isColumn = col.perSheet = true;
    valueOf(context, col).values = {QString(), "1", "", "", "4"}; // line 4 is on sheet 2 of three lines
    FieldDef &sheetField = add("N", 3, 20, 30);
    sheetField.perSheet = true;
    valueOf(context, sheetField).values = {QString(), "a", "b"};
    EXPECT_EQ(formSheetCount(context, 100, 1, {}, 3), 2);
    // Index 1 is sheetField, the second field added.
    valueOf(context, cat->fieldDefs(FormKind::Page, 100, 1)[1]).values = {QString(), "", "", "c"};
    EXPECT_EQ(formSheetCount(context, 100, 1, {}, 3), 3);
    const PageRequest form = formPageRequest(context, 100, 2015, 1, {});
    EXPECT_EQ(form.linesPerSheet, 3);
    EXPECT_EQ(form.sheetCount, 3);

    // Only page 1's blank exists, at 794 × 1123, so page 2's image is reported missing.
    writeBlank(QStringLiteral("01-1.gif"), QSize(794, 1123));
    QStringList missing = missingPageImages(*cat, 100, 2015, 1, {});
    ASSERT_EQ(missing.size(), 1);
    EXPECT_TRUE(missing[0].endsWith(QStringLiteral("01-2.gif")));
    QString caption;
    // The list text starts with a heading and CRLF and sets the caption. An empty list gives a
    // confirmation, or an empty string when the flag is set.
    EXPECT_TRUE(missingImagesText(missing, false, &caption)
                    .startsWith(QStringLiteral("Отсутствуют изображения форм. Файлы:\r\n")));
    EXPECT_EQ(caption, QStringLiteral("Отсутствуют изображения"));
    EXPECT_EQ(missingImagesText({}, false, &caption), QStringLiteral("Все изображения присутствуют."));
    EXPECT_TRUE(missingImagesText({}, true, &caption).isEmpty());

    const QString out = dir.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    PrintRange range;
    range.lastSheet = 2;
    // Sheets 1 and 2 of page 1 go into separate files named in printFileName's pattern.
    const QStringList files = printRangeToFiles(context, form, range, {}, out);
    ASSERT_EQ(files.size(), 2);
    EXPECT_TRUE(files[0].endsWith(QStringLiteral("/100.01-01-001-bw.gif")));
    EXPECT_TRUE(files[1].endsWith(QStringLiteral("/100.01-01-002-bw.gif")));
    // Each side is 40 pixels smaller, matching the 20-pixel border that blankStrips cuts from
    // every edge in StripsOfTallPictures.
    EXPECT_EQ(QImage(files[0]).size(), QSize(794 - 40, 1123 - 40));
}

} // namespace

#include "common/messages.h"
#include "print/print_texts.h"

namespace {

TEST(PrintTexts, CaptionsAndJobTitles)
{
    // An empty key names the form, "000" its additional form, one key a line, and several keys
    // lines joined by a comma.
    const struct {
        const char *key, *caption, *job;
    } cases[] = {
        {"", "Предварительный просмотр - Форма 100.01", "Форма 100.01"},
        {"000", "Предварительный просмотр - Дополнительная форма к форме 100.01", "Форма 100.01.000"},
        {"005", "Предварительный просмотр - Дополнительная форма к строке 100.01.005", "Форма 100.01.005"},
        {"005/006", "Предварительный просмотр - Дополнительная форма к строкам 100.01.005, 006",
         "Форма 100.01.005, 006"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(previewCaption(100, 1, QString::fromUtf8(c.key)), QString::fromUtf8(c.caption));
        EXPECT_EQ(printJobTitle(100, 1, QString::fromUtf8(c.key), false), QString::fromUtf8(c.job));
    }
    // With the flag set the title is in English, with the form padded to three digits and the
    // appendix to two.
    EXPECT_EQ(printJobTitle(1, 0, {}, true), QStringLiteral("Form 001.00"));
    EXPECT_EQ(pageLetter(2), QStringLiteral("B"));
}

using PrintMessages = PrintFixture;

TEST_F(PrintMessages, NoCoordinatesToldOncePerRun)
{
    // A field at 0,0 leaves the page without print coordinates.
    add("N", 3, 0, 0, QStringLiteral("1"));
    RecordingMessages rec;
    ScopedMessages scope(&rec);
    resetNoPrintCoordinatesMessage();
    const PageLayout l = layOutPage(context, req, settings);
    // The message is shown at most once until resetNoPrintCoordinatesMessage, and never while
    // printing.
    EXPECT_FALSE(tellNoPrintCoordinates(l, req, true)); // not while printing
    EXPECT_TRUE(tellNoPrintCoordinates(l, req, false));
    EXPECT_FALSE(tellNoPrintCoordinates(l, req, false));
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].caption, QStringLiteral("Нет координат печати"));
    resetNoPrintCoordinatesMessage();
    // Form 1001 gets no message even right after a reset.
    req.formN = 1001;
    EXPECT_FALSE(tellNoPrintCoordinates(l, req, false));

    // The result follows the blank image: false without it, true once it is written, and false for
    // form 10.
    EXPECT_FALSE(useHqPreview(*cat, 100, 2015, 1, {}));
    writeBlank(QStringLiteral("01-1.gif"), QSize(20, 20));
    EXPECT_TRUE(useHqPreview(*cat, 100, 2015, 1, {}));
    EXPECT_FALSE(useHqPreview(*cat, 10, 2015, 1, {}));
}

} // namespace

#include "print/print_job.h"

namespace {

TEST(PrintJob, StripsOfTallPictures)
{
    // One sheet high: a single strip without the border.
    auto s = blankStrips(QSize(800, 1000), 1000, 20);
    // A picture one sheet high becomes a single strip inset by the 20-pixel border: 800 − 40 by
    // 1000 − 40.
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0], QRect(20, 20, 760, 960));
    // Two and a half sheets: strips start 6 pixels below the end of the previous one.
    s = blankStrips(QSize(800, 2500), 1000, 0);
    // The strips start at 0, 1006 and 2012; the last one keeps the remaining 2500 − 2012 = 488
    // rows.
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[1], QRect(0, 1006, 800, 1000));
    EXPECT_EQ(s[2], QRect(0, 2012, 800, 488));
}

TEST(PrintJob, CopyDBorderAndFolderQuestions)
{
    QTemporaryDir dir;
    // Without CopyD.txt the border is 20; a file holding 12 and CRLF sets it to 12.
    EXPECT_EQ(copyDBorder(dir.path()), 20);
    QFile f(dir.path() + QStringLiteral("/CopyD.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("12\r\n");
    f.close();
    EXPECT_EQ(copyDBorder(dir.path()), 12);

    RecordingMessages rec;
    ScopedMessages scope(&rec);
    const QString folder = dir.path() + QStringLiteral("/out");
    // Answering No returns false and leaves the folder uncreated.
    rec.answers = {Answer::No};
    EXPECT_FALSE(printFolderReady(folder, nullptr));
    EXPECT_FALSE(QDir(folder).exists());
    rec.answers = {Answer::Yes};
    // The first Yes answers the missing-folder question and creates the folder. The confirmed flag
    // then carries over: the next Yes answers the print-to-file question, and after it a further
    // call asks nothing.
    bool confirmed = false;
    EXPECT_TRUE(printFolderReady(folder, &confirmed));
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_EQ(rec.shown.back().caption, QStringLiteral("Папка не существует"));
    rec.answers = {Answer::Yes};
    EXPECT_TRUE(printFolderReady(folder, &confirmed));
    EXPECT_EQ(rec.shown.back().caption, QStringLiteral("Печать в файл"));
    const size_t asked = rec.shown.size();
    EXPECT_TRUE(printFolderReady(folder, &confirmed)); // once per job
    EXPECT_EQ(rec.shown.size(), asked);
}

} // namespace
