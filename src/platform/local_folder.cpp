/*
 * Picks the base folder for settings: FolderWritable tests a folder by creating a temporary file
 * in its Data, and PrepareLocalFolder turns to the user folder only when the program folder fails
 * that test.
 */
#include "platform/local_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

namespace formia {

namespace {
QString withSlash(QString s)
{
    if (!s.isEmpty() && !s.endsWith(u'/'))
        s += u'/';
    return s;
}
} // namespace

bool FolderWritable(const QString &folder)
{
    const QString data = withSlash(folder) + QStringLiteral("Data");
    if (!QDir().mkpath(data))
        return false;
    // The probe file is removed when it goes out of scope; only whether it opens matters.
    QTemporaryFile probe(data + QStringLiteral("/.probe_XXXXXX"));
    return probe.open();
}

LocalFolderResult PrepareLocalFolder(const QString &programFolder, const QString &userFolder)
{
    if (FolderWritable(programFolder))
        return {};
    const QString local = withSlash(userFolder);
    const QString data = local + QStringLiteral("Data/");
    // An existing user Data is used as it is, and nothing is copied again.
    if (QDir(data).exists())
        return {local, false};
    if (local.isEmpty() || !QDir().mkpath(data))
        return {QString(), true};
    for (const char *name : {"Nalog.ini", "OldNews.txt"})
        QFile::copy(withSlash(programFolder) + QStringLiteral("Data/") + QLatin1String(name),
                    data + QLatin1String(name));
    return {local, false};
}

} // namespace formia
