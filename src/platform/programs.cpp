#include "platform/programs.h"

#include <QFileInfo>
#include <QProcess>

namespace formia {

bool startDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments, QFileInfo(program).absolutePath());
}

bool startUpdateChecker(const QString &programFolder)
{
    const QString exe = programFolder + QStringLiteral("up/fm_up_checker");
    return QFileInfo(exe).isExecutable() && startDetached(exe);
}

} // namespace formia
