#pragma once
// Replacing a file so that a failed write never replaces the old one. Qt buffers what is
// written to a QSaveFile, and a commit may succeed after a buffered write failed (a full disk
// then leaves an empty file): every writer goes through here.
#include <QByteArray>
#include <QString>

class QFileDevice;
class QSaveFile;

namespace formia {

// Writes the bytes into the opened file and commits it only when all of them reached the disk
// (the write, the flush of the buffer and the device's error state are checked). Otherwise the
// save is cancelled, the old file stays, and *reason says why as the system does ("No space
// left on device").
bool writeAndCommit(QSaveFile &file, const QByteArray &bytes, QString *reason = nullptr);
// The system's reason of the last failed write on the file (errno when it is set).
QString writeFailureReason(const QFileDevice &file);
// Opens the file, then writeAndCommit.
bool saveFileBytes(const QString &path, const QByteArray &bytes, QString *reason = nullptr);

} // namespace formia
