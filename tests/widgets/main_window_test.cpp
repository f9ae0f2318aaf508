// The logic of the main window and its services, under the offscreen platform.
#include "widget_test.h"

#include "app/widgets/about_box.h"
#include "app/widgets/main_window.h"
#include "app/widgets/mdi_child.h"
#include "app/widgets/tips.h"
#include "app/widgets/window_list.h"
#include "app/widgets/window_menu_style.h"
#include "common/messages.h"
#include "common/progress.h"
#include "common/widgets/balloon.h"
#include "common/widgets/message_box.h"
#include "common/widgets/status_progress.h"
#include "platform/widgets/fonts.h"
#include "settings/config.h"
#include "settings/widgets/options_dialog.h"
#include "support/files.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace formia;
using formia::test::writeFile;

namespace {

// A child that binds Ctrl+S itself.
class FakeChild : public QWidget, public MdiChild {
public:
    // The action is parented to the child, so it is deleted with it; each trigger adds one to
    // saves, which lets the shortcut test tell the child's Ctrl+S apart from the main window's
    // SaveProjectCmd counter.
    FakeChild()
    {
        save = new QAction(this);
        connect(save, &QAction::triggered, this, [this] { ++saves; });
    }
    ChildKind childKind() const override { return ChildKind::FormWindow; }
    // Only Ctrl+S is claimed: any other key gets nullptr, so the main window handles it itself, as
    // Ctrl+R does in activeChildWinsSharedShortcuts.
    QAction *commandFor(const QKeySequence &key) override
    {
        return key == QKeySequence(Qt::CTRL | Qt::Key_S) ? save : nullptr;
    }
    QAction *save;
    // Expected to be 1 after the first dispatch to the active child and 2 after the real key
    // click.
    int saves = 0;
};

// Each test gets fresh program, user and documents folders that are deleted with the fixture; an
// empty Data/Forms/2025/Decs.dat is written into the program folder before any window is built
// from it.
struct Fixture {
    QTemporaryDir program, user, docs;
    Fixture() { writeFile(program.filePath(QStringLiteral("Data/Forms/2025/Decs.dat")), {}); }
    MainWindow::Options options() const
    {
        // Every folder gets a trailing '/' appended. The fixed program date is why the first
        // start's year question offers the range 2002-2025.
        MainWindow::Options o;
        o.programFolder = program.path() + u'/';
        o.userFolder = user.path() + u'/';
        o.documentsFolder = docs.path() + u'/';
        o.programDate = QDate(2025, 1, 15);
        return o;
    }
    // The settings file lives in the program folder; tests read it back to check its size after a
    // first close and that a second running copy leaves its bytes unchanged.
    QString settings() const { return program.filePath(QStringLiteral("Data/Nalog.ini")); }
    // A one-record taxpayer file. With it the window has a current taxpayer, so formShow does not
    // open the requisites, autoload loads files, and status panel 3 shows the name.
    void addTaxpayer() const
    {
        writeFile(program.filePath(QStringLiteral("Data/Faces.dat")),
                  "+|Пример|1|600000000000|123456789012|ТОО Пример\r\n");
    }
};

// Filled in call order by the stubbed asker, one entry per question asked.
struct Asked {
    QStringList titles, prompts, values;
};

// Replaces the year question with one that records its title, prompt and offered value, then
// answers with answer and reports acceptance. asked is captured by reference, so it must outlive
// any later question on w. With no counter, opening the requisites does nothing.
void stubDialogs(MainWindow &w, Asked &asked, const QString &answer, int *requisitesOpened = nullptr)
{
    w.setAsker([&asked, answer](const QString &title, const QString &prompt, QString &value) {
        asked.titles << title;
        asked.prompts << prompt;
        asked.values << value;
        value = answer;
        return true;
    });
    w.setRequisitesOpener([requisitesOpened] {
        if (requisitesOpened)
            ++*requisitesOpened;
    });
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Every test function starts with messages routed to rec_ and a fresh recorder, so shown
    // messages and queued answers from an earlier test cannot leak in.
    void init()
    {
        setMessages(&rec_);
        rec_ = RecordingMessages();
    }
    // Unhooked after each function so no later code reports into a recorder that is about to go.
    void cleanup() { setMessages(nullptr); }

    void newUserIsAskedForTheYearOnce();
    void yearChangeReopensTheDeclarationsList();
    void secondCopyExitsWithoutSaving();
    void activeChildWinsSharedShortcuts();
    void noCommandStartsWhileAnOperationRuns();
    void progressCancelAndEventsEvery100Steps();
    void autoloadNeedsATaxpayer();
    void closingAsksTheProjectWindow();
    void windowListNumbersAndRemoves();
    void commandsOfMissingPartsAreDisabled();
    void optionsDialogWorksOnACopy();
    void tipsNavigation();
    void yearNormalisation_data();
    void yearNormalisation();
    void helpers();
    void aboutBoxSaysMemoryAndProcessor();

private:
    // Records every message shown and hands out queued answers in order.
    RecordingMessages rec_;
};

void MainWindowTest::newUserIsAskedForTheYearOnce()
{
    Fixture fx;
    {
        // Scoped so the window is closed and destroyed before the settings file is inspected.
        MainWindow w(fx.options());
        Asked asked;
        int requisites = 0;
        // "24" comes back as 2024: two-digit years up to 50 are read as 20xx, as yearNormalisation
        // also checks.
        stubDialogs(w, asked, QStringLiteral("24"), &requisites);
        w.formCreate();
        QCOMPARE(rec_.shown.size(), size_t(1));
        QCOMPARE(rec_.shown[0].caption, QStringLiteral("Выбор отчётного года"));
        QVERIFY(rec_.shown[0].text.startsWith(QStringLiteral("Для работы с программой необходимо указать\r\n")));
        QCOMPARE(asked.titles, QStringList{QStringLiteral("Выбор отчётного года")});
        QCOMPARE(asked.prompts, QStringList{QStringLiteral("Укажите отчётный год (2002-2025):")});
        // The offered value is the current calendar year, not the program date of the options.
        QCOMPARE(asked.values, QStringList{QString::number(QDate::currentDate().year())});
        QCOMPARE(w.config().taxYear, 2024);
        QCOMPARE(w.statusText(0), QStringLiteral("Отчётный: 2024* г."));
        QCOMPARE(w.action(QStringLiteral("TaxYearCmd"))->text(), QStringLiteral("Отчётный год (2024*)..."));
        QCOMPARE(w.windowTitle(),
                 QStringLiteral("Formia 25 - Автоматизированная система формирования налоговой отчётности"));

        QVERIFY(w.formShow());
        // Called exactly once on the first start because no taxpayer file exists yet.
        QCOMPARE(requisites, 1); // no current taxpayer
        QVERIFY(w.treeWindow());
        QCOMPARE(w.windowList()->menuCaptions(),
                 QStringList{QStringLiteral("1.  Список деклараций - [отчётный год 2024*]")});
        w.close();
    }
    // Closing the first window writes the settings record at its full fixed size.
    QCOMPARE(QFileInfo(fx.settings()).size(), qint64(kConfigSize));

    // The second start skips the question and, with a taxpayer, the requisites.
    fx.addTaxpayer();
    rec_ = RecordingMessages();
    MainWindow w(fx.options());
    Asked asked;
    int requisites = 0;
    // An answer of 2003 would change the year if the question were asked; the year staying 2024
    // proves the second start skips it.
    stubDialogs(w, asked, QStringLiteral("2003"), &requisites);
    w.formCreate();
    QVERIFY(rec_.shown.empty());
    QVERIFY(asked.titles.isEmpty());
    QCOMPARE(w.config().taxYear, 2024);
    QVERIFY(w.formShow());
    QCOMPARE(requisites, 0);
    QCOMPARE(w.statusText(3), QStringLiteral("     Пример"));
}

void MainWindowTest::yearChangeReopensTheDeclarationsList()
{
    Fixture fx;
    fx.addTaxpayer();
    MainWindow w(fx.options());
    Asked asked;
    stubDialogs(w, asked, QStringLiteral("2025"));
    w.formCreate();
    QVERIFY(w.formShow());
    QCOMPARE(w.windowList()->menuCaptions(),
             QStringList{QStringLiteral("1.  Список деклараций - [отчётный год 2025*]")});

    // Re-stubbed with "19", which normalises to 2019.
    stubDialogs(w, asked, QStringLiteral("19"));
    QVERIFY(w.runCommand(QStringLiteral("TaxYearCmd")));
    QCOMPARE(w.config().taxYear, 2019);
    // Without flushing deferred deletes, the replaced list window would not yet have left the
    // window list when its captions are compared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the old list window goes
    QCOMPARE(w.windowList()->menuCaptions(),
             QStringList{QStringLiteral("1.  Список деклараций - [отчётный год 2019*]")});
    QCOMPARE(w.statusText(0), QStringLiteral("Отчётный: 2019* г."));

    // A cancelled input keeps the year.
    w.setAsker([](const QString &, const QString &, QString &) { return false; });
    QVERIFY(w.runCommand(QStringLiteral("TaxYearCmd")));
    QCOMPARE(w.config().taxYear, 2019);
    // The project window refusing to close stops the change before the question.
    int asks = 0;
    // The comma expression counts the question and still accepts it, so any question asked would
    // show up in asks.
    w.setAsker([&](const QString &, const QString &, QString &) { return ++asks, true; });
    w.setProjectCloser([] { return MainWindow::ProjectClose::Refused; });
    QVERIFY(w.runCommand(QStringLiteral("TaxYearCmd")));
    QCOMPARE(asks, 0);
}

void MainWindowTest::secondCopyExitsWithoutSaving()
{
    Fixture fx;
    fx.addTaxpayer();
    Asked asked;
    MainWindow first(fx.options());
    stubDialogs(first, asked, QStringLiteral("2025"));
    first.formCreate();
    QVERIFY(first.formShow());
    first.close(); // saves once
    // The bytes written by the single close of the first copy, kept to compare after the second
    // copy exits.
    const QByteArray saved = [&] {
        QFile f(fx.settings());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    // This window stays alive through the block below, so the second copy finds the program
    // already running.
    MainWindow running(fx.options());
    stubDialogs(running, asked, QStringLiteral("2025"));
    running.formCreate();
    QVERIFY(running.formShow());
    {
        MainWindow second(fx.options());
        stubDialogs(second, asked, QStringLiteral("2025"));
        second.formCreate();
        // Cleared so only the second copy's messages are checked.
        rec_ = RecordingMessages();
        QVERIFY(!second.formShow());
        QVERIFY(second.earlyExit());
        QCOMPARE(rec_.texts(), QStringList{QStringLiteral("Приложение уже запущено.")});
        QCOMPARE(rec_.shown[0].caption, QStringLiteral("Ошибка"));
        // A changed setting that would alter the file if the exiting second copy saved anything.
        second.config().fullScreen = true;
        second.close();
    }
    QFile f(fx.settings());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), saved);
}

void MainWindowTest::activeChildWinsSharedShortcuts()
{
    Fixture fx;
    MainWindow w(fx.options());
    int mainSaves = 0;
    w.setCommand(QStringLiteral("SaveProjectCmd"), [&] { ++mainSaves; });
    const QKeySequence ctrlS(Qt::CTRL | Qt::Key_S);

    QVERIFY(w.dispatchShortcut(ctrlS));
    QCOMPARE(mainSaves, 1);

    auto *child = new FakeChild;
    // The sub-window must also be active, since the shortcut goes to the active child rather than
    // to any child.
    QMdiSubWindow *sub = w.addChild(child, QStringLiteral("Форма"), 4);
    w.show();
    sub->show();
    w.mdiArea()->setActiveSubWindow(sub);
    QVERIFY(w.dispatchShortcut(ctrlS));
    QCOMPARE(child->saves, 1);
    QCOMPARE(mainSaves, 1);
    // A disabled child command still owns the key.
    child->save->setEnabled(false);
    // The key is still reported as handled and the main window's save is not run as a fallback.
    QVERIFY(w.dispatchShortcut(ctrlS));
    QCOMPARE(mainSaves, 1);
    // Ctrl+R is not the child's: the frame's requisites run.
    int requisites = 0;
    w.setRequisitesOpener([&] { ++requisites; });
    QVERIFY(w.dispatchShortcut(QKeySequence(Qt::CTRL | Qt::Key_R)));
    QCOMPARE(requisites, 1);

    // Through the keyboard: the key reaches the child's command, no ambiguity.
    child->save->setEnabled(true);
    // A real key click needs the main window active; otherwise the event would not be routed
    // through its shortcut handling.
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    {
        QTest::keyClick(child, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(child->saves, 2);
        QCOMPARE(mainSaves, 1);
    }
    // The menu item shows the key without binding it.
    QVERIFY(w.action(QStringLiteral("SaveProjectCmd"))->shortcut().isEmpty());
    QVERIFY(w.action(QStringLiteral("SaveProjectCmd"))->text().endsWith(QStringLiteral("\tCtrl+S")));
}

void MainWindowTest::noCommandStartsWhileAnOperationRuns()
{
    Fixture fx;
    MainWindow w(fx.options());
    w.show();
    StatusProgress *p = w.progressIndicator();
    // A close delay of 0 so closeProgress takes effect at once instead of leaving the indicator
    // up.
    p->setCloseDelay(0);
    setProgress(p);
    // The third argument makes the operation cancellable; while it is open, operationRunning
    // blocks commands.
    prepareProgress(300, QStringLiteral("Загрузка"), true);
    QVERIFY(operationRunning());
    QVERIFY(!w.runCommand(QStringLiteral("TreeCmd")));
    // A click on a tool bar button during a step's event processing is swallowed.
    auto *declarations = w.findChild<QToolButton *>(QStringLiteral("sb_Decs"));
    QVERIFY(declarations);
    // The click is queued and only processed during the next step's event processing, where it
    // must be dropped.
    QTest::mouseClick(declarations, Qt::LeftButton);
    // Step 100 is where events are processed, so the click is delivered here and still opens no
    // list window.
    stepProgress(100);
    QVERIFY(!w.treeWindow());
    closeProgress();
    setProgress(nullptr);
    QVERIFY(!operationRunning());
    QVERIFY(w.runCommand(QStringLiteral("TreeCmd")));
    QVERIFY(w.treeWindow());
}

void MainWindowTest::progressCancelAndEventsEvery100Steps()
{
    Fixture fx;
    MainWindow w(fx.options());
    StatusProgress *p = w.progressIndicator();
    p->setCloseDelay(0);
    setProgress(p);

    // Not cancellable: the click asks nothing.
    prepareProgress(10, QStringLiteral("Проверка"));
    p->askToCancel();
    QVERIFY(rec_.shown.empty());
    closeProgress();

    // Steps 1 to 99 process no events and step 100 does, so the queued lambda below runs exactly
    // at step 100.
    prepareProgress(250, QStringLiteral("Расчёт"), true);
    QCOMPARE(p->statusTip(), QStringLiteral("Щелчок мыши - прервать операцию"));
    int ran = 0;
    QMetaObject::invokeMethod(
        this, [&] { ++ran; }, Qt::QueuedConnection);
    for (int i = 1; i < 100; ++i)
        stepProgress(i);
    QCOMPARE(ran, 0);
    stepProgress(100);
    QCOMPARE(ran, 1);

    // The first answer No leaves the operation running; only Yes sets the cancelled flag.
    rec_.answers = {Answer::No};
    p->askToCancel();
    QVERIFY(!progressCancelled());
    rec_.answers = {Answer::Yes};
    p->askToCancel();
    QVERIFY(progressCancelled());
    QCOMPARE(rec_.shown.back().caption, QStringLiteral("Отмена операции"));
    // The recorded default button is 2, the second of the question's buttons.
    QCOMPARE(rec_.shown.back().defaultButton, 2);
    QVERIFY(rec_.shown.back().text.endsWith(QStringLiteral("Прервать текущую операцию?")));
    closeProgress();
    prepareProgress(5, QString(), true); // a new operation starts uncancelled
    QVERIFY(!progressCancelled());
    closeProgress();
    setProgress(nullptr);
}

void MainWindowTest::autoloadNeedsATaxpayer()
{
    Fixture fx;
    QFile project(fx.program.filePath(QStringLiteral("Проект.tax6")));
    QVERIFY(project.open(QIODevice::WriteOnly));
    project.close();
    MainWindow::Options o = fx.options();
    // The argument carries surrounding spaces and a different case from the file on disk; the
    // loader is expected to receive the file's own spelling, so the argument is trimmed and
    // matched to the existing file.
    o.arguments = {QStringLiteral(" ") + fx.program.filePath(QStringLiteral("проект.TAX6")) + QStringLiteral(" ")};
    Asked asked;
    QStringList loaded;
    auto loader = [&](const QString &path, bool quiet) {
        loaded << path + (quiet ? QStringLiteral(" quiet") : QString());
        // The loader fails on purpose, so the last-project case below shows that a failed load
        // forgets the project.
        return false;
    };
    {
        MainWindow w(o);
        stubDialogs(w, asked, QStringLiteral("2025"));
        w.setProjectLoader(loader);
        w.formCreate();
        w.autoload();
        QVERIFY(loaded.isEmpty()); // no current taxpayer: the file is not loaded
    }
    fx.addTaxpayer();
    MainWindow w(o);
    stubDialogs(w, asked, QStringLiteral("2025"));
    w.setProjectLoader(loader);
    w.formCreate();
    w.autoload();
    QCOMPARE(loaded, QStringList{fx.program.filePath(QStringLiteral("Проект.tax6"))});

    // Without an argument the last project is loaded quietly; a failure forgets it.
    o.arguments.clear();
    MainWindow last(o);
    stubDialogs(last, asked, QStringLiteral("2025"));
    last.setProjectLoader(loader);
    last.formCreate();
    last.config().autoloadLast = true;
    last.config().lastProject = QStringLiteral("/p/Старый");
    loaded.clear();
    last.autoload();
    // The stored name has the .tax6 extension added and is loaded in quiet mode.
    QCOMPARE(loaded, QStringList{QStringLiteral("/p/Старый.tax6 quiet")});
    QVERIFY(last.config().lastProject.isEmpty());
}

void MainWindowTest::closingAsksTheProjectWindow()
{
    Fixture fx;
    MainWindow w(fx.options());
    w.show();
    using PC = MainWindow::ProjectClose;
    // Each row gives the closer's answer, whether the close event is ignored, and whether
    // lastProject survives the close.
    const struct {
        PC answer;
        bool staysOpen;
        bool keepsLastProject;
    } cases[] = {{PC::Refused, true, false}, {PC::Closed, false, true}, {PC::NoProject, false, false}};
    for (const auto &c : cases) {
        // Shown again on every row because an accepted close hides the window.
        w.show();
        w.config().lastProject = QStringLiteral("/p/Проект");
        w.setProjectCloser([&] { return c.answer; });
        // Sent directly rather than through close() so the event's accepted flag can be read
        // afterwards.
        QCloseEvent e;
        QApplication::sendEvent(&w, &e);
        QCOMPARE(!e.isAccepted(), c.staysOpen);
        QCOMPARE(!w.config().lastProject.isEmpty(), c.keepsLastProject);
    }
}

void MainWindowTest::windowListNumbersAndRemoves()
{
    Fixture fx;
    MainWindow w(fx.options());
    w.show();
    auto *a = w.addChild(new QWidget, QStringLiteral("~Форма~ 100.00"), 4);
    auto *b = w.addChild(new QWidget, QStringLiteral("B"), 4);
    auto *c = w.addChild(new QWidget, QStringLiteral("C"), 4);
    for (auto *s : {a, b, c})
        s->show();
    WindowList *list = w.windowList();
    // Menu entries are numbered "n." plus two spaces in the order the children were added; the
    // tildes stay in the menu text.
    QCOMPARE(list->menuCaptions(), QStringList({"1.  ~Форма~ 100.00", "2.  B", "3.  C"}));
    using Runs = QList<QPair<QString, bool>>;
    // Tildes split the caption into runs, with the text between them marked true; the tildes
    // themselves are dropped.
    QCOMPARE(WindowMenuStyle::Runs(list->menuCaptions()[0]),
             Runs({{"1.  ", false}, {"Форма", true}, {" 100.00", false}}));
    // An ampersand is dropped and gives one plain run.
    QCOMPARE(WindowMenuStyle::Runs(QStringLiteral("2.  &B")), Runs({{"2.  B", false}}));
    // Tool buttons show the caption without the tildes.
    QCOMPARE(list->buttonCaptions(), QStringList({"Форма 100.00", "B", "C"}));
    QVERIFY(w.action(QStringLiteral("WindowsSep"))->isVisible());
    const int tagC = list->tagOf(c);
    // Tags grow in the order the children were added.
    QVERIFY(tagC > list->tagOf(b) && list->tagOf(b) > list->tagOf(a));

    delete b;
    // Removing the middle window renumbers the rest, so C becomes "2.".
    QCOMPARE(list->menuCaptions(), QStringList({"1.  ~Форма~ 100.00", "2.  C"}));
    QCOMPARE(list->count(), 2);

    // The button of the active window minimises it; a second click brings it back.
    w.mdiArea()->setActiveSubWindow(c);
    // The button is looked up by the tag taken before b was deleted, so tags do not shift when
    // entries are renumbered.
    QToolButton *button = list->button(tagC);
    QVERIFY(button->isChecked());
    button->click();
    QVERIFY(c->isMinimized());
    button->click();
    QVERIFY(!c->isMinimized());
    QCOMPARE(w.mdiArea()->activeSubWindow(), c);

    delete a;
    delete c;
    QCOMPARE(list->count(), 0);
    QVERIFY(!w.action(QStringLiteral("WindowsSep"))->isVisible());

    // The pinned limits: with the flag true, width 400 and count 5 give 126, a very narrow area
    // still gives 24 and a very wide single button 150; with it false the result is 150.
    QCOMPARE(WindowList::buttonLimit(400, 5, true), 126);
    QCOMPARE(WindowList::buttonLimit(10, 5, true), 24);
    QCOMPARE(WindowList::buttonLimit(4000, 1, true), 150);
    QCOMPARE(WindowList::buttonLimit(400, 5, false), 150);
}

void MainWindowTest::commandsOfMissingPartsAreDisabled()
{
    Fixture fx;
    MainWindow w(fx.options());
    QAction *save = w.action(QStringLiteral("SaveProjectCmd"));
    // An unwired command is disabled and says it is unavailable in this version; runCommand then
    // returns false.
    QVERIFY(!save->isEnabled());
    QCOMPARE(save->statusTip(), QStringLiteral("В данной версии программы недоступно"));
    QVERIFY(!w.runCommand(QStringLiteral("SaveProjectCmd")));
    int runs = 0;
    w.setCommand(QStringLiteral("SaveProjectCmd"), [&] { ++runs; });
    QVERIFY(save->isEnabled());
    QVERIFY(w.runCommand(QStringLiteral("SaveProjectCmd")));
    QCOMPARE(runs, 1);
    // A wired command gets its own hints back.
    w.setCommand(QStringLiteral("XmlCmd"), [] {});
    QCOMPARE(w.action(QStringLiteral("XmlCmd"))->toolTip(), QStringLiteral("Сохранить в XML"));
    QCOMPARE(w.action(QStringLiteral("XmlCmd"))->statusTip(),
             QStringLiteral("Сохранение в формате XML - для отправки в налоговый комитет"));
    // A missing reference table names its file, and stays so when commands are wired later.
    writeFile(fx.program.filePath(QStringLiteral("Data/ListsDBF/02_Vals.DBF")), {});
    w.setCommand(QStringLiteral("N_ListDB_01"), [] {});
    w.setCommand(QStringLiteral("N_ListDB_02"), [] {});
    Asked asked;
    stubDialogs(w, asked, QStringLiteral("2025"));
    w.formCreate();
    QAction *countries = w.action(QStringLiteral("N_ListDB_01"));
    // Wiring again after formCreate must not re-enable a command whose file is missing.
    w.setCommand(QStringLiteral("N_ListDB_01"), [] {});
    QVERIFY(!countries->isEnabled());
    QVERIFY(countries->statusTip().startsWith(QStringLiteral("Файл не найден: ")));
    QVERIFY(countries->statusTip().endsWith(QStringLiteral("Data/ListsDBF/01_Stran.DBF")));
    QVERIFY(w.action(QStringLiteral("N_ListDB_02"))->isEnabled());
    QVERIFY(!w.action(QStringLiteral("N_ListDB_03"))->isEnabled()); // missing and not wired
    // Debug mode asks first, and says when it goes off.
    rec_.answers = {Answer::Yes};
    // The Yes answer is consumed by the confirmation asked before debug mode turns on; turning it
    // off only informs.
    w.debugModeCmd();
    QVERIFY(w.debugMode());
    QCOMPARE(rec_.shown.back().caption, QStringLiteral("Режим отладки"));
    w.debugModeCmd();
    QVERIFY(!w.debugMode());
    QCOMPARE(rec_.texts().last(), QStringLiteral("Режим отладки выключен."));
}

void MainWindowTest::optionsDialogWorksOnACopy()
{
    // The original record stays untouched throughout: the dialog edits its own copy of both the
    // settings and the currency list.
    const Config original = defaultConfig({QStringLiteral("/p/"), QStringLiteral("/d/"), QDate(2025, 1, 1)});
    CurrencyList currencies;
    {
        // OK without a change leaves the record as it was (the print font's name included).
        OptionsDialog untouched(original, currencies, QStringLiteral("/p/"));
        untouched.accept();
        QCOMPARE(encodeConfig(untouched.config()), encodeConfig(original));
    }
    OptionsDialog dlg(original, currencies, QStringLiteral("/p/"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Настройка"));
    QCOMPARE(dlg.tabs()->tabText(0), QStringLiteral("Вид"));
    QCOMPARE(dlg.tabs()->tabText(1), QStringLiteral("Заполнение"));
    QCOMPARE(dlg.tabs()->tabText(2), QStringLiteral("Печать"));
    // The help anchor follows the current tab: View by default, Print after switching to tab 2.
    QCOMPARE(dlg.helpAnchor(), QStringLiteral("#_OptView"));
    dlg.tabs()->setCurrentIndex(2);
    QCOMPARE(dlg.helpAnchor(), QStringLiteral("#_OptPrint"));

    auto *scheme = dlg.findChild<QCheckBox *>(QStringLiteral("c_OneColor"));
    scheme->click();
    QVERIFY(dlg.config().commonColors);
    QVERIFY(!original.commonColors);
    // The inverted upper-case choice.
    auto *lower = dlg.findChild<QCheckBox *>(QStringLiteral("c_LowerCase"));
    QVERIFY(lower->isChecked());
    lower->click();
    // The checkbox shows lower case, so clicking it off sets upperCase in the copy.
    QVERIFY(dlg.config().upperCase);

    auto *combo = dlg.findChild<QComboBox *>(QStringLiteral("cb_Valuta"));
    combo->setEditText(QStringLiteral("KZT"));
    // Removing KZT is refused and leaves the list as it was.
    QVERIFY(!dlg.removeCurrency());
    combo->setEditText(QStringLiteral("eur"));
    // A typed code is upper-cased and inserted in sorted order, while the caller's list keeps only
    // KZT and USD.
    QVERIFY(dlg.addCurrency());
    QCOMPARE(dlg.currencies().codes(), QStringList({"EUR", "KZT", "USD"}));
    QCOMPARE(currencies.codes(), QStringList({"KZT", "USD"}));
    combo->setEditText(QStringLiteral("rub"));
    dlg.accept(); // a typed new code is added and selected
    QCOMPARE(dlg.currencies().codes(), QStringList({"EUR", "KZT", "RUB", "USD"}));
    // RUB lands at index 2 of EUR, KZT, RUB, USD, and that index becomes the main currency.
    QCOMPARE(dlg.config().mainCurrency, 2);
}

void MainWindowTest::tipsNavigation()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tips.txt"));
    Tips t;
    // Loading a file that does not exist fails.
    QVERIFY(!t.load(path));
    t.add(QStringLiteral("Первый"));
    t.add(QStringLiteral("Второй"));
    QVERIFY(t.save(path));
    QVERIFY(t.load(path));
    QCOMPARE(t.count(), 2);
    t.setIndex(1);
    // Moving past the last tip wraps to the first, and previous from the first wraps to the last.
    t.next();
    QCOMPARE(t.current(), QStringLiteral("Первый"));
    t.previous();
    QCOMPARE(t.current(), QStringLiteral("Второй"));
    // A blank edit is rejected and the current tip stays.
    QVERIFY(!t.edit(QStringLiteral("   ")));
    QCOMPARE(t.current(), QStringLiteral("Второй"));
    // Removing a tip moves to one that remains; removing the last one empties the list.
    QVERIFY(t.removeCurrent());
    QCOMPARE(t.current(), QStringLiteral("Первый"));
    QVERIFY(t.removeCurrent());
    QVERIFY(t.empty());

    Fixture fx;
    MainWindow w(fx.options());
    // With no tips loaded the caption reports that no tips are defined.
    w.fillTip();
    QCOMPARE(w.tipsWindow()->findChild<QLabel *>(QStringLiteral("l_TipsCaption"))->text(),
             QStringLiteral("Советы не определены."));
    // Tildes toggle bold, @ becomes a line break and < is escaped.
    QCOMPARE(tipMarkupToHtml(QStringLiteral("~НДС~ @a<b")), QStringLiteral("<b>НДС</b> <br>a&lt;b"));
    // Docked, the panel is a strip of a few lines, not a share of the window.
    w.resize(1024, 700);
    w.show();
    w.runCommand(QStringLiteral("TipsCmd"));
    QApplication::processEvents();
    // The docked tips panel must stay under 140 pixels in a 700-pixel-high window; the message
    // prints the actual height.
    QVERIFY2(w.tipsWindow()->height() < 140, qPrintable(QString::number(w.tipsWindow()->height())));
    formia::test::screenshot(w.tipsWindow(), "tips_docked");
}

void MainWindowTest::yearNormalisation_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("year");
    // Latest year 2025: two digits up to 50 read as 20xx and from 51 as 19xx; a year before 2002
    // gives 0, while later years, non-numbers and negatives fall back to the latest.
    QTest::newRow("one digit") << "5" << 2005;
    QTest::newRow("51 is 1951") << "51" << 0;
    QTest::newRow("50 capped at the latest") << "50" << 2025;
    QTest::newRow("not a number") << "abc" << 2025;
    QTest::newRow("negative") << "-2010" << 2025;
    QTest::newRow("later than latest") << "2030" << 2025;
    QTest::newRow("too early") << "2001" << 0;
    QTest::newRow("plain") << "2019" << 2019;
}

void MainWindowTest::yearNormalisation()
{
    QFETCH(QString, input);
    QFETCH(int, year);
    StartupServices s;
    // The second argument is the latest allowed year.
    QCOMPARE(s.normaliseYear(input, 2025), year);
}

void MainWindowTest::helpers()
{
    // Each byte is scaled by the factor and clamped at 0xFF: 0x80×1.5=0xC0, 0xA0×2=0x140 clamps to
    // 0xFF, and 0x03×0.5=1.5 gives 0x02.
    QCOMPARE(MainWindow::divColor(0x808080, 1.5), 0xC0C0C0u);
    QCOMPARE(MainWindow::divColor(0x10FFA0, 2.0), 0x20FFFFu);
    QCOMPARE(MainWindow::divColor(0x030303, 0.5), 0x020202u); // 1.5 rounds away from zero

    // Message boxes: caption, icon and default button.
    Message m{MessageKind::Warning, Buttons::YesNoCancel, QStringLiteral("Предупреждение"), QStringLiteral("x"), 3};
    std::unique_ptr<QMessageBox> box(MessageBoxes::build(m, nullptr));
    QCOMPARE(box->icon(), QMessageBox::Warning);
    QCOMPARE(box->windowTitle(), QStringLiteral("Предупреждение"));
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::Cancel));
    QCOMPARE(box->button(QMessageBox::Yes)->text(), QStringLiteral("Да"));
    m = {MessageKind::Confirmation, Buttons::YesNo, QStringLiteral("Подтверждение"), QStringLiteral("x"), 1};
    box.reset(MessageBoxes::build(m, nullptr));
    QCOMPARE(box->icon(), QMessageBox::Question);
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::Yes));
    // Called with 0, it returns Cancel and records no message.
    QCOMPARE(askWarningYesNoCancel(QStringLiteral("x"), 0), Answer::Cancel);
    QVERIFY(rec_.shown.empty());

    // Faces the printed forms name resolve to metric-compatible substitutes when absent.
    installFontSubstitutes();
    // Checked only where the face is absent and its substitute installed; elsewhere the loop
    // asserts nothing.
    for (const auto &[face, substitute] :
         {std::pair{"Arial Narrow", "Liberation Sans Narrow"}, std::pair{"Arial", "Liberation Sans"}})
        if (!QFontDatabase::families().contains(QLatin1String(face)) &&
            QFontDatabase::families().contains(QLatin1String(substitute)))
            QCOMPARE(QFontInfo(QFont(QLatin1String(face))).family(), QLatin1String(substitute));

    // With balloon hints off, showing a control message fails; they are switched back on so later
    // code sees them enabled.
    setBalloonHintsEnabled(false);
    QWidget target;
    QVERIFY(!showControlMessage(&target, QStringLiteral("подсказка")));
    setBalloonHintsEnabled(true);

    QCOMPARE(helpAnchorFor(ChildKind::DeclarationsList), QStringLiteral("#_Tree"));
    QCOMPARE(helpAnchorFor(ChildKind::AdditionalForm), QStringLiteral("#_Dops"));
    QCOMPARE(helpAnchorFor(ChildKind::Other), QString());
    Fixture fx;
    MainWindow w(fx.options());
    // No child is open, so there is no anchor until treeCmd opens the declarations list.
    QCOMPARE(w.helpAnchor(), QString());
    w.show();
    w.treeCmd();
    QCOMPARE(w.helpAnchor(), QStringLiteral("#_Tree"));
}

// Registers the class with the shared main, which runs it under the offscreen platform, unlike
// classes registered as real-window tests.
FORMIA_WIDGET_TEST(MainWindowTest);
#include "main_window_test.moc"

void MainWindowTest::aboutBoxSaysMemoryAndProcessor()
{
    // Built from the distribution folder of the build with a fixed date.
    AboutBox about(QStringLiteral(FORMIA_DIST "/"), QDate(2026, 12, 1));
    QVERIFY(AboutBox::memoryText().endsWith(QStringLiteral(" MB")));
    const QString load = AboutBox::memoryLoadText();
    // The memory load is machine-dependent, so either "N/A" or a positive percentage is accepted.
    QVERIFY2(load == QStringLiteral("N/A") || (load.endsWith(u'%') && load.chopped(1).toInt() > 0), qPrintable(load));
    const QString cpu = about.findChild<QLabel *>(QStringLiteral("l_Processor"))->text();
    // The processor label is likewise either the unknown text or a "… at … MHz" description.
    QVERIFY2(cpu == QStringLiteral("Unknown processor") ||
                 (cpu.contains(QStringLiteral(" at ")) && cpu.endsWith(QStringLiteral(" MHz"))),
             qPrintable(cpu));
}
