/*
 * Reads the first line of the update dates file into a date and its mark, decides from the mark
 * and the build's release date whether the notice is due, and records the user's answer by
 * rewriting that line alone. Parsing goes through firstLine, then parseEntry, which rejects
 * anything that is not a strict ISO date. writeUpdateAnswer parses the file again and writes only
 * when the date still matches.
 */
#include "reference/update_notice.h"

#include "common/paths.h"
#include "common/save_file.h"

#include <QDate>
#include <QFile>

#ifndef FORMIA_RELEASE_DATE
#define FORMIA_RELEASE_DATE "2026-01-01"
#endif

namespace formia {

namespace {

// Strictly "YYYY-MM-DD" and a real calendar day.
bool isIsoDate(const QByteArray &text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    // The digit positions are checked first; QDate then rejects days that do not exist, such as
    // the 30th of February.
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9')
            return false;
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd")).isValid();
}

bool readBytes(const QString &path, QByteArray *bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *bytes = f.readAll();
    return true;
}

// The first line without its end, and where the rest starts.
QByteArray firstLine(const QByteArray &bytes, qsizetype *rest)
{
    qsizetype end = bytes.indexOf('\n');
    *rest = end < 0 ? bytes.size() : end + 1;
    if (end < 0)
        end = bytes.size();
    // Example: "AB\r\nCD" gives end 3 and rest 4; the CR before the LF is dropped, so the line is
    // "AB".
    if (end > 0 && bytes[end - 1] == '\r')
        --end;
    return bytes.left(end);
}

std::optional<UpdateEntry> parseEntry(const QByteArray &line)
{
    const qsizetype eq = line.indexOf('=');
    const QByteArray date = eq < 0 ? line : line.left(eq);
    if (!isIsoDate(date))
        return std::nullopt;
    return UpdateEntry{QString::fromLatin1(date), eq < 0 ? QString() : QString::fromLatin1(line.mid(eq + 1))};
}

} // namespace

QString programReleaseDate()
{
    return QStringLiteral(FORMIA_RELEASE_DATE);
}

QString updateDatesFile(const QString &programFolder)
{
    // The folder is joined by plain concatenation, so it must end with a separator.
    return resolvePath(programFolder + QStringLiteral("up/up_dates.txt"));
}

std::optional<UpdateEntry> readUpdateEntry(const QString &path)
{
    QByteArray bytes;
    if (!readBytes(path, &bytes))
        return std::nullopt;
    qsizetype rest = 0;
    return parseEntry(firstLine(bytes, &rest));
}

bool updateDue(const UpdateEntry &entry, const QString &releaseDate, bool firstEvaluation)
{
    if (entry.mark.contains(QLatin1Char('+')))
        return false;
    if (entry.mark.contains(QLatin1Char('v')) && !firstEvaluation)
        return false;
    // Fixed-width, zero-padded ISO dates compare as strings in calendar order.
    return entry.date > releaseDate;
}

bool writeUpdateAnswer(const QString &path, const QString &date, UpdateAnswer answer, QString *reason)
{
    QByteArray bytes;
    if (!readBytes(path, &bytes)) {
        if (reason)
            *reason = QStringLiteral("Не удалось прочитать ") + path;
        return false;
    }
    qsizetype rest = 0;
    const auto entry = parseEntry(firstLine(bytes, &rest));
    if (!entry || entry->date != date)
        return true;
    // Any earlier mark is replaced, not extended; the kept tail begins after the old line's LF.
    QByteArray line = date.toLatin1() + "=v";
    if (answer != UpdateAnswer::Later)
        line += '+';
    const QByteArray tail = bytes.mid(rest);
    return saveFileBytes(path, line + "\r\n" + tail, reason);
}

} // namespace formia
