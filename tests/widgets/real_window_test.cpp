// A real window under X: Formia starts on a copy of the program folder, its main window appears
// and is photographed; the settings dialog is photographed too. Skipped without a display.
#include "widget_test.h"

#include "app/widgets/main_window.h"
#include "catalogue/tax_year.h"
#include "settings/config.h"
#include "settings/currency_list.h"
#include "settings/widgets/options_dialog.h"
#include "support/files.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace formia;
using formia::test::copyTree;
using formia::test::screenshotPath;

namespace {

// Runs the xwininfo tool with the given arguments and returns what it printed; when the tool has
// not finished within five seconds the result is an empty string, so callers see nothing found
// instead of waiting on.
QString xwininfo(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xwininfo"), args);
    return p.waitForFinished(5000) ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

// True when xwininfo's report on the window id mentions IsViewable, the map state of a window that
// is mapped and shown; a query that timed out gives false.
bool viewable(WId id)
{
    return xwininfo({QStringLiteral("-id"), QString::number(id)}).contains(QStringLiteral("IsViewable"));
}

// The id of the first shown top-level window whose name contains `title`; 0 when there is none.
WId findWindow(const QString &title)
{
    // Each child line of the root listing starts with the hex id and the quoted window name; lines
    // without a quoted name don't match the pattern and are passed over.
    const QString out = xwininfo({QStringLiteral("-root"), QStringLiteral("-children")});
    const QRegularExpression line(QStringLiteral("^\\s*(0x[0-9a-f]+) \"([^\"]*)\""),
                                  QRegularExpression::MultilineOption);
    for (auto m = line.globalMatch(out); m.hasNext();) {
        const auto match = m.next();
        const WId id = WId(match.captured(1).toULongLong(nullptr, 16));
        // A window that only carries the title but is not mapped is skipped; each candidate costs
        // one more xwininfo run.
        if (match.captured(2).contains(title) && viewable(id))
            return id;
    }
    return 0;
}

} // namespace

class RealWindowTest : public QObject {
    Q_OBJECT
private slots:
    // The font reaches only widgets built in this test process (the settings dialog and the window
    // menu), not the separately started program photographed in the first test.
    void initTestCase()
    {
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(12);
        QApplication::setFont(font);
    }
    void mainWindowOnTheDemoData();
    void settingsDialog();
    void windowMenu();
};

void RealWindowTest::mainWindowOnTheDemoData()
{
    QTemporaryDir root;
    const QString program = root.filePath(QStringLiteral("Formia"));
    QVERIFY(copyTree(QStringLiteral(FORMIA_DIST), program));
    const QString settings = program + QStringLiteral("/Data/Nalog.ini");
    // The copied folder's own settings are removed, so the file written below is the only one the
    // started program reads.
    QFile::remove(settings);
    // A user who has chosen the year and a current taxpayer already: no question on the way.
    Config config = defaultConfig({program + u'/', root.filePath(QStringLiteral("docs/")), QDate(2025, 1, 1)});
    // The newest installed year when it is past kFirstTaxYear, otherwise 2025.
    const int latest = latestInstalledYear(program);
    config.taxYear = quint16(latest > kFirstTaxYear ? latest : 2025);
    QVERIFY(saveConfigFile(settings, config));
    QFile faces(program + QStringLiteral("/Data/Faces.dat"));
    // A taxpayers file is written only when the copy has none: a single record line ending in CR
    // LF, so there is a current taxpayer.
    if (!faces.exists()) {
        QVERIFY(faces.open(QIODevice::WriteOnly));
        faces.write("+|Пример|1|600000000000|123456789012|ТОО Пример\r\n");
        faces.close();
    }

    QProcess formia;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Home and runtime folders point into the temporary folder, keeping the started program's
    // per-user files out of the real ones; xcb makes it an X client that xwininfo can list.
    env.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    formia.setProcessEnvironment(env);
    // The child's output goes straight to the test's own output.
    formia.setProcessChannelMode(QProcess::ForwardedChannels);
    formia.start(program + QStringLiteral("/Formia"), {});
    QVERIFY2(formia.waitForStarted(10000), "Formia did not start");

    WId window = 0;
    // Polls up to 150 × 200 ms = 30 s until a shown window whose title contains "Formia 25" turns
    // up.
    for (int i = 0; i < 150 && !window; ++i) {
        QTest::qWait(200);
        window = findWindow(QStringLiteral("Formia 25"));
    }
    QVERIFY2(window, "the main window did not appear");
    QTest::qWait(1500); // the autoload timer and the first paint
    // The window may still be mapped again while the start-up settles (a busy machine):
    // find it once more and grab until a picture of its size comes back.
    QPixmap shot;
    // Up to 25 grabs, 400 ms apart after the first (about 10 s), until a picture at least 800
    // pixels wide comes back; the window is looked up again each time in case its id changed.
    for (int i = 0; i < 25 && (shot.isNull() || shot.width() < 800); ++i) {
        if (i > 0) {
            QTest::qWait(400);
            if (const WId again = findWindow(QStringLiteral("Formia 25")))
                window = again;
        }
        shot = QGuiApplication::primaryScreen()->grabWindow(window);
    }
    QVERIFY(!shot.isNull());
    QVERIFY(shot.width() >= 800 && shot.height() >= 500);
    QVERIFY(shot.save(screenshotPath(QStringLiteral("main_window.png"))));

    // A polite end saves the settings.
    ::kill(pid_t(formia.processId()), SIGTERM);
    // NormalExit shows the program handled SIGTERM and ended by itself; a process killed outright
    // by the signal would be reported as a crash.
    QVERIFY(formia.waitForFinished(15000));
    QCOMPARE(formia.exitStatus(), QProcess::NormalExit);
    // The saved settings file must be exactly kConfigSize bytes, and reading it back must give the
    // year written before the start.
    QCOMPARE(QFileInfo(settings).size(), qint64(kConfigSize));
    Config saved;
    QCOMPARE(loadConfigFile(settings, {}, saved), ConfigLoad::Loaded);
    QCOMPARE(saved.taxYear, config.taxYear);
}

void RealWindowTest::settingsDialog()
{
    // The paths need not exist; only the dialog's look is checked.
    const Config config = defaultConfig(
        {QStringLiteral("/opt/formia/"), QStringLiteral("/home/user/Документы/Formia/"), QDate(2025, 1, 1)});
    CurrencyList currencies;
    OptionsDialog dlg(config, currencies, QStringLiteral("/opt/formia/"));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // One picture for each of the first three tabs, each after a 200 ms pause so the newly chosen
    // tab is painted.
    const char *names[] = {"settings_view.png", "settings_filling.png", "settings_print.png"};
    for (int i = 0; i < 3; ++i) {
        dlg.tabs()->setCurrentIndex(i);
        QTest::qWait(200);
        QVERIFY(dlg.grab().save(screenshotPath(QString::fromLatin1(names[i]))));
    }
}

void RealWindowTest::windowMenu()
{
    // This main window is built inside the test process over an empty temporary folder.
    QTemporaryDir program;
    MainWindow::Options o;
    o.programFolder = program.path() + u'/';
    o.userFolder = program.filePath(QStringLiteral("user/"));
    o.documentsFolder = program.filePath(QStringLiteral("docs/"));
    MainWindow w(o);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Two child windows give the Window menu entries to list.
    w.addChild(new QWidget, QStringLiteral("~Форма 100.00~ - Декларация по КПН"), 4)->show();
    w.addChild(new QWidget, QStringLiteral("Список деклараций"), 42)->show();
    QMenu *menu = nullptr;
    // The menu is found by its exact text, mnemonic ampersand included; with no match it stays
    // null and the check below fails.
    for (QAction *a : w.menuBar()->actions())
        if (a->text() == QStringLiteral("&Окна"))
            menu = a->menu();
    QVERIFY(menu);
    menu->popup(w.mapToGlobal(QPoint(150, 20)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QTest::qWait(200);
    QVERIFY(menu->grab().save(screenshotPath(QStringLiteral("window_menu.png"))));
    menu->hide();
}

FORMIA_REAL_WINDOW_TEST(RealWindowTest);

#include "real_window_test.moc"
