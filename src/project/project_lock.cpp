#include "project/project_lock.h"

#include <QFileInfo>
#include <QLockFile>

namespace formia {

ProjectLock::ProjectLock(const QString &projectFile)
    : name_(QFileInfo(projectFile).absoluteFilePath() + QStringLiteral(".lock")),
      lock_(std::make_unique<QLockFile>(name_))
{
    // A lock is stale only when its process is gone: a long save keeps it however long it takes.
    lock_->setStaleLockTime(0);
}

ProjectLock::~ProjectLock() = default;

bool ProjectLock::acquire(int waitMs)
{
    return lock_->tryLock(waitMs);
}

QString ProjectLock::holder() const
{
    qint64 pid = 0;
    QString host, app;
    if (!lock_->getLockInfo(&pid, &host, &app))
        return {};
    return (app.isEmpty() ? QStringLiteral("?") : app) + QStringLiteral(", процесс ") + QString::number(pid) +
           QStringLiteral(" на ") + host;
}

} // namespace formia
