// The preview window and the print dialog over forms of the demo program folder: paging and
// counters, blank mode, the data offsets, the dialog's choices and what is kept after it, print
// jobs into a PDF printer and to GIF files, printing without preview, and a PDF of the form.
#include "demo_folder.hpp"

#include "print/page_output.h"
#include "print/print_adjustments.h"
#include "print/widgets/preview_window.h"
#include "print/widgets/print_dialog.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

using namespace formia;
using namespace formia::test;

namespace {

// The pages of a PDF written by Qt (its page objects are not compressed).
int pdfPages(const QString &path)
{
    // -1 tells an unreadable file apart from a PDF with zero pages.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // Page objects are counted. [^s] skips the /Pages tree node.
    return int(QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

// Typing as a keyboard does, letters of any alphabet included.
void type(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        // Qt key codes for letters equal upper-case ASCII, and digits map from Key_0. Other
        // characters, Cyrillic included, go as Key_unknown and arrive only through the event text.
        const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : c.unicode() < 128 ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

class PreviewTest : public DemoFolder {
protected:
    PageRequest form910()
    {
        EXPECT_TRUE(project->addDeclaration(declarationIndex(910)));
        for (FieldDef &f : catalogue().fieldDefs(FormKind::Page, 910, 0))
            if (f.lineNo == QLatin1String("001") && f.letter.isEmpty())
                f.value = QStringLiteral("48500000");
        return formPageRequest(catalogue(), 910, 2025, 0, {});
    }
    // Finds the label by object name; a wrong name gives a null pointer and crashes the test.
    QString counter(PreviewWindow &w, const char *name) { return w.findChild<QLabel *>(QString::fromLatin1(name))->text(); }
};

TEST_F(PreviewTest, PagesCountersMouseAndPdf)
{
    PreviewWindow preview(form910());
    preview.show();
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("Предварительный просмотр - Форма 910.00"));
    EXPECT_TRUE(preview.hq()); // 300-dpi blanks of a form after 2009
    EXPECT_EQ(counter(preview, "st_PageN"), QStringLiteral("Страница: 1 из 2"));
    EXPECT_FALSE(preview.action("PrevPageCmd")->isEnabled());
    // Calling the command directly bypasses the disabled action, so this checks that the method
    // guards itself.
    preview.prevPageCmd(); // not before the first page
    EXPECT_EQ(preview.request().page, 1);
    screenshot(&preview, "preview_910_p1");
    preview.nextPageCmd();
    EXPECT_EQ(preview.request().page, 2);
    EXPECT_FALSE(preview.action("NextPageCmd")->isEnabled());
    preview.nextPageCmd(); // not beyond the last
    EXPECT_EQ(preview.request().page, 2);
    // A double click shows the next page, page 1 after the last; with Shift the previous one.
    QTest::mouseDClick(preview.pageView(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_EQ(preview.request().page, 1);
    QTest::mouseDClick(preview.pageView(), Qt::LeftButton, Qt::ShiftModifier, QPoint(50, 50));
    // Backwards there is no wrap: from page 1, Shift+double-click stays on page 1.
    EXPECT_EQ(preview.request().page, 1);
    // In the 300-dpi preview the blank stays.
    preview.copyCmd();
    EXPECT_TRUE(preview.blankMode());
    const QString pdf = dir.filePath(QStringLiteral("910.pdf"));
    ASSERT_TRUE(preview.savePdfCmd(pdf));
    EXPECT_EQ(pdfPages(pdf), 2);
}

TEST_F(PreviewTest, AdditionalFormsCountSheetsAsPagesWithLetters)
{
    ASSERT_TRUE(project->addDeclaration(declarationIndex(200)));
    // Appendix 1 for row 001 of form 200 is a sheet-based additional form.
    PreviewWindow preview(formPageRequest(catalogue(), 200, 2025, 1, QStringLiteral("001")));
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("Предварительный просмотр - Дополнительная форма к строке 200.01.001"));
    // Sheets here are counted with letters, and the page counter moves to a second label.
    EXPECT_EQ(counter(preview, "st_PageN"), QStringLiteral("Лист: A из B"));
    EXPECT_TRUE(counter(preview, "st_ListN").startsWith(QStringLiteral("Страница: 1 из ")));
    // In sheet mode the two tooltips trade meanings: the page command steps sheets and the list
    // command steps pages.
    EXPECT_EQ(preview.action("NextPageCmd")->toolTip(), QStringLiteral("Следующий лист"));
    EXPECT_EQ(preview.action("NextListCmd")->toolTip(), QStringLiteral("Следующая страница"));
}

TEST_F(PreviewTest, PrintDialogChoicesOffsetsAndKeys)
{
    PrintDialogInput in;
    in.formN = 100;
    in.appendix = 1;
    in.page = 2;
    in.pageCount = 2;
    in.sheet = 3;
    in.sheetCount = 4;
    in.hasSheets = true;
    in.blankMode = false;
    // A negative dx appears as a left offset of 1.5 with right at 0.
    in.dx = -1.5;
    in.marginsLeft = {10, 12.5};
    {
        PrintDialog d(in);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Печать на бланке"));
        auto *left = d.findChild<QDoubleSpinBox *>(QStringLiteral("e_Left"));
        auto *right = d.findChild<QDoubleSpinBox *>(QStringLiteral("e_Right"));
        EXPECT_EQ(left->value(), 1.5);
        EXPECT_EQ(right->value(), 0);
        // "." and "б" are typed as the decimal comma; letters are refused.
        right->setFocus();
        right->selectAll();
        // "б" becomes the decimal comma and "x" is refused, giving 2,5.
        type(right, QStringLiteral("2бx5"));
        EXPECT_EQ(right->text(), QStringLiteral("2,5"));
        emit right->editingFinished();
        // Finishing the right offset clears the left one. Right is the positive direction, so dx =
        // 2.5.
        EXPECT_EQ(left->value(), 0);
        EXPECT_EQ(d.result().dx, 2.5);
        // By default all pages and all sheets are chosen: pages up to 2, sheets 1 to 4.
        EXPECT_EQ(d.result().range.lastPage, 2);
        EXPECT_EQ(d.result().range.firstSheet, 1);
        EXPECT_EQ(d.result().range.lastSheet, 4);
        d.findChild<QRadioButton *>(QStringLiteral("rb_CurPage"))->setChecked(true);
        d.findChild<QRadioButton *>(QStringLiteral("rb_CurSheet"))->setChecked(true);
        d.findChild<QSpinBox *>(QStringLiteral("e_Copies"))->setValue(3);
        auto *grid = d.findChild<QTableWidget *>(QStringLiteral("g_Margins"));
        // The rows are pages and column 1 holds left margins, shown with two decimals: 12.5
        // becomes "12,50".
        EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("12,50"));
        EXPECT_FALSE(d.result().marginsChanged);
        // Column 2 holds top margins. Editing page 2's cell gives {0, 7.5}, with the untouched
        // page 1 at 0.
        grid->item(1, 2)->setText(QStringLiteral("7,5"));
        const PrintDialogResult r = d.result();
        EXPECT_EQ(r.range.copies, 3);
        EXPECT_EQ(r.range.firstPage, 2);
        EXPECT_EQ(r.range.lastPage, 2);
        EXPECT_EQ(r.range.firstSheet, 3);
        EXPECT_EQ(r.range.lastSheet, 3);
        EXPECT_TRUE(r.marginsChanged);
        EXPECT_EQ(r.marginsTop, (std::vector<double>{0, 7.5}));
        screenshot(&d, "print_dialog_on_paper");
    }
    // One page, no sheets, over the blank: nothing to choose, nothing to adjust.
    in.pageCount = 1;
    // With a single page and no sheets, the range choices are disabled and only the blank-mode
    // note shows.
    in.page = in.sheet = in.sheetCount = 1;
    in.hasSheets = false;
    in.blankMode = true;
    PrintDialog d(in);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Печать формы"));
    EXPECT_FALSE(d.findChild<QRadioButton *>(QStringLiteral("rb_AllPages"))->isEnabled());
    EXPECT_TRUE(d.findChild<QRadioButton *>(QStringLiteral("rb_CurPage"))->isChecked());
    EXPECT_FALSE(d.findChild<QRadioButton *>(QStringLiteral("rb_CurSheet"))->isEnabled());
    EXPECT_TRUE(d.findChild<QTableWidget *>(QStringLiteral("g_Margins"))->isHidden());
    EXPECT_FALSE(d.findChild<QLabel *>(QStringLiteral("l_BlankInfo"))->isHidden());
    screenshot(&d, "print_dialog");
}

TEST_F(PreviewTest, DialogEditsAreKeptOnlyWhenConfirmedAndSavedOnClose)
{
    const PageRequest form = form910();
    FormAdjustments adj = adjustmentsOf(catalogue(), 910, 0, {});
    ASSERT_TRUE(adj.found());
    // Kept as text to prove that a rejected dialog leaves the stored blank margins untouched.
    const QString before = *adj.blankDY;
    int printed = 0;
    PrintSettings stored;
    {
        PreviewSetup setup;
        setup.settings.portraitDX = 1;
        PreviewWindow preview(form, setup);
        preview.printed = [&] { ++printed; };
        preview.settingsChanged = [&](const PrintSettings &s) { stored = s; };
        // Sets the top margin of page 1 to 9 and the left offset to 2, which the dialog turns into
        // dx = -2.
        auto editMargins = [](PrintDialog &d) {
            d.findChild<QTableWidget *>(QStringLiteral("g_Margins"))->item(0, 2)->setText(QStringLiteral("9"));
            auto *left = d.findChild<QDoubleSpinBox *>(QStringLiteral("e_Left"));
            left->setValue(2);
            emit left->editingFinished();
        };
        // A rejected dialog prints nothing and keeps neither margins nor offsets.
        preview.runDialog = [&](PrintDialog &d) {
            editMargins(d);
            return int(QDialog::Rejected);
        };
        EXPECT_FALSE(preview.printCmd());
        EXPECT_EQ(*adj.blankDY, before);
        EXPECT_EQ(printed, 0);
        EXPECT_EQ(preview.settings().portraitDX, 1);

        const QString pdf = dir.filePath(QStringLiteral("printer.pdf"));
        preview.printer().setOutputFileName(pdf);
        preview.runDialog = [&](PrintDialog &d) {
            editMargins(d);
            d.findChild<QSpinBox *>(QStringLiteral("e_Copies"))->setValue(2);
            return int(QDialog::Accepted);
        };
        // Once accepted, the margin goes into the adjustments and the offset into settings,
        // reported through settingsChanged.
        EXPECT_TRUE(preview.printCmd());
        EXPECT_EQ(printed, 1);
        EXPECT_EQ(pageMargins(*adj.blankDY, 1)[0], 9);
        EXPECT_EQ(stored.portraitDX, -2);
        // Two pages times two copies gives four PDF pages.
        EXPECT_EQ(pdfPages(pdf), 4); // two pages, two copies
        EXPECT_TRUE(preview.adjustmentsChanged());
    }
    // Closing wrote the appendix list: it reads back with the new margin.
    catalogue().appendices(910).clear();
    ASSERT_TRUE(catalogue().loadAppendices(910, 2025));
    EXPECT_EQ(pageMargins(adjustmentsOf(catalogue(), 910, 0, {}).blankDY[0], 1)[0], 9);
}

TEST_F(PreviewTest, DataOffsetButtonsAndPrintToFiles)
{
    PreviewSetup setup;
    setup.printFolder = dir.filePath(QStringLiteral("out"));
    PreviewWindow preview(form910(), setup);
    preview.show();
    QWidget *up = preview.findChild<QWidget *>(QStringLiteral("b_Up"));
    // The offset buttons stay hidden until OffsetsCmd shows them; processEvents lets the show take
    // effect.
    EXPECT_FALSE(up->isVisible());
    preview.action("OffsetsCmd")->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(up->isVisible());
    // With Shift a step is 5 units, so -1 becomes -5 on copyDY for page 1.
    preview.shiftData(0, -1, Qt::ShiftModifier);
    // With Control a step is 0.1, so copyDX for page 1 becomes 0.1.
    preview.shiftData(1, 0, Qt::ControlModifier);
    const FormAdjustments adj = adjustmentsOf(catalogue(), 910, 0, {});
    EXPECT_EQ(pageListNumber(*adj.copyDY, 1), -5);
    EXPECT_NEAR(pageListNumber(*adj.copyDX, 1), 0.1, 1e-9);
    EXPECT_TRUE(preview.adjustmentsChanged());

    preview.runDialog = [](PrintDialog &d) {
        d.findChild<QPushButton *>(QStringLiteral("b_ToFile"))->click();
        // The hook reports acceptance only if the To-file button set toFile.
        return d.result().toFile ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    // The print folder does not exist yet, and the preview asks before creating it.
    msgs.answers = {Answer::Yes}; // create the folder
    EXPECT_TRUE(preview.printCmd());
    // One GIF per page, named form.page-page number-bw.gif.
    EXPECT_TRUE(QFileInfo::exists(setup.printFolder + QStringLiteral("/910.00-01-bw.gif")));
    EXPECT_TRUE(QFileInfo::exists(setup.printFolder + QStringLiteral("/910.00-02-bw.gif")));
    EXPECT_TRUE(msgs.texts().join(QLatin1Char('\n')).contains(QStringLiteral("Изображения сохранены в")));
}

TEST_F(PreviewTest, PrintWithoutPreviewTakesEverySheet)
{
    ASSERT_TRUE(project->addDeclaration(declarationIndex(200)));
    // 200.02 is kept by sheets: values on sheet 2 make two of them.
    for (FieldDef &f : catalogue().fieldDefs(FormKind::Page, 200, 2))
        if (f.perSheet && !f.isColumn) {
            // Index 0 is left empty; values on indexes 1 and 2 make the form two sheets long.
            f.values = {QString(), QStringLiteral("1"), QStringLiteral("2")};
            break;
        }
    const PageRequest form = formPageRequest(catalogue(), 200, 2025, 2, {});
    ASSERT_EQ(form.sheetCount, 2);
    PreviewWindow preview(form);
    preview.setPrintWithoutPreview(true);
    const QString pdf = dir.filePath(QStringLiteral("all.pdf"));
    preview.printer().setOutputFileName(pdf);
    // Printing without preview must not open the dialog, so reaching this hook fails the test.
    preview.runDialog = [](PrintDialog &) {
        ADD_FAILURE() << "no dialog when printing without preview";
        return int(QDialog::Rejected);
    };
    EXPECT_TRUE(preview.printCmd());
    // Every sheet is printed, so the PDF has each page once per sheet: pages × 2.
    EXPECT_EQ(pdfPages(pdf), preview.pageCount() * 2);
}

} // namespace
