#pragma once
// The update notice: "up/up_dates.txt" of the program folder, written by the update checker,
// holds the published release dates newest first, one per line ("YYYY-MM-DD", optionally
// "=mark"). Only the first line counts. The main program marks it "=v" once the notice was
// shown and "=v+" when the user went to the download page or skipped that release.
#include <QString>

#include <optional>

namespace formia {

struct UpdateEntry {
    QString date; // YYYY-MM-DD
    QString mark; // after the first "="; empty without one
};

// The release date of this build ("YYYY-MM-DD"). It is fixed when the program is built: the
// executable's time on disk is the installation's, not the release's.
QString programReleaseDate();

// "up/up_dates.txt" of the program folder.
QString updateDatesFile(const QString &programFolder);

// The first line of the file, when it exists and that line starts with a valid date followed
// by nothing or by "=".
std::optional<UpdateEntry> readUpdateEntry(const QString &path);
// Whether the notice for the entry is due: not skipped ("+"), not already seen ("v") unless
// this is the first evaluation since the program started, and newer than the release.
bool updateDue(const UpdateEntry &entry, const QString &releaseDate, bool firstEvaluation);

// The buttons of the notice.
enum class UpdateAnswer { Go, Later, Skip };
// Rewrites the first line as date + "=v" ("=v+" for Go and Skip); the other lines stay byte for
// byte, the file is replaced atomically. Nothing is written (true) when the first line no longer
// holds that date, since the checker may have recorded a newer one while the notice was open.
bool writeUpdateAnswer(const QString &path, const QString &date, UpdateAnswer answer, QString *reason = nullptr);

} // namespace formia
