// Every key a menu, a window's tool bar or a cell menu shows reaches its command from the places
// where it is shown, in a real window under X: the keys are typed into the native windows, as a
// user types them, from the project window, from a cell of a form and from a cell of a table.
// The commands themselves do not run: the key's arrival at the command is what is checked.
#include "widget_test.h"

#include "demo_windows.h"

#include "engine/widgets/form_window.h"
#include "project/project.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QShortcut>
#include <QShortcutEvent>
#include <QTreeView>

#include <tuple>

using namespace formia;

namespace {

// Swallows the shortcut events of the commands it watches and notes which command got one.
class KeyCatcher : public QObject {
public:
    QStringList reached;
    QStringList ambiguous;

    void watch(QObject *command) { command->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Shortcut)
            return false;
        (static_cast<QShortcutEvent *>(event)->isAmbiguous() ? ambiguous : reached) << nameOf(watched);
        return true;
    }

public:
    static QString nameOf(QObject *command)
    {
        if (auto *s = qobject_cast<QShortcut *>(command))
            return s->key().toString();
        return command->objectName();
    }
};

// The commands of `window` with a key: its actions, and the frame's shortcuts of shared keys.
std::vector<std::pair<QObject *, QKeySequence>> keyedCommands(QWidget *window)
{
    std::vector<std::pair<QObject *, QKeySequence>> found;
    for (QAction *a : window->actions())
        for (const QKeySequence &k : a->shortcuts())
            if (a->isEnabled() && !k.isEmpty())
                found.emplace_back(a, k);
    return found;
}

// Types `key` into the active native window; true when `command` got it.
bool reaches(QWindow *native, KeyCatcher &catcher, QObject *command, const QKeySequence &key)
{
    catcher.reached.clear();
    catcher.ambiguous.clear();
    catcher.watch(command);
    const QKeyCombination k = key[0];
    QTest::keyClick(native, k.key(), k.keyboardModifiers());
    QApplication::processEvents();
    command->removeEventFilter(&catcher);
    return catcher.reached.contains(KeyCatcher::nameOf(command));
}

// An editable line of the form with the focus: a table cell when `tableCell`.
QLineEdit *focusCell(FormWindow *form, bool tableCell)
{
    const FormState &state = form->form();
    for (int i = 0; i < int(state.inputs.size()); ++i) {
        const InputControl &in = state.inputs[size_t(i)];
        if (in.readOnly || !in.enabled || !in.tabStop || (tableCell ? in.line < 1 : in.line >= 0))
            continue;
        auto *edit = qobject_cast<QLineEdit *>(form->inputWidget(i));
        if (!edit || !edit->isVisible())
            continue;
        form->setFocusTo(i);
        if (QTest::qWaitFor([edit] { return edit->hasFocus(); }, 2000))
            return edit;
    }
    return nullptr;
}

} // namespace

class ShortcutWalk : public QObject {
    Q_OBJECT
private slots:
    void everyShownKeyReachesItsCommand();
};

void ShortcutWalk::everyShownKeyReachesItsCommand()
{
    formia::test::DemoProgram app;
    QVERIFY(app.openDemoProject(QSize(1200, 860)));
    MainWindow &window = *app.window;
    AppWiring &wiring = *app.wiring;
    QVERIFY(formia::test::addFromDeclarationList(
        wiring, QStringLiteral("200 Декларация по ИПН и социальному налогу (демонстрационная)")));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QWindow *native = window.windowHandle();
    KeyCatcher catcher;
    QStringList failed;
    int walked = 0;

    // The frame's keys: its own actions and the shared keys it hands to the active window.
    std::vector<std::pair<QObject *, QKeySequence>> frameKeys;
    for (QAction *a : window.actions())
        if (a->isEnabled() && !a->shortcut().isEmpty() && a->objectName() != QLatin1String("ExitCmd") &&
            a->objectName() != QLatin1String("FullScreenCmd"))
            frameKeys.emplace_back(a, a->shortcut());
    for (QShortcut *s : window.findChildren<QShortcut *>(Qt::FindDirectChildrenOnly))
        frameKeys.emplace_back(s, s->key());
    const auto walk = [&](const QString &place, QWidget *focus,
                          const std::vector<std::pair<QObject *, QKeySequence>> &commands) {
        for (const auto &[command, key] : commands) {
            if (!focus->hasFocus()) {
                focus->setFocus();
                (void)QTest::qWaitFor([focus] { return focus->hasFocus(); }, 1000);
            }
            ++walked;
            if (!reaches(native, catcher, command, key))
                failed << place + u' ' + key.toString() + u' ' + KeyCatcher::nameOf(command) +
                              (catcher.ambiguous.isEmpty() ? QString() : QStringLiteral(" (ambiguous)"));
        }
    };

    // The project window: its tree takes the keys of its tool bar and of the frame.
    FillStateWindow *projectWindow = wiring.windows().projectWindow();
    QVERIFY(projectWindow);
    window.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(projectWindow->parentWidget()));
    QTreeView *tree = projectWindow->tree();
    tree->setFocus();
    QTRY_VERIFY(tree->hasFocus());
    std::vector<std::pair<QObject *, QKeySequence>> projectKeys;
    for (const auto &c : keyedCommands(projectWindow))
        if (c.second != QKeySequence(Qt::Key_Return) && c.second != QKeySequence(Qt::Key_Enter))
            projectKeys.push_back(c);
    walk(QStringLiteral("project window"), tree, projectKeys);
    walk(QStringLiteral("project window"), tree, frameKeys);

    // A cell of 910.00 and a line of the employees' table of 200.01.001: the form's tool bar,
    // the cell menu's table commands and the frame's keys.
    const EngineContext &context = wiring.project().context();
    for (const auto &[id, name, table] : {std::tuple{FormId::page(910, 0), QStringLiteral("910.00"), false},
                                          std::tuple{FormId::of(200, 1, QStringLiteral("001")),
                                                     QStringLiteral("200.01.001"), true}}) {
        FormWindow *form = wiring.formWindows().openForm(id, context.openVersion(id.declaration));
        QVERIFY(form);
        QApplication::processEvents();
        QLineEdit *cell = focusCell(form, table);
        QVERIFY2(cell, qPrintable(name));
        walk(name, cell, keyedCommands(form));
        walk(name, cell, frameKeys);
    }
    qInfo("%d keys walked", walked);
    QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QStringLiteral("\n"))));
    app.stop();
}

FORMIA_REAL_WINDOW_TEST(ShortcutWalk);

#include "shortcut_walk_test.moc"
