#include "platform/single_instance.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace formia {

SingleInstance::~SingleInstance()
{
    release();
}

bool SingleInstance::acquire(const QString &markerPath)
{
    release();
    const QByteArray name = QFile::encodeName(markerPath);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // Truncate only once the lock is ours: the running copy's marker is left alone.
    if (::ftruncate(fd, 0) == 0) {
        const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
        if (::write(fd, pid.constData(), size_t(pid.size())) < 0) {
            // The content is informative only.
        }
    }
    fd_ = fd;
    return true;
}

void SingleInstance::release()
{
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace formia
