// Message boxes that an operation with the status-bar progress shows in its middle take the
// user's keys and clicks like any other box, in a real window under X: the key file warning of a
// signed XML export and the print job's own messages. The program goes on afterwards.
#include "widget_test.h"

#include "demo_windows.h"

#include "common/widgets/message_box.h"
#include "common/progress.h"
#include "common/widgets/status_progress.h"
#include "project/project.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDirIterator>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTimer>

#include <optional>

using namespace formia;

namespace {

// Answers every message box with Enter typed into its window (the road a user's key takes,
// through the native window first); a box that Enter did not close is closed by force so that a
// fault fails the test instead of hanging it. `act` handles the other modal windows.
class BoxAnswerer : public QObject {
public:
    std::function<void(QWidget *)> act;
    QStringList texts;   // every box seen
    QStringList ignored; // boxes that the key did not close

    BoxAnswerer()
    {
        timer_.setInterval(150);
        connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_.start();
    }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || busy_)
            return;
        busy_ = true;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            texts << box->text();
            if (QTest::qWaitForWindowActive(box, 2000))
                QTest::keyClick(box->windowHandle(), Qt::Key_Return);
            if (!QTest::qWaitFor([box] { return !box->isVisible(); }, 2000)) {
                ignored << box->text();
                box->done(QMessageBox::Cancel);
            }
        } else if (act) {
            act(modal);
        }
        busy_ = false;
    }

    QTimer timer_;
    bool busy_ = false;
};

QStringList filesUnder(const QString &folder, const QString &pattern)
{
    QStringList found;
    for (QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        found << it.next();
    return found;
}

// The program as it runs for the user, over the demo project: real message boxes, and the
// progress of the status bar.
struct LiveDemo : formia::test::DemoProgram {
    std::optional<MessageBoxes> boxes;
    std::optional<ScopedMessages> real;

    bool start()
    {
        if (!openDemoProject())
            return false;
        boxes.emplace(window.get());
        real.emplace(&*boxes);
        setProgress(window->progressIndicator());
        return true;
    }
    ~LiveDemo()
    {
        setProgress(nullptr);
        real.reset();
        stop();
    }
};

} // namespace

class OperationMessages : public QObject {
    Q_OBJECT
public slots:
    void openedUrl(const QUrl &url) { openedFolders_ << url.toLocalFile(); }
private slots:
    void signingWithoutAKeyWarnsAndTheProgramGoesOn();
    void printingAllWithoutAPrinterSaysSoAndGoesOn();

private:
    QStringList openedFolders_;
};

void OperationMessages::signingWithoutAKeyWarnsAndTheProgramGoesOn()
{
    LiveDemo app;
    QVERIFY(app.start());
    MainWindow &window = *app.window;
    AppWiring &wiring = *app.wiring;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openedUrl");
    const QString exportFolder = app.docs.filePath(QStringLiteral("XML"));
    QDir().mkpath(exportFolder);
    window.config().xmlExportFolder = exportFolder;
    QTRY_VERIFY(window.action(QStringLiteral("XmlCmd"))->isEnabled());
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // "Сохранить в формате XML" from the menu; in the dialog the signing box is ticked with a
    // click, the key file stays empty, and OK is clicked.
    bool dialogSeen = false;
    BoxAnswerer answerer;
    answerer.act = [&dialogSeen](QWidget *modal) {
        if (modal->objectName() != QLatin1String("TXML_f") || dialogSeen)
            return;
        dialogSeen = true;
        if (!QTest::qWaitForWindowActive(modal, 2000))
            return;
        auto *sign = modal->findChild<QCheckBox *>(QStringLiteral("c_xmlSign"));
        auto *key = modal->findChild<QLineEdit *>(QStringLiteral("e_KeyFN"));
        auto *open = modal->findChild<QCheckBox *>(QStringLiteral("c_xmlSave_OpenFolder"));
        if (!sign || !key || !open || !sign->isEnabled())
            return;
        if (!sign->isChecked())
            QTest::mouseClick(sign, Qt::LeftButton, {}, QPoint(6, sign->height() / 2));
        key->clear();
        open->setChecked(true);
        for (QPushButton *b : modal->findChildren<QPushButton *>())
            if (b->text() == QLatin1String("OK"))
                QTest::mouseClick(b, Qt::LeftButton);
    };
    QVERIFY(formia::test::clickMenuItem(window, QStringLiteral("&Файл"), QStringLiteral("Сохранить в формате XML")));
    QTRY_VERIFY_WITH_TIMEOUT(dialogSeen, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget() && !operationRunning(), 20000);

    // Enter closed the key warning; the export went on and says where the files are.
    QVERIFY2(answerer.ignored.isEmpty(), qPrintable(answerer.ignored.join(u'|')));
    QCOMPARE(answerer.texts.filter(QStringLiteral("Не найден файл ключа")).size(), 1);
    QVERIFY(answerer.texts.filter(QStringLiteral("Подписывание XML не доступно.")).size() == 1);
    const QStringList written = filesUnder(exportFolder, QStringLiteral("*.xml"));
    QVERIFY(!written.isEmpty());
    QVERIFY(filesUnder(exportFolder, QStringLiteral("*.signed.*")).isEmpty());
    const QStringList said = answerer.texts.filter(QStringLiteral("Сохранено файлов XML"));
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.front().contains(QDir::toNativeSeparators(QFileInfo(written.front()).absolutePath())),
             qPrintable(said.front()));
    QCOMPARE(openedFolders_.size(), 1);
    QCOMPARE(QFileInfo(openedFolders_.front()).canonicalFilePath(),
             QFileInfo(QFileInfo(written.front()).absolutePath()).canonicalFilePath());
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    // The program answers keys: Ctrl+Q closes the form windows, "Выход" ends it.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(window.windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY(wiring.formWindows().windows().empty());
    answerer.act = nullptr;
    QVERIFY(formia::test::clickMenuItem(window, QStringLiteral("&Файл"), QStringLiteral("Выход")));
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 10000);
    app.stop();
}

// "Печатать всё..." runs the forms one by one under the progress: its question and the message
// that no printer is there take Enter, and the program is free again.
void OperationMessages::printingAllWithoutAPrinterSaysSoAndGoesOn()
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("a printer is installed: the job would print");
    LiveDemo app;
    QVERIFY(app.start());
    MainWindow &window = *app.window;
    AppWiring &wiring = *app.wiring;
    FillStateWindow *projectWindow = wiring.windows().projectWindow();
    QVERIFY(projectWindow);
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    BoxAnswerer answerer;
    QTimer::singleShot(0, projectWindow, [projectWindow] { projectWindow->action("PrintAllCmd")->trigger(); });
    QTRY_VERIFY_WITH_TIMEOUT(!answerer.texts.isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!wiring.printingAll() && !operationRunning() && !QApplication::activeModalWidget(),
                             20000);
    QVERIFY2(answerer.ignored.isEmpty(), qPrintable(answerer.ignored.join(u'|')));
    QVERIFY(window.runCommand(QStringLiteral("TreeCmd")));
    app.stop();
}

FORMIA_REAL_WINDOW_TEST(OperationMessages);

#include "operation_messages_test.moc"
