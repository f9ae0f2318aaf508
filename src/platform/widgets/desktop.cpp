#include "platform/widgets/desktop.h"

#include "common/paths.h"
#include "common/widgets/window_places.h"

#include <QDesktopServices>
#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

namespace formia {

bool openUrl(const QString &url)
{
    return QDesktopServices::openUrl(QUrl(url));
}

bool openDocument(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(resolvePath(path)));
}

QTextBrowser *helpWindow()
{
    static QPointer<QTextBrowser> window;
    if (!window) {
        window = new QTextBrowser;
        window->setObjectName(QStringLiteral("HelpWindow"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(QStringLiteral("Справка"));
        window->setOpenExternalLinks(true);
        window->resize(760, 640);
        // At the right of the program's window, under its menu, wholly on the screen.
        if (auto *main = qobject_cast<QMainWindow *>(QApplication::activeWindow())) {
            const QWidget *menu = main->menuWidget();
            const int top = menu ? menu->mapToGlobal(QPoint(0, menu->height())).y() + 1 : main->geometry().top();
            window->move(main->geometry().right() + 1 - window->width(), top + 30);
        }
        fitIntoScreen(window);
    }
    return window;
}

bool openHelp(const QString &programFolder, const QString &anchor)
{
    const QString page = resolvePath(joinPath(programFolder, QStringLiteral("Help/index.htm")));
    if (!QFileInfo::exists(page))
        return false;
    // The desktop's opener often drops the fragment of a local file's address, and the page
    // would open at its top: the program shows the page itself, at the place asked for.
    QUrl url = QUrl::fromLocalFile(page);
    if (!anchor.isEmpty())
        url.setFragment(anchor.startsWith(u'#') ? anchor.mid(1) : anchor);
    QTextBrowser *view = helpWindow();
    view->setSource(url);
    if (!anchor.isEmpty())
        view->scrollToAnchor(url.fragment());
    view->show();
    view->raise();
    view->activateWindow();
    return true;
}

} // namespace formia
