/*
 * Works on the "|"-separated record lines and "/"-terminated lists of the data files, and on the
 * escaped fields of the tab-separated output. takeToken and takeField consume a line field by
 * field. The list helpers locate element n by counting slashes, and wrappedLines uses them to cut
 * a text into printed lines. replaceAll and replaceEach differ in whether replaced text is
 * searched again. escapeTsvField and unescapeTsvField encode and decode control characters.
 */
#include "common/text.h"

#include "common/tsv_field.h"

#include "common/numbers.h"

namespace formia {

QString takeToken(QString &line, QStringView separator, bool remove)
{
    // An empty separator counts as absent, so the whole line becomes the field.
    const qsizetype p = separator.isEmpty() ? -1 : line.indexOf(separator);
    QString field = p < 0 ? line : line.left(p);
    if (remove) {
        // Without a separator the field is the whole rest and the line empties, so calls past the
        // last "|" read empty fields.
        if (p < 0)
            line.clear();
        else
            line.remove(0, p + separator.size());
    }
    return field;
}

QString takeField(QString &line, bool remove)
{
    return takeToken(line, u"|", remove);
}

QString removeSeparators(const QString &text)
{
    QString out = text;
    out.remove(QLatin1Char('|'));
    out.remove(QLatin1Char('@'));
    return out;
}

QString removeLineBreaks(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("@"));
    return out;
}

QString restoreLineBreaks(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('@'), QLatin1String("\r\n"));
    return out;
}

QString replaceAll(const QString &text, const QString &what, const QString &with)
{
    if (what.isEmpty() || what == with)
        return text;
    QString out = text;
    // A "with" that contains "what" would never end; treat it as a single pass.
    if (with.contains(what))
        return replaceEach(text, what, with);
    qsizetype p;
    // Each pass searches from the start again, so matches created by a replacement are replaced
    // too. For example, "aab" with "ab" replaced by "b" gives "ab" and then "b".
    while ((p = out.indexOf(what)) >= 0)
        out.replace(p, what.size(), with);
    return out;
}

QString replaceEach(const QString &text, const QString &what, const QString &with)
{
    if (what.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    qsizetype p;
    // The search resumes after the matched text of the original, so "aab" with "ab" replaced by
    // "b" gives "ab" only.
    while ((p = text.indexOf(what, from)) >= 0) {
        out += QStringView(text).mid(from, p - from);
        out += with;
        from = p + what.size();
    }
    out += QStringView(text).mid(from);
    return out;
}

QString listElement(const QString &list, int n)
{
    if (n < 0)
        return {};
    qsizetype start = 0;
    // Element n starts after the n-th "/"; for "10/20/30/" and n 1, that is "20".
    for (int i = 0; i < n; ++i) {
        const qsizetype p = list.indexOf(QLatin1Char('/'), start);
        if (p < 0)
            return {};
        start = p + 1;
    }
    const qsizetype end = list.indexOf(QLatin1Char('/'), start);
    // An element with no "/" after it counts as missing: "10/20" gives "" for n 1.
    if (end < 0)
        return {};
    return list.mid(start, end - start);
}

int listElementInt(const QString &list, int n)
{
    return fieldInt(listElement(list, n), 0);
}

QStringList wrappedLines(const QString &spec, const QString &text)
{
    QStringList lines;
    QString rest = text;
    // A "/" is appended so that the spec's final element counts as terminated.
    const QString list = spec + QLatin1Char('/');
    for (int j = 0; !rest.isEmpty(); ++j) {
        // Only every third element is a character count. For spec "5/1/4/3/1/4" and text
        // "abcdefghij", counts 5 and 3 give "abcde" and "fgh". Element 6 is then missing and reads
        // 0, so the rest "ij" forms the last line.
        const int n = listElementInt(list, 3 * j);
        lines << (n > 0 ? rest.left(n) : rest);
        // Removes exactly what was taken, which is never empty while rest is not, so the loop ends
        // when the text is used up.
        rest.remove(0, lines.back().size());
    }
    return lines;
}

double listElementNumber(const QString &list, int n)
{
    bool ok = false;
    const double v = parseNumber(listElement(list, n), &ok);
    return ok ? v : 0.0;
}

QString setListElement(const QString &list, int n, const QString &value)
{
    if (n < 0)
        return list;
    QStringList items;
    // Only the "/"-terminated elements count; a trailing unterminated rest is dropped.
    const qsizetype lastSlash = list.lastIndexOf(QLatin1Char('/'));
    if (lastSlash >= 0)
        items = list.left(lastSlash).split(QLatin1Char('/'));
    // Pads with empty elements up to n; for example, writing "x" as element 3 of "a/" gives
    // "a///x/".
    while (items.size() <= n)
        items.append(QString());
    items[n] = value;
    // Trailing empty elements are dropped, so writing "" to the last element shortens the list,
    // and an all-empty list becomes "".
    while (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    QString out;
    for (const QString &item : items)
        out += item + QLatin1Char('/');
    return out;
}

int extractFirstNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && !(text[i] >= u'0' && text[i] <= u'9'))
        ++i;
    long long v = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        v = v * 10 + (text[i].unicode() - u'0');
        // Digits beyond the int range give 0; the check runs per digit, so the long long itself
        // never overflows.
        if (v > 2147483647LL)
            return 0; // out of range, as a failed conversion
        ++i;
    }
    return static_cast<int>(v);
}

QStringList splitRecordLines(const QString &body, bool skipComments)
{
    QStringList out;
    qsizetype start = 0;
    const qsizetype n = body.size();
    for (qsizetype i = 0; i <= n; ++i) {
        // CR LF leaves an empty span between its two characters, which the i > start test skips
        // together with blank lines.
        if (i == n || body[i] == u'\r' || body[i] == u'\n') {
            if (i > start) {
                QString line = body.mid(start, i - start);
                if (!(skipComments && line.startsWith(QLatin1String("//"))))
                    out.append(line);
            }
            start = i + 1;
        }
    }
    return out;
}

int fieldInt(const QString &field, int defaultValue)
{
    bool ok = false;
    const int v = field.trimmed().toInt(&ok);
    return ok ? v : defaultValue;
}

QString escapeTsvField(const QString &field)
{
    QString out;
    out.reserve(field.size());
    for (QChar c : field) {
        switch (c.unicode()) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        default:
            // Other control characters (NUL, ESC, DEL, C1) would reach the terminal raw.
            if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
                out += QLatin1String("\\x") + QString::number(c.unicode(), 16).rightJustified(2, u'0').toUpper();
            else
                out += c;
        }
    }
    return out;
}

bool unescapeTsvField(const QString &field, QString *out)
{
    out->clear();
    out->reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != u'\\') {
            *out += field[i];
            continue;
        }
        if (++i >= field.size())
            return false; // a lone backslash at the end is never written
        const QChar c = field[i];
        if (c == u'\\')
            *out += u'\\';
        else if (c == u't')
            *out += u'\t';
        else if (c == u'r')
            *out += u'\r';
        else if (c == u'n')
            *out += u'\n';
        else if (c == u'x' && i + 2 < field.size()) {
            bool ok = false;
            *out += QChar(char16_t(field.mid(i + 1, 2).toUInt(&ok, 16)));
            if (!ok)
                return false;
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace formia
