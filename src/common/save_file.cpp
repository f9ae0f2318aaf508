/*
 * Replaces files through QSaveFile so that the old content stays unless every byte was written,
 * flushed and committed. errno is cleared before each operation that can fail. writeFailureReason
 * then reports that operation's system error rather than a stale one, falling back to Qt's error
 * text when errno is 0.
 */
#include "common/save_file.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>

namespace formia {

QString writeFailureReason(const QFileDevice &file)
{
    // Qt does not always keep the system's reason of a failed buffered write: errno has it.
    const int err = errno;
    if (err != 0)
        return QString::fromLocal8Bit(std::strerror(err));
    return file.errorString();
}

bool writeAndCommit(QSaveFile &file, const QByteArray &bytes, QString *reason)
{
    // Cleared here so that an errno left over from earlier work is not reported as this write's
    // reason.
    errno = 0;
    const bool written = file.write(bytes) == bytes.size() && file.flush() && file.error() == QFileDevice::NoError;
    if (!written) {
        if (reason)
            *reason = writeFailureReason(file);
        // The reason is read before cancelling; after cancelWriting, the later commit-free
        // destruction leaves the target untouched.
        file.cancelWriting();
        return false;
    }
    // A commit can fail even after a complete write; the old file then stays and the reason is
    // still reported.
    if (!file.commit()) {
        if (reason)
            *reason = writeFailureReason(file);
        return false;
    }
    return true;
}

bool saveFileBytes(const QString &path, const QByteArray &bytes, QString *reason)
{
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        if (reason)
            *reason = writeFailureReason(file);
        return false;
    }
    return writeAndCommit(file, bytes, reason);
}

} // namespace formia
