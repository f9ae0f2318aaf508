#include "platform/widgets/desktop.h"

#include "common/paths.h"

#include <QDesktopServices>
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

bool openHelp(const QString &programFolder, const QString &anchor)
{
    QUrl url = QUrl::fromLocalFile(resolvePath(programFolder + QStringLiteral("Help/index.htm")));
    if (!anchor.isEmpty())
        url.setFragment(anchor.startsWith(u'#') ? anchor.mid(1) : anchor);
    return QDesktopServices::openUrl(url);
}

} // namespace formia
