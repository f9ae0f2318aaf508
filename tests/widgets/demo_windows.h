#pragma once
// The set-ups the window tests on the shipped demo program folder share: form windows over its
// catalogue of one year, and the whole wired program on a copy of the folder.
#include "app/widgets/app_wiring.h"
#include "app/widgets/main_window.h"
#include "catalogue/catalogue.h"
#include "catalogue/codec_key.h"
#include "catalogue/widgets/tree_window.h"
#include "common/clock.h"
#include "common/messages.h"
#include "engine/engine_context.h"
#include "engine/widgets/form_window.h"
#include "project/widgets/fill_state_window.h"
#include "project/widgets/project_windows.h"
#include "support/files.h"

#include <QApplication>
#include <QDate>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTimer>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace formia::test {

// Messages recorded in `rec`, the clock at `today` and the demo folder's keys: once per class.
inline void startDemoRun(RecordingMessages &rec, const QDate &today)
{
    setMessages(&rec);
    setCurrentDate(today);
    setKeyMaterial(loadKeyMaterial(QStringLiteral(FORMIA_DIST)));
}

// The demo folder's catalogue of `year` with every declaration open in a new engine context,
// and a host of form windows over it; false when the catalogue does not load.
inline bool openDemoForms(int year, std::unique_ptr<EngineContext> &context, std::unique_ptr<FormWindowHost> &host)
{
    Catalogue &cat = catalogue();
    cat.releaseAll();
    cat.setRoot(QStringLiteral(FORMIA_DIST));
    cat.setTaxYear(year);
    if (!cat.loadGroups() || !cat.loadDeclarations())
        return false;
    context = std::make_unique<EngineContext>(cat);
    host = std::make_unique<FormWindowHost>(*context);
    for (const Declaration &d : cat.declarations())
        context->openDeclaration(d.number, d.version);
    return true;
}

// Closes what openDemoForms opened; the windows the test kept are deleted before.
inline void closeDemoForms(std::unique_ptr<EngineContext> &context, std::unique_ptr<FormWindowHost> &host)
{
    host.reset();
    context.reset();
    catalogue().releaseAll();
}

// The wired program on a copy of the demo folder, for a user who answers the year question
// with 2026 (the date of the program: 1 December 2026). What it says is recorded in `rec`.
struct DemoProgram {
    RecordingMessages rec;
    ScopedMessages scope{&rec};
    QTemporaryDir program, user, docs;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<AppWiring> wiring;

    bool copy() { return copyTree(QStringLiteral(FORMIA_DIST), program.path()); }

    // The main window made and wired, its form created, resized when `size` is given and
    // shown; false when the form does not show or the window is not exposed.
    bool start(QSize size = QSize())
    {
        MainWindow::Options o;
        o.programFolder = program.path() + u'/';
        o.userFolder = user.path() + u'/';
        o.documentsFolder = docs.path() + u'/';
        o.programDate = QDate(2026, 12, 1);
        window = std::make_unique<MainWindow>(o);
        wiring = std::make_unique<AppWiring>(*window);
        window->setAsker([](const QString &, const QString &, QString &value) {
            value = QStringLiteral("2026");
            return true;
        });
        window->formCreate();
        if (size.isValid())
            window->resize(size);
        window->show();
        return window->formShow() && QTest::qWaitForWindowExposed(window.get());
    }

    // copy(), then start() with the process catalogue released first.
    bool open(QSize size = QSize())
    {
        if (!copy())
            return false;
        catalogue().releaseAll();
        return start(size);
    }

    // open(), then the demo project "Save/Демо 910 2026.tax6" loaded into the project window.
    bool openDemoProject(QSize size = QSize())
    {
        return open(size) && wiring->windows().loadProject(program.filePath(QStringLiteral("Save/Демо 910 2026.tax6")));
    }

    // Closes the program: the wiring goes before the window it wires.
    void stop()
    {
        wiring.reset();
        window.reset();
    }
    ~DemoProgram() { stop(); }
};

// The declaration of `node` added to the project from the declarations list: the project
// window then, nullptr when the list has no such node or no project window came.
inline FillStateWindow *addFromDeclarationList(AppWiring &wiring, const QString &node)
{
    TreeWindow *list = wiring.windows().decList();
    if (!list || !list->selectNode(node))
        return nullptr;
    list->fill();
    QApplication::processEvents();
    return wiring.windows().projectWindow();
}

// The modal window that the action opens: its object name and title; `use` acts in it before
// it is closed.
inline QStringList modalOpenedBy(const std::function<void()> &open, const std::function<void(QWidget *)> &use = {})
{
    QStringList seen;
    QTimer::singleShot(200, qApp, [&seen, &use] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        seen << modal->objectName() << modal->windowTitle();
        if (use)
            use(modal);
        modal->close();
    });
    open();
    return seen;
}

// Clicks the item `text` of the main menu `menuText` as a user does: the menu opens and the
// click lands on the item in the menu's own window.
inline bool clickMenuItem(QMainWindow &window, const QString &menuText, const QString &text)
{
    QMenu *menu = nullptr;
    for (QAction *a : window.menuBar()->actions())
        if (a->text() == menuText)
            menu = a->menu();
    if (!menu)
        return false;
    QAction *item = nullptr;
    for (QAction *a : menu->actions())
        if (a->text().section(u'\t', 0, 0) == text)
            item = a;
    if (!item)
        return false;
    menu->popup(window.mapToGlobal(QPoint(10, 10)));
    if (!QTest::qWaitForWindowExposed(menu))
        return false;
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(item).center());
    return true;
}

// formia-cli of the program folder `root` on the reporting year 2026; its exit code.
inline int demoCli(const QString &root, const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(FORMIA_DIST "/formia-cli"),
            QStringList{QStringLiteral("--root"), root, QStringLiteral("--year"), QStringLiteral("2026")} + args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace formia::test
