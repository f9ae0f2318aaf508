// The preview window and the print dialog over forms of the demo program folder: paging and
// counters, blank mode, the data offsets, the dialog's choices and what is kept after it, print
// jobs into a PDF printer and to GIF files, printing without preview, and a PDF of the form.
#include "demo_folder.h"

#include "print/page_output.h"
#include "print/print_adjustments.h"
#include "print/widgets/preview_window.h"
#include "print/widgets/print_dialog.h"

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QKeyEvent>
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
    // Returns -1 when the file cannot be opened. Reading the bytes as Latin-1 keeps one character
    // per byte, so binary streams cannot break the text. The pattern needs a character other than
    // "s" after "/Page", so it counts page objects but not the "/Type /Pages" tree node.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

// Typing as a keyboard does, letters of any alphabet included.
void type(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        // Only a key press is sent, with the character as its text. Digits map to Qt::Key_0
        // onward, ASCII letters to their upper-case code, which is the Qt key of that letter, and
        // anything else to Qt::Key_unknown, so the widget must take the character from the text.
        // In "2бx5", '2' gives Qt::Key_2, 'б' gives Qt::Key_unknown with text "б", and 'x' gives
        // Qt::Key_X.
        const int key = c.isDigit()         ? Qt::Key_0 + c.digitValue()
                        : c.unicode() < 128 ? int(c.toUpper().unicode())
                                            : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

class PreviewTest : public DemoFolder {
    Q_OBJECT
private slots:
    void pagesCountersMouseAndPdf();
    void additionalFormsCountSheetsAsPagesWithLetters();
    void printDialogChoicesOffsetsAndKeys();
    void dialogEditsAreKeptOnlyWhenConfirmedAndSavedOnClose();
    void dataOffsetButtonsAndPrintToFiles();
    void printWithoutPreviewTakesEverySheet();

protected:
    // Adds declaration 910 and writes 48500000 into every field of line "001" that has no letter.
    // The value list is indexed by the same position as the catalogue's field definitions. The
    // request is for appendix 0 of the 2025 form with no additional key.
    PageRequest form910()
    {
        if (!project->addDeclaration(declarationIndex(910)))
            QTest::qFail("910.00 was not added", __FILE__, __LINE__);
        const auto &list = catalogue().fieldDefs(FormKind::Page, 910, 0);
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].lineNo == QLatin1String("001") && list[i].letter.isEmpty())
                (*project->context().values.list(FormKind::Page, 910, 0))[i].value = QStringLiteral("48500000");
        return formPageRequest(project->context(), 910, 2025, 0, {});
    }
    QString counter(PreviewWindow &w, const char *name)
    {
        // The label with that object name must exist, since the found pointer is used directly.
        return w.findChild<QLabel *>(QString::fromLatin1(name))->text();
    }
};

void PreviewTest::pagesCountersMouseAndPdf()
{
    PreviewWindow preview(project->context(), form910());
    preview.show();
    QCOMPARE(preview.windowTitle(), QStringLiteral("Предварительный просмотр - Форма 910.00"));
    QVERIFY(preview.hq()); // 300-dpi blanks of a form after 2009
    QCOMPARE(counter(preview, "st_Resolution").trimmed(), QStringLiteral("300 dpi"));
    QCOMPARE(counter(preview, "st_PageN"), QStringLiteral("Страница: 1 из 2"));
    QVERIFY(!preview.action("PrevPageCmd")->isEnabled());
    preview.prevPageCmd(); // not before the first page
    QCOMPARE(preview.request().page, 1);
    screenshot(&preview, "preview_910_p1");
    preview.nextPageCmd();
    QCOMPARE(preview.request().page, 2);
    QVERIFY(!preview.action("NextPageCmd")->isEnabled());
    preview.nextPageCmd(); // not beyond the last
    QCOMPARE(preview.request().page, 2);
    // A double click shows the next page, page 1 after the last; with Shift the previous one.
    QTest::mouseDClick(preview.pageView(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QCOMPARE(preview.request().page, 1);
    // From page 1 the Shift double click leaves page 1: going back does not wrap round, while
    // going forward wraps from the last page.
    QTest::mouseDClick(preview.pageView(), Qt::LeftButton, Qt::ShiftModifier, QPoint(50, 50));
    QCOMPARE(preview.request().page, 1);
    // In the 300-dpi preview the blank stays.
    preview.copyCmd();
    QVERIFY(preview.blankMode());
    // The PDF holds two pages, one per page of the form, matching the counter.
    const QString pdf = dir->filePath(QStringLiteral("910.pdf"));
    QVERIFY(preview.savePdfCmd(pdf));
    QCOMPARE(pdfPages(pdf), 2);
}

void PreviewTest::additionalFormsCountSheetsAsPagesWithLetters()
{
    QVERIFY(project->addDeclaration(declarationIndex(200)));
    // Appendix 1 with additional key "001" gives the title ending in 200.01.001. The main counter
    // shows sheets by letter and st_ListN shows pages. The tool tips show that NextPageCmd steps
    // through sheets and NextListCmd through pages.
    PreviewWindow preview(project->context(), formPageRequest(project->context(), 200, 2025, 1, QStringLiteral("001")));
    QCOMPARE(preview.windowTitle(),
             QStringLiteral("Предварительный просмотр - Дополнительная форма к строке 200.01.001"));
    QCOMPARE(counter(preview, "st_PageN"), QStringLiteral("Лист: A из B"));
    QVERIFY(counter(preview, "st_ListN").startsWith(QStringLiteral("Страница: 1 из ")));
    QCOMPARE(preview.action("NextPageCmd")->toolTip(), QStringLiteral("Следующий лист"));
    QCOMPARE(preview.action("NextListCmd")->toolTip(), QStringLiteral("Следующая страница"));
}

void PreviewTest::printDialogChoicesOffsetsAndKeys()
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
    in.dx = -1.5;
    in.marginsLeft = {10, 12.5};
    {
        PrintDialog d(in);
        QCOMPARE(d.windowTitle(), QStringLiteral("Печать на бланке"));
        auto *left = d.findChild<QDoubleSpinBox *>(QStringLiteral("e_Left"));
        auto *right = d.findChild<QDoubleSpinBox *>(QStringLiteral("e_Right"));
        // One signed offset lies behind the two boxes. A dx of -1.5 shows as 1.5 in e_Left with
        // e_Right at 0. Entering 2,5 in e_Right then zeroes e_Left and makes dx +2.5.
        QCOMPARE(left->value(), 1.5);
        QCOMPARE(right->value(), 0);
        // "." and "б" are typed as the decimal comma; letters are refused.
        right->setFocus();
        right->selectAll();
        type(right, QStringLiteral("2бx5"));
        QCOMPARE(right->text(), QStringLiteral("2,5"));
        // The focus never leaves the box in the test, so editingFinished is emitted by hand to
        // make the dialog take the new value.
        emit right->editingFinished();
        QCOMPARE(left->value(), 0);
        QCOMPARE(d.result().dx, 2.5);
        // Before any radio button is touched, the range covers all pages (1 to 2 here) and all
        // sheets (1 to 4).
        QCOMPARE(d.result().range.lastPage, 2);
        QCOMPARE(d.result().range.firstSheet, 1);
        QCOMPARE(d.result().range.lastSheet, 4);
        d.findChild<QRadioButton *>(QStringLiteral("rb_CurPage"))->setChecked(true);
        d.findChild<QRadioButton *>(QStringLiteral("rb_CurSheet"))->setChecked(true);
        d.findChild<QSpinBox *>(QStringLiteral("e_Copies"))->setValue(3);
        auto *grid = d.findChild<QTableWidget *>(QStringLiteral("g_Margins"));
        // The grid has a row per page, with left margins in column 1 and top margins in column 2.
        // marginsLeft[1] = 12.5 appears in row 1 as "12,50". Typing 7,5 in row 1, column 2 yields
        // marginsTop {0, 7.5}, with the unset first page reading 0.
        QCOMPARE(grid->item(1, 1)->text(), QStringLiteral("12,50"));
        // marginsChanged stays false until a grid cell is edited.
        QVERIFY(!d.result().marginsChanged);
        grid->item(1, 2)->setText(QStringLiteral("7,5"));
        const PrintDialogResult r = d.result();
        QCOMPARE(r.range.copies, 3);
        // The current-page and current-sheet choices narrow the range to the input's page 2 and
        // sheet 3; the copies count passes through unchanged.
        QCOMPARE(r.range.firstPage, 2);
        QCOMPARE(r.range.lastPage, 2);
        QCOMPARE(r.range.firstSheet, 3);
        QCOMPARE(r.range.lastSheet, 3);
        QVERIFY(r.marginsChanged);
        QCOMPARE(r.marginsTop, (std::vector<double>{0, 7.5}));
        screenshot(&d, "print_dialog_on_paper");
    }
    // One page, no sheets, over the blank: nothing to choose, nothing to adjust.
    in.pageCount = 1;
    in.page = in.sheet = in.sheetCount = 1;
    in.hasSheets = false;
    // With blankMode true the title differs, the margin grid is hidden and the blank note is shown
    // instead.
    in.blankMode = true;
    PrintDialog d(in);
    QCOMPARE(d.windowTitle(), QStringLiteral("Печать формы"));
    QVERIFY(!d.findChild<QRadioButton *>(QStringLiteral("rb_AllPages"))->isEnabled());
    QVERIFY(d.findChild<QRadioButton *>(QStringLiteral("rb_CurPage"))->isChecked());
    QVERIFY(!d.findChild<QRadioButton *>(QStringLiteral("rb_CurSheet"))->isEnabled());
    QVERIFY(d.findChild<QTableWidget *>(QStringLiteral("g_Margins"))->isHidden());
    QVERIFY(!d.findChild<QLabel *>(QStringLiteral("l_BlankInfo"))->isHidden());
    screenshot(&d, "print_dialog");
}

void PreviewTest::dialogEditsAreKeptOnlyWhenConfirmedAndSavedOnClose()
{
    const PageRequest form = form910();
    // The test expects the accepted dialog's margin edit to show through adj without reading it
    // again.
    FormAdjustments adj = adjustmentsOf(catalogue(), 910, 0, {});
    QVERIFY(adj.found());
    const QString before = *adj.blankDY;
    int printed = 0;
    PrintSettings stored;
    {
        PreviewSetup setup;
        // portraitDX 1 is the starting data offset. It must survive a rejected dialog and become
        // -2 after the accepted one, where e_Left was set to 2.
        setup.settings.portraitDX = 1;
        PreviewWindow preview(project->context(), form, setup);
        preview.printed = [&] { ++printed; };
        preview.settingsChanged = [&](const PrintSettings &s) { stored = s; };
        auto editMargins = [](PrintDialog &d) {
            d.findChild<QTableWidget *>(QStringLiteral("g_Margins"))->item(0, 2)->setText(QStringLiteral("9"));
            auto *left = d.findChild<QDoubleSpinBox *>(QStringLiteral("e_Left"));
            left->setValue(2);
            emit left->editingFinished();
        };
        // runDialog receives the dialog and returns its result code in place of showing it. A
        // rejected dialog must leave margins, settings and the printed counter untouched, and
        // printCmd must return false.
        preview.runDialog = [&](PrintDialog &d) {
            editMargins(d);
            return int(QDialog::Rejected);
        };
        QVERIFY(!preview.printCmd());
        QCOMPARE(*adj.blankDY, before);
        QCOMPARE(printed, 0);
        QCOMPARE(preview.settings().portraitDX, 1);

        const QString pdf = dir->filePath(QStringLiteral("printer.pdf"));
        preview.printer().setOutputFileName(pdf);
        preview.runDialog = [&](PrintDialog &d) {
            editMargins(d);
            d.findChild<QSpinBox *>(QStringLiteral("e_Copies"))->setValue(2);
            return int(QDialog::Accepted);
        };
        QVERIFY(preview.printCmd());
        QCOMPARE(printed, 1);
        // The 9 typed in row 0, column 2 of the grid reads back from blankDY through pageMargins
        // for page 1.
        QCOMPARE(pageMargins(*adj.blankDY, 1)[0], 9);
        QCOMPARE(stored.portraitDX, -2);
        QCOMPARE(pdfPages(pdf), 4); // two pages, two copies
        QVERIFY(preview.adjustmentsChanged());
    }
    // Closing wrote the appendix list: it reads back with the new margin.
    catalogue().appendices(910).clear();
    // Clearing the cached appendices and loading them from disk shows that the closing window
    // wrote them, since now only the file can supply the 9.
    QVERIFY(catalogue().loadAppendices(910, 2025));
    QCOMPARE(pageMargins(adjustmentsOf(catalogue(), 910, 0, {}).blankDY[0], 1)[0], 9);
}

void PreviewTest::dataOffsetButtonsAndPrintToFiles()
{
    PreviewSetup setup;
    setup.printFolder = dir->filePath(QStringLiteral("out"));
    PreviewWindow preview(project->context(), form910(), setup);
    preview.show();
    QWidget *up = preview.findChild<QWidget *>(QStringLiteral("b_Up"));
    // The offset buttons stay hidden until OffsetsCmd is triggered; pending events are processed
    // before visibility is checked.
    QVERIFY(!up->isVisible());
    preview.action("OffsetsCmd")->trigger();
    QApplication::processEvents();
    QVERIFY(up->isVisible());
    preview.shiftData(0, -1, Qt::ShiftModifier);
    preview.shiftData(1, 0, Qt::ControlModifier);
    const FormAdjustments adj = adjustmentsOf(catalogue(), 910, 0, {});
    // The test expects the Shift step of -1 on the second argument to record -5 in copyDY. It
    // expects the Control step of 1 on the first argument to record 0.1 in copyDX, both in page
    // list 1.
    QCOMPARE(pageListNumber(*adj.copyDY, 1), -5);
    QVERIFY(qAbs(pageListNumber(*adj.copyDX, 1) - 0.1) <= 1e-9);
    QVERIFY(preview.adjustmentsChanged());

    // The hook clicks b_ToFile and accepts only if that set toFile. Otherwise printCmd returns
    // false and the test fails.
    preview.runDialog = [](PrintDialog &d) {
        d.findChild<QPushButton *>(QStringLiteral("b_ToFile"))->click();
        return d.result().toFile ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    msgs.answers = {Answer::Yes}; // create the folder
    QVERIFY(preview.printCmd());
    // One black-and-white GIF per page, numbered 01 and 02 after the form number, appears in the
    // print folder.
    QVERIFY(QFileInfo::exists(setup.printFolder + QStringLiteral("/910.00-01-bw.gif")));
    QVERIFY(QFileInfo::exists(setup.printFolder + QStringLiteral("/910.00-02-bw.gif")));
    QVERIFY(msgs.texts().join(QLatin1Char('\n')).contains(QStringLiteral("Изображения сохранены в")));
}

void PreviewTest::printWithoutPreviewTakesEverySheet()
{
    QVERIFY(project->addDeclaration(declarationIndex(200)));
    // 200.02 is kept by sheets: values on sheet 2 make two of them.
    const auto &list = catalogue().fieldDefs(FormKind::Page, 200, 2);
    // Only the first field kept per sheet that is not a column gets the list {"", "1", "2"}, and
    // formPageRequest counts that as two sheets.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].perSheet && !list[i].isColumn) {
            (*project->context().values.list(FormKind::Page, 200, 2))[i].values = {QString(), QStringLiteral("1"),
                                                                                   QStringLiteral("2")};
            break;
        }
    const PageRequest form = formPageRequest(project->context(), 200, 2025, 2, {});
    QCOMPARE(form.sheetCount, 2);
    PreviewWindow preview(project->context(), form);
    // With printing without preview set, printCmd must not run the dialog; the hook fails the test
    // if it is reached.
    preview.setPrintWithoutPreview(true);
    const QString pdf = dir->filePath(QStringLiteral("all.pdf"));
    preview.printer().setOutputFileName(pdf);
    preview.runDialog = [](PrintDialog &) {
        QTest::qFail("no dialog when printing without preview", __FILE__, __LINE__);
        return int(QDialog::Rejected);
    };
    QVERIFY(preview.printCmd());
    // Every sheet is printed in full: the PDF holds pageCount pages for each of the two sheets.
    QCOMPARE(pdfPages(pdf), preview.pageCount() * 2);
}

} // namespace

FORMIA_WIDGET_TEST(PreviewTest);

#include "preview_test.moc"
