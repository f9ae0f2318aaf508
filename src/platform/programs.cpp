/*
 * Launches helper programs detached, each with its own folder as the working directory, so
 * relative paths inside them resolve there.
 */
#include "platform/programs.h"

#include <QFileInfo>
#include <QProcess>

namespace formia {

bool startDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments, QFileInfo(program).absolutePath());
}

bool startUpdateChecker(const QString &programFolder, const QString &datesFolder)
{
    const QString own = programFolder + QStringLiteral("up");
    const QString exe = own + QStringLiteral("/fm_up_checker");
    if (!QFileInfo(exe).isExecutable())
        return false;
    QStringList arguments;
    // --dir is passed only when the dates folder differs from "up" by absolute path, such as a
    // per-user folder for a read-only install.
    if (!datesFolder.isEmpty() && QFileInfo(datesFolder).absoluteFilePath() != QFileInfo(own).absoluteFilePath())
        arguments << QStringLiteral("--dir") << datesFolder;
    return startDetached(exe, arguments);
}

} // namespace formia
