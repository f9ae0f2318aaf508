// The program as a new user meets it, in real windows under X, driven with keys and clicks: the
// error list docked under the forms with every wrong line, windows wholly on a small screen,
// commands that go grey with the project, the table keys, and what the buttons say.
#include "widget_test.h"

#include "demo_windows.h"

#include "app/widgets/tips.h"
#include "app/widgets/window_list.h"
#include "common/widgets/message_box.h"
#include "common/widgets/window_places.h"
#include "platform/widgets/desktop.h"
#include "project/widgets/import_dialog.h"
#include "reference/widgets/tax_code_window.h"
#include "reference/widgets/update_dialog.h"
#include "settings/config_dop.h"
#include "taxpayers/id_check.h"

#include <QCheckBox>
#include <QDialog>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

using namespace formia;
using formia::test::DemoProgram;

namespace {

const QString kDemo = QStringLiteral("Save/Демо 910 2026.tax6");

// Makes the main window active and waits for it.
bool activate(QWidget &window)
{
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// True when `inner` (any widget) lies wholly inside `outer`'s rectangle.
bool wholeInside(const QWidget *inner, const QWidget *outer)
{
    const QRect r(inner->mapTo(outer->window(), QPoint(0, 0)), inner->size());
    const QRect o(outer->mapTo(outer->window(), QPoint(0, 0)), outer->size());
    return o.contains(r);
}

// A copy of the program folder with a project of 200 made by formia-cli in the documents
// folder (`employees`: the sample employees imported into 200.01.001); empty on failure.
QString project200(DemoProgram &app, const QString &name, bool employees)
{
    const QString project = app.docs.filePath(name);
    const QString root = app.program.path();
    if (!app.copy() ||
        formia::test::demoCli(root, {QStringLiteral("project"), QStringLiteral("new"), project, QStringLiteral("--add"),
                                     QStringLiteral("200")}) != 0)
        return {};
    if (employees &&
        formia::test::demoCli(root, {QStringLiteral("project"), QStringLiteral("table-import"), project,
                                     QStringLiteral("200.01.001"),
                                     app.program.filePath(QStringLiteral("Save/Работники 200 2026.txt"))}) != 0)
        return {};
    catalogue().releaseAll();
    return project;
}

// The object name of the modal window that `open` brings up; `use` acts in it first.
QString modalOf(const std::function<void()> &open, const std::function<void(QWidget *)> &use = {})
{
    return formia::test::modalOpenedBy(open, use).value(0);
}

} // namespace

class SecondLook : public QObject {
    Q_OBJECT
private slots:
    void errorListIsDockedWithEveryWrongLine();
    void windowsOpenWhollyOnASmallScreen();
    void commandsFollowTheProjectWindow();
    void importSaysWhatItReceived();
    void tableKeysAndCaptions();
    void buttonsSayWhatTheyDo();
};

void SecondLook::errorListIsDockedWithEveryWrongLine()
{
    DemoProgram app;
    // 200 with the sample employees, three of them with a wrong IIN.
    const QString project = project200(app, QStringLiteral("Работники.tax6"), true);
    QVERIFY(!project.isEmpty());
    int keptHeight = 0;
    for (int run = 0; run < 2; ++run) {
        QVERIFY(app.start(QSize(1200, 860)));
        MainWindow &window = *app.window;
        QVERIFY(app.wiring->windows().loadProject(project));
        QVERIFY(activate(window));
        QVERIFY(formia::test::clickMenuItem(window, QStringLiteral("&Файл"), QStringLiteral("Проверить все формы")));
        auto *dock = window.findChild<QDockWidget *>(QStringLiteral("tw_Check"));
        QTRY_VERIFY(dock && dock->isVisible());
        QApplication::processEvents();
        // Docked at the bottom, under the forms, at least eight messages tall.
        QVERIFY(!dock->isFloating());
        QCOMPARE(window.dockWidgetArea(dock), Qt::BottomDockWidgetArea);
        QVERIFY(dock->geometry().top() > window.mdiArea()->geometry().top());
        QTableWidget *grid = window.checkGrid();
        if (run == 0) {
            // Room for eight messages, and these show without scrolling.
            QVERIFY2(dock->height() >= window.checkGridHeightFor(8) - 4, qPrintable(QString::number(dock->height())));
            int rows = 0;
            for (int row = 0; row < std::min(grid->rowCount(), 8); ++row)
                rows += grid->rowHeight(row);
            QVERIFY2(grid->viewport()->height() >= rows, qPrintable(QStringLiteral("%1 < %2").arg(grid->viewport()->height()).arg(rows)));
            QList<int> wrongIin;
            for (int row = 0; row < grid->rowCount(); ++row)
                if (grid->item(row, 1)->text().startsWith(QStringLiteral("ИИН работника указан неверно")))
                    wrongIin << row;
            QCOMPARE(wrongIin.size(), 3);
            formia::test::screenshot(&window, "check_list_docked");
            // Enter on each row brings its own cell of the table forward.
            QStringList jumped;
            for (int row : wrongIin) {
                grid->setFocus();
                grid->setCurrentCell(row, 1);
                QTest::keyClick(window.windowHandle(), Qt::Key_Return);
                QApplication::processEvents();
                auto *cell = qobject_cast<QLineEdit *>(QApplication::focusWidget());
                QVERIFY2(cell, "a cell has the focus");
                QVERIFY2(!checkIinBin(cell->text()), qPrintable(cell->text()));
                jumped << cell->text();
            }
            jumped.removeDuplicates();
            QCOMPARE(jumped.size(), 3);
            // The user makes it taller; the next run keeps that height.
            window.resizeDocks({dock}, {dock->height() + 120}, Qt::Vertical);
            QApplication::processEvents();
            keptHeight = dock->height();
        } else {
            QVERIFY2(qAbs(dock->height() - keptHeight) <= 4,
                     qPrintable(QStringLiteral("%1 / %2").arg(dock->height()).arg(keptHeight)));
        }
        app.rec.answers = {Answer::No};
        app.stop();
        catalogue().releaseAll();
    }
}

void SecondLook::windowsOpenWhollyOnASmallScreen()
{
    DemoProgram app;
    QVERIFY(app.copy());
    QVERIFY(QFile::copy(QStringLiteral(FORMIA_DIST "/Data/Demo/News.txt"), app.program.filePath(QStringLiteral("Data/OldNews.txt"))));
    catalogue().releaseAll();
    QVERIFY(app.start(QSize(1024, 700)));
    MainWindow &window = *app.window;
    QVERIFY(activate(window));
    // F6: the tax code, its search button within reach.
    QTest::keyClick(window.windowHandle(), Qt::Key_F6);
    QApplication::processEvents();
    auto *code = window.findChild<TaxCodeWindow *>();
    QVERIFY(code);
    QTRY_VERIFY(code->isVisible());
    QMdiSubWindow *frame = window.mdiArea()->activeSubWindow();
    QVERIFY(frame);
    QVERIFY(window.mdiArea()->viewport()->rect().contains(frame->geometry()));
    QPushButton *find = nullptr;
    for (QPushButton *b : code->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Искать"))
            find = b;
    QVERIFY(find && wholeInside(find, window.mdiArea()->viewport()));
    formia::test::screenshot(&window, "tax_code_1024x700");

    // "История новостей": the window and its buttons inside the area.
    QVERIFY(window.runCommand(QStringLiteral("NewsHistoryCmd")));
    QTRY_VERIFY(window.newsWindow() && window.newsWindow()->isVisible());
    QVERIFY(window.mdiArea()->viewport()->rect().contains(window.newsWindow()->geometry()));
    for (QPushButton *b : window.newsWindow()->findChildren<QPushButton *>())
        if (b->isVisible())
            QVERIFY2(wholeInside(b, window.mdiArea()->viewport()), qPrintable(b->text()));
    // The legend has its words whole.
    for (QLabel *l : window.newsWindow()->findChildren<QLabel *>())
        if (l->isVisible() && !l->text().isEmpty())
            QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->text()));

    // F1: the help window under the menu bar, wholly on the screen.
    QVERIFY(activate(window));
    QTest::keyClick(window.windowHandle(), Qt::Key_F1);
    QTextBrowser *help = helpWindow();
    QTRY_VERIFY(help->isVisible());
    const QRect screen = window.screen()->availableGeometry();
    QVERIFY(screen.contains(help->frameGeometry()));
    const int menuBottom = window.menuBar()->mapToGlobal(QPoint(0, window.menuBar()->height())).y();
    QVERIFY2(help->frameGeometry().top() >= menuBottom, qPrintable(QString::number(help->frameGeometry().top())));
    help->close();

    // A place kept on a larger screen is pulled back inside this one.
    QDialog far;
    far.setObjectName(QStringLiteral("FarAway"));
    far.setGeometry(screen.right() - 100, screen.bottom() - 80, 500, 400);
    rememberWindowPlace(&far);
    QDialog again;
    again.setObjectName(QStringLiteral("FarAway"));
    QVERIFY(restoreWindowPlace(&again));
    QVERIFY(screen.contains(again.geometry()));

    // The main window comes back maximised as it was left.
    window.showMaximized();
    QTRY_VERIFY(window.windowState() & Qt::WindowMaximized);
    app.stop();
    catalogue().releaseAll();
    QVERIFY(app.start());
    QVERIFY(app.window->windowState() & Qt::WindowMaximized);
    app.stop();
}

void SecondLook::commandsFollowTheProjectWindow()
{
    DemoProgram app;
    QVERIFY(app.openDemoProject(QSize(1200, 860)));
    MainWindow &window = *app.window;
    AppWiring &wiring = *app.wiring;
    FillStateWindow *projectWindow = wiring.windows().projectWindow();
    QVERIFY(projectWindow);
    QVERIFY(activate(window));
    // The list takes the arrows at once.
    QTRY_VERIFY(projectWindow->tree()->hasFocus());
    const QModelIndex before = projectWindow->tree()->currentIndex();
    QTest::keyClick(window.windowHandle(), Qt::Key_Up);
    if (projectWindow->tree()->currentIndex() == before)
        QTest::keyClick(window.windowHandle(), Qt::Key_Down);
    QVERIFY(projectWindow->tree()->currentIndex() != before);

    // Ctrl+X in the project window: the XML dialog.
    QCOMPARE(modalOf([&] { QTest::keyClick(window.windowHandle(), Qt::Key_X, Qt::ControlModifier); }),
             QStringLiteral("TXML_f"));

    // "Сохранить проект" of the frame greys the project window's own button.
    wiring.project().setUnsaved();
    projectWindow->refresh();
    QVERIFY(projectWindow->action("SaveAllCmd")->isEnabled());
    QVERIFY(formia::test::clickMenuItem(window, QStringLiteral("&Файл"), QStringLiteral("Сохранить проект")));
    QTRY_VERIFY(wiring.project().saved);
    QVERIFY(!projectWindow->action("SaveAllCmd")->isEnabled());

    // Another project: the bar of open windows names it.
    const QString second = app.docs.filePath(QStringLiteral("Второй.tax6"));
    QVERIFY(QFile::copy(app.program.filePath(kDemo), second));
    QVERIFY(wiring.windows().loadProject(second));
    const QStringList captions = window.windowList()->buttonCaptions();
    QVERIFY2(captions.contains(QStringLiteral("Заполнение - [Второй]")), qPrintable(captions.join(u'|')));
    QVERIFY2(captions.filter(QStringLiteral("Демо 910")).isEmpty(), qPrintable(captions.join(u'|')));

    // The project window closed: its commands go grey in the frame.
    qobject_cast<QMdiSubWindow *>(wiring.windows().projectWindow()->parentWidget())->close();
    for (const char *name : {"SaveProjectCmd", "XmlCmd", "CheckAllCmd", "ImportCmd"})
        QTRY_VERIFY2(!window.action(QString::fromLatin1(name))->isEnabled(), name);
    app.stop();
}

void SecondLook::importSaysWhatItReceived()
{
    DemoProgram app;
    QVERIFY(app.openDemoProject(QSize(1200, 860)));
    MainWindow &window = *app.window;
    AppWiring &wiring = *app.wiring;
    QVERIFY(!wiring.project().context().isOpen(200));
    QVERIFY(activate(window));
    const QString file = app.program.filePath(QStringLiteral("Save/F910_2026.txt"));
    const QString seen =
        modalOf([&] { QTest::keyClick(window.windowHandle(), Qt::Key_I, Qt::ControlModifier); },
                [&file](QWidget *modal) {
                    if (auto *d = qobject_cast<AccountingImportDialog *>(modal)) {
                        d->fileEdit()->setText(file);
                        QTest::mouseClick(d->acceptButton(), Qt::LeftButton);
                    }
                });
    QCOMPARE(seen, QStringLiteral("TImport_f"));
    QVERIFY(wiring.project().context().isOpen(200));
    const Message said = app.rec.shown.back();
    QCOMPARE(said.caption, QStringLiteral("Приём данных"));
    QVERIFY2(said.text.contains(QStringLiteral("Добавлены в проект декларации: 200")), qPrintable(said.text));
    QVERIFY2(said.text.contains(QStringLiteral("Заполнены формы: ")), qPrintable(said.text));

    // The question on exit names the file saved to and every form the import changed.
    app.rec.answers = {Answer::No};
    window.close();
    const QString question = app.rec.shown.back().text;
    QVERIFY2(question.contains(QStringLiteral("200.")) && question.contains(QStringLiteral("910.00")),
             qPrintable(question));
    QVERIFY2(question.endsWith(QStringLiteral(".tax6")), qPrintable(question));
    app.stop();
}

void SecondLook::tableKeysAndCaptions()
{
    DemoProgram app;
    const QString project = project200(app, QStringLiteral("Таблица.tax6"), false);
    QVERIFY(!project.isEmpty());
    QVERIFY(app.start(QSize(1200, 860)));
    MainWindow &window = *app.window;
    AppWiring &wiring = *app.wiring;
    QVERIFY(wiring.windows().loadProject(project));
    FormWindow *form = wiring.formWindows().openForm(FormId::of(200, 1, QStringLiteral("001")),
                                                     wiring.project().context().openVersion(200));
    QVERIFY(form);
    QVERIFY(activate(window));
    // The sheet is what the blank calls a sheet; the pages are its letters.
    QVERIFY2(form->findChild<QLabel *>(QStringLiteral("st_ListN"))->text().startsWith(QStringLiteral("Лист 1/")),
             qPrintable(form->findChild<QLabel *>(QStringLiteral("st_ListN"))->text()));
    QCOMPARE(form->findChild<QLabel *>(QStringLiteral("st_PageN"))->text(), QStringLiteral("Стр. A"));

    // Tab goes across the line, Enter down the column.
    const FormState &state = form->form();
    int first = -1;
    for (int i = 0; i < int(state.inputs.size()) && first < 0; ++i)
        if (state.inputs[size_t(i)].line == 1 && !state.inputs[size_t(i)].readOnly && state.inputs[size_t(i)].tabStop)
            first = i;
    QVERIFY(first >= 0);
    form->setFocusTo(first);
    QTRY_VERIFY(form->inputWidget(first)->hasFocus());
    QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
    const auto focusedInput = [&] {
        for (int i = 0; i < int(state.inputs.size()); ++i)
            if (form->inputWidget(i) && form->inputWidget(i)->hasFocus())
                return i;
        return -1;
    };
    const int across = focusedInput();
    QVERIFY(across >= 0 && across != first);
    QCOMPARE(state.inputs[size_t(across)].line, 1);
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    const int down = focusedInput();
    QVERIFY(down >= 0);
    QCOMPARE(state.inputs[size_t(down)].line, 2);
    QCOMPARE(state.inputs[size_t(down)].fieldPos, state.inputs[size_t(across)].fieldPos);

    // Page B: the heading of the one-character column I can be read.
    QTest::keyClick(window.windowHandle(), Qt::Key_PageDown, Qt::ControlModifier);
    QTRY_COMPARE(form->findChild<QLabel *>(QStringLiteral("st_PageN"))->text(), QStringLiteral("Стр. B"));
    auto *heading = form->findChild<QLabel *>(QStringLiteral("shaG_g_I"));
    QVERIFY(heading);
    QVERIFY2(heading->width() >= 40, qPrintable(QString::number(heading->width())));
    formia::test::screenshot(form, "table_200_01_001_b");
    app.stop();
}

void SecondLook::buttonsSayWhatTheyDo()
{
    DemoProgram app;
    QVERIFY(app.openDemoProject(QSize(1200, 860)));
    MainWindow &window = *app.window;

    // No download page: the command is grey and says why; so is the notice's button.
    window.configDop().downloadPage = QStringLiteral("не адрес");
    window.updateButtons();
    QAction *download = window.action(QStringLiteral("DownloadCmd"));
    QVERIFY(!download->isEnabled());
    QCOMPARE(download->statusTip(), noDownloadPageText());
    UpdateDialog notice(QStringLiteral("01.12.2026"));
    notice.disableDownload(noDownloadPageText());
    QVERIFY(!notice.button(UpdateAnswer::Go)->isEnabled());
    QCOMPARE(notice.button(UpdateAnswer::Go)->toolTip(), noDownloadPageText());

    // The menus speak Russian: no command names the other system.
    for (QAction *a : window.findChildren<QAction *>())
        for (const QString &text : {a->text(), a->toolTip(), a->statusTip()})
            QVERIFY2(!text.contains(QStringLiteral("Windows")), qPrintable(text));

    // "Полезные советы": real tips, not "Советы не определены.".
    QVERIFY(window.runCommand(QStringLiteral("TipsCmd")));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("l_TipsCaption"))->text(),
             QStringLiteral("Знаете ли вы, что..."));
    QVERIFY(window.tips().count() >= 12);
    QVERIFY(window.runCommand(QStringLiteral("TipsCmd")));

    // The XML dialog: the key file has its "..." button, which opens the file dialog.
    QVERIFY(activate(window));
    QString chooser;
    const QString seen = modalOf([&] { QVERIFY(window.runCommand(QStringLiteral("XmlCmd"))); },
                                 [&chooser](QWidget *modal) {
                                     auto *sign = modal->findChild<QCheckBox *>(QStringLiteral("c_xmlSign"));
                                     auto *key = modal->findChild<QToolButton *>(QStringLiteral("sb_KeyFN"));
                                     if (!sign || !key)
                                         return;
                                     if (sign->isEnabled())
                                         sign->setChecked(true);
                                     QApplication::processEvents();
                                     formia::test::screenshot(modal, "xml_dialog_key_button");
                                     if (!key->isEnabled())
                                         return;
                                     QTimer::singleShot(500, qApp, [&chooser, modal] {
                                         QWidget *top = QApplication::activeModalWidget();
                                         if (top && top != modal) {
                                             chooser = top->metaObject()->className();
                                             top->close();
                                         }
                                     });
                                     QTest::mouseClick(key, Qt::LeftButton);
                                 });
    QCOMPARE(seen, QStringLiteral("TXML_f"));
    QCOMPARE(chooser, QStringLiteral("QFileDialog"));

    // A box whose caption is longer than its text shows the caption whole.
    QMessageBox *box = MessageBoxes::build(
        {MessageKind::Confirmation, Buttons::YesNoCancel, QStringLiteral("Были внесены изменения"), QStringLiteral("?"), 1},
        &window);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box));
    QFont bold = QApplication::font();
    bold.setBold(true);
    QVERIFY(box->width() >= QFontMetrics(bold).horizontalAdvance(box->windowTitle()) + 60);
    delete box;
    app.stop();
}

FORMIA_REAL_WINDOW_TEST(SecondLook);

#include "second_look_test.moc"
