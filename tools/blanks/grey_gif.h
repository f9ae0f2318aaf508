#pragma once
// A page image as a 16-level grey GIF (giflib): small files for large, mostly white scans.
#include <QImage>
#include <QString>

namespace formia::blanks {

bool writeGreyGif(const QImage &image, const QString &path, QString *error);

} // namespace formia::blanks
