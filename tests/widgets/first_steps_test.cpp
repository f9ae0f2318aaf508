// A new user's first steps in the wired program, in a real window (under the X server that
// ./test.sh starts): the commands that need a project wait for one, "Реквизиты" opens the list of
// taxpayers, "Все списки" and the "Списки" menu show the user lists, the reference tables open.
#include "widget_test.h"

#include "demo_windows.h"

#include "app/widgets/app_wiring.h"
#include "app/widgets/main_window.h"
#include "catalogue/catalogue.h"
#include "catalogue/widgets/rich_view.h"
#include "catalogue/widgets/tree_window.h"
#include "common/fill_rv.h"
#include "common/messages.h"
#include "engine/widgets/form_window.h"
#include "project/project.h"
#include "project/widgets/fill_state_window.h"
#include "project/widgets/import_dialog.h"
#include "project/widgets/project_windows.h"
#include "reference/widgets/reference_table_window.h"
#include "reference/widgets/tax_code_window.h"
#include "settings/config.h"
#include "support/files.h"
#include "taxpayers/faces.h"
#include "taxpayers/widgets/faces_window.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>

using namespace formia;

using formia::test::modalOpenedBy;

class FirstSteps : public QObject {
    Q_OBJECT
private slots:
    void requisitesListsAndProjectCommands();
};

void FirstSteps::requisitesListsAndProjectCommands()
{
    formia::test::DemoProgram app;
    RecordingMessages &rec = app.rec;
    QTemporaryDir &program = app.program;
    QVERIFY(app.copy());
    QFile::remove(program.filePath(QStringLiteral("Data/Nalog.ini")));
    {
        QVERIFY(app.start());
        MainWindow &window = *app.window;
        AppWiring &wiring = *app.wiring;
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // The declarations list is as wide as its names (the groups' names are not cut).
        TreeWindow *decList = wiring.windows().decList();
        QVERIFY(decList);
        QTreeWidget *tree = decList->tree();
        QTRY_VERIFY(tree->topLevelItemCount() > 0);
        tree->expandAll();
        QApplication::processEvents();
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const int needed = tree->fontMetrics().horizontalAdvance((*it)->text(0));
            QVERIFY2(tree->visualItemRect(*it).left() + needed < tree->viewport()->width(), qPrintable((*it)->text(0)));
        }
        tree->collapseAll();

        // What is greyed as not in this version is exactly the list of features still to build
        // (the desktop's calculator depends on the machine).
        QStringList greyed;
        for (QAction *a : window.findChildren<QAction *>())
            if (a->statusTip() == QStringLiteral("В данной версии программы недоступно") &&
                a->objectName() != QLatin1String("WinCalcCmd"))
                greyed << a->objectName();
        QStringList expected = MainWindow::featuresNotBuilt();
        greyed.sort();
        expected.sort();
        QCOMPARE(greyed, expected);

        // Nothing to save, export or check before a project is open.
        for (const char *name : {"SaveProjectCmd", "SaveProjectAsCmd", "XmlCmd", "CheckAllCmd"})
            QVERIFY2(!window.action(QString::fromLatin1(name))->isEnabled(), name);

        // Ctrl+R: the list of taxpayers, where the user's own company can be entered.
        // A new taxpayer is added there and made current.
        const QString bin = QStringLiteral("990140001234");
        const QStringList faces = modalOpenedBy([&] { QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier); },
                                                [&bin](QWidget *modal) {
                                                    auto *list = qobject_cast<FacesWindow *>(modal);
                                                    if (!list)
                                                        return;
                                                    list->editFace = [&bin](int, Face *f) {
                                                        f->shortName = QStringLiteral("АЛЬФА");
                                                        f->iinBin = bin;
                                                        f->fullName = QStringLiteral("ТОО Альфа");
                                                        return true;
                                                    };
                                                    list->addFace();
                                                    list->makeCurrent();
                                                });
        QCOMPARE(faces.value(0), QStringLiteral("Faces_f"));

        // F9: every user list; the "Списки" menu lists them before "Все списки".
        // The main window is active again after the modal window, as it is for the user.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QStringList lists = modalOpenedBy([&] { QTest::keyClick(&window, Qt::Key_F9); });
        QCOMPARE(lists, (QStringList{QStringLiteral("TLists_f"), QStringLiteral("Списки (3)")}));
        auto *menu = window.findChild<QMenu *>(QStringLiteral("N_Lists"));
        QVERIFY(menu);
        QStringList items;
        for (QAction *a : menu->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(items, (QStringList{QStringLiteral("Города"), QStringLiteral("Районы"), QStringLiteral("Улицы"),
                                     QStringLiteral("-"), QStringLiteral("Все списки")}));
        const QStringList one = modalOpenedBy([&] { menu->actions().front()->trigger(); });
        QCOMPARE(one.value(1), QStringLiteral("Список: Города  (8)"));
        const QStringList nk = modalOpenedBy([&] { window.action(QStringLiteral("NKCmd"))->trigger(); });
        QCOMPARE(nk.value(0), QStringLiteral("TNK_f"));
        // F10: the filing deadlines; Shift+F8: the program's calculator.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QStringList deadlines = modalOpenedBy([&] { QTest::keyClick(&window, Qt::Key_F10); });
        QCOMPARE(deadlines.value(0), QStringLiteral("TSrok_f"));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QStringList calculator = modalOpenedBy([&] { QTest::keyClick(&window, Qt::Key_F8, Qt::ShiftModifier); });
        QCOMPARE(calculator, (QStringList{QStringLiteral("TCalc_f"), QStringLiteral("Калькулятор")}));
        // "Инструменты": the reference tables of the program folder open for browsing.
        for (int i = 1; i <= 11; ++i) {
            const QString name = QStringLiteral("N_ListDB_%1").arg(i, 2, 10, QLatin1Char('0'));
            QVERIFY2(window.action(name)->isEnabled(), qPrintable(name));
        }
        const QStringList currencies = modalOpenedBy([&] { window.action(QStringLiteral("N_ListDB_02"))->trigger(); });
        QCOMPARE(currencies.value(0), QStringLiteral("TListsDB_f"));
        QVERIFY2(currencies.value(1).startsWith(QStringLiteral("Справочник валют  (")),
                 qPrintable(currencies.value(1)));
        // The tool bar keeps its captions whole after dialogs came and went.
        QApplication::processEvents();
        auto *bar = window.findChild<QToolBar *>(QStringLiteral("TBar_Main"));
        formia::test::screenshot(bar, "main_toolbar");
        for (auto *b : bar->findChildren<QToolButton *>(QStringLiteral("sb_SaveProject")))
            QCOMPARE(b->text(), QStringLiteral("Сохранить\nпроект"));

        // The demo project opens: the commands that act on it are enabled, and the declarations
        // list and the project window are listed in "Окна".
        const QString demo = program.filePath(QStringLiteral("Save/Демо 910 2026.tax6"));
        QVERIFY(wiring.windows().loadProject(demo));
        QTRY_VERIFY(window.action(QStringLiteral("SaveProjectCmd"))->isEnabled());
        QVERIFY(window.action(QStringLiteral("CheckAllCmd"))->isEnabled());
        FillStateWindow *projectWindow = wiring.windows().projectWindow();
        QVERIFY(projectWindow);
        QStringList windows;
        for (QAction *a : window.findChild<QMenu *>(QStringLiteral("N_Windows"))->actions())
            windows << a->text();
        QVERIFY2(windows.filter(projectWindow->windowTitle()).size() == 1, qPrintable(windows.join(u'|')));
        QVERIFY2(windows.filter(wiring.windows().decList()->windowTitle()).size() == 1, qPrintable(windows.join(u'|')));

        // Ctrl+S in the form saves it as a draft and leaves it open; in the project window it
        // saves the project.
        const auto openForm = [&]() -> FormWindow * {
            projectWindow->selectNode(wiring.project().tree().root(0)->children.front().get());
            projectWindow->openSelected();
            QApplication::processEvents();
            (void)QTest::qWaitFor([&] { return wiring.formWindows().windows().size() == 1; });
            return wiring.formWindows().windows().empty() ? nullptr : wiring.formWindows().windows().front();
        };
        FormWindow *form = openForm();
        QVERIFY(form);
        QWidget *income = form->inputWidget(form->form().inputIndex(QStringLiteral("e_001_")));
        QVERIFY(income);
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        income->setFocus();
        QTRY_VERIFY(income->hasFocus());
        QTest::keyClicks(income, QStringLiteral("7"));

        // A Cyrillic letter typed into the currency cell opens the currencies filtered by it;
        // the record chosen there fills the cell.
        QWidget *currency = form->inputWidget(form->form().inputIndex(QStringLiteral("e_06_1")));
        QVERIFY(currency);
        currency->setFocus();
        QTRY_VERIFY(currency->hasFocus());
        QString pickerTitle, pickerSearch;
        QTimer::singleShot(300, qApp, [&] {
            auto *picker = qobject_cast<ReferenceTableWindow *>(QApplication::activeModalWidget());
            if (!picker)
                return;
            pickerTitle = picker->windowTitle();
            pickerSearch = picker->searchBox()->text();
            picker->locate(1, QStringLiteral("RUB"));
            picker->accept();
        });
        QKeyEvent letter(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("р"));
        QCoreApplication::sendEvent(currency, &letter);
        QVERIFY2(pickerTitle.startsWith(QStringLiteral("Справочник валют  (")), qPrintable(pickerTitle));
        QCOMPARE(pickerSearch, QStringLiteral("Р"));
        QCOMPARE(qobject_cast<QLineEdit *>(currency)->text(), QStringLiteral("RUB"));

        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        income->setFocus();
        QTRY_VERIFY(income->hasFocus());
        QTest::keyClick(income, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(wiring.project().fillState(910, 0), 1);
        QCOMPARE(wiring.formWindows().windows().size(), size_t(1));
        QVERIFY(!wiring.project().saved);
        window.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(projectWindow->parentWidget()));
        QTest::keyClick(projectWindow, Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(wiring.project().saved);

        // Ctrl+S in the declarations list saves the project, as the frame's own key does.
        wiring.project().setUnsaved();
        window.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(wiring.windows().decList()->parentWidget()));
        QTest::keyClick(wiring.windows().decList(), Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(wiring.project().saved);

        // A declaration added now takes the requisites of the new current taxpayer.
        TreeWindow *list = wiring.windows().decList();
        QVERIFY(
            list->selectNode(QStringLiteral("01 Налоговое заявление о приостановлении отчётности (демонстрационное)")));
        list->fill();
        QApplication::processEvents();
        QString requisite;
        const auto &defs = catalogue().fieldDefs(FormKind::Page, 1001, 0);
        for (int pos = 0; pos < int(defs.size()); ++pos)
            if (defs[size_t(pos)].tag == FieldTag::RequisiteIinBin)
                requisite = wiring.project().context().values.get(FormKind::Page, 1001, 0, pos).value;
        QCOMPARE(requisite, bin);

        // F6: the tax code of the year.
        QTest::keyClick(&window, Qt::Key_F6);
        QApplication::processEvents();
        auto *code = window.findChild<TaxCodeWindow *>();
        QVERIFY(code);
        QCOMPARE(code->currentSection(), QStringLiteral("01"));
        formia::test::screenshot(window.mdiArea()->activeSubWindow(), "tax_code_in_program");

        // A click on the article link in the explanation of the period cell of 910.00 opens it.
        form = openForm();
        QVERIFY(form);
        int period = -1;
        for (int i = 0; i < int(form->form().inputs.size()) && period < 0; ++i) {
            const FieldDef *f = form->form().field(form->form().inputs[size_t(i)].fieldPos);
            if (f && f->lineNo == QLatin1String("03") && form->form().inputs[size_t(i)].kind == InputKind::Edit)
                period = i;
        }
        QVERIFY(period >= 0);
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        form->setFocusTo(period);
        QApplication::processEvents();
        QTextBrowser *panel = nullptr;
        for (QTextBrowser *b : form->findChildren<QTextBrowser *>())
            if (b->toPlainText().contains(QStringLiteral("статья 688")))
                panel = b;
        QVERIFY2(panel, "the explanation of the period names article 688");
        QTextCursor link = panel->document()->find(QStringLiteral("статья 688"));
        link.setPosition(link.selectionStart() + 2);
        QTest::mouseClick(panel->viewport(), Qt::LeftButton, {}, panel->cursorRect(link).center());
        QApplication::processEvents();
        QCOMPARE(code->currentSection(), QStringLiteral("05"));
        QCOMPARE(code->view()->textCursor().selectedText(), QStringLiteral("Статья 688."));

        // Ctrl+I: "Приём данных" receives the demo accounting file; the declaration it names joins.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QString importFile = program.filePath(QStringLiteral("Save/F910_2026.txt"));
        const QStringList received =
            modalOpenedBy([&] { QTest::keyClick(&window, Qt::Key_I, Qt::ControlModifier); },
                          [&importFile](QWidget *modal) {
                              auto *d = qobject_cast<AccountingImportDialog *>(modal);
                              if (!d)
                                  return;
                              QVERIFY(!d->acceptButton()->isEnabled() || !d->fileEdit()->text().isEmpty());
                              d->fileEdit()->setText(importFile);
                              QVERIFY(d->acceptButton()->isEnabled());
                              formia::test::screenshot(d, "import_dialog");
                              d->accept();
                          });
        QCOMPARE(received.value(0), QStringLiteral("TImport_f"));
        QVERIFY(wiring.project().context().isOpen(200));
        QCOMPARE(window.config().importFile, importFile);

        // Ctrl+Q closes every form window, frames included.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const int frames = int(window.mdiArea()->subWindowList().size());
        QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(wiring.formWindows().windows().empty());
        QCOMPARE(int(window.mdiArea()->subWindowList().size()), frames - 1);

        // "Сохранить изменения" (Ctrl+Shift+S) in the form: the form is "Заполнена" and its
        // window goes with its frame.
        form = openForm();
        QVERIFY(form);
        income = form->inputWidget(form->form().inputIndex(QStringLiteral("e_001_")));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        income->setFocus();
        QTRY_VERIFY(income->hasFocus());
        QTest::keyClicks(income, QStringLiteral("1000"));
        QTest::keyClick(income, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(int(window.mdiArea()->subWindowList().size()), frames - 1);
        QTRY_VERIFY(wiring.formWindows().windows().empty());
        QCOMPARE(wiring.project().fillState(910, 0), 2);
        rec.answers = {Answer::No}; // the project is not kept
        window.close();
        // The question names the form whose changes came after the last save.
        QCOMPARE(rec.shown.back().caption, QStringLiteral("Завершение заполнения"));
        QVERIFY2(rec.shown.back().text.contains(QStringLiteral("Не сохранены изменения в формах: 910.00")),
                 qPrintable(rec.shown.back().text));
        app.stop();
    }
    catalogue().releaseAll();
    setMessages(nullptr);
}

FORMIA_REAL_WINDOW_TEST(FirstSteps);

#include "first_steps_test.moc"
