#pragma once
// The local folder: when the program folder cannot be written (an installed copy), a per-user
// folder holds the settings, the news history and the single-instance marker.
#include <QString>

namespace formia {

// True when files can be created in `folder`/Data.
bool FolderWritable(const QString &folder);

// Empty when the program folder is writable. Otherwise `userFolder` (created with its Data
// folder; on first creation the settings and the news history are copied from the program
// folder's Data). Also empty when the user folder cannot be created; the caller warns.
struct LocalFolderResult {
    QString folder;     // with a trailing "/", or empty
    bool failed = false; // the user folder was needed but could not be created
};
LocalFolderResult PrepareLocalFolder(const QString &programFolder, const QString &userFolder);

} // namespace formia
