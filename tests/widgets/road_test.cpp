// The road of one value through the wired program in a real window (under the X server that
// ./test.sh starts): a new user's first start on a copy of the demo program folder, 910.00
// added from the declarations list, its main form opened from the project tree, the income
// typed and the cell left, the tax computed on screen, the node a draft, the project saved as
// .tax6; then a second start that autoloads the project with the same values and prints the
// form from the project window.
#include "widget_test.h"

#include "demo_windows.h"

#include "app/widgets/app_wiring.h"
#include "app/widgets/main_window.h"
#include "catalogue/catalogue.h"
#include "catalogue/widgets/tree_window.h"
#include "common/messages.h"
#include "common/progress.h"
#include "engine/widgets/form_window.h"
#include "print/widgets/preview_window.h"
#include "print/widgets/print_dialog.h"
#include "project/project_file.h"
#include "project/widgets/fill_state_window.h"
#include "project/widgets/project_windows.h"
#include "support/files.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace formia;
using formia::test::copyTree;

namespace {

void shot(QWidget &w, const char *name)
{
    QApplication::processEvents();
    w.grab().save(formia::test::screenshotPath(QStringLiteral("road_%1.png").arg(QLatin1String(name))));
}

MainWindow::Options options(const QTemporaryDir &program, const QTemporaryDir &user, const QTemporaryDir &docs)
{
    MainWindow::Options o;
    o.programFolder = program.path() + u'/';
    o.userFolder = user.path() + u'/';
    o.documentsFolder = docs.path() + u'/';
    o.programDate = QDate(2026, 12, 1);
    return o;
}

QString shownText(FormWindow *form, const QString &name)
{
    const int i = form->form().inputIndex(name);
    auto *edit = i >= 0 ? qobject_cast<QLineEdit *>(form->inputWidget(i)) : nullptr;
    return edit ? edit->text() : QStringLiteral("<no input %1>").arg(name);
}

} // namespace

class Road : public QObject {
    Q_OBJECT
private slots:
    void oneValueFromTheListToTheSavedProjectAndBack();
};

void Road::oneValueFromTheListToTheSavedProjectAndBack()
{
    QTemporaryDir program, user, docs;
    QVERIFY(copyTree(QStringLiteral(FORMIA_DIST), program.path()));
    QFile::remove(program.filePath(QStringLiteral("Data/Nalog.ini")));
    RecordingMessages rec; // questions take their default answers; nothing blocks
    setMessages(&rec);
    const QString saved = docs.filePath(QStringLiteral("Дорога.tax6"));
    {
        MainWindow window(options(program, user, docs));
        AppWiring wiring(window);
        int asked = 0;
        window.setAsker([&asked](const QString &, const QString &, QString &value) {
            ++asked;
            value = QStringLiteral("2026");
            return true;
        });
        window.formCreate();
        window.show();
        QVERIFY(window.formShow());
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(asked, 1); // the year question of a new user
        shot(window, "1_started");

        // 910.00 from the declarations list.
        FillStateWindow *projectWindow = formia::test::addFromDeclarationList(
            wiring, QStringLiteral("910 Упрощённая декларация (демонстрационная)"));
        QVERIFY(projectWindow);
        QCOMPARE(wiring.project().fillState(910, 0), 0);
        shot(window, "2_added");

        // Its main form from the project tree; the income typed and the cell left.
        projectWindow->openSelected();
        QApplication::processEvents();
        QCOMPARE(wiring.formWindows().windows().size(), size_t(1));
        FormWindow *form = wiring.formWindows().windows().front();
        const int income = form->form().inputIndex(QStringLiteral("e_001_"));
        QVERIFY(income >= 0);
        QWidget *edit = form->inputWidget(income);
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClicks(edit, QStringLiteral("48500000"));
        QVERIFY(form->commitActive());
        QApplication::processEvents();
        QCOMPARE(shownText(form, QStringLiteral("e_001_")).remove(u' '), QStringLiteral("48500000"));
        QCOMPARE(shownText(form, QStringLiteral("e_004_")).remove(u' '), QStringLiteral("1940000"));
        shot(window, "3_typed");
        QCOMPARE(wiring.project().fillState(910, 0), 1); // "Черновик"

        // The check of all forms lists what the demo form still lacks (the kind of declaration);
        // a double click on a row brings its form forward at the cell.
        QVERIFY(window.runCommand(QStringLiteral("CheckAllCmd")));
        QVERIFY(window.checkGrid()->rowCount() > 0);
        auto *errors = window.findChild<QDockWidget *>(QStringLiteral("tw_Check"));
        QVERIFY(errors && errors->isVisible());
        shot(*errors, "3a_errors");
        emit window.checkGrid()->cellDoubleClicked(0, 0);
        QApplication::processEvents();
        QCOMPARE(wiring.formWindows().windows().size(), size_t(1));

        QVERIFY(doSaveProject(wiring.project(), saved));
        QVERIFY(QFile::exists(saved));
        window.config().autoloadLast = true; // "load the last project at start" in the settings
        window.close();                      // saves the settings with the project for the next start
    }
    QVERIFY(rec.texts().filter(QStringLiteral("Расчёт прерван")).isEmpty());

    // A second start skips the year question and autoloads the project.
    catalogue().releaseAll();
    {
        MainWindow window(options(program, user, docs));
        AppWiring wiring(window);
        int asked = 0;
        window.setAsker([&asked](const QString &, const QString &, QString &) {
            ++asked;
            return false;
        });
        window.formCreate();
        window.show();
        QVERIFY(window.formShow());
        QCOMPARE(asked, 0);
        QVERIFY2(!window.config().lastProject.isEmpty(), "the settings remember the project");
        window.autoload();
        QApplication::processEvents();
        QCOMPARE(wiring.project().fillState(910, 0), 1);
        QCOMPARE(catalogue().fieldDefs(FormKind::Page, 910, 0).empty(), false);
        QString tax;
        const auto &fields = catalogue().fieldDefs(FormKind::Page, 910, 0);
        for (int pos = 0; pos < int(fields.size()); ++pos)
            if (fields[size_t(pos)].lineNo == QLatin1String("004") && fields[size_t(pos)].letter.isEmpty())
                tax = wiring.project().context().values.get(FormKind::Page, 910, 0, pos).value;
        QCOMPARE(tax, QStringLiteral("1940000"));
        shot(window, "4_autoloaded");

        // "Печать форму" of the project window: the preview, a job into a PDF printer, and the
        // form marked "Напечатана".
        FillStateWindow *projectWindow = wiring.windows().projectWindow();
        QVERIFY(projectWindow);
        projectWindow->selectNode(wiring.project().tree().root(0)->children.front().get());
        const QString pdf = docs.filePath(QStringLiteral("910.00.pdf"));
        bool previewed = false;
        QTimer::singleShot(0, &window, [&] {
            auto *preview = qobject_cast<PreviewWindow *>(QApplication::activeModalWidget());
            if (!preview)
                return;
            previewed = true;
            shot(*preview, "5_preview");
            preview->printer().setOutputFileName(pdf);
            preview->runDialog = [](PrintDialog &) { return int(QDialog::Accepted); };
            preview->printCmd();
            preview->close();
        });
        projectWindow->action("PrintFormCmd")->trigger();
        QVERIFY(previewed);
        QCOMPARE(wiring.project().fillState(910, 0), 3);
        QVERIFY(QFileInfo(pdf).size() > 0);

        // "Печатать всё..." where no printer is installed: the question, one message for the
        // whole declaration, and the program free again.
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            const size_t before = rec.shown.size();
            rec.answers = {Answer::Yes};
            projectWindow->action("PrintAllCmd")->trigger();
            QTRY_VERIFY(!wiring.printingAll());
            int told = 0;
            for (size_t i = before; i < rec.shown.size(); ++i)
                told += rec.shown[i].caption == QStringLiteral("Печать невозможна");
            QCOMPARE(told, 1);
            QVERIFY(!progressCancellable());
        }
        window.close();
    }
    setMessages(nullptr);

    // formia-cli reads the project the GUI saved.
    QProcess cli;
    cli.start(QStringLiteral(FORMIA_DIST "/formia-cli"),
              {QStringLiteral("--root"), program.path(), QStringLiteral("project"), QStringLiteral("get"), saved,
               QStringLiteral("910.00.004_")});
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(cli.readAllStandardOutput()).trimmed(), QStringLiteral("910.00.004_\t\t1940000"));
}

FORMIA_REAL_WINDOW_TEST(Road);

#include "road_test.moc"
