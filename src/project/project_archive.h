#pragma once
// The ".tax6" archive: a ZIP of plain members without folders. Both directions work in memory,
// so nothing is ever unpacked beside the user's files, and a damaged archive is refused before
// anything of the open project is touched.
#include <QByteArray>
#include <QString>

#include <vector>

namespace formia {

struct ArchiveMember {
    QString name;
    QByteArray data;
};

// The archive bytes of the members; false with a reason when libzip fails.
bool packArchive(const std::vector<ArchiveMember> &members, QByteArray *archive, QString *error);

// The members of a project archive (".tax", "._tr", "._v", "._dv"); others are skipped
// unread. Refused (false with a reason): not a ZIP, truncated or inconsistent, a member that is
// a folder or a link, a name with a folder part, "..", or an absolute path, members that
// together unpack to more than a project can hold.
bool unpackArchive(const QString &fileName, std::vector<ArchiveMember> *members, QString *error);
// A member name a project archive holds.
bool isProjectMemberName(const QString &name);

// Writes bytes to a temporary file in the target folder and renames it over the target, so an
// interrupted save leaves the previous file as it was.
bool writeFileAtomically(const QString &fileName, const QByteArray &bytes, QString *error);

} // namespace formia
