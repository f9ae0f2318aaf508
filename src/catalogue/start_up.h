#pragma once
// Data folders at program start: the program folder and the local folder, the per-year folder
// copies of program initialisation and the image-folder fix-ups of older installations.
#include <QString>

namespace formia {

// The program folder; every data file is addressed under it.
void setProgramFolderPath(const QString &folder);
QString programFolderPath();

// The local folder ("" when not used, else a full path ending in "/"). It takes the settings,
// the news history and the single-instance marker when the program folder is not writable.
QString localFolderPath();
void setLocalFolderPath(const QString &folder);

// The program folder with a trailing "/"; with preferLocal the local folder when it is set.
QString baseFolder(bool preferLocal);

// Decides the local folder: none when the program folder is writable, else the per-user data
// folder (`perUserFolder`, or the standard one when empty). A new local Data folder receives
// copies of "Nalog.ini" and "OldNews.txt". Always true.
bool prepareLocalFolder(const QString &perUserFolder = {});
// The second half of it: takes `local` as the local folder, creating its Data folder (a warning
// and no local folder when that fails).
void useLocalFolder(const QString &local);

// Missing year folders copied forward from the year before (Forms and FImages 2022 from 2021,
// FImages 2023..2025 for installed form years). Failures are ignored.
void initialiseYearFolders(const QString &root);

// Renames, swaps, copies and removals that bring the page images of an older installation up
// to date. Failures are ignored.
void fixImageFolders(const QString &root);

// Program initialisation before any window: the program folder, the year folder copies, the
// local folder and the codec's key material. Returns latestInstalledYear.
int initialiseProgram(const QString &root);

// Copies a folder tree into `to`, which must not exist yet; false on any failure.
bool copyFolder(const QString &from, const QString &to);

} // namespace formia
