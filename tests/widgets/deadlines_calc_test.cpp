// The deadlines window on a copy of the demo folder, and the program's calculator.
#include "demo_folder.h"

#include "reference/deadlines.h"
#include "reference/widgets/calculator_window.h"
#include "reference/widgets/deadline_windows.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>

#include <numeric>

using namespace formia;
using namespace formia::test;

namespace {

// Key presses with any text (QTest's own clicks know only ASCII keys).
void typeText(QWidget *w, const QString &text)
{
    // Each character goes out as a synthetic press and release whose key code is 0 and whose text
    // is the character, sent straight to the widget, so the widget's own filtering sees Cyrillic
    // letters exactly as typed.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &release);
    }
}

// Naming function passed to DeadlinesWindow in place of the catalogue: only form 910 appendix 0
// gets a name and every other pair gets an empty one, which is why a 300 row reads "Форма 300.00"
// with nothing after the line break.
QString names(int n, int appendix)
{
    return n == 910 && appendix == 0 ? QStringLiteral("УПРОЩЁННАЯ ДЕКЛАРАЦИЯ") : QString();
}

// Total width of all grid columns, compared with the viewport width to show that the columns fill
// the visible area exactly, with no gap and no overflow.
int columnSum(QTableWidget *grid)
{
    int sum = 0;
    for (int c = 0; c < grid->columnCount(); ++c)
        sum += grid->columnWidth(c);
    return sum;
}

} // namespace

// Runs on a copy of the demo folder; `root` is where Deadlines loads and saves its file, and
// `msgs` records the questions asked and supplies their answers.
class DeadlineWindows : public DemoFolder {
    Q_OBJECT
private slots:
    void monthsButtonsAndTheDemoAugust();
    void addEditAndDeleteSaveTheFile();
    void columnsKeepTheirShareAndRowsOnlyGrow();
    void memosTakeNoEnter();
};

// Month navigation: the starting month comes from the clock, Ctrl+PageDown, the month buttons, the
// next and previous commands and the combo box all change the shown month, and Enter or Esc hides
// the window.
void DeadlineWindows::monthsButtonsAndTheDemoAugust()
{
    Deadlines deadlines;
    QVERIFY(deadlines.load(root));
    CatalogueAppendixNames catalogueNames(catalogue());
    DeadlinesWindow w(deadlines, [&](int n, int p) { return catalogueNames(n, p); });
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(),
             QStringLiteral("Сроки представления налогоплательщиками форм налоговой отчетности и сроки уплаты по ним"));
    // The clock says July: July is shown and its button is the blue one.
    QCOMPARE(w.shownMonth(), 7);
    QCOMPARE(w.monthBox()->currentText(), QStringLiteral("Июль"));
    QCOMPARE(w.monthButton(7)->palette().color(QPalette::ButtonText), QColor(Qt::blue));
    QVERIFY(w.monthButton(8)->palette().color(QPalette::ButtonText) != QColor(Qt::blue));
    // A month without entries shows one empty row and nothing to edit or delete.
    QCOMPARE(w.grid()->rowCount(), 1);
    QVERIFY(!w.action("EditCmd")->isEnabled());
    QVERIFY(!w.action("DelCmd")->isEnabled());

    // Ctrl+PageDown steps from July to August; the combo box is zero-based, so August is index 7,
    // and the demo file has four August entries.
    QTest::keyClick(w.grid(), Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(w.shownMonth(), 8);
    QCOMPARE(w.monthBox()->currentIndex(), 7);
    QVERIFY(w.monthButton(8)->isChecked());
    QCOMPARE(w.grid()->rowCount(), 4);
    QVERIFY(w.grid()->item(0, 0)->text().startsWith(
        QStringLiteral("Форма 910.00\r\nУпрощённая декларация для субъектов малого бизнеса")));
    QCOMPARE(w.grid()->item(0, 3)->text(), QStringLiteral("п. 2 ст. 688 (образец)"));
    QVERIFY(w.action("DelCmd")->isEnabled());
    w.grid()->selectRow(1);
    w.grid()->scrollToTop();
    screenshot(&w, "deadlines_window");

    // December then "next" wraps to January, and "previous" wraps back to December; combo index 4
    // is May.
    w.monthButton(12)->click();
    QCOMPARE(w.monthBox()->currentText(), QStringLiteral("Декабрь"));
    w.action("NextMonthCmd")->trigger();
    QCOMPARE(w.shownMonth(), 1);
    w.action("PrevMonthCmd")->trigger();
    QCOMPARE(w.shownMonth(), 12);
    w.monthBox()->setCurrentIndex(4);
    QCOMPARE(w.shownMonth(), 5);

    // Enter and Esc close the window.
    w.grid()->setFocus();
    QTest::keyClick(w.grid(), Qt::Key_Return);
    QVERIFY(!w.isVisible());
    w.show();
    QTest::keyClick(w.grid(), Qt::Key_Escape);
    QVERIFY(!w.isVisible());
}

// Adds, edits and deletes through a stubbed dialog and reloads the file after each change to
// confirm that the window wrote it.
void DeadlineWindows::addEditAndDeleteSaveTheFile()
{
    Deadlines deadlines;
    QVERIFY(deadlines.load(root));
    DeadlinesWindow w(deadlines, names);
    w.show();
    w.showMonth(7);
    QString caption;
    Deadline typed;
    typed.forms = QStringLiteral(" 910 ");
    typed.submission = QStringLiteral("до 20 июля");
    // Dialog stub: records the caption and overwrites the entry with `typed`; it declines only
    // when the incoming entry's forms field reads "cancel", and that entry is still overwritten.
    w.askDeadline = [&](const QString &c, Deadline *entry) {
        caption = c;
        const bool cancel = entry->forms == QLatin1String("cancel");
        *entry = typed;
        return !cancel;
    };
    // The forms text " 910 " comes back as "910" after the reload, so the surrounding spaces are
    // trimmed when the entry is stored; the row text also expects "Упрощённая декларация" rather
    // than the stub's upper-case name.
    w.action("AddCmd")->trigger();
    QCOMPARE(caption, QStringLiteral("Добавление срока - Июль"));
    QCOMPARE(w.grid()->item(0, 0)->text(), QStringLiteral("Форма 910.00\r\nУпрощённая декларация"));
    QCOMPARE(w.grid()->currentRow(), 0);
    typed.forms = QStringLiteral("200");
    w.action("AddCmd")->trigger();
    QCOMPARE(w.grid()->rowCount(), 2);
    QCOMPARE(w.grid()->currentRow(), 1);

    // Edit acts on the current row, which is row 1 after the second add, so 200 becomes 300 and
    // 910 stays in row 0.
    typed.forms = QStringLiteral("300");
    w.action("EditCmd")->trigger();
    QCOMPARE(caption, QStringLiteral("Изменение срока - Июль"));
    Deadlines again;
    QVERIFY(again.load(root));
    QCOMPARE(again.count(7), 2);
    QCOMPARE(again.month(7)[0].forms, QStringLiteral("910"));
    QCOMPARE(again.month(7)[1].forms, QStringLiteral("300"));

    // "Удалить" asks first; No keeps the entry.
    w.grid()->selectRow(0);
    msgs.answers = {Answer::No};
    w.action("DelCmd")->trigger();
    QCOMPARE(msgs.shown.back().caption, QStringLiteral("Удаление срока"));
    QCOMPARE(msgs.shown.back().defaultButton, 2);
    QCOMPARE(deadlines.count(7), 2);
    msgs.answers = {Answer::Yes};
    w.action("DelCmd")->trigger();
    QVERIFY(again.load(root));
    QCOMPARE(again.count(7), 1);
    QCOMPARE(again.month(7)[0].forms, QStringLiteral("300"));
    QCOMPARE(w.grid()->item(0, 0)->text(), QStringLiteral("Форма 300.00\r\n"));
    QCOMPARE(again.count(8), 4); // the other months as they were
}

// Column shares survive both window resizes and user drags, and row heights never shrink once a
// row has grown taller.
void DeadlineWindows::columnsKeepTheirShareAndRowsOnlyGrow()
{
    Deadlines deadlines;
    QVERIFY(deadlines.load(root));
    DeadlinesWindow w(deadlines, names);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.showMonth(8);
    QTableWidget *g = w.grid();
    QCOMPARE(columnSum(g), g->viewport()->width());
    // Percent shares of the total width; a resize to 700 must keep them unchanged while the sum
    // still matches the viewport.
    const std::vector<double> before = w.columnPercents();
    w.resize(700, 500);
    QCoreApplication::processEvents();
    QCOMPARE(columnSum(g), g->viewport()->width());
    QCOMPARE(w.columnPercents(), before);
    const int tall = g->rowHeight(3); // the three-line deadline of 1001
    // Three text lines plus at least 5 pixels of padding: the fourth August row wraps its deadline
    // over three lines.
    QVERIFY(tall >= 3 * g->fontMetrics().height() + 5);

    // A border dragged by the user: its proportions are kept by the next resize.
    g->horizontalHeader()->resizeSection(0, g->columnWidth(0) + 60);
    QVERIFY(w.columnPercents()[0] > before[0]);
    const std::vector<double> dragged = w.columnPercents();
    w.resize(1000, 500);
    QCoreApplication::processEvents();
    QCOMPARE(columnSum(g), g->viewport()->width());
    QVERIFY(std::abs(w.columnPercents()[0] - dragged[0]) < 1.0);

    // Wider columns need fewer lines, but a row keeps the height it had.
    QVERIFY(g->rowHeight(3) >= tall);
    // Switching away and back rebuilds the rows, yet row 3 keeps at least its earlier height even
    // though the wider columns would need fewer lines.
    w.showMonth(7);
    w.showMonth(8);
    QVERIFY(g->rowHeight(3) >= tall);
}

// Return typed into the submission memo adds no line, while a newline inserted as text is kept and
// reaches entry().
void DeadlineWindows::memosTakeNoEnter()
{
    Deadline d;
    d.submission = QStringLiteral("до 15-го");
    DeadlineDialog dialog(QStringLiteral("Изменение срока - Май"), d);
    dialog.show();
    QTest::keyClick(dialog.submissionMemo(), Qt::Key_Return);
    QCOMPARE(dialog.submissionMemo()->toPlainText(), QStringLiteral("до 15-го"));
    dialog.submissionMemo()->moveCursor(QTextCursor::End);
    dialog.submissionMemo()->insertPlainText(QStringLiteral("\nвставлено"));
    QCOMPARE(dialog.entry().submission, QStringLiteral("до 15-го\nвставлено"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Изменение срока - Май"));
}

class CalculatorTest : public QObject {
    Q_OBJECT
private slots:
    void typedExpressionsAndResults();
    void enterClosesOnlyWithAResultAndEscClearsFirst();
    void buttonsKeysAndShape();
};

void CalculatorTest::typedExpressionsAndResults()
{
    // Each case lists the keys typed, the expression the edit keeps after filtering, and the text
    // shown after Enter.
    const struct {
        const char *typed;
        const char *expression;
        const char *result;
    } cases[] = {
        {"2+3*4", "2+3*4", "14"}, {"(2+3)*4", "(2+3)*4", "20"}, {"1234567", "1234567", "1 234 567"},
        {"10/4", "10/4", "2,5"},  {"2^10", "2^10", "1 024"},    {"1б5x2", "1.5*2", "3"},
        {"2аz+ 1", "2+1", "3"},   {"1ю5", "1.5", "1,5"},        {"9^99999", "9^99999", ">> Ашыпка"},
    };
    for (const auto &c : cases) {
        CalculatorWindow w;
        w.show();
        typeText(w.expressionEdit(), QString::fromUtf8(c.typed));
        QCOMPARE(w.expressionEdit()->text(), QString::fromUtf8(c.expression));
        QVERIFY(!w.resultReady());
        QTest::keyClick(w.expressionEdit(), Qt::Key_Return);
        QCOMPARE(w.resultEdit()->text(), QString::fromUtf8(c.result));
        QVERIFY(w.isVisible());
        // After an error the result is not ready; after a success the whole expression is
        // selected, so the next key typed replaces it.
        if (QByteArray(c.result).startsWith(">"))
            QVERIFY(!w.resultReady());
        else
            QCOMPARE(w.expressionEdit()->selectedText(), w.expressionEdit()->text());
    }
}

void CalculatorTest::enterClosesOnlyWithAResultAndEscClearsFirst()
{
    {
        // "0" shows nothing, and "=" again evaluates again instead of closing.
        CalculatorWindow w;
        w.show();
        QTest::keyClicks(w.expressionEdit(), QStringLiteral("0"));
        // A zero result shows an empty field; s_OK then evaluates again instead of closing, so the
        // dialog is still visible and its result is Rejected.
        QTest::keyClick(w.expressionEdit(), Qt::Key_Return);
        QCOMPARE(w.resultEdit()->text(), QString());
        w.press(QStringLiteral("s_OK"));
        QVERIFY(w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
        // A result shown and the expression unchanged: Enter closes with OK; one more
        // character makes Enter evaluate again.
        w.expressionEdit()->clear();
        QTest::keyClicks(w.expressionEdit(), QStringLiteral("17*6"));
        QTest::keyClick(w.expressionEdit(), Qt::Key_Return);
        QTest::keyClick(w.expressionEdit(), Qt::Key_End);
        // Appending "0" makes the expression 17*60, so Enter evaluates to 1020 instead of closing
        // on the earlier 102.
        QTest::keyClicks(w.expressionEdit(), QStringLiteral("0"));
        QTest::keyClick(w.expressionEdit(), Qt::Key_Return);
        QCOMPARE(w.resultEdit()->text(), QStringLiteral("1 020"));
        QVERIFY(w.isVisible());
        // Delete changes the expression as well.
        QTest::keyClick(w.expressionEdit(), Qt::Key_Home);
        // Home then Delete removes the leading '1': 7*60 = 420. Return in the result field then
        // accepts with that result.
        QTest::keyClick(w.expressionEdit(), Qt::Key_Delete);
        QTest::keyClick(w.expressionEdit(), Qt::Key_Return);
        QCOMPARE(w.resultEdit()->text(), QStringLiteral("420"));
        QTest::keyClick(w.resultEdit(), Qt::Key_Return);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }
    {
        // Esc with an expression and no result clears both fields; the second Esc closes.
        CalculatorWindow w;
        w.show();
        QTest::keyClicks(w.expressionEdit(), QStringLiteral("12+"));
        QTest::keyClick(w.expressionEdit(), Qt::Key_Escape);
        QVERIFY(w.isVisible());
        QCOMPARE(w.expressionEdit()->text(), QString());
        QTest::keyClick(w.expressionEdit(), Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }
    {
        // An error is never accepted.
        CalculatorWindow w;
        w.show();
        // The unbalanced "(1" fails each time, so neither press of s_OK closes the window.
        QTest::keyClicks(w.expressionEdit(), QStringLiteral("(1"));
        w.press(QStringLiteral("s_OK"));
        w.press(QStringLiteral("s_OK"));
        QCOMPARE(w.resultEdit()->text(), QStringLiteral(">> Ашыпка"));
        QVERIFY(w.isVisible());
    }
}

void CalculatorTest::buttonsKeysAndShape()
{
    CalculatorWindow w;
    w.setExpression(QStringLiteral("12"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("Калькулятор"));
    QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(w.expressionEdit()->cursorPosition(), 2);
    QVERIFY(!w.expressionEdit()->hasSelectedText());
    // Worked sequence from "12": "12*", "12*3", "12*3.", "12*3.5", Back removes '5', then "+",
    // "(", "1", ")" give "12*3.+(1)", which evaluates to 36 + 1 = 37.
    for (const char *name : {"s_Mul", "s_3", "s_Comma", "s_5", "s_Back", "s_Add", "s_LS", "s_1", "s_RS"})
        w.press(QString::fromLatin1(name));
    QCOMPARE(w.expressionEdit()->text(), QStringLiteral("12*3.+(1)"));
    QCOMPARE(w.button(QStringLiteral("s_Mul"))->caption(), QStringLiteral("x"));
    QCOMPARE(w.button(QStringLiteral("s_Comma"))->toolTip(), QStringLiteral("Десятичная точка"));
    w.press(QStringLiteral("s_OK"));
    QCOMPARE(w.resultEdit()->text(), QStringLiteral("37"));
    QVERIFY(!w.button(QStringLiteral("s_Back"))->highlighted());
    screenshot(&w, "calculator");

    // A held key shows its button; the release restores it and the operators.
    QTest::keyPress(w.expressionEdit(), Qt::Key_7);
    QVERIFY(w.button(QStringLiteral("s_7"))->highlighted());
    QTest::keyPress(w.expressionEdit(), Qt::Key_Asterisk, Qt::ShiftModifier);
    QVERIFY(w.button(QStringLiteral("s_Mul"))->highlighted());
    QTest::keyRelease(w.expressionEdit(), Qt::Key_7);
    QVERIFY(!w.button(QStringLiteral("s_7"))->highlighted());
    QVERIFY(!w.button(QStringLiteral("s_Mul"))->highlighted());

    // The shape: the panel and a shadow of stripes on every second row, 8 pixels wide.
    const QRect panel = w.panel()->geometry();
    // The window is 8 pixels larger than the panel on each axis, which leaves room for a shadow
    // along the right and bottom edges.
    QCOMPARE(w.size(), panel.size() + QSize(8, 8));
    const QRegion shape = w.mask();
    QVERIFY(shape.contains(QPoint(panel.width() - 1, panel.height() - 1)));
    // In the right margin the mask starts at row 8 and covers every second row: row 8 is inside,
    // row 9 is not, and row 2, above the shadow's start, is not.
    QVERIFY(shape.contains(QPoint(panel.width() + 3, 8)));
    QVERIFY(!shape.contains(QPoint(panel.width() + 3, 9)));
    QVERIFY(!shape.contains(QPoint(panel.width() + 3, 2)));
    // Panel height rounded up to even, so the row below the panel falls on a shadow stripe: a
    // height of 301 gives row 302. The left 8 pixels below the panel stay open.
    const int stripe = panel.height() + panel.height() % 2; // the rows from 8 on, every second one
    QVERIFY(shape.contains(QPoint(20, stripe)));
    QVERIFY(!shape.contains(QPoint(20, stripe + 1)));
    QVERIFY(!shape.contains(QPoint(4, stripe)));

    // Dragging the panel moves the window.
    const QPoint at = w.pos();
    // Pressing at (2,2) and moving to (32,22) is a 30 by 20 drag, and the window must follow by
    // exactly that offset.
    QTest::mousePress(w.panel(), Qt::LeftButton, {}, QPoint(2, 2));
    QMouseEvent move(QEvent::MouseMove, QPointF(32, 22), w.panel()->mapToGlobal(QPointF(32, 22)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.panel(), &move);
    QTest::mouseRelease(w.panel(), Qt::LeftButton, {}, QPoint(32, 22));
    QCOMPARE(w.pos(), at + QPoint(30, 20));

    int helped = 0;
    // F1 in the expression edit calls the openHelp hook exactly once.
    w.openHelp = [&helped] { ++helped; };
    QTest::keyClick(w.expressionEdit(), Qt::Key_F1);
    QCOMPARE(helped, 1);
}

// On a real X server: the window's shape lets what lies under it show between the stripes.
class CalculatorShadow : public QObject {
    Q_OBJECT
private slots:
    // Puts a white backdrop under the calculator, grabs the screen from (60,60) with a 40 pixel
    // margin around the window, then samples pixels relative to the panel's position within that
    // grab.
    void stripesShowWhatLiesUnder()
    {
        QWidget backdrop;
        backdrop.setPalette(QPalette(Qt::white));
        backdrop.setAutoFillBackground(true);
        backdrop.setGeometry(40, 40, 300, 260);
        backdrop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
        CalculatorWindow w;
        w.setExpression(QStringLiteral("1234567"));
        w.move(100, 100);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.evaluateOrAccept();
        QTest::qWait(200);
        const QImage shot =
            QGuiApplication::primaryScreen()->grabWindow(0, 60, 60, w.width() + 80, w.height() + 80).toImage();
        shot.save(screenshotPath(QStringLiteral("calculator_shadow.png")));
        const QPoint origin = w.geometry().topLeft() - QPoint(60, 60);
        const QRect panel = w.panel()->geometry().translated(origin);
        // Four pixels right of the panel on row 8 is a black shadow stripe; the row below it and
        // row 2 show the white backdrop through the mask, and (3,3) inside the panel is the
        // panel's own colour.
        const QPoint right = panel.topRight() + QPoint(4, 8);
        QCOMPARE(QColor(shot.pixel(right)), QColor(Qt::black));
        QCOMPARE(QColor(shot.pixel(right + QPoint(0, 1))), QColor(Qt::white));
        QCOMPARE(QColor(shot.pixel(panel.topRight() + QPoint(4, 2))), QColor(Qt::white));
        QCOMPARE(QColor(shot.pixel(panel.topLeft() + QPoint(3, 3))), QColor(157, 221, 221));
    }
};

// The shadow test grabs the real screen, so it is registered as a real-window test, unlike the
// other two.
FORMIA_WIDGET_TEST(DeadlineWindows);
FORMIA_REAL_WINDOW_TEST(CalculatorShadow);
FORMIA_WIDGET_TEST(CalculatorTest);

#include "deadlines_calc_test.moc"
