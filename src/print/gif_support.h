#pragma once
// GIF pictures of pages (giflib).
#include <QImage>
#include <QString>

namespace formia {

// The giflib version the program was built with, for the About box.
QString gifLibraryVersion();

// Writes `image` as a GIF of at most 256 colours (written to a temporary file and renamed).
// False with `error` set when it cannot be encoded or written.
bool writeGif(const QImage &image, const QString &path, QString *error = nullptr);

} // namespace formia
