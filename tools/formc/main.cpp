// formc --src data/forms --dist build/dist [--year Y] [--except N,N...]
// Writes Data/Forms/<year>/... of the program folder from the sources of each year folder.
// --except leaves those declarations out (their folders, their lines of Decs and Tree): the
// shipped program folder takes the real forms of those numbers from their packages.
#include "form_sources.h"
#include "resave.h"

#include "catalogue/codec.h"
#include "catalogue/codec_key.h"
#include "common/cp1251.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

using namespace formia;
using namespace formia::formc;

namespace {

void say(const QString &text)
{
    std::fprintf(stderr, "formc: %s\n", qPrintable(text));
}

QByteArray recordBody(const QStringList &lines)
{
    QByteArray body;
    for (const auto &l : lines) {
        body += toCp1251(l);
        body += "\r\n";
    }
    return body;
}

bool writeRecords(const QString &target, const QStringList &lines, CodecFileKind kind, int year, int form)
{
    const CodecOptions o = codecOptionsFor(kind, year, form);
    KeyScope scope(o.key.isEmpty() ? workingKey() : o.key);
    return encodeAndSave(target, recordBody(lines), o.prefixLength, o.encipher) == CodecStatus::Ok;
}

bool writePlain(const QString &target, const QByteArray &bytes)
{
    QFile f(target);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

// A declaration line ("GroupN|N|...") or a tree line ("\tN Name") of a left-out number.
bool leftOut(const QString &line, SourceKind sk, const QList<int> &except)
{
    const QString number = sk.tree ? line.trimmed().section(u' ', 0, 0) : line.section(u'|', 1, 1);
    bool ok = false;
    const int n = number.toInt(&ok);
    return ok && except.contains(n) && (!sk.tree || line.startsWith(u'\t'));
}

// Compiles one year folder; returns the number of problems found.
int compileYear(const QString &srcYear, const QString &dstYear, int year, const QList<int> &except)
{
    QStringList errors;
    QMap<QString, int> counts; // records per catalogue file, for the read-back check
    int written = 0;
    QDir().mkpath(dstYear);
    QDirIterator it(srcYear, QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    files.sort();
    for (const auto &path : files) {
        const QFileInfo fi(path);
        const SourceKind sk = classifySource(fi.fileName());
        if (!sk.known)
            continue;
        if (except.contains(formNumberOfFolder(fi.absoluteDir().dirName())))
            continue;
        const QString relDir = QDir(srcYear).relativeFilePath(fi.absolutePath());
        const QString outDir = relDir == QLatin1String(".") ? dstYear : dstYear + QLatin1Char('/') + relDir;
        QDir().mkpath(outDir);
        const QString target = outDir + QLatin1Char('/') + sk.target;
        bool ok = true;
        if (sk.template_) {
            QFile in(path);
            ok = in.open(QIODevice::ReadOnly) && writePlain(target, in.readAll());
        } else if (sk.tree) {
            QStringList lines = readRecordLines(path, CodecFileKind::Sroks, &errors);
            lines.removeIf([&](const QString &l) { return leftOut(l, sk, except); });
            // The tree is not a record file: its lines are node names behind tabs.
            ok = writePlain(target, recordBody(lines));
        } else {
            QStringList lines = readRecordLines(path, sk.kind, &errors);
            if (sk.kind == CodecFileKind::Decs)
                lines.removeIf([&](const QString &l) { return leftOut(l, sk, except); });
            const int form = formNumberOfFolder(fi.absoluteDir().dirName());
            if ((sk.kind == CodecFileKind::Fields || sk.kind == CodecFileKind::DFields) && form == 0)
                errors << path + QStringLiteral(": field definitions outside a form folder");
            ok = writeRecords(target, lines, sk.kind, year, form);
            counts[QDir(dstYear).relativeFilePath(target)] = int(lines.size());
        }
        if (!ok)
            errors << target + QStringLiteral(": cannot be written");
        ++written;
    }
    if (errors.isEmpty())
        resaveYear(QFileInfo(dstYear + QStringLiteral("/../../..")).canonicalFilePath(), year, counts, &errors);
    for (const auto &e : errors)
        say(e);
    say(QStringLiteral("%1: %2 files").arg(year).arg(written));
    return int(errors.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString src, dist;
    int onlyYear = 0;
    QList<int> except;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        const QString next = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == QLatin1String("--src") && !next.isEmpty()) {
            src = next;
            ++i;
        } else if (a == QLatin1String("--dist") && !next.isEmpty()) {
            dist = next;
            ++i;
        } else if (a == QLatin1String("--except") && !next.isEmpty()) {
            for (const QString &n : next.split(u',', Qt::SkipEmptyParts))
                except << n.toInt();
            ++i;
        } else if (a == QLatin1String("--year") && !next.isEmpty()) {
            onlyYear = next.toInt();
            ++i;
        } else {
            std::fprintf(stderr, "usage: formc --src DIR --dist DIR [--year YEAR] [--except N,N...]\n");
            return 1;
        }
    }
    if (src.isEmpty() || dist.isEmpty()) {
        std::fprintf(stderr, "usage: formc --src DIR --dist DIR [--year YEAR] [--except N,N...]\n");
        return 1;
    }
    // The files are read with the key material of the program folder they land in.
    setKeyMaterial(loadKeyMaterial(dist));
    // Repeatable output: the same sources give the same bytes.
    setCodecSeed(20250101);

    int problems = 0;
    const QDir srcDir(src);
    for (const auto &name : srcDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        bool ok = false;
        const int year = name.toInt(&ok);
        if (!ok || name.size() != 4 || (onlyYear && year != onlyYear))
            continue;
        const QString dstYear = dist + QStringLiteral("/Data/Forms/") + name;
        // Forms removed from the sources must not linger in the program folder.
        QDir(dstYear).removeRecursively();
        problems += compileYear(srcDir.filePath(name), dstYear, year, except);
    }
    return problems == 0 ? 0 : 2;
}
