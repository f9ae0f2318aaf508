// The guidance of the focused cell in the wired program (real windows): the status bar of the
// cell in and out of debug mode, an open-form button whose form the project lacks (asked, added,
// opened), and the setting "Информация по заполнению" hiding the panel of new windows.
#include "widget_test.h"

#include "app/widgets/app_wiring.h"
#include "app/widgets/main_window.h"
#include "catalogue/catalogue.h"
#include "catalogue/widgets/tree_window.h"
#include "common/messages.h"
#include "engine/widgets/form_guidance.h"
#include "engine/widgets/form_window.h"
#include "project/project.h"
#include "project/widgets/fill_state_window.h"
#include "project/widgets/project_windows.h"
#include "support/files.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace formia;

class GuidanceWiring : public QObject {
    Q_OBJECT
private slots:
    void focusedCellInTheProgram();
};

void GuidanceWiring::focusedCellInTheProgram()
{
    QTemporaryDir program, user, docs;
    QVERIFY(formia::test::copyTree(QStringLiteral(FORMIA_DIST), program.path()));
    QFile::remove(program.filePath(QStringLiteral("Data/Nalog.ini")));
    RecordingMessages rec;
    setMessages(&rec);
    MainWindow::Options o;
    o.programFolder = program.path() + u'/';
    o.userFolder = user.path() + u'/';
    o.documentsFolder = docs.path() + u'/';
    o.programDate = QDate(2026, 12, 1);
    MainWindow window(o);
    AppWiring wiring(window);
    window.setAsker([](const QString &, const QString &, QString &value) {
        value = QStringLiteral("2026");
        return true;
    });
    window.formCreate();
    window.show();
    QVERIFY(window.formShow());
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString year = window.statusText(0);
    QVERIFY(year.startsWith(QStringLiteral("Отчётный: 2026")));

    TreeWindow *list = wiring.windows().decList();
    QVERIFY(list && list->selectNode(QStringLiteral("910 Упрощённая декларация (демонстрационная)")));
    list->fill();
    QApplication::processEvents();
    FillStateWindow *projectWindow = wiring.windows().projectWindow();
    QVERIFY(projectWindow);
    // A cell of 910.00 that takes its value from 300.00, which the project does not hold.
    std::vector<FieldDef> &defs = catalogue().fieldDefs(FormKind::Page, 910, 0);
    const auto line2 = std::find_if(defs.begin(), defs.end(), [](const FieldDef &f) {
        return f.lineNo == QStringLiteral("002") && f.letter.isEmpty();
    });
    QVERIFY(line2 != defs.end());
    line2->formula = QStringLiteral("300.00.009");
    projectWindow->openSelected();
    QApplication::processEvents();
    QCOMPARE(wiring.formWindows().windows().size(), size_t(1));
    FormWindow *form = wiring.formWindows().windows().front();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Outside debug mode the status bar keeps its reporting year; in it, it names the cell.
    window.setStatusText(1, QStringLiteral("прежний текст"));
    form->setFocusTo(QStringLiteral("e_001_"));
    QTRY_VERIFY(form->inputWidget(form->form().inputIndex(QStringLiteral("e_001_")))->hasFocus());
    QCOMPARE(window.statusText(0), year);
    QCOMPARE(window.statusText(1), QString());
    rec.answers = {Answer::Yes};
    QVERIFY(window.runCommand(QStringLiteral("DebugModeCmd")));
    QVERIFY(window.debugMode());
    form->setFocusTo(QStringLiteral("e_003_"));
    QTRY_COMPARE(window.statusText(0), QStringLiteral("e_003_"));
    QCOMPARE(window.statusText(1), QStringLiteral("910.00.009/IFZ(910.00.002,1)/6      (Length(ValueS)=0)"));
    formia::test::screenshot(&window, "form_debug_status");

    // The button of that cell: the question, 300 added to the project, its main form opened.
    rec.answers = {Answer::Yes};
    const size_t before = rec.shown.size();
    form->findChild<FormGuidance *>(QStringLiteral("guidance"))
        ->openFromButton(form->form().inputIndex(QStringLiteral("e_002_")), nullptr);
    QApplication::processEvents();
    QCOMPARE(rec.shown.size(), before + 1);
    QCOMPARE(rec.shown.back().caption, QStringLiteral("Открытие формы 300"));
    QCOMPARE(wiring.project().tree().rootCount(), 2);
    QCOMPARE(wiring.formWindows().windows().size(), size_t(2));
    QCOMPARE(wiring.formWindows().windows().back()->form().id, FormId::page(300, 0));

    // "Информация по заполнению" off: a window opened now has no panel.
    window.config().showFillInfo = false;
    FormWindow *plain = wiring.formWindows().openForm(FormId::page(300, 1), wiring.project().versionOf(300));
    QVERIFY(plain);
    QVERIFY(plain->findChild<QWidget *>(QStringLiteral("p_Info"))->isHidden());
    setMessages(nullptr);
}

FORMIA_REAL_WINDOW_TEST(GuidanceWiring);

#include "guidance_wiring_test.moc"
