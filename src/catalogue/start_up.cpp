/*
 * Keeps the program folder and an optional per-user local folder in function-local statics, and
 * prepares the data folders at start-up. initialiseProgram records the root, fills in missing year
 * folders by copying the previous year's, switches to a local folder when the program folder
 * cannot be written, sets the key material and returns latestInstalledYear(root). fixImageFolders
 * brings an older installation's page images under Data/FImages into line by renaming, swapping,
 * copying and deleting GIF files. Most file operations here ignore failure and simply leave things
 * as they were.
 */
#include "catalogue/start_up.h"

#include "catalogue/codec_key.h"
#include "catalogue/tax_year.h"
#include "common/messages.h"
#include "common/paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <vector>

namespace formia {

namespace {

// Function-local statics are created on first call, so the folders are usable from any other
// initialiser; both stay empty until set.
QString &programFolder()
{
    static QString folder;
    return folder;
}

QString &localFolder()
{
    static QString folder;
    return folder;
}

// An empty folder yields "/", so an unset program folder makes baseFolder return "/".
QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Rename A to B when they differ and A exists; failures are ignored.
void renameIfThere(const QString &from, const QString &to)
{
    if (from == to)
        return;
    // Only the source goes through resolvePath; the target is used as given, so callers resolve
    // the target's directory themselves, as renameImage and the request-folder loop do.
    const QString a = resolvePath(from);
    if (!QFileInfo::exists(a))
        return;
    QDir().rename(a, to);
}

void copyIfMissing(const QString &from, const QString &to)
{
    // Nothing is copied when the target already exists, so an existing file is never replaced.
    const QString a = resolvePath(from);
    if (QFileInfo::exists(a) && !pathExists(to))
        QFile::copy(a, to);
}

// The strings are UTF-8 literals, some holding Cyrillic letters, and are converted with
// QString::fromUtf8 before use.
struct ImageRename {
    const char *folder; // under Data/FImages/
    const char *from;   // without ".gif"
    const char *to;
};

// The single-image renames of older installations, in order.
std::vector<ImageRename> imageRenames()
{
    // Several entries turn a name with a Cyrillic letter into the same name with its Latin
    // look-alike, e.g. 19.013А-1 becomes 19.013A-1 in 2005/100.
    std::vector<ImageRename> r = {
        {"2005/500", "01.001-1", "01-2"},
        {"2005/500", "01.001-2", "01-3"},
        {"2005/500", "01.002-1", "01-4"},
        {"2005/100", "19.013А-1", "19.013A-1"},
        {"2005/100", "19.013В-1", "19.013B-1"},
        {"2005/220", "21.013А-1", "21.013A-1"},
        {"2005/220", "21.013В-1", "21.013B-1"},
        {"2006/500", "01.001-1", "01-2"},
        {"2006/500", "01.001-2", "01-3"},
        {"2006/500", "01.001-3", "01-4"},
        {"2006/500", "01.002-1", "01-5"},
        {"2006/220", "15.001-1", "05.001-1"},
        {"2007/500", "01.001-1", "01-2"},
        {"2007/500", "01.001-2", "01-3"},
        {"2007/500", "01.001-3", "01-4"},
        {"2007/500", "01.002-1", "01-5"},
        {"2009/001", "07-1", "07.001-1"},
        {"2009/001", "07-2", "07.002-1"},
        {"2009/Налоговые заявления/1008", "00-6", "00-5"},
        {"2010/851", "00-3", "01-1"},
        {"2010/851", "00-4", "01-2"},
        {"2011/851", "00-3", "01-1"},
        {"2010/810", "00-3", "01-1"},
        {"2010/881", "00-3", "01-1"},
        {"2010/881", "00-4", "02-1"},
        {"2011/881", "00-3", "01-1"},
        {"2011/881", "00-4", "02-1"},
        {"2011/110", "18.014А-1", "18.014A-1"},
        {"2011/110", "18.014В-1", "18.014B-1"},
        {"2011/110", "18.014В-2", "18.014B-2"},
        {"2012/851", "00-3", "01-1"},
        {"2012/911", "00-3", "01-1"},
        {"2013/911", "00-3", "01-1"},
        {"2012/700", "01-1", "01.001-1"},
        {"2013/700", "01-1", "01.001-1"},
        {"2013/810", "00-2", "01-1"},
        {"2013/810", "00-3", "02-1"},
        {"2013/851", "00-2", "01-1"},
    };
    return r;
}

void renameImage(const QString &images, const QString &folder, const QString &from, const QString &to)
{
    // The source is resolved inside renameIfThere; the target's directory is resolved here, and
    // ".gif" is appended to both names.
    const QString dir = joinPath(images, folder);
    renameIfThere(joinPath(dir, from + QStringLiteral(".gif")),
                  joinPath(resolvePath(dir), to + QStringLiteral(".gif")));
}

// Copies the listed files (or every GIF when `names` is empty) into a folder that is new.
void copyImagesToNewFolder(const QString &from, const QString &to, const QStringList &names)
{
    // Acts only when the target folder does not exist yet and the source is a directory, so once
    // the folder has been made, later calls do nothing.
    const QString src = resolvePath(from);
    if (pathExists(to) || !QFileInfo(src).isDir())
        return;
    if (!QDir().mkpath(to))
        return;
    const QStringList files = names.isEmpty() ? QDir(src).entryList({QStringLiteral("*.gif")}, QDir::Files) : names;
    for (const QString &f : files) {
        const QString target = joinPath(to, f);
        // QFile::copy does not overwrite, hence the removal before each copy.
        QFile::remove(target);
        QFile::copy(resolvePath(joinPath(src, f)), target);
    }
}

} // namespace

void setProgramFolderPath(const QString &folder)
{
    programFolder() = folder;
}

QString programFolderPath()
{
    return programFolder();
}

QString localFolderPath()
{
    return localFolder();
}

void setLocalFolderPath(const QString &folder)
{
    // An empty folder clears the local folder, so baseFolder falls back to the program folder.
    localFolder() = folder.isEmpty() ? QString() : withSlash(folder);
}

// For example, program folder "/opt/f" and no local folder give "/opt/f/"; with preferLocal and a
// local folder set, the local folder with its slash is returned.
QString baseFolder(bool preferLocal)
{
    if (preferLocal && !localFolder().isEmpty())
        return localFolder();
    return withSlash(programFolder());
}

bool prepareLocalFolder(const QString &perUserFolder)
{
    const QFileInfo program(programFolder());
    // A writable program folder needs no local folder; the function returns true in every case,
    // including when useLocalFolder could not create its folder.
    if (program.isDir() && program.isWritable()) {
        setLocalFolderPath({});
        return true;
    }
    QString local = perUserFolder;
    // An empty argument picks "Formia" under the generic data location.
    if (local.isEmpty())
        local =
            joinPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), QStringLiteral("Formia"));
    useLocalFolder(local);
    return true;
}

void useLocalFolder(const QString &folder)
{
    const QString local = withSlash(folder);
    const QString data = local + QStringLiteral("Data/");
    // An existing Data folder is taken as it is, without copying settings into it.
    if (QFileInfo(data).isDir()) {
        setLocalFolderPath(local);
        return;
    }
    // On failure the user is warned and the local folder stays cleared, so all later paths use the
    // program folder.
    if (!QDir().mkpath(data)) {
        showWarning(QStringLiteral("Не удалось создать папку,\rнеобходимую для работы программы:\r\r") +
                        QDir::toNativeSeparators(data) + QStringLiteral("\r\r") +
                        QStringLiteral("Обратитесь к системному администратору."),
                    QStringLiteral("Предупреждение"));
        setLocalFolderPath({});
        return;
    }
    setLocalFolderPath(local);
    // A new local folder starts with the program folder's settings and news history.
    for (const char *name : {"Nalog.ini", "OldNews.txt"}) {
        const QString from =
            resolvePath(joinPath(withSlash(programFolder()) + QStringLiteral("Data"), QLatin1String(name)));
        const QString to = data + QLatin1String(name);
        if (QFileInfo::exists(from)) {
            // The removal lets QFile::copy replace a file left in the new Data folder.
            QFile::remove(to);
            QFile::copy(from, to);
        }
    }
}

int initialiseProgram(const QString &root)
{
    // The order matters: prepareLocalFolder reads the program folder set here, and the year
    // folders are filled under the root before the local folder is chosen.
    setProgramFolderPath(root);
    initialiseYearFolders(root);
    prepareLocalFolder();
    setKeyMaterial(loadKeyMaterial(root));
    return latestInstalledYear(root);
}

bool copyFolder(const QString &from, const QString &to)
{
    const QString src = resolvePath(from);
    // Refusing an existing target means a copy never merges into a folder that is already there.
    if (!QFileInfo(src).isDir() || QFileInfo::exists(to))
        return false;
    if (!QDir().mkpath(to))
        return false;
    bool ok = true;
    const QDir dir(src);
    // Subfolders are copied recursively unless they are symbolic links; isFile follows links, so a
    // link to a file is copied as that file's contents.
    for (const QFileInfo &e : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = joinPath(to, e.fileName());
        if (e.isDir() && !e.isSymLink())
            ok = copyFolder(e.filePath(), target) && ok;
        else if (e.isFile())
            ok = QFile::copy(e.filePath(), target) && ok;
    }
    return ok;
}

void initialiseYearFolders(const QString &root)
{
    const QString forms = joinPath(root, QStringLiteral("Data/Forms"));
    const QString images = joinPath(root, QStringLiteral("Data/FImages"));
    // A missing 2022 folder is seeded from 2021, for forms and images alike.
    if (!pathExists(joinPath(forms, QStringLiteral("2022"))))
        copyFolder(joinPath(forms, QStringLiteral("2021")), joinPath(forms, QStringLiteral("2022")));
    if (!pathExists(joinPath(images, QStringLiteral("2022"))))
        copyFolder(joinPath(images, QStringLiteral("2021")), joinPath(images, QStringLiteral("2022")));
    // Images follow forms: e.g. when Forms/2024 exists and FImages/2024 does not, FImages/2023 is
    // copied to FImages/2024; a folder made in one pass can serve as the source of the next.
    for (int y = 2023; y <= 2025; ++y) {
        const QString year = QString::number(y);
        if (pathExists(joinPath(forms, year)) && !pathExists(joinPath(images, year)))
            copyFolder(joinPath(images, QString::number(y - 1)), joinPath(images, year));
    }
}

void fixImageFolders(const QString &root)
{
    const QString images = joinPath(root, QStringLiteral("Data/FImages"));

    for (const ImageRename &r : imageRenames())
        renameImage(images, QString::fromUtf8(r.folder), QString::fromUtf8(r.from), QString::fromUtf8(r.to));
    // Numbered series: in 2005/201, 03.001-1 to 03.001-3 become 03.000-1 to 03.000-3; later loops
    // shift numbers, e.g. 2008/500 with k=1 turns 01.001-1 into 01-2, and 2010/910 with k=1 turns
    // 00-3 into 01-1.
    for (int k = 1; k <= 3; ++k)
        renameImage(images, QStringLiteral("2005/201"), QStringLiteral("03.001-%1").arg(k),
                    QStringLiteral("03.000-%1").arg(k));
    for (const char *year : {"2007", "2008"}) {
        const QString folder = QLatin1String(year) + QStringLiteral("/201");
        for (int k = 1; k <= 5; ++k)
            renameImage(images, folder, QStringLiteral("00.001-%1").arg(k), QStringLiteral("00.000-%1").arg(k));
        for (int k = 1; k <= 4; ++k)
            renameImage(images, folder, QStringLiteral("03.001-%1").arg(k), QStringLiteral("03.000-%1").arg(k));
    }
    for (int k = 1; k <= 3; ++k)
        renameImage(images, QStringLiteral("2008/500"), QStringLiteral("01.001-%1").arg(k),
                    QStringLiteral("01-%1").arg(k + 1));
    for (int k = 1; k <= 3; ++k)
        renameImage(images, QStringLiteral("2010/910"), QStringLiteral("00-%1").arg(k + 2),
                    QStringLiteral("01-%1").arg(k));
    for (int k = 1; k <= 4; ++k)
        renameImage(images, QStringLiteral("2011/910"), QStringLiteral("00-%1").arg(k + 2),
                    QStringLiteral("01-%1").arg(k));

    // A swapped pair of pages in one older image set.
    {
        const QString dir = resolvePath(joinPath(images, QStringLiteral("2011/110")));
        const QString a = joinPath(dir, QStringLiteral("19.001-3.gif"));
        const QString b = joinPath(dir, QStringLiteral("19.001-4.gif"));
        // The swap runs only while both pages exist and 19.001-3.gif is not exactly 154970 bytes;
        // it goes through a "~" name so that neither file is overwritten.
        if (QFileInfo::exists(a) && QFileInfo::exists(b) && QFileInfo(a).size() != 154970) {
            const QString tmp = a + QLatin1Char('~');
            if (QFile::rename(a, tmp) && QFile::rename(b, a))
                QFile::rename(tmp, b);
        }
    }

    const QString requests = joinPath(images, QStringLiteral("2014/Налоговые заявления"));
    // These rename whole folders under 2014's request images, not single GIFs.
    for (const auto &[from, to] : std::vector<std::pair<const char *, const char *>>{
             {"1004", "1013"}, {"1005", "1001"}, {"1008", "1016"}, {"1036", "1028"}})
        renameIfThere(joinPath(requests, QLatin1String(from)), joinPath(resolvePath(requests), QLatin1String(to)));

    // Each of these years gets 01.002-1.gif as a copy of 01.001-1.gif; only 2015 also gets its
    // second page.
    for (const char *year : {"2012", "2013", "2015"}) {
        const QString dir = resolvePath(joinPath(images, QLatin1String(year) + QStringLiteral("/700")));
        copyIfMissing(joinPath(dir, QStringLiteral("01.001-1.gif")), joinPath(dir, QStringLiteral("01.002-1.gif")));
        if (QLatin1String(year) == QLatin1String("2015"))
            copyIfMissing(joinPath(dir, QStringLiteral("01.001-2.gif")), joinPath(dir, QStringLiteral("01.002-2.gif")));
    }

    // An empty list copies every GIF of the source folder.
    copyImagesToNewFolder(joinPath(images, QStringLiteral("2006/001")), joinPath(images, QStringLiteral("2007/001")),
                          {});
    copyImagesToNewFolder(joinPath(images, QStringLiteral("2010/001")), joinPath(images, QStringLiteral("2010/001_1")),
                          {});
    copyImagesToNewFolder(joinPath(images, QStringLiteral("2011/200")), joinPath(images, QStringLiteral("2011/200_1")),
                          {QStringLiteral("03-1.gif"), QStringLiteral("03-2.gif"), QStringLiteral("03-3.gif")});
    copyImagesToNewFolder(joinPath(images, QStringLiteral("2011/210")), joinPath(images, QStringLiteral("2011/210_1")),
                          {QStringLiteral("04-1.gif"), QStringLiteral("04-2.gif"), QStringLiteral("04-3.gif"),
                           QStringLiteral("04-4.gif")});

    // In these 2009 folders, any file with a gif suffix in any letter case that was last modified
    // before 2010 is deleted; missing folders are skipped.
    for (const char *form : {"100", "110", "120", "130", "220", "540", "700", "920"}) {
        const QDir dir(resolvePath(joinPath(images, QStringLiteral("2009/") + QLatin1String(form))));
        if (!dir.exists())
            continue;
        for (const QFileInfo &f : dir.entryInfoList(QDir::Files))
            if (f.suffix().compare(QLatin1String("gif"), Qt::CaseInsensitive) == 0 &&
                f.lastModified().date().year() < 2010)
                QFile::remove(f.filePath());
    }
}

} // namespace formia
