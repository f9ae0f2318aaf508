/*
 * Holds the taxpayer list in memory together with `current_`, the index of the taxpayer marked
 * current, and moves the list to and from "Data/Faces.dat" under the program root. `load` reads
 * the bytes, and `parse` splits them into lines, recognises the older 8-bit form by its ">>"
 * header and turns each line into a `Face`. `serialize` writes UTF-8 lines, each ending in CRLF.
 * `setCurrent` rewrites both the records' flags and `current_`, while `takeFirstMarked` rebuilds
 * `current_` from the flags.
 */
#include "taxpayers/faces.h"

#include "common/save_file.h"

#include "common/cp1251.h"
#include "common/messages.h"
#include "common/paths.h"

#include <QFile>
#include <QSet>

namespace formia {

namespace {

const QString &loadFailedText()
{
    static const QString t = QStringLiteral("Не удалось загрузить список налогоплательщиков.");
    return t;
}

// Any of CR, LF or CRLF ends a line, and a CRLF pair counts as one break. "a\r\nb\nc" gives "a",
// "b" and "c". A final break adds no line, while "a\n\nb" gives an empty middle line, which
// `parse` skips.
QList<QByteArray> splitLines(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        lines << bytes.mid(start, i - start);
        if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << bytes.mid(start);
    return lines;
}

} // namespace

QString Faces::fileName(const QString &root)
{
    return resolvePath(joinPath(root, QStringLiteral("Data/Faces.dat")));
}

void Faces::parse(const QByteArray &bytes)
{
    faces_.clear();
    current_ = -1;
    QList<QByteArray> lines = splitLines(bytes);
    // An older list carries the data-file header and 8-bit text instead of UTF-8.
    const bool eightBit = !lines.isEmpty() && lines.first().startsWith(">>");
    if (eightBit) {
        while (!lines.isEmpty() && lines.first().startsWith(">>"))
            lines.removeFirst();
    } else if (!lines.isEmpty() && lines.first().startsWith("\xEF\xBB\xBF")) {
        // Removes the three bytes of a UTF-8 byte order mark.
        lines.first().remove(0, 3);
    }
    for (const QByteArray &raw : std::as_const(lines)) {
        if (raw.trimmed().isEmpty())
            continue;
        const QString line = eightBit ? fromCp1251(raw) : QString::fromUtf8(raw);
        faces_ << faceFromLine(line);
        // When several lines are marked, the last one becomes `current_`, and the earlier ones
        // keep their flags.
        if (faces_.last().current)
            current_ = int(faces_.size()) - 1;
    }
}

QByteArray Faces::serialize() const
{
    QByteArray out;
    for (const Face &f : faces_)
        out += faceToLine(f).toUtf8() + "\r\n";
    return out;
}

bool Faces::load(const QString &root)
{
    faces_.clear();
    current_ = -1;
    const QString name = fileName(root);
    // No file yet is no taxpayer yet. A file that cannot be read is said once, not at every
    // window that reads the list again.
    static QSet<QString> reported;
    QFile file(name);
    // A missing file leaves the list empty and still counts as success.
    if (!file.exists())
        return true;
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // This covers both a failed open and a read error.
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        if (!reported.contains(name)) {
            reported.insert(name);
            showWarning(loadFailedText());
        }
        return false;
    }
    // A successful read forgets the path, so a later failure is reported again.
    reported.remove(name);
    parse(bytes);
    return true;
}

bool Faces::save(const QString &root) const
{
    const QString name = fileName(root);
    QString reason;
    if (!saveFileBytes(name, serialize(), &reason)) {
        showError(QStringLiteral("Не удалось сохранить требуемый файл:\r\n%1\r\n(%2)\r\n\r\nУбедитесь в наличии прав "
                                 "доступа.")
                      .arg(name, reason),
                  QStringLiteral("Ошибка сохранения файла"));
        return false;
    }
    return true;
}

const Face *Faces::currentFace() const
{
    // The bounds check returns null both for -1 and for an index left past the end of the list.
    return current_ >= 0 && current_ < faces_.size() ? &faces_[current_] : nullptr;
}

QString Faces::currentRnn() const
{
    const Face *f = currentFace();
    return f ? f->rnn.trimmed() : QString();
}

void Faces::setCurrent(int index)
{
    // An out-of-range index means no taxpayer is current.
    if (index < -1 || index >= faces_.size())
        index = -1;
    for (int i = 0; i < faces_.size(); ++i)
        faces_[i].current = i == index;
    current_ = index;
}

void Faces::takeFirstMarked()
{
    current_ = -1;
    for (int i = 0; i < faces_.size(); ++i) {
        if (faces_[i].current) {
            current_ = i;
            return;
        }
    }
}

int Faces::add(const Face &face)
{
    const bool first = faces_.isEmpty();
    faces_ << face;
    // The incoming flag is cleared, so the only added record that becomes current is the first one
    // in an empty list.
    faces_.last().current = false;
    const int index = int(faces_.size()) - 1;
    if (first)
        setCurrent(index);
    return index;
}

void Faces::replace(int index, const Face &face)
{
    if (index < 0 || index >= faces_.size())
        return;
    // The current mark stays with the position, not with the incoming face.
    const bool mark = faces_[index].current;
    faces_[index] = face;
    faces_[index].current = mark;
}

void Faces::remove(int index)
{
    if (index < 0 || index >= faces_.size())
        return;
    faces_.removeAt(index);
    // Removing the current record leaves no current record. Removing an earlier record shifts
    // `current_` down by one.
    if (current_ == index)
        current_ = -1;
    else if (current_ > index)
        --current_;
}

int Faces::findShortName(const QString &shortName, int except) const
{
    // Both sides are compared trimmed and without regard to case, and the record at `except` is
    // skipped.
    const QString key = shortName.trimmed();
    for (int i = 0; i < faces_.size(); ++i)
        if (i != except && faces_[i].shortName.trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int Faces::findIinBin(const QString &iinBin, int except) const
{
    const QString key = iinBin.trimmed();
    // A blank key never matches, so empty IIN/BINs never count as duplicates.
    if (key.isEmpty())
        return -1;
    for (int i = 0; i < faces_.size(); ++i)
        if (i != except && faces_[i].iinBin.trimmed() == key)
            return i;
    return -1;
}

QString Faces::exportText() const
{
    QString out = QStringLiteral("Краткое\tТип\tРНН\tИИН / БИН\tКод НО\tПолное наименование / ФИО\t"
                                 "ФИО руководителя / налогоплательщика\r\n");
    for (const Face &f : faces_) {
        out += QStringList{f.shortName,
                           faceTypeShort(f.type),
                           QStringLiteral(" ") + f.rnn,
                           QStringLiteral(" ") + f.iinBin,
                           QStringLiteral(" ") + f.taxAuthority,
                           f.fullName,
                           f.persons[0]}
                   .join(QLatin1Char('\t'));
        out += QStringLiteral("\r\n");
    }
    return out;
}

bool Faces::isSampleList() const
{
    // True only for exactly two records whose RNNs equal `SampleRnn1` and `SampleRnn2`, in that
    // order.
    return faces_.size() == 2 && faces_[0].rnn == QLatin1String(SampleRnn1) &&
           faces_[1].rnn == QLatin1String(SampleRnn2);
}

} // namespace formia
