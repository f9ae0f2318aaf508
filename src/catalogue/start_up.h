#pragma once
// Data folders at program start: the program folder and the local folder, the per-year folder
// copies of program initialisation and the image-folder fix-ups of older installations.
#include <QString>

namespace formia {

// The program folder; every data file is addressed under it.
void SetProgramFolder(const QString &folder);
QString ProgramFolder();

// The local folder ("" when not used, else a full path ending in "/"). It takes the settings,
// the news history and the single-instance marker when the program folder is not writable.
QString LocalFolder();
void SetLocalFolder(const QString &folder);

// The program folder with a trailing "/"; with preferLocal the local folder when it is set.
QString GetBaseFolder(bool preferLocal);

// Decides the local folder: none when the program folder is writable, else the per-user data
// folder (`perUserFolder`, or the standard one when empty). A new local Data folder receives
// copies of "Nalog.ini" and "OldNews.txt". Always true.
bool Prepare_NET_Ver(const QString &perUserFolder = {});
// The second half of it: takes `local` as the local folder, creating its Data folder (a warning
// and no local folder when that fails).
void UseLocalFolder(const QString &local);

// Missing year folders copied forward from the year before (Forms and FImages 2022 from 2021,
// FImages 2023..2025 for installed form years). Failures are ignored.
void InitialiseYearFolders(const QString &root);

// Renames, swaps, copies and removals that bring the page images of an older installation up
// to date. Failures are ignored.
void FixImageFolders(const QString &root);

// Program initialisation before any window: the program folder, the year folder copies, the
// local folder and the codec's key material. Returns LatestYear.
int InitialiseProgram(const QString &root);

// Copies a folder tree into `to`, which must not exist yet; false on any failure.
bool CopyFolder(const QString &from, const QString &to);

} // namespace formia
