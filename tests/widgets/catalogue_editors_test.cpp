// The catalogue editors in the wired program (real window), debug mode on: F2 on a demo appendix
// opens "Изменение данных формы" and a stored name rewrites the node, F2 on an additional form
// opens its dialog, F4 opens the items window with its explanation panel and adds an item.
#include "widget_test.h"

#include "demo_windows.h"

#include "app/widgets/app_wiring.h"
#include "app/widgets/main_window.h"
#include "authoring/widgets/catalogue_dialogs.h"
#include "catalogue/catalogue.h"
#include "catalogue/widgets/tree_window.h"
#include "common/messages.h"
#include "common/widgets/balloon.h"
#include "engine/value_store.h"
#include "engine/widgets/form_window.h"
#include "project/project.h"
#include "project/project_texts.h"
#include "project/project_tree.h"
#include "project/widgets/fill_state_window.h"
#include "project/widgets/project_commands.h"
#include "project/widgets/project_windows.h"
#include "support/files.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

using namespace formia;

namespace {

// Runs `check` on the modal dialog that `trigger` opens.
template <class D, class F> bool onModal(QAction *trigger, F check)
{
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<D *>(QApplication::activeModalWidget());
        if (!d)
            return;
        seen = true;
        QApplication::processEvents();
        check(*d);
    });
    trigger->trigger();
    return seen;
}

} // namespace

class CatalogueEditorsTest : public QObject {
    Q_OBJECT
private slots:
    void f2AndF4OnDemoForms();
};

void CatalogueEditorsTest::f2AndF4OnDemoForms()
{
    formia::test::DemoProgram demo;
    QVERIFY(demo.open(QSize(1300, 800)));
    RecordingMessages &rec = demo.rec;
    MainWindow &window = *demo.window;
    AppWiring &wiring = *demo.wiring;
    FillStateWindow *pw = formia::test::addFromDeclarationList(
        wiring, QStringLiteral("200 Декларация по ИПН и социальному налогу (демонстрационная)"));
    QVERIFY(pw);
    rec.answers = {Answer::Yes};
    QVERIFY(window.runCommand(QStringLiteral("DebugModeCmd")));
    ProjectNode *appendix = wiring.project().tree().root(0)->children[1].get();
    QVERIFY(appendix->text.startsWith(QStringLiteral("01")));
    pw->selectNode(appendix);
    pw->refresh();
    QVERIFY(pw->action("EditCmd")->isEnabled());

    // F2 on the appendix: the dialog, the control table's refusal, a new name stored.
    QVERIFY(onModal<AppendixDialog>(pw->action("EditCmd"), [&](AppendixDialog &d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("Изменение данных формы"));
        ControlTable *ctrl = d.controlTable();
        const std::vector<ControlRow> rows = ctrl->rows();
        const int used = int(std::count_if(rows.begin(), rows.end(), [](const ControlRow &r) { return !r.empty(); }));
        ctrl->setCurrentCell(used + 1, 0);
        QVERIFY(ctrl->refuseTypingAt(used + 1));
        QVERIFY(controlMessageVisible());
        hideControlMessage();
        QVERIFY(!ctrl->refuseTypingAt(used));
        QVERIFY(formia::test::screenshot(&d, "catalogue_appendix_dialog"));
        auto *name = d.findChild<QPlainTextEdit *>(QStringLiteral("m_Name"));
        name->setPlainText(QStringLiteral("Сведения о работниках"));
        QVERIFY(d.changed());
        d.accept();
    }));
    QCOMPARE(catalogue().appendices(200)[1].name, QStringLiteral("Сведения о работниках"));
    QVERIFY(appendix->text.contains(QStringLiteral("Сведения о работниках")));

    // "Форма не готова": the form and its additional forms are no longer offered, and again
    // when the mark is taken off.
    for (bool notReady : {true, false}) {
        QVERIFY(onModal<AppendixDialog>(pw->action("EditCmd"), [&](AppendixDialog &d) {
            d.findChild<QCheckBox *>(QStringLiteral("c_NotReady"))->setChecked(notReady);
            d.accept();
        }));
        QCOMPARE(appendix->state == StNone, notReady);
        QCOMPARE(appendix->children.front()->state == StNone, notReady);
    }

    // F2 on its additional form.
    ProjectNode *dop = appendix->children.front().get();
    pw->selectNode(dop);
    pw->refresh();
    QVERIFY(onModal<AdditionalFormDialog>(pw->action("EditCmd"), [&](AdditionalFormDialog &d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("Изменение данных дополнительной формы"));
        QVERIFY(formia::test::screenshot(&d, "catalogue_additional_form_dialog"));
        d.done(QDialog::Rejected);
    }));

    // F4 on the appendix: the items with the explanation of the first one; one item added.
    pw->selectNode(appendix);
    pw->refresh();
    const size_t itemsBefore = catalogue().items(200, 1).size();
    QVERIFY(onModal<ItemsWindow>(pw->action("PunktsCmd"), [&](ItemsWindow &w) {
        QVERIFY(w.windowTitle().startsWith(QStringLiteral("Пункты и строки формы 200.01  (")));
        QVERIFY(w.count() > 0);
        QVERIFY(!w.explanation()->toPlainText().isEmpty());
        QVERIFY(formia::test::screenshot(&w, "catalogue_items_window"));
        w.runDialog = [](ItemDialog &d) {
            d.infoEdit()->setPlainText(QStringLiteral("1) сумма налога;"));
            d.show();
            QApplication::processEvents();
            formia::test::screenshot(&d, "catalogue_item_dialog");
            d.accept();
            return int(d.result());
        };
        w.newItem();
        w.close();
    }));
    QCOMPARE(catalogue().items(200, 1).size(), itemsBefore + 1);

    // A new number for the appendix, then for its additional form: what was typed into the
    // open project follows, the project is unsaved, the window of the old number is closed.
    Project &project = wiring.project();
    ValueStore &values = project.context().values;
    (*values.list(FormKind::Page, 200, 1))[0].value = QStringLiteral("typed");
    (*values.list(FormKind::Additional, 200, 1))[0].value = QStringLiteral("typed in 001");
    QVERIFY(wiring.formWindows().openForm(FormId::page(200, 1), decodeFormNode(project, appendix).version));
    project.setSaved();
    auto renumber = [&](ProjectNode *node, const char *number) {
        pw->selectNode(node);
        pw->refresh();
        return onModal<QDialog>(pw->action("EditCmd"), [&](QDialog &d) {
            d.findChild<QLineEdit *>(QStringLiteral("e_PrilN"))->setText(QString::fromLatin1(number));
            d.accept();
        });
    };
    QVERIFY(renumber(appendix, "05"));
    QCOMPARE(values.get(FormKind::Page, 200, 5, 0).value, QStringLiteral("typed"));
    QCOMPARE(values.get(FormKind::Additional, 200, 5, 0).value, QStringLiteral("typed in 001"));
    QVERIFY(!project.saved);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(wiring.formWindows().windows().empty());
    project.setSaved();
    QVERIFY(renumber(appendix->children.front().get(), "02"));
    QCOMPARE(values.get(FormKind::Additional, 200, 2, 0).value, QStringLiteral("typed in 001"));
    QVERIFY(values.get(FormKind::Additional, 200, 5, 0).empty());
    QVERIFY(appendix->children.front()->text.startsWith(QStringLiteral("200.02.001")));
    QVERIFY(!project.saved);
    project.setSaved(); // nothing to ask on closing
    window.close();
}

FORMIA_REAL_WINDOW_TEST(CatalogueEditorsTest);

#include "catalogue_editors_test.moc"
