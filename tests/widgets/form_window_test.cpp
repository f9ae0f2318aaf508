// The form window on the demo forms: typing and leaving a cell, balloons, check-box groups,
// sheets of a table, and every page of every form opening cleanly.
#include "widget_test.h"

#include "demo_windows.h"

#include "catalogue/catalogue.h"
#include "catalogue/codec_key.h"
#include "common/clock.h"
#include "common/messages.h"
#include "engine/calculation.h"
#include "engine/cell_entry.h"
#include "engine/engine_context.h"
#include "engine/widgets/cell_keys.h"
#include "engine/widgets/form_window.h"
#include "project/project.h"
#include "project/project_file.h"
#include "reference/reference_binding.h"
#include "reference/reference_tables.h"
#include "reference/user_lists.h"
#include "reference/widgets/reference_table_window.h"
#include "support/records.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace formia;

namespace {

const int kYear = 2025;

// The engine context of the forms the tests open, over the process catalogue, and the host of
// their windows.
std::unique_ptr<EngineContext> &engine()
{
    // A function-local static, so every helper reaches the same context. init fills it through
    // openDemoForms before each test, and cleanup hands it back to closeDemoForms, so each test
    // starts on freshly opened demo forms.
    static std::unique_ptr<EngineContext> context;
    return context;
}

std::unique_ptr<FormWindowHost> &host()
{
    // A window host shared by all tests, like the engine context. Tests that install hooks on it
    // (lists, statusText, calculator, print, referencePicker) clear them again before they finish.
    static std::unique_ptr<FormWindowHost> windows;
    return windows;
}

QString fieldValue(int kind, int n, int pril, const char *str, const char *bs)
{
    // A field's position in the catalogue's list for the form is also its index into the engine's
    // value store. So the lookup matches line number and letter, then reads values.get at that
    // same position. For example, fieldValue(0, 910, 0, "05", "A") reads the value behind line
    // "05", letter "A".
    const auto &list = catalogue().fieldDefs(formKind(kind), n, pril);
    for (int pos = 0; pos < int(list.size()); ++pos)
        if (list[size_t(pos)].lineNo == QLatin1String(str) && list[size_t(pos)].letter == QString::fromUtf8(bs))
            return engine()->values.get(formKind(kind), n, pril, pos).value;
    // A sentinel that no real cell value should equal. A misspelt line or letter then makes the
    // QCOMPARE fail, instead of passing against an empty value.
    return QStringLiteral("<none>");
}

const FieldDef *fieldOf(int kind, int n, int pril, const char *str, const char *bs)
{
    // This is the same match as fieldValue, but it returns the definition itself. The pointer
    // refers into the catalogue's list, so it stays usable only while that list is not changed.
    for (const FieldDef &f : catalogue().fieldDefs(formKind(kind), n, pril))
        if (f.lineNo == QLatin1String(str) && f.letter == QString::fromUtf8(bs))
            return &f;
    return nullptr;
}

QLineEdit *edit(FormWindow *w, const QString &name)
{
    // Returns null when the name is unknown to the form, and also when the widget behind the index
    // is not a QLineEdit, such as a check box.
    const int i = w->form().inputIndex(name);
    return i >= 0 ? qobject_cast<QLineEdit *>(w->inputWidget(i)) : nullptr;
}

// Key presses with any text (QTest's own clicks know only ASCII keys).
void typeText(QWidget *w, const QString &text)
{
    // Each character goes out as a press and a release with key code 0 and the character as event
    // text. Filters and completion that read the event text therefore see Cyrillic letters.
    // sendEvent is synchronous, so the widget has handled every key by the time this returns.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &release);
    }
}

// Types into the input and leaves it for the next one, as the user does.
void typeAndLeave(FormWindow *w, const QString &name, const QString &text, const QString &next)
{
    QLineEdit *e = edit(w, name);
    QVERIFY2(e, qPrintable(name));
    // Focus goes through the window rather than the widget, so the window's own focus tracking
    // runs. The QVERIFY then confirms the cell really took it.
    w->setFocusTo(name);
    QVERIFY(e->hasFocus());
    // Selecting everything first makes the typed text replace what the cell held, instead of being
    // inserted into it.
    e->selectAll();
    QTest::keyClicks(e, text);
    // Moving on is what commits the cell. Engine values, calculated lines and balloons are checked
    // only after this call.
    w->setFocusTo(next);
}

} // namespace

class FormWindowTest : public QObject {
    Q_OBJECT
private slots:
    // The demo run's date is the "today" that date checks compare against. With 2025-07-20, a date
    // such as 01.01.2026 counts as the future.
    void initTestCase() { formia::test::startDemoRun(rec_, QDate(2025, 7, 20)); }

    void init()
    {
        QVERIFY(formia::test::openDemoForms(kYear, engine(), host()));
        // Messages recorded while the forms open are dropped. The later checks of rec_.shown then
        // cover only what the test itself caused.
        rec_.shown.clear();
    }

    void cleanup()
    {
        // The loop runs over a copy of the host's list, so deleting windows does not disturb the
        // vector being walked.
        for (FormWindow *w : std::vector<FormWindow *>(host()->windows()))
            delete w;
        // Once every window is deleted, the engine must hold no open form. This shows that closing
        // a window releases its form.
        QVERIFY(engine()->forms.forms().empty());
        formia::test::closeDemoForms(engine(), host());
    }

    void incomeFillsTaxLinesInEveryOpenWindow()
    {
        FormWindow *w = host()->openForm(FormId::page(910, 0), kYear);
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        // A second window over the same form (not the user's: openForm would reuse the first).
        FormWindow *other = host()->openForm(FormId::page(910, 0), kYear, {}, 1, false);
        QVERIFY(other && other != w);
        other->show();
        // A plain openForm for the same page hands back the first window rather than the extra
        // one.
        QCOMPARE(host()->openForm(FormId::page(910, 0), kYear), w);

        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        typeAndLeave(w, QStringLiteral("e_001_"), QStringLiteral("1000000"), QStringLiteral("e_002_"));
        QCOMPARE(fieldValue(0, 910, 0, "001", ""), QStringLiteral("1000000"));
        const QString tax = fieldValue(0, 910, 0, "004", "");
        QCOMPARE(tax, QStringLiteral("30000"));
        // Both windows must show the same formatted text for the cell, as displayText gives it for
        // the field definition. This proves the recalculation reached the window that was not
        // typed in.
        const QString shown = displayText(*fieldOf(0, 910, 0, "004", ""), tax);
        QCOMPARE(edit(w, QStringLiteral("e_004_"))->text(), shown);
        QCOMPARE(edit(other, QStringLiteral("e_004_"))->text(), shown);
        QCOMPARE(edit(other, QStringLiteral("e_001_"))->text(),
                 displayText(*fieldOf(0, 910, 0, "001", ""), QStringLiteral("1000000")));
        // Calculated values are blue, typed ones black.
        QCOMPARE(edit(w, QStringLiteral("e_004_"))->palette().color(QPalette::Text), QColor(Qt::blue));
        QCOMPARE(edit(w, QStringLiteral("e_001_"))->palette().color(QPalette::Text), QColor(Qt::black));
        // Typing marks the form as changed. No message may have been shown along the way, and the
        // recorded texts are joined into the failure output to show any that were.
        QVERIFY(w->form().changed);
        QVERIFY2(rec_.shown.empty(), qPrintable(rec_.texts().join(QLatin1Char('|'))));
    }

    // The road of one value: a project made by the CLI, typed into in the window, saved, read back.
    void typedIncomeReachesTheSavedProject()
    {
        QTemporaryDir dir;
        const QString file = dir.path() + QStringLiteral("/p.tax6");
        // The command-line tool is started from the FORMIA_DIST directory. It gets the same year
        // and "today" as the demo run, so both sides judge dates alike.
        const QString cli = QStringLiteral(FORMIA_DIST "/formia-cli");
        const QStringList common = {QStringLiteral("--year"), QString::number(kYear), QStringLiteral("--today"),
                                    QStringLiteral("2025-07-20")};
        QProcess make;
        make.start(cli, common + QStringList{QStringLiteral("project"), QStringLiteral("new"), file,
                                             QStringLiteral("--add"), QStringLiteral("910")});
        // Each child process gets up to 60 seconds. A timeout or a non-zero exit code fails the
        // test before the project file is used.
        QVERIFY(make.waitForFinished(60000));
        QCOMPARE(make.exitCode(), 0);

        Project project(catalogue());
        QVERIFY(doLoadProject(project, file));
        FormWindowHost projectWindows(project.context());
        // The third argument names the cell focused when the window opens. The QVERIFY on e_001_'s
        // focus checks exactly that.
        FormWindow *w = projectWindows.openForm(FormId::page(910, 0), kYear, QStringLiteral("001"));
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QVERIFY(edit(w, QStringLiteral("e_001_"))->hasFocus());
        typeAndLeave(w, QStringLiteral("e_001_"), QStringLiteral("1000000"), QStringLiteral("e_002_"));
        // Closing the window comes before saving, so the typed value has left the cell and reached
        // the project's context.
        QVERIFY(w->close());
        QVERIFY(doSaveProject(project, file, true));

        QProcess get;
        get.start(cli, common + QStringList{QStringLiteral("project"), QStringLiteral("get"), file,
                                            QStringLiteral("910.00.001_"), QStringLiteral("910.00.004_")});
        QVERIFY(get.waitForFinished(60000));
        QCOMPARE(get.exitCode(), 0);
        const QString out = QString::fromUtf8(get.readAllStandardOutput());
        // Each output line holds the key, two tabs, then the value. The whole output is printed
        // when the check fails.
        QVERIFY2(out.contains(QStringLiteral("910.00.001_\t\t1000000")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("910.00.004_\t\t30000")), qPrintable(out));
    }

    // A field bound to a user list names the list in the status bar and completes what is typed.
    void boundFieldCompletesFromItsList()
    {
        UserLists lists;
        QVERIFY(lists.load(QStringLiteral(FORMIA_DIST)));
        QVERIFY(lists.byId(701));
        bool completing = true;
        QString status;
        host()->lists = &lists;
        // The hook is called when typing happens, not when it is installed. So flipping
        // `completing` later changes how the same cell behaves.
        host()->listCompletion = [&completing] { return completing; };
        host()->statusText = [&status](const QString &text) { status = text; };
        FormWindow *w = host()->openForm(FormId::page(1001, 1), kYear);
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QLineEdit *city = edit(w, QStringLiteral("e_05_1"));
        QVERIFY(city);
        w->setFocusTo(QStringLiteral("e_05_1"));
        // Focusing the bound cell writes the list's number and name to the status bar through the
        // statusText hook.
        QCOMPARE(status, QStringLiteral("Список (701): Города"));
        typeText(city, QStringLiteral("па"));
        // After "па" the cell holds the whole matching city. Only the part past the typed letters
        // is selected, so the next key overwrites the completion rather than adding to it.
        QCOMPARE(city->text(), QStringLiteral("Павлодар"));
        QCOMPARE(city->selectedText(), QStringLiteral("влодар"));
        // Typing on replaces the completed part: "пе" leads elsewhere.
        city->clear();
        typeText(city, QStringLiteral("пе"));
        QCOMPARE(city->text(), QStringLiteral("Петропавловск"));
        // Without the setting only the capital at the start is left of it.
        completing = false;
        city->clear();
        typeText(city, QStringLiteral("па"));
        // Without completion only the text filter acts: the first letter of the cell is
        // capitalised, so "па" becomes "Па".
        QCOMPARE(city->text(), QStringLiteral("Па"));
        w->setFocusTo(QStringLiteral("e_01_1"));
        // Leaving for a cell with no list empties the status text.
        QCOMPARE(status, QString());
        host()->lists = nullptr;
        host()->listCompletion = nullptr;
        host()->statusText = nullptr;
    }

    void refusedKeysAndBadValuesShowBalloons()
    {
        FormWindow *w = host()->openForm(FormId::page(1001, 1), kYear);
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        // The next input that takes typing.
        const FormState &f = w->form();
        const int date = f.inputIndex(QStringLiteral("d_04_1"));
        QVERIFY(date >= 0);
        // Finds the first input, other than the date, that is a tab stop, not read-only and a
        // plain Edit. Leaving the date for it will trigger the date check.
        int next = 0;
        while (next < int(f.inputs.size()) &&
               (next == date || !f.inputs[size_t(next)].tabStop || f.inputs[size_t(next)].readOnly ||
                f.inputs[size_t(next)].kind != InputKind::Edit))
            ++next;
        QVERIFY(next < int(f.inputs.size()));
        const QString nextName = f.inputs[size_t(next)].name;

        // A date in the future: cleared; the balloon waits for the next input and points at the date.
        w->setFocusTo(date);
        QTest::keyClicks(edit(w, QStringLiteral("d_04_1")), QStringLiteral("01.01.2026"));
        // A whole but future date raises nothing while it is typed. It is checked only when the
        // cell is left.
        QCOMPARE(w->balloonText(), QString());
        w->setFocusTo(nextName);
        // The balloon appears once focus is in the next input, yet it names the date cell as its
        // source. The bad date is wiped from the cell.
        QCOMPARE(w->balloonText(), QStringLiteral("Дата не может быть больше текущей"));
        QCOMPARE(w->balloonInput(), QStringLiteral("d_04_1"));
        QCOMPARE(edit(w, QStringLiteral("d_04_1"))->text(), QString());
        QVERIFY(w->findChild<QLabel *>(QStringLiteral("balloon")));

        // A letter in a date cell is refused at once.
        QLineEdit *d6 = edit(w, QStringLiteral("d_04_1"));
        w->setFocusTo(date);
        // A letter is refused per keystroke, with its own balloon, without waiting for the cell to
        // be left.
        QTest::keyClicks(d6, QStringLiteral("x"));
        QCOMPARE(d6->text(), QString());
        QCOMPARE(w->balloonText(), QStringLiteral("В данную ячейку можно вводить только дату (цифрами)"));
    }

    void calculatorUnderANumberCell()
    {
        FormWindow *w = host()->openForm(FormId::page(910, 0), kYear);
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QString given;
        QString answer = QStringLiteral("1 234 567");
        QRect under;
        // The hook records the cell's rectangle and the text it was given, then writes `answer`
        // back. It returns false when `answer` is empty, which the window treats as a cancelled
        // calculator.
        host()->calculator = [&](const QRect &cell, QString *text) {
            under = cell;
            given = *text;
            *text = answer;
            return !answer.isEmpty();
        };
        QLineEdit *e = edit(w, QStringLiteral("e_001_"));
        w->setFocusTo(QStringLiteral("e_001_"));
        // The calculator receives the cell's text without group spaces and with a dot for the
        // decimal comma. So "1 000,5" arrives as "1000.5".
        e->setText(QStringLiteral("1 000,5"));
        QTest::keyClick(e, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(given, QStringLiteral("1000.5"));
        QCOMPARE(under.size(), e->size());
        // The answer "1 234 567" is stored without its spaces, as "1234567". No balloon is shown
        // because it fits the cell.
        QCOMPARE(fieldValue(0, 910, 0, "001", ""), QStringLiteral("1234567"));
        QCOMPARE(w->balloonText(), QString());
        // Longer than the six digits of the cell: cut as a number, and the balloon says so.
        answer = QStringLiteral("12 345 678");
        w->setFocusTo(QStringLiteral("e_002_"));
        // Ctrl+W opens the calculator as Alt+Down does. "12 345 678" has eight digits, and only
        // the leading six, "123456", fit the cell.
        QTest::keyClick(edit(w, QStringLiteral("e_002_")), Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(fieldValue(0, 910, 0, "002", ""), QStringLiteral("123456"));
        QCOMPARE(w->balloonText(), QStringLiteral("Введённое число было автоматически урезано для соответствия "
                                                  "размерности ячейки.\r\nПРОВЕРЬТЕ ПОЛУЧЕННОЕ ЗНАЧЕНИЕ"));
        // Cancelled: the cell keeps its value; a computed cell opens nothing.
        answer.clear();
        // With `answer` empty the hook returns false, and the cell keeps the 123456 from before.
        QTest::keyClick(edit(w, QStringLiteral("e_002_")), Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(fieldValue(0, 910, 0, "002", ""), QStringLiteral("123456"));
        given.clear();
        w->setFocusTo(QStringLiteral("e_004_"));
        QTest::keyClick(edit(w, QStringLiteral("e_004_")), Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(given, QString());
        host()->calculator = nullptr;
    }

    void numberCellsFilterKeys()
    {
        FormWindow *w = host()->openForm(FormId::page(910, 0), kYear);
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QLineEdit *e = edit(w, QStringLiteral("e_001_"));
        w->setFocusTo(QStringLiteral("e_001_"));
        // In "12a+3" only the letter is refused. Digits and the arithmetic sign pass, and the cell
        // holds "12+3" until it is left.
        QTest::keyClicks(e, QStringLiteral("12a+3"));
        QCOMPARE(e->text(), QStringLiteral("12+3"));
        QCOMPARE(w->balloonText(), QStringLiteral("В данную ячейку можно вводить только цифры"));
        // A computed cell refuses typing and says why.
        QLineEdit *tax = edit(w, QStringLiteral("e_004_"));
        QVERIFY(tax->isReadOnly());
        w->setFocusTo(QStringLiteral("e_004_"));
        QTest::keyClicks(tax, QStringLiteral("5"));
        QVERIFY(w->balloonText().startsWith(QStringLiteral("Значение этой ячейки рассчитывается автоматически")));
        // Arithmetic is evaluated on leaving the cell.
        w->setFocusTo(QStringLiteral("e_002_"));
        // Leaving evaluates the expression in the cell: 12+3 gives 15.
        QCOMPARE(fieldValue(0, 910, 0, "001", ""), QStringLiteral("15"));

        // With calculation off the computed cells take typing, and the focus stays where it was.
        engine()->calculationOff = true;
        // Setting the flag alone changes nothing on screen. calcSwitched makes the open windows
        // apply it, lifting read-only from computed cells without moving focus or altering typed
        // values.
        host()->calcSwitched();
        QVERIFY(!edit(w, QStringLiteral("e_004_"))->isReadOnly());
        QVERIFY(edit(w, QStringLiteral("e_002_"))->hasFocus());
        QCOMPARE(edit(w, QStringLiteral("e_001_"))->text(), QStringLiteral("15"));
        engine()->calculationOff = false;
        host()->calcSwitched();
        QVERIFY(edit(w, QStringLiteral("e_004_"))->isReadOnly());
    }

    void additionalFormIsFoundAgainByItsKey()
    {
        // An additional form is addressed by declaration, appendix and a line key. Opening it
        // again with the same key returns the same window.
        FormWindow *w = host()->openForm(FormId::of(200, 1, QStringLiteral("001")), kYear);
        QVERIFY(w);
        QCOMPARE(w->form().id.kind, FormKind::Additional);
        QCOMPARE(host()->openForm(FormId::of(200, 1, QStringLiteral("001")), kYear), w);
        // A longer key that matches no record falls back to its first three characters.
        QCOMPARE(host()->openForm(FormId::of(200, 1, QStringLiteral("001/999")), kYear), w);
        QCOMPARE(int(host()->windows().size()), 1);
        QVERIFY(w->windowTitle().startsWith(QStringLiteral("Дополнительная форма к строке 200.01.001")));
    }

    void pagesSwitchByCommandAndWheel()
    {
        FormWindow *w = host()->openForm(FormId::page(910, 0), kYear);
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        // Page panels are built only when a page is first shown, so page 2 has none yet.
        QVERIFY(!w->pagePanel(2)); // built on the first visit
        w->nextPageCmd();
        QCOMPARE(w->form().page, 2);
        QVERIFY(w->pagePanel(2)->isVisible());
        QVERIFY(!w->pagePanel(1)->isVisible());
        // The status label shows the current page over the page count. Focus moves into the new
        // page's panel.
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("st_PageN"))->text(), QStringLiteral("Стр. 2/2"));
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused && w->pagePanel(2)->isAncestorOf(focused));
        // Ctrl + wheel up over the blank goes back.
        QWidget *viewport = w->pagePanel(2)->parentWidget()->parentWidget();
        // An angle delta of (0, 120) is one notch upward. Together with Ctrl it steps back one
        // page, here from 2 to 1.
        QWheelEvent wheel(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        QCOMPARE(w->form().page, 1);

        // "Печатать форму" commits the active cell and hands the window to the preview at its page.
        w->nextPageCmd();
        FormWindow *printed = nullptr;
        int page = 0;
        // The hook reads the page at the moment it is called, so the check shows the window is
        // handed over while page 2 is still active.
        host()->print = [&](FormWindow *f) {
            printed = f;
            page = f->form().page;
        };
        QTest::keyClick(w, Qt::Key_P, Qt::ControlModifier);
        // The hook is removed before the comparisons. A failing QCOMPARE returns from the test
        // early and would otherwise leave it on the shared host.
        host()->print = {};
        QCOMPARE(printed, w);
        QCOMPARE(page, 2);
    }

    void dateCalendarFillsTheCell()
    {
        FormWindow *w = host()->openForm(FormId::page(1001, 1), kYear, QStringLiteral("d_04_1"));
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QLineEdit *d = edit(w, QStringLiteral("d_04_1"));
        QVERIFY(d->hasFocus());
        // F4 in a date cell opens a calendar child named "calendar". Emitting its activated signal
        // stands for choosing a day.
        QTest::keyClick(d, Qt::Key_F4);
        auto *cal = w->findChild<QCalendarWidget *>(QStringLiteral("calendar"));
        QVERIFY(cal);
        emit cal->activated(QDate(2025, 7, 1));
        // The chosen day is written into the cell as dd.MM.yyyy. It reaches the engine value only
        // once the cell is left.
        QCOMPARE(d->text(), QStringLiteral("01.07.2025"));
        w->setFocusTo(QStringLiteral("e_01_1"));
        QCOMPARE(fieldValue(0, 1001, 1, "04", ""), QStringLiteral("01.07.2025"));
    }

    void checkBoxesOfAGroupExcludeEachOther()
    {
        FormWindow *w = host()->openForm(FormId::page(910, 0), kYear);
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto box = [w](const char *name) {
            return qobject_cast<QCheckBox *>(w->inputWidget(w->form().inputIndex(QString::fromLatin1(name))));
        };
        QCheckBox *a = box("c_05_A_1"), *b = box("c_05_B_1");
        QVERIFY(a && b);
        // The click at x = 6, halfway down the widget, lands on the box's left edge, near its
        // indicator.
        QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(6, a->height() / 2));
        QVERIFY(a->isChecked());
        // A checked box stores "-1" in its field.
        QCOMPARE(fieldValue(0, 910, 0, "05", "A"), QStringLiteral("-1"));
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
        QVERIFY(b->isChecked());
        QVERIFY(!a->isChecked());
        // Checking B unchecks A, and clears A's stored value to an empty string.
        QCOMPARE(fieldValue(0, 910, 0, "05", "A"), QString());
        QCOMPARE(fieldValue(0, 910, 0, "05", "B"), QStringLiteral("-1"));
    }

    void tableGrowsOntoTheSecondSheet()
    {
        FormWindow *w = host()->openForm(FormId::page(300, 1), kYear);
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        FormState &f = w->form();
        // At least two lines per sheet are needed, so that filling a sheet and inserting a line
        // moves something onto a second sheet.
        QVERIFY(f.linesPerSheet > 1);
        // Right at the end of a cell's text moves along the table line.
        {
            const int b = f.inputIndex(QStringLiteral("e_g_B_1"));
            QVERIFY(b >= 0);
            w->setFocusTo(b);
            // With the cursor at the end of the cell's text, Right moves focus to an input on the
            // same table line further to the right.
            QTest::keyClick(w->inputWidget(b), Qt::Key_Right);
            const int now = w->form().inputIndex(QApplication::focusWidget()->objectName());
            QVERIFY(now >= 0);
            QCOMPARE(f.inputs[size_t(now)].line, 1);
            QVERIFY(f.inputs[size_t(now)].x > f.inputs[size_t(b)].x);
        }
        QCOMPARE(f.sheetNo, 1);
        // The first editable text or number column: fill every line of sheet 1.
        int first = -1;
        for (int i = 0; i < int(f.inputs.size()); ++i) {
            const InputControl &in = f.inputs[size_t(i)];
            const FieldDef *fd = f.field(in.fieldPos);
            if (in.line == 1 && in.tabStop && !in.readOnly && in.kind == InputKind::Edit && fd->tag == FieldTag::None &&
                fd->formula.isEmpty()) {
                first = i;
                break;
            }
        }
        QVERIFY(first >= 0);
        const int pos = f.inputs[size_t(first)].fieldPos;
        for (int line = 1; line <= f.linesPerSheet; ++line) {
            const int i = f.inputOf(pos, line);
            QVERIFY(i >= 0);
            typeAndLeave(w, f.inputs[size_t(i)].name, QString::number(line), f.inputs[size_t(first)].name);
        }
        // Inserting a line at line 1 pushes the last one onto sheet 2.
        w->setFocusTo(first);
        w->insertLineCmd();
        QCOMPARE(f.sheetCount, 2);
        // The sheet label is shown once a second sheet exists.
        QVERIFY(w->findChild<QLabel *>(QStringLiteral("st_ListN"))->isVisibleTo(w));
        w->nextSheetCmd();
        QCOMPARE(f.sheetNo, 2);
        QCOMPARE(edit(w, f.inputs[size_t(f.inputOf(pos, 1))].name)->text(), QString::number(f.linesPerSheet));
        w->previousSheetCmd();
        QCOMPARE(f.sheetNo, 1);
        QCOMPARE(edit(w, f.inputs[size_t(first)].name)->text(), QString());
    }

    // The keystroke filters by cell type, on one made-up field per case.
    void keyFilters_data()
    {
        // Each row describes one made-up field. kom is its type letter (N, T or D), dec its number
        // of decimals, tag its tag as a number, len its length, and before the text already in the
        // cell.
        QTest::addColumn<QString>("kom");
        QTest::addColumn<int>("dec");
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("len");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result"); // the inserted character, or "" when refused
        QTest::addColumn<bool>("balloon");
        const QString N = QStringLiteral("N"), T = QStringLiteral("T"), D = QStringLiteral("D");
        // With decimals, a space and "Б" both become the decimal comma. The arithmetic signs are
        // let through so expressions can be typed.
        QTest::newRow("decimal: space is the comma") << N << 2 << 0 << 10 << ""
                                                     << " "
                                                     << "," << false;
        QTest::newRow("decimal: Б is the comma") << N << 2 << 0 << 10 << ""
                                                 << "Б"
                                                 << "," << false;
        QTest::newRow("decimal: arithmetic") << N << 2 << 0 << 10 << ""
                                             << "*"
                                             << "*" << false;
        QTest::newRow("decimal: letter") << N << 2 << 0 << 10 << ""
                                         << "x"
                                         << "" << true;
        // With no decimals, a dot still becomes the comma, and a letter is refused with a balloon.
        QTest::newRow("whole: dot is the comma") << N << 0 << 0 << 10 << ""
                                                 << "."
                                                 << "," << false;
        QTest::newRow("whole: letter") << N << 0 << 0 << 10 << ""
                                       << "q"
                                       << "" << true;
        // Tag 1 and a one-digit cell both take digits only, so "+" and "-" are refused with a
        // balloon.
        QTest::newRow("taxpayer number: digits only") << N << 0 << 1 << 12 << ""
                                                      << "+"
                                                      << "" << true;
        QTest::newRow("one digit cell: digits only") << N << 0 << 0 << 1 << ""
                                                     << "-"
                                                     << "" << true;
        QTest::newRow("date: digit") << D << 0 << 0 << 8 << ""
                                     << "7"
                                     << "7" << false;
        QTest::newRow("date: letter") << D << 0 << 0 << 8 << ""
                                      << "a"
                                      << "" << true;
        // In text cells the first letter, and a letter after a dot, are capitalised. Inside a word
        // a letter stays as typed.
        QTest::newRow("text: first letter capital") << T << 0 << 0 << 20 << ""
                                                    << "а"
                                                    << "А" << false;
        QTest::newRow("text: after a dot capital") << T << 0 << 0 << 20 << "ТОО."
                                                   << "б"
                                                   << "Б" << false;
        QTest::newRow("text: inside a word as typed") << T << 0 << 0 << 20 << "То"
                                                      << "в"
                                                      << "в" << false;
        // "|" is refused in text cells without any balloon.
        QTest::newRow("text: record separator refused silently") << T << 0 << 0 << 20 << ""
                                                                 << "|"
                                                                 << "" << false;
        // With tag 7 and length 3, Latin letters are upper-cased and Cyrillic ones are refused
        // without a balloon.
        QTest::newRow("currency: latin upper-cased") << T << 0 << 7 << 3 << ""
                                                     << "u"
                                                     << "U" << false;
        QTest::newRow("currency: cyrillic refused") << T << 0 << 7 << 3 << ""
                                                    << "ю"
                                                    << "" << false;
    }

    void keyFilters()
    {
        QFETCH(QString, kom);
        QFETCH(int, dec);
        QFETCH(int, tag);
        QFETCH(int, len);
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        QFETCH(bool, balloon);
        const int declaration = 999;
        // The made-up field goes into the catalogue's list for page 999, appendix 0. The list is
        // emptied before the row as well as after it. An earlier row that stopped at a failed
        // QCOMPARE therefore cannot leave its field behind.
        auto &list = catalogue().fieldDefs(FormKind::Page, declaration, 0);
        list.clear();
        FieldDef f = formia::test::makeField("001", "", qPrintable(kom), len);
        f.decimals = std::uint8_t(dec);
        f.tag = fieldTag(tag);
        list.push_back(f);
        FormState form(*engine());
        form.id.declaration = declaration;
        InputControl in;
        in.name = QStringLiteral("e_001_");
        in.fieldPos = 0;
        // Date fields get a Date input, the others a plain Edit. This matches how the filter is
        // given the cell.
        in.kind = kom == QLatin1String("D") ? InputKind::Date : InputKind::Edit;
        form.inputs.push_back(in);
        // filterKey judges one character against the field and the text already in the cell. The
        // verdict carries whether the key is accepted, the character to insert and any balloon
        // text.
        const KeyVerdict v = filterKey(form, 0, typed[0], before);
        // When accepted, the inserted character is compared, which may differ from the typed one
        // (a comma, a capital). When refused, the expected result is an empty string.
        QCOMPARE(v.accept ? QString(v.ch) : QString(), result);
        QCOMPARE(!v.message.isEmpty(), balloon);
        list.clear();
    }

    // Which keys open a bound cell's reference table instead of being typed.
    void pickerKeys_data()
    {
        QTest::addColumn<QString>("kom");
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("binding"); // "1C"
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("opens");
        const QString N = QStringLiteral("N"), T = QStringLiteral("T");
        // A key that opens the reference table is neither typed nor shown in a balloon. Such keys
        // are Cyrillic letters in a currency field or a bound text field, and any non-digit in a
        // bound number field.
        QTest::newRow("currency: cyrillic opens the currencies") << T << 7 << QString() << "р" << true;
        QTest::newRow("currency: latin is typed") << T << 7 << QString() << "u" << false;
        QTest::newRow("bound text: cyrillic opens") << T << 0 << "01/3"
                                                    << "к" << true;
        QTest::newRow("bound text: latin is typed") << T << 0 << "01/3"
                                                    << "k" << false;
        QTest::newRow("bound number: any non-digit opens") << N << 0 << "02/0"
                                                           << "+" << true;
        QTest::newRow("bound number: digit is typed") << N << 0 << "02/0"
                                                      << "5" << false;
        // Without a binding the same Cyrillic letter is typed normally.
        QTest::newRow("unbound text: cyrillic is typed") << T << 0 << QString() << "к" << false;
    }

    void pickerKeys()
    {
        QFETCH(QString, kom);
        QFETCH(int, tag);
        QFETCH(QString, binding);
        QFETCH(QString, typed);
        QFETCH(bool, opens);
        auto &list = catalogue().fieldDefs(FormKind::Page, 999, 0);
        list.clear();
        FieldDef f = formia::test::makeField("001", "", qPrintable(kom), 3);
        f.tag = fieldTag(tag);
        f.referenceBinding = binding;
        list.push_back(f);
        FormState form(*engine());
        form.id.declaration = 999;
        InputControl in;
        in.name = QStringLiteral("e_001_");
        in.fieldPos = 0;
        form.inputs.push_back(in);
        // This call passes no preceding text, so only the field's type, tag and binding decide the
        // verdict.
        const KeyVerdict v = filterKey(form, 0, typed[0]);
        QCOMPARE(v.openPicker, opens);
        // A key that opens the picker must be neither accepted nor given a balloon, so it reaches
        // the table and not the cell.
        if (opens)
            QVERIFY(!v.accept && v.message.isEmpty());
        list.clear();
    }

    // Typing a Cyrillic letter into the currency cell opens the currencies filtered by it; the
    // chosen code fills the cell and the cursor moves on. F2 opens the table at the cell's code.
    void currencyCellPicksFromTheCurrencies()
    {
        QString status;
        host()->statusText = [&status](const QString &text) { status = text; };
        // The real reference window is shown. It is run over FORMIA_DIST with the search text that
        // opened it.
        host()->referencePicker = [](FormState &form, int input, const ReferenceBinding &b, const QString &search) {
            return runReferencePicker(nullptr, QStringLiteral(FORMIA_DIST), form, input, b, search);
        };
        // A separate copy of table 2 lets the test compute the filtered records and positions that
        // the picker is expected to show.
        ReferenceTable currencies(*referenceTableDef(2));
        QVERIFY(currencies.open(QStringLiteral(FORMIA_DIST)));
        FormWindow *w = host()->openForm(FormId::page(910, 0), kYear);
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QLineEdit *cell = edit(w, QStringLiteral("e_06_1"));
        QVERIFY(cell);
        // A bound cell gets a tool button named "sb_" plus the input's name.
        QVERIFY(w->findChild<QToolButton *>(QStringLiteral("sb_e_06_1")));
        w->setFocusTo(QStringLiteral("e_06_1"));
        QCOMPARE(status, QStringLiteral("Набирайте первые буквы полного наименования для открытия окна справочника. "
                                        "F2 - открыть справочник."));

        QString title, search;
        QList<int> shown;
        int current = -2;
        bool selected = true;
        // The zero-delay timer is armed before the key that opens the modal picker. It fires
        // inside the picker's own event loop, records what the window shows, and then accepts or
        // rejects it. If no modal picker is open, it does nothing: current stays -2 and selected
        // stays true, so the later checks fail.
        auto inPicker = [&](bool choose) {
            QTimer::singleShot(0, [&, choose] {
                auto *picker = qobject_cast<ReferenceTableWindow *>(QApplication::activeModalWidget());
                if (!picker)
                    return;
                title = picker->windowTitle();
                search = picker->searchBox()->text();
                // The next key typed goes on after the letter.
                selected = picker->searchBox()->hasSelectedText();
                shown = picker->shownRecords();
                current = picker->currentRecord();
                if (choose) {
                    formia::test::screenshot(picker, "reference_currencies_picker");
                    // Choosing moves to the record whose column 1 is "RUB", then accepts the
                    // window.
                    picker->locate(1, QStringLiteral("RUB"));
                    picker->accept();
                } else {
                    picker->reject();
                }
            });
        };
        inPicker(true);
        typeText(cell, QStringLiteral("р"));
        // The search box holds the typed letter upper-cased, with nothing selected. A further key
        // then adds to the search instead of replacing it.
        QCOMPARE(search, QStringLiteral("Р"));
        QVERIFY(!selected);
        const QList<int> withLetter = currencies.filter(QStringLiteral("р"));
        // The letter must narrow the table without emptying it. The shown records must be those
        // the table's own filter gives, and the title carries their count.
        QVERIFY(withLetter.size() > 1 && withLetter.size() < currencies.records().size());
        QCOMPARE(shown, withLetter);
        QCOMPARE(title, QStringLiteral("Справочник валют  (%1)").arg(withLetter.size()));
        // The chosen code fills the cell and is committed at once. Focus has already moved on from
        // the cell.
        QCOMPARE(cell->text(), QStringLiteral("RUB"));
        QCOMPARE(fieldValue(0, 910, 0, "06", ""), QStringLiteral("RUB"));
        QVERIFY(!cell->hasFocus());

        // F2: the search empty, the cell's code current; cancelling leaves the cell.
        w->setFocusTo(QStringLiteral("e_06_1"));
        inPicker(false);
        // F2 opens the same window with an empty search and every record shown. The current record
        // is the one matching the cell's code, and rejecting the window leaves the value
        // untouched.
        QTest::keyClick(cell, Qt::Key_F2);
        QCOMPARE(search, QString());
        QCOMPARE(int(shown.size()), int(currencies.records().size()));
        QCOMPARE(current, currencies.find(1, QStringLiteral("RUB")));
        QCOMPARE(fieldValue(0, 910, 0, "06", ""), QStringLiteral("RUB"));
        host()->statusText = nullptr;
        host()->referencePicker = nullptr;
    }

    void everyPageOfEveryFormOpensCleanly()
    {
        Catalogue &cat = catalogue();
        int pages = 0;
        // Declarations, appendices and additional forms are walked over copies of the catalogue's
        // vectors, while windows are opened and deleted.
        for (const Declaration &d : std::vector<Declaration>(cat.declarations())) {
            auto openAll = [&](int appendix, const QString &key, int pageCount) {
                // Each form opens at its declaration's own version, not at kYear. The window is
                // not activated, and a failure names the declaration, appendix and key.
                FormWindow *w = host()->openForm(FormId::of(d.number, appendix, key), d.version, {}, 1, false);
                QVERIFY2(w, qPrintable(QStringLiteral("%1.%2 %3").arg(d.number).arg(appendix).arg(key)));
                for (int p = 1; p <= pageCount; ++p) {
                    // Every page is made active so its panel gets built, and it must come out with
                    // a non-zero size.
                    w->setActivePage(p);
                    QVERIFY(w->pagePanel(p));
                    QVERIFY(w->pagePanel(p)->width() > 0 && w->pagePanel(p)->height() > 0);
                    ++pages;
                }
                // Each window is deleted before the next form opens, so only one is open at a
                // time.
                delete w;
            };
            for (const Appendix &p : std::vector<Appendix>(cat.appendices(d.number)))
                openAll(p.appendix, {}, p.pageCount);
            for (const AdditionalForm &p : std::vector<AdditionalForm>(cat.additionalForms(d.number)))
                openAll(p.appendix, p.lineList, p.pageCount);
        }
        // More than ten pages in all shows the loops really reached the catalogue's forms. Not one
        // of them may have shown a message.
        QVERIFY(pages > 10);
        QVERIFY2(rec_.shown.empty(), qPrintable(rec_.texts().join(QLatin1Char('|'))));
    }

    // Pictures of the demo windows.
    void screenshots()
    {
        struct Shot {
            int n, pril;
            QString key;
            int page;
            const char *file;
        };
        // Each entry gives the form (declaration, appendix and an optional line key), the page to
        // show and the image file name.
        const Shot shots[] = {{910, 0, {}, 1, "form_910_00_p1.png"},
                              {910, 0, {}, 2, "form_910_00_p2.png"},
                              {200, 1, QStringLiteral("001"), 1, "form_200_01_dop.png"},
                              {200, 2, {}, 1, "form_200_02.png"},
                              {300, 1, {}, 1, "form_300_01.png"},
                              {1001, 0, {}, 1, "form_1001_00.png"}};
        for (const Shot &s : shots) {
            FormWindow *w = host()->openForm(FormId::of(s.n, s.pril, s.key), kYear, {}, 1, false);
            // A form missing from the catalogue only produces a warning, and its picture is
            // skipped.
            if (!w) {
                qWarning("no form %d.%d %s", s.n, s.pril, qPrintable(s.key));
                continue;
            }
            // Only form 910 gets a typed income, so that its calculated lines show values in the
            // picture.
            if (s.n == 910) {
                w->show();
                QVERIFY(QTest::qWaitForWindowActive(w));
                typeAndLeave(w, QStringLiteral("e_001_"), QStringLiteral("1000000"), QStringLiteral("e_002_"));
            }
            w->setActivePage(s.page);
            QWidget *panel = w->pagePanel(s.page);
            // The window is sized to the page panel plus room for the frame and bars, capped at
            // 1000 by 1300.
            w->resize(std::min(panel->width() + 40, 1000), std::min(panel->height() + 160, 1300));
            w->grab().save(formia::test::screenshotPath(QLatin1String(s.file)));
            delete w;
        }
    }

private:
    // Collects the messages shown during the run. initTestCase passes it to the demo run, and init
    // empties it before each test.
    RecordingMessages rec_;
};

FORMIA_WIDGET_TEST(FormWindowTest);

#include "form_window_test.moc"
