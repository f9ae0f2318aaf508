/*
 * Finds the existing file whose path matches a given one, using the exact name where it exists and
 * otherwise ignoring case. It walks one component at a time from the root or the current
 * directory, building each step with joinPath. pathExists reports whether such a match exists.
 */
#include "common/paths.h"

#include <QDir>
#include <QFileInfo>

namespace formia {

QString resolvePath(const QString &path)
{
    // Existing and empty paths return unchanged, skipping the directory scans.
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    const bool absolute = clean.startsWith(QLatin1Char('/'));
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QStringLiteral(".");
    QString built = absolute ? QStringLiteral("/") : QString();
    for (int i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        QString next = joinPath(current, part);
        QString name = part;
        // Only a component missing as written is looked up case-insensitively. The first matching
        // entry in entryList's order wins, so with both "Data" and "DATA" present only one of them
        // is ever reached.
        if (!QFileInfo::exists(next)) {
            const QStringList entries =
                QDir(current).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
            bool found = false;
            for (const QString &e : entries) {
                if (e.compare(part, Qt::CaseInsensitive) == 0) {
                    name = e;
                    found = true;
                    break;
                }
            }
            if (!found)
                return path;
            next = joinPath(current, name);
        }
        current = next;
        // The result keeps the cleaned relative form: "A/b.TXT" matching "a/B.txt" on disk gives
        // "a/B.txt" with no leading "./".
        built = built.isEmpty() ? name : joinPath(built, name);
    }
    return built;
}

bool pathExists(const QString &path)
{
    return QFileInfo::exists(resolvePath(path));
}

QString joinPath(const QString &a, const QString &b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    const bool aSlash = a.endsWith(QLatin1Char('/'));
    const bool bSlash = b.startsWith(QLatin1Char('/'));
    // For example, "a/" and "/b" join as "a/b", and "a/" and "b" also join as "a/b".
    if (aSlash && bSlash)
        return a + b.mid(1);
    if (aSlash || bSlash)
        return a + b;
    return a + QLatin1Char('/') + b;
}

} // namespace formia
