#include "platform/widgets/desktop.h"

#include "common/paths.h"

#include <QDesktopServices>
#include <QUrl>

namespace formia {

bool OpenUrl(const QString &url)
{
    return QDesktopServices::openUrl(QUrl(url));
}

bool OpenDocument(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(ResolvePath(path)));
}

bool OpenHelp(const QString &programFolder, const QString &anchor)
{
    QUrl url = QUrl::fromLocalFile(ResolvePath(programFolder + QStringLiteral("Help/index.htm")));
    if (!anchor.isEmpty())
        url.setFragment(anchor.startsWith(u'#') ? anchor.mid(1) : anchor);
    return QDesktopServices::openUrl(url);
}

} // namespace formia
