/*
 * Reads and writes the line lists of the reference text files and picks the encoding per file. On
 * reading, a leading mark means UTF-8; without it, bytes that decode as UTF-8 and hold non-ASCII
 * are UTF-8, and anything else is CP1251. On writing, CP1251 is used only when every character of
 * every line maps to it; otherwise the whole file is UTF-8 behind the mark.
 */
#include "reference/text_file.h"

#include "common/cp1251.h"
#include "common/save_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace formia {

namespace {

const QByteArray kUtf8Mark("\xEF\xBB\xBF");

bool fitsCp1251(const QString &text)
{
    // A surrogate half belongs to a character beyond the basic plane, which CP1251 cannot hold.
    for (const QChar c : text)
        if (c.isSurrogate() || unicodeToCp1251(c.unicode()) < 0)
            return false;
    return true;
}

// A file without the mark that is valid UTF-8 and holds other than ASCII was written as UTF-8
// (as Linux programs write); Cyrillic in CP1251 is almost never valid UTF-8.
bool isUtf8Text(const QByteArray &bytes)
{
    bool nonAscii = false;
    for (const char c : bytes)
        nonAscii = nonAscii || static_cast<unsigned char>(c) >= 0x80;
    // Pure ASCII reports false so it decodes as CP1251, which reads ASCII the same way.
    if (!nonAscii)
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

} // namespace

bool readTextLines(const QString &path, QStringList *lines, bool *missing)
{
    lines->clear();
    if (missing)
        *missing = false;
    QFile file(path);
    if (!file.exists()) {
        if (missing)
            *missing = true;
        return true;
    }
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    bool utf8 = bytes.startsWith(kUtf8Mark);
    if (utf8)
        bytes.remove(0, kUtf8Mark.size());
    else
        utf8 = isUtf8Text(bytes);
    const QString text = utf8 ? QString::fromUtf8(bytes) : fromCp1251(bytes);
    *lines = text.split(QLatin1Char('\n'));
    for (QString &line : *lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // Example: "a\r\nb\r\n" splits into "a\r", "b\r" and "", which become "a" and "b"; an empty
    // file gives one empty string and then no lines.
    if (!lines->isEmpty() && lines->last().isEmpty())
        lines->removeLast();
    return true;
}

bool writeTextLines(const QString &path, const QStringList &lines, QString *reason)
{
    bool cp1251 = true;
    for (const QString &line : lines)
        cp1251 = cp1251 && fitsCp1251(line);
    const QString text = lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    // The folder is created first, so that writing into a fresh program folder can succeed.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return saveFileBytes(path, cp1251 ? toCp1251(text) : kUtf8Mark + text.toUtf8(), reason);
}

} // namespace formia
