#pragma once
// The ".tax6" archive: a ZIP of plain members without folders. Both directions work in memory,
// so nothing is ever unpacked beside the user's files, and a damaged archive is refused before
// anything of the open project is touched.
#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace formia {

struct ArchiveMember {
    QString name;
    QByteArray data;
};

// The most that the members of one project may unpack to, together. Writer and reader keep to
// the same figure, so no save can make a file that cannot be opened again. It follows what a
// project really holds: 100,000 table lines of a wide form (about 2 KiB each as stored, with
// the escapes of UTF-8 names) and the rest of the declaration beside them.
qint64 projectSizeLimit();
// Tests lower the limit to try both sides of it on small files.
void setProjectSizeLimit(qint64 bytes);
// Empty when the members fit the limit, else the message that refuses the save.
QString projectSizeError(const std::vector<ArchiveMember> &members);

// The archive bytes of the members; false with a reason when libzip fails.
bool packArchive(const std::vector<ArchiveMember> &members, QByteArray *archive, QString *error);

// Every member of a project archive, those this program does not know too (a later version's
// additions are kept and written back). Refused (false with a reason): not a ZIP, truncated or
// inconsistent, a member that is a folder or a link, a name with a folder part, "..", or an
// absolute path, a compression method that cannot be read (*unsupported set), members that
// together unpack to more than projectSizeLimit().
bool unpackArchive(const QString &fileName, std::vector<ArchiveMember> *members, QString *error,
                   bool *unsupported = nullptr);

// Writes bytes to a temporary file in the target folder and renames it over the target, so an
// interrupted save leaves the previous file as it was.
bool writeFileAtomically(const QString &fileName, const QByteArray &bytes, QString *error);

// The same in two steps, for a save that writes another file between them: write() puts every
// byte on the disk beside the target (a full disk fails here, before anything is replaced),
// commit() renames it over the target. Destroyed uncommitted, the target stays as it was.
class PendingFile {
public:
    explicit PendingFile(const QString &fileName);
    ~PendingFile();
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;
    bool write(const QByteArray &bytes, QString *error);
    bool commit(QString *error);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace formia
