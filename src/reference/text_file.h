#pragma once
// The plain text files of the program folder's reference data (lists, tax committees, the tax
// code's sections): CP1251 with CR LF as they were always written, or UTF-8 after a byte-order
// mark when a line holds a character that CP1251 lacks (a Kazakh letter would otherwise be
// stored as "?"). A file without the mark that is valid UTF-8 is read as UTF-8.
#include <QString>
#include <QStringList>

namespace formia {

// The lines of the file (line ends dropped, a last empty line not counted); false when the file
// cannot be read. A missing file is an empty list and reads as true with *missing set.
bool readTextLines(const QString &path, QStringList *lines, bool *missing = nullptr);
// Writes the lines through a temporary file renamed over the old one; on failure the old file
// stays and *reason says why.
bool writeTextLines(const QString &path, const QStringList &lines, QString *reason = nullptr);

} // namespace formia
