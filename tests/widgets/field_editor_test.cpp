// The field editor in the wired program (real window): debug mode on, F3 on a demo appendix in
// the project window opens "Поля формы", a label changed in the grid shows in the form window
// that the editor's F3 opens, and closing with a changed row asks first.
#include "widget_test.h"

#include "demo_windows.h"

#include "app/widgets/app_wiring.h"
#include "app/widgets/main_window.h"
#include "authoring/field_grid.h"
#include "authoring/widgets/field_editor_window.h"
#include "catalogue/catalogue.h"
#include "catalogue/widgets/tree_window.h"
#include "common/messages.h"
#include "engine/widgets/form_window.h"
#include "project/widgets/fill_state_window.h"
#include "project/widgets/project_windows.h"
#include "support/files.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace formia;

class FieldEditorTest : public QObject {
    Q_OBJECT
private slots:
    void f3OpensTheEditorAndTheEditedForm();
};

void FieldEditorTest::f3OpensTheEditorAndTheEditedForm()
{
    formia::test::DemoProgram demo;
    QVERIFY(demo.open(QSize(1300, 800)));
    RecordingMessages &rec = demo.rec;
    MainWindow &window = *demo.window;
    AppWiring &wiring = *demo.wiring;

    FillStateWindow *projectWindow =
        formia::test::addFromDeclarationList(wiring, QStringLiteral("910 Упрощённая декларация (демонстрационная)"));
    QVERIFY(projectWindow);
    QVERIFY(!projectWindow->action("FieldEditorCmd")->isEnabled()); // only in debug mode

    rec.answers = {Answer::Yes};
    QVERIFY(window.runCommand(QStringLiteral("DebugModeCmd")));
    QVERIFY(window.debugMode());
    projectWindow->refresh();
    QVERIFY(projectWindow->action("FieldEditorCmd")->isEnabled());
    projectWindow->action("FieldEditorCmd")->trigger();
    QApplication::processEvents();
    auto *editor = window.findChild<FieldEditorWindow *>(QStringLiteral("FieldEditorWindow"));
    QVERIFY(editor);
    QCOMPARE(editor->windowTitle(), QStringLiteral("Поля формы 910.00  Стр. 1/2  (%1)").arg(editor->grid().rowCount()));
    QCOMPARE(editor->appendixCombo()->currentData().toInt(), 0);
    QVERIFY(!editor->keyCombo()->isVisible());

    // A label typed into the grid: the row turns blue, the appendix is locked until saved.
    QTableView *grid = editor->view();
    const QModelIndex label = grid->model()->index(1, ColLabel);
    QVERIFY(grid->model()->setData(label, QStringLiteral("ИИН или БИН")));
    QVERIFY(editor->grid().rowChanged(1));
    QCOMPARE(grid->model()->data(label, Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    QVERIFY(!editor->appendixCombo()->isEnabled());
    QVERIFY(!editor->goToPage(2));
    grid->setCurrentIndex(grid->model()->index(3, ColPaperY));
    editor->setFrozenColumns(3);
    QApplication::processEvents();
    QVERIFY(formia::test::screenshot(editor->parentWidget(), "field_editor"));

    // F3 of the editor: saved, and the form window shows the new label.
    editor->action("MakeFormCmd")->trigger();
    QApplication::processEvents();
    QVERIFY(!editor->grid().anyChanged());
    QCOMPARE(catalogue().fieldDefs(FormKind::Page, 910, 0)[1].label, QStringLiteral("ИИН или БИН"));
    QCOMPARE(wiring.formWindows().windows().size(), size_t(1));
    FormWindow *form = wiring.formWindows().windows().front();
    bool shown = false;
    for (QLabel *l : form->findChildren<QLabel *>())
        shown = shown || l->text().contains(QStringLiteral("ИИН или БИН"));
    QVERIFY(shown);

    // Closing with a changed row asks; Cancel keeps the window.
    QVERIFY(grid->model()->setData(grid->model()->index(2, ColLabel), QStringLiteral("РНН!")));
    rec.answers = {Answer::Cancel};
    const size_t asked = rec.shown.size();
    auto *frame = qobject_cast<QMdiSubWindow *>(editor->parentWidget());
    QVERIFY(frame);
    QVERIFY(!frame->close());
    QCOMPARE(rec.shown.size(), asked + 1);
    QCOMPARE(rec.shown.back().text, QStringLiteral("Сохранить внесённые изменения?"));
    QCOMPARE(rec.shown.back().caption, QStringLiteral("Изменения не сохранены"));
    rec.answers = {Answer::No};
    QVERIFY(frame->close());
    QCOMPARE(catalogue().fieldDefs(FormKind::Page, 910, 0)[2].label, QStringLiteral("РНН"));
    window.close();
}

FORMIA_REAL_WINDOW_TEST(FieldEditorTest);

#include "field_editor_test.moc"
