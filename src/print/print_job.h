#pragma once
// Pieces of the print job that need no window: cutting a tall blank picture into paper sheets,
// the border of "CopyD.txt", and the questions about the print-to-file folder.
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

namespace formia {

// The white border (96-dpi pixels) cut from every side of a page picture printed in blank mode:
// the first line of "CopyD.txt" in the program folder; 20 when missing or not a number.
int CopyDBorder(const QString &root);

// The parts of a page picture that go onto separate paper sheets: strips of `pageHeight` pixels,
// each starting 6 pixels below the end of the one before, without `border` pixels on each side.
std::vector<QRect> BlankStrips(const QSize &picture, int pageHeight, int border);

// Before printing to files: a missing folder is offered for creation (No or a failure ends the
// job); an existing one is confirmed once per job (`*confirmed` remembers it). False: do not print.
bool PrintFolderReady(const QString &folder, bool *confirmed);
// After a job to files that wrote something.
void TellPicturesSaved(const QString &folder);

} // namespace formia
