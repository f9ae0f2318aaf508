// Formia: the main program.
#include "app/widgets/app_wiring.h"
#include "app/widgets/main_window.h"
#include "app/widgets/splash.h"
#include "app/widgets/startup_services.h"
#include "common/messages.h"
#include "common/widgets/message_box.h"
#include "common/widgets/status_progress.h"
#include "platform/termination.h"
#include "platform/widgets/fonts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QTranslator>

using namespace formia;

namespace {
QString withSlash(const QString &s)
{
    return s.endsWith(u'/') ? s : s + u'/';
}

// A request to end (SIGTERM) that comes during an operation is kept until the operation is over:
// the window refuses to close meanwhile, and the request would be lost.
void closeWhenFree(QWidget *window)
{
    if (operationRunning()) {
        QTimer::singleShot(200, window, [window] { closeWhenFree(window); });
        return;
    }
    window->close();
}
} // namespace

int main(int argc, char **argv)
{
    reportFileSizeLimitAsWriteError();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Formia"));
    QTranslator qtRussian;
    if (qtRussian.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtRussian);
    installFontSubstitutes();
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    QApplication::setFont(font);

    MainWindow::Options options;
    options.programFolder = withSlash(QApplication::applicationDirPath());
    options.programDate = QFileInfo(QApplication::applicationFilePath()).lastModified().date();
    options.userFolder =
        withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) + QStringLiteral("Formia/");
    options.documentsFolder =
        withSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)) + QStringLiteral("Formia/");
    options.arguments = QApplication::arguments().mid(1);
    if (QScreen *s = QApplication::primaryScreen()) {
        options.screenWidth = s->geometry().width();
        options.screenHeight = s->geometry().height();
    }
    StartupServices services;
    services.initialise(options.programFolder);
    options.services = &services;

    QElapsedTimer shown;
    shown.start();
    Splash splash(options.programDate, false);
    splash.show();
    QApplication::processEvents();

    MessageBoxes boxes;
    setMessages(&boxes);
    MainWindow window(options);
    AppWiring wiring(window);
    boxes.setFallbackOwner(&window);
    setProgress(window.progressIndicator());
    window.formCreate();
    // The main window comes as soon as it is ready; the splash is only kept long enough to be
    // seen rather than flicker (half a second from its showing).
    while (shown.elapsed() < 500) {
        splash.repaint();
        QApplication::processEvents();
        QThread::msleep(20);
    }
    splash.close();
    QApplication::processEvents();
    window.show();
    int rc = 1;
    if (window.formShow()) {
        closeOnTermination([&window] { closeWhenFree(&window); });
        rc = QApplication::exec();
    }
    setProgress(nullptr);
    setMessages(nullptr);
    return rc;
}
