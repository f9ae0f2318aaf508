/*
 * Holds an import's tab-separated text as one QString, with each cell stored as a start and length
 * into it and grouped by line through lineStart_. parse builds those spans in one pass. cell reads
 * an edited value first and otherwise cuts the span out of the text, while setCell stores edits in
 * a hash keyed by line and column. The file helpers read the bytes and choose their encoding
 * before parse sees the text.
 */
#include "engine/table_source.h"

#include "common/cp1251.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <climits>

namespace formia {

SourceTable SourceTable::parse(const QString &text)
{
    SourceTable t;
    // Spans are 32-bit: a text beyond that is cut rather than wrapped around.
    t.text_ = text.size() < INT32_MAX ? text : text.left(INT32_MAX - 1);
    const QChar *s = t.text_.constData();
    const qsizetype n = t.text_.size();
    qsizetype i = 0;
    while (i < n) {
        // Each line records where its cells begin; the sentinel pushed after the loop lets
        // columnsIn subtract neighbouring starts.
        t.lineStart_.push_back(static_cast<std::int32_t>(t.cells_.size()));
        qsizetype end = i;
        while (end < n && s[end] != u'\n' && s[end] != u'\r')
            ++end;
        // Cut [i, end) at TABs.
        int columns = 0;
        qsizetype start = i;
        // k runs onto end itself, so the last piece is closed there. "a\t\tb" gives "a", an empty
        // middle cell and "b"; a line holding only "\t" gives one empty column.
        for (qsizetype k = i; k <= end && columns < kMaxSourceColumns; ++k) {
            if (k == end || s[k] == u'\t') {
                if (k == end && start == end && k > i && s[k - 1] == u'\t')
                    break; // nothing after the last TAB
                if (k == end && start == end && k == i)
                    break; // an empty line has no column
                t.cells_.push_back({static_cast<std::int32_t>(start), static_cast<std::int32_t>(k - start)});
                ++columns;
                start = k + 1;
            }
        }
        t.columnCount_ = std::max(t.columnCount_, columns);
        i = end;
        // CR, LF or CR LF ends a line: after a CR only an LF directly behind it is consumed, and a
        // bare LF is consumed when it sits at end itself, so "\n\n" yields two empty lines.
        if (i < n && s[i] == u'\r')
            ++i;
        if (i < n && s[i] == u'\n' && (i == end || s[i - 1] == u'\r'))
            ++i;
    }
    // An empty text gets no sentinel, so lineCount reports 0.
    if (!t.lineStart_.empty() || !t.cells_.empty())
        t.lineStart_.push_back(static_cast<std::int32_t>(t.cells_.size()));
    return t;
}

int SourceTable::columnsIn(int line) const
{
    if (line < 0 || line >= lineCount())
        return 0;
    return lineStart_[line + 1] - lineStart_[line];
}

QString SourceTable::cell(int line, int column) const
{
    if (line < 0 || line >= lineCount() || column < 0)
        return {};
    if (!edits_.isEmpty()) {
        // Columns stay below 99, so 8 bits hold the column with the line above them. Edits are
        // looked up before the range check, so an edit past a short line's last column is still
        // seen.
        const auto it = edits_.constFind((std::int64_t(line) << 8) | column);
        if (it != edits_.constEnd())
            return *it;
    }
    if (column >= columnsIn(line))
        return {};
    const Span &sp = cells_[lineStart_[line] + column];
    return text_.mid(sp.start, sp.length);
}

void SourceTable::setCell(int line, int column, const QString &text)
{
    if (line < 0 || line >= lineCount() || column < 0 || column >= kMaxSourceColumns)
        return;
    edits_.insert((std::int64_t(line) << 8) | column, text);
    // An edit in a new column widens columnCount; the line count never grows.
    columnCount_ = std::max(columnCount_, column + 1);
}

QString surnameWithInitials(const QString &fullName)
{
    const QStringList words = fullName.split(u' ', Qt::SkipEmptyParts);
    QString out = words.value(0);
    // Words 1 and 2 each add their first character and a '.': "Aa Bb Cc Dd" gives "Aa B. C.". A
    // single word comes back alone, and an empty name gives "".
    for (int i = 1; i <= 2 && i < words.size(); ++i)
        if (!words[i].startsWith(u'*'))
            out += QLatin1Char(' ') + words[i].left(1) + QLatin1Char('.');
    return out;
}

QString decodeSourceText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return d(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return d(bytes.mid(2));
    }
    bool ascii = true;
    // Pure ASCII goes straight to CP1251, whose lower half matches ASCII. Only text with non-ASCII
    // bytes is tried as strict UTF-8, and a decoding error falls back to CP1251.
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (!ascii) {
        QStringDecoder d(QStringDecoder::Utf8);
        const QString text = d(bytes);
        if (!d.hasError())
            return text;
    }
    return fromCp1251(bytes);
}

bool readSourceFile(const QString &path, QString *text, QString *reason)
{
    // text must point to a string; reason may be null.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = f.errorString();
        return false;
    }
    *text = decodeSourceText(f.readAll());
    return true;
}

} // namespace formia
