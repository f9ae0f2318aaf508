// "Пакетная обработка": the dialog runs the core batch over a folder in the background, shows
// the progress and the rows, a row opens its project, and cancelling waits for the projects in
// flight instead of closing.
#include "demo_folder.h"

#include "project/widgets/batch_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>

using namespace formia;
using namespace formia::test;

// Each test copies the demo project into a clients folder under the fixture's root and runs the
// dialog over it.
class BatchDialogTest : public DemoFolder {
    Q_OBJECT
private slots:
    void checksAFolderAndARowOpensItsProject();
    void cancelWaitsForTheProjectsInFlight();

private:
    // Lays out two copies of the demo project, one in a subfolder, and one file whose bytes are
    // not a valid project. Returns an empty path if a copy fails, which the first test checks.
    QString makeFolder()
    {
        const QString folder = root + QStringLiteral("/clients");
        const QString demo = QStringLiteral(FORMIA_DIST "/Save/Демо 910 2026.tax6");
        for (const char *name : {"/a.tax6", "/b/c.tax6"}) {
            const QString to = folder + QString::fromLatin1(name);
            QDir().mkpath(QFileInfo(to).path());
            if (!QFile::copy(demo, to))
                return {};
        }
        writeFile(folder + QStringLiteral("/broken.tax6"), "PK\3\4 broken");
        return folder;
    }
    BatchOptions options() const
    {
        BatchOptions o;
        o.root = root;
        o.defaultYear = 2026;
        o.faces = &faces;
        return o;
    }
};

void BatchDialogTest::checksAFolderAndARowOpensItsProject()
{
    const QString folder = makeFolder();
    QVERIFY(!folder.isEmpty());
    BatchDialog dialog(options());
    QVERIFY(!dialog.startButton()->isEnabled());
    // Start stays disabled for the pdf command, which needs an output folder. The check command
    // needs only the source folder and disables the output field.
    dialog.command()->setCurrentIndex(dialog.command()->findData(QStringLiteral("pdf")));
    dialog.folder()->setText(folder);
    QVERIFY2(!dialog.startButton()->isEnabled(), "PDF needs a folder for its files");
    dialog.command()->setCurrentIndex(dialog.command()->findData(QStringLiteral("check")));
    QVERIFY(dialog.startButton()->isEnabled() && !dialog.output()->isEnabled());

    // start returns before the background work ends, so batchDone is waited on. The rows come as
    // a.tax6, b/c.tax6, broken.tax6, the bar reaches 3 and the cancel button reads Закрыть.
    QSignalSpy spy(&dialog, &BatchDialog::batchDone);
    QVERIFY(dialog.start());
    QVERIFY(spy.wait(60000));
    QTableWidget *t = dialog.report();
    QCOMPARE(t->rowCount(), 3);
    QCOMPARE(t->item(0, 0)->text(), QStringLiteral("a.tax6"));
    QCOMPARE(t->item(0, 1)->text(), QStringLiteral("ok"));
    QCOMPARE(t->item(2, 0)->text(), QStringLiteral("broken.tax6"));
    QCOMPARE(t->item(2, 1)->text(), QStringLiteral("damaged"));
    QCOMPARE(dialog.bar()->value(), 3);
    QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("Закрыть"));
    screenshot(&dialog, "batch_dialog");

    QString opened;
    // A double click on row 1 passes that row's full path to the openProject hook.
    dialog.openProject = [&](const QString &path) { opened = path; };
    emit t->cellDoubleClicked(1, 2);
    QCOMPARE(opened, folder + QStringLiteral("/b/c.tax6"));
}

void BatchDialogTest::cancelWaitsForTheProjectsInFlight()
{
    const QString folder = makeFolder();
    BatchDialog dialog(options());
    dialog.folder()->setText(folder);
    QSignalSpy spy(&dialog, &BatchDialog::batchDone);
    QVERIFY(dialog.start());
    // The batch may already be done when cancel lands, so the count is checked before waiting.
    // Afterwards at most three rows exist, the button is enabled and the dialog is no longer
    // running.
    dialog.cancelButton()->click();
    QVERIFY(spy.count() > 0 || spy.wait(60000));
    QVERIFY(dialog.report()->rowCount() <= 3);
    QVERIFY(dialog.cancelButton()->isEnabled());
    QVERIFY(!dialog.running());
}

FORMIA_WIDGET_TEST(BatchDialogTest);

#include "batch_dialog_test.moc"
