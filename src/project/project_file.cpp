/*
 * Writes and reads a project as four byte members: a binary main file of form versions and
 * counters, a UTF-8 list of the form tree, and two text files of field values, one for pages and
 * one for additional forms. Saving builds these members from the project, checks their size,
 * writes them to a pending archive, saves the earlier-quarter store, and only then commits the
 * archive. Loading checks the path and the file lock, reads the members, opens each declaration by
 * its version byte, restores the counters, rebuilds the tree, and then fills the field values.
 * Both paths change the project's store key, lock, read-only flag and path.
 */
#include "project/project_file.h"

#include "catalogue/catalogue.h"
#include "catalogue/codec.h"
#include "common/clock.h"
#include "common/cp1251.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "common/progress.h"
#include "common/save_file.h"
#include "engine/last_data.h"
#include "project/project.h"
#include "project/project_lock.h"
#include "project/project_texts.h"
#include "taxpayers/face.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <climits>
#include <map>

namespace formia {

namespace {

// The tree member's first line is this text, then a space, then the version number.
// parseTreeMember refuses any file whose version is below 1 or above kTreeVersion.
const char kTreeMagic[] = "Formia project tree";
constexpr int kTreeVersion = 1;
// The main file holds one version byte for each form number from 0 up to this count. Between the
// tree indices and the hand-numbering flags sit kReserved words that are always written as zero.
constexpr int kVersionBytes = 1100;
constexpr int kReserved = 100;

// Appends v as four bytes, least significant first. The cast to unsigned keeps the
// two's-complement bits of a negative value, so -1 is written as FF FF FF FF.
void putInt32(QByteArray &out, std::int32_t v)
{
    const auto u = std::uint32_t(v);
    for (int i = 0; i < 4; ++i)
        out.append(char((u >> (8 * i)) & 0xFF));
}

// Escapes backslash, tab, CR and LF so that a node's text stays on one tab-separated line. For
// example, a text holding a tab is written with a backslash followed by 't' in its place.
// unescapeTreeText reverses this.
QString escapeTreeText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else
            out += c;
    }
    return out;
}

// Reverses escapeTreeText. An unknown escape keeps only the character after the backslash, and a
// lone backslash at the very end is kept as it is.
QString unescapeTreeText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\\') || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const QChar e = text[++i];
        if (e == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (e == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (e == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else
            out += e;
    }
    return out;
}

// The part of the values line after the key: one line per field, so line breaks go.
QString oneLine(QString text)
{
    // The CRLF pair is replaced first, so it becomes one space rather than two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// The values line uses "/" between the entries of a list and "@" before the note: an entry
// holding "/" or a note holding "@" would be cut apart on reading. They are written behind an
// escape character that files written before never hold (the unit separator, a control
// character no one types), and the escape character itself is doubled.
constexpr QChar kValueEscape = QChar(0x1F);

// Writes each escape character twice and writes special as the escape followed by code. With
// special '/' and code 's', the text a/b becomes a, 0x1F, s, b. A null special means that only the
// escape character itself is handled.
QString escapeValue(const QString &text, QChar special, QChar code)
{
    // Most texts hold neither character, so they are returned without being copied character by
    // character.
    if (!text.contains(kValueEscape) && (special.isNull() || !text.contains(special)))
        return text;
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == kValueEscape)
            out += QString(2, kValueEscape);
        else if (c == special && !special.isNull())
            out += QString(kValueEscape) + code;
        else
            out += c;
    }
    return out;
}

// Reverses escapeValue. Escape plus 's' gives '/', escape plus 'a' gives '@', and escape plus any
// other character gives that character, so a doubled escape becomes a single one. A lone escape at
// the end is kept.
QString unescapeValue(const QString &text)
{
    if (!text.contains(kValueEscape))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != kValueEscape || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const QChar code = text[++i];
        out += code == u's' ? QChar(u'/') : code == u'a' ? QChar(u'@') : code;
    }
    return out;
}

QByteArray encodeText(const QString &text, bool unicode)
{
    // decodeText uses the same flag to choose how it reads the bytes back.
    return unicode ? text.toUtf8() : toCp1251(text);
}

// UTF-8 when the bytes are valid UTF-8 and give a text; the 8-bit reading otherwise.
QString decodeText(QByteArrayView raw, bool unicode, bool entry)
{
    // The decoder is stateless, so a sequence cut off at the end counts as an error instead of
    // being carried over. A result that is empty, or an entry that decodes to more characters than
    // it has bytes, also falls back to the 8-bit reading.
    if (unicode) {
        QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString s = dec(raw);
        if (!dec.hasError() && !s.isEmpty() && (!entry || s.size() <= raw.size()))
            return s;
    }
    return fromCp1251(raw);
}

int prefixLength(FormKind kind, int formN)
{
    // This is the length of the leading part of an identifier that fieldsByKey cuts off. It is one
    // extra character for additional forms, plus the form number written with at least three
    // digits, plus four more characters. For example, page form 12 gives 0+3+4 = 7, and additional
    // form 1234 gives 1+4+4 = 9.
    return (kind == FormKind::Additional ? 1 : 0) + std::max<int>(3, int(QString::number(formN).size())) + 4;
}

template <typename Fn> void forProjectForms(const Project &project, Fn fn)
{
    // Calls fn once for each form number, in the order formNumbers returns them. mainFileBytes and
    // readNumbers rely on walking the forms in this same order.
    for (const int n : project.formNumbers())
        fn(n);
}

} // namespace

QString extractTaxFileName(const QString &path)
{
    // Cuts the name at the first ".tax", ignoring case, so "a.tax6" and "a.TAX" both give "a". A
    // name without ".tax" is returned whole.
    const QString file = QFileInfo(path).fileName();
    const qsizetype p = file.indexOf(QLatin1String(".tax"), 0, Qt::CaseInsensitive);
    return p < 0 ? file : file.left(p);
}

// --- Main file ------------------------------------------------------------------------------

QByteArray mainFileBytes(const Project &project)
{
    // The layout is ">>", a four-digit year, two spaces, and then kVersionBytes version bytes,
    // each being the open version plus one. Next come two counters for each record of each form
    // and kind, the tree's top and selected indices, kReserved zero words, and one hand-numbering
    // word for each record. readNumbers reads the words back in exactly this order.
    const Catalogue &cat = project.cat();
    const EngineContext &context = project.context();
    const ValueStore &values = context.values;
    QByteArray out;
    out += ">>";
    // The year is padded with zeros to four digits and then cut to four: 7 becomes "0007", and a
    // five-digit year keeps only its first four digits.
    out += QByteArray::number(cat.taxYear()).rightJustified(4, '0').left(4);
    out += "  ";
    for (int n = 0; n < kVersionBytes; ++n)
        out.append(char(std::uint8_t(context.openVersion(n) + 1)));
    forProjectForms(project, [&](int n) {
        for (const FormKind kind : kFormKinds) {
            // For pages, the record count is the number of appendices; for additional forms, it is
            // the number of additional forms. Both counts come from the catalogue, so the reader
            // gets the same counts for the same forms.
            const int records =
                kind == FormKind::Page ? int(cat.appendices(n).size()) : int(cat.additionalForms(n).size());
            for (int i = 0; i < records; ++i) {
                const FormCounters &c = *values.counters(kind, n, i);
                putInt32(out, c.filledOwn);
                putInt32(out, c.filledOther);
            }
        }
    });
    // Only the low 16 bits of each index are written, and readNumbers masks them the same way when
    // reading.
    putInt32(out, project.tree().topIndex & 0xFFFF);
    putInt32(out, project.tree().selectedIndex & 0xFFFF);
    for (int i = 0; i < kReserved; ++i)
        putInt32(out, 0);
    forProjectForms(project, [&](int n) {
        for (const FormKind kind : kFormKinds) {
            const int records =
                kind == FormKind::Page ? int(cat.appendices(n).size()) : int(cat.additionalForms(n).size());
            for (int i = 0; i < records; ++i)
                putInt32(out, values.counters(kind, n, i)->handNumbering ? 1 : 0);
        }
    });
    return out;
}

MainFileInfo parseMainFile(const QByteArray &bytes)
{
    // Two headers are accepted. One is ">>", the year and two spaces, which is followed by 32-bit
    // words. The other lacks the two spaces and is read as 16-bit words. A file that does not
    // start with ">>" keeps MainFileInfo's defaults for its header fields.
    MainFileInfo info;
    if (bytes.startsWith(">>")) {
        bool ok = false;
        const int year = bytes.mid(2, 4).toInt(&ok);
        // A year that is not a number is stored as 0, and doLoadProject takes 0 to mean there is
        // no year to compare.
        info.year = ok ? year : 0;
        info.current = bytes.size() >= 8 && bytes.mid(6, 2) == "  ";
        info.headerLength = info.current ? 8 : 6;
    }
    for (int n = 0; n < kVersionBytes; ++n) {
        const qsizetype at = info.headerLength + n;
        // Version bytes past the end of the file are read as 0, which the loader treats as a form
        // that is not open.
        info.versions[size_t(n)] = at < bytes.size() ? std::uint8_t(bytes[at]) : 0;
    }
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    if (info.current) {
        // Reads little-endian 32-bit words that start right after the version bytes. A trailing
        // piece shorter than four bytes is ignored.
        for (qsizetype at = info.headerLength + kVersionBytes; at + 4 <= bytes.size(); at += 4)
            info.numbers.push_back(std::int32_t(std::uint32_t(data[at]) | std::uint32_t(data[at + 1]) << 8 |
                                                std::uint32_t(data[at + 2]) << 16 | std::uint32_t(data[at + 3]) << 24));
    } else {
        // The 16-bit words start at byte (headerLength/2 + 500)*2. For example, a six-byte header
        // gives (3+500)*2 = 1006. Each word is sign-extended to 32 bits.
        for (qsizetype at = (info.headerLength / 2 + 500) * 2; at + 2 <= bytes.size(); at += 2)
            info.numbers.push_back(std::int16_t(std::uint16_t(data[at]) | std::uint16_t(data[at + 1]) << 8));
    }
    return info;
}

// --- Tree member ----------------------------------------------------------------------------

QByteArray treeMemberBytes(const ProjectTreeModel &tree)
{
    // Writes the magic and version line first. Each node in allNodes order then gets one line: its
    // level, a tab, its state, a tab, and its escaped text. This is the exact format
    // parseTreeMember reads.
    QString out =
        QString::fromLatin1(kTreeMagic) + QLatin1Char(' ') + QString::number(kTreeVersion) + QLatin1Char('\n');
    for (const ProjectNode *node : tree.allNodes())
        out += QString::number(node->level()) + QLatin1Char('\t') + QString::number(node->state) + QLatin1Char('\t') +
               escapeTreeText(node->text) + QLatin1Char('\n');
    return out.toUtf8();
}

bool parseTreeMember(const QByteArray &bytes, std::vector<TreeLine> *lines)
{
    // Returns false only when the header is missing or unknown. Lines that cannot be read are
    // skipped, so a member with only a header gives an empty list and true. Levels outside 0 to 2
    // and states outside 0 to 4 are dropped.
    lines->clear();
    const QString text = QString::fromUtf8(bytes);
    const QStringList all = text.split(QLatin1Char('\n'));
    const QString head = all.value(0).trimmed();
    const QString magic = QString::fromLatin1(kTreeMagic) + QLatin1Char(' ');
    if (!head.startsWith(magic))
        return false;
    bool ok = false;
    const int version = head.mid(magic.size()).toInt(&ok);
    if (!ok || version < 1 || version > kTreeVersion)
        return false;
    for (qsizetype i = 1; i < all.size(); ++i) {
        QString line = all[i];
        // Strips a trailing CR so that a member with CRLF line ends is still read correctly.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const qsizetype t1 = line.indexOf(QLatin1Char('\t'));
        const qsizetype t2 = t1 < 0 ? -1 : line.indexOf(QLatin1Char('\t'), t1 + 1);
        // Skips any line with fewer than two tabs, including the empty line that follows the final
        // newline.
        if (t2 < 0)
            continue;
        bool okL = false, okS = false;
        const int level = line.left(t1).toInt(&okL);
        const int state = line.mid(t1 + 1, t2 - t1 - 1).toInt(&okS);
        if (!okL || !okS || level < 0 || level > 2 || state < 0 || state > 4)
            continue;
        // Everything after the second tab is the text. Tabs inside the text were escaped when
        // written, so the text is taken whole.
        lines->push_back({level, state, unescapeTreeText(QStringView(line).mid(t2 + 1))});
    }
    return true;
}

// --- Values files ---------------------------------------------------------------------------

QByteArray valuesFileBytes(const Project &project, FormKind kind)
{
    // Writes one line for each field that is not a label and holds a value or a note. The line is
    // the identifier in 8-bit code, '=', the value, '@', the note, and CRLF. A per-sheet field
    // joins its entries with '/'. The finished body is passed to encodeBody.
    const Catalogue &cat = project.cat();
    const ValueStore &values = project.context().values;
    QByteArray body;
    forProjectForms(project, [&](int n) {
        for (int p = 0; p < kAppendixSlots; ++p) {
            const auto &list = cat.fieldDefs(kind, n, p);
            for (int pos = 0; pos < int(list.size()); ++pos) {
                const FieldDef &f = list[size_t(pos)];
                const FieldValue &v = values.get(kind, n, p, pos);
                if (f.fieldKind == FieldKind::Label)
                    continue;
                QString value;
                if (f.perSheet) {
                    if (v.values.isEmpty() && v.note.isEmpty())
                        continue;
                    QStringList entries;
                    entries.reserve(v.values.size());
                    for (const QString &e : v.values)
                        entries << escapeValue(e, u'/', u's');
                    value = entries.join(QLatin1Char('/'));
                } else {
                    if (v.value.isEmpty() && v.note.isEmpty())
                        continue;
                    // An '@' inside a single value is left as it is. The reader cuts at the last
                    // '@', which is the one written before the note, and any '@' inside the note
                    // is escaped.
                    value = escapeValue(v.value, QChar(), QChar());
                }
                const bool unicode = isUnicodeValueField(f);
                const QByteArray rest = encodeText(oneLine(value), unicode) + '@' +
                                        encodeText(oneLine(escapeValue(v.note, u'@', u'a')), unicode);
                // The line comes out as just "@" when both encoded parts are empty, for example a
                // per-sheet field holding a single empty entry. Such a line is not written.
                if (rest == "@")
                    continue;
                body += toCp1251(cellIdentifier(kind, n, p, f)) + '=' + rest + "\r\n";
            }
        }
    });
    return encodeBody(body, 0, false, {});
}

namespace {

// The fields of one form by the rest of their identifier, in list order, and the fields that
// hold the taxpayer's RNN.
struct FieldsByKey {
    // Maps the tail of each identifier to the indices of its fields, in ascending order. More than
    // one field can share the same tail.
    QHash<QString, std::vector<int>> positions;
    std::vector<int> rnnFields;
};

const FieldsByKey &fieldsByKey(std::map<std::pair<int, int>, FieldsByKey> &cache, FormKind kind, int formN,
                               int appendix, const std::vector<FieldDef> &fields)
{
    // The index for a form and appendix is built once and reused for every later line of the same
    // member. The cache is keyed only by form and appendix because each call of readValuesMember
    // uses its own cache for a single kind.
    auto [it, added] = cache.try_emplace({formN, appendix});
    if (!added)
        return it->second;
    // The key is the identifier with prefixLength characters removed, which matches the part
    // readValuesMember cuts from each line between restAt and '='.
    const int prefix = prefixLength(kind, formN);
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldDef &f = fields[i];
        if (f.tag == FieldTag::RequisiteRnn)
            it->second.rnnFields.push_back(int(i));
        if (f.fieldKind != FieldKind::Label)
            it->second.positions[cellIdentifier(kind, formN, appendix, f).mid(prefix)].push_back(int(i));
    }
    return it->second;
}

} // namespace

// Reads one values member into the fields of the forms in the project. A line goes to the
// first field with its identifier that holds nothing yet (a numbering column takes it again);
// the taxpayer key is the first filled RNN field met on the way, as a scan of the list in
// order would meet it.
void readValuesMember(Project &project, FormKind kind, const QByteArray &bytes)
{
    const Catalogue &cat = project.cat();
    EngineContext &context = project.context();
    // Identifiers of additional forms start with one extra character, as prefixLength also counts.
    const int p0 = kind == FormKind::Additional ? 1 : 0;
    std::map<std::pair<int, int>, FieldsByKey> byKey;
    for (const QByteArray &rawLine : bytes.split('\n')) {
        QByteArray line = rawLine;
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        // Four digits when the four characters form a number and a point follows.
        bool four = false;
        const int n4 = line.mid(p0, 4).toInt(&four);
        // The form number has three digits unless four digits are followed by a point. "1234.01"
        // gives width 4 and form 1234, while in "012.01" the first four characters do not form a
        // number, so the width is 3. The two-digit appendix follows one character after the
        // number.
        const int width = four && n4 >= 1 && line.size() > p0 + 4 && line[p0 + 4] == '.' ? 4 : 3;
        bool okN = false, okP = false;
        const int formN = line.mid(p0, width).toInt(&okN);
        const int appendix = line.mid(p0 + width + 1, 2).toInt(&okP);
        // Drops lines with an unknown form number, an appendix out of range, or a form that has no
        // fields in the catalogue or is not open.
        if (!okN || formN <= 0 || formN > kMaxDeclaration || !okP || appendix < 0 || appendix >= kAppendixSlots)
            continue;
        const std::vector<FieldDef> &fields = cat.fieldDefs(kind, formN, appendix);
        if (fields.empty() || !context.isOpen(formN))
            continue;
        auto &values = *context.values.list(kind, formN, appendix);
        // The key starts after the form number, one character, the two appendix digits and one
        // more character, and it runs up to '='.
        const qsizetype restAt = p0 + width + 4;
        if (restAt > eq)
            continue;
        const QString key = fromCp1251(line.mid(restAt, eq - restAt));
        QByteArray valuePart = line.mid(eq + 1);
        // Removes a trailing '|' before the note is split off.
        if (valuePart.endsWith('|'))
            valuePart.chop(1);
        // Notes never hold "@" (they cannot be typed), so the last one ends the value: a value
        // with "@" of its own (an e-mail address) keeps it.
        const qsizetype at = valuePart.lastIndexOf('@');
        const QByteArray rawValue = at < 0 ? valuePart : valuePart.left(at);
        const QByteArray rawNote = at < 0 ? QByteArray() : valuePart.mid(at + 1);
        const FieldsByKey &index = fieldsByKey(byKey, kind, formN, appendix, fields);
        int found = -1;
        if (const auto it = index.positions.constFind(key); it != index.positions.constEnd()) {
            for (const int i : it.value()) {
                const FieldDef &f = fields[size_t(i)];
                const FieldValue &v = values[size_t(i)];
                // A field that is already filled is passed over so the next field with the same
                // key can take the line. The numbering column, whose label is "№" once line breaks
                // are removed, is the exception and is overwritten.
                if (!v.value.isEmpty() || !v.values.isEmpty()) {
                    QString label = f.label;
                    label.remove(QLatin1Char('\r'));
                    label.remove(QLatin1Char('\n'));
                    if (label != QStringLiteral("№"))
                        continue;
                }
                found = i;
                break;
            }
        }
        // The RNN search looks only at RNN fields up to the matched field, or at the whole list
        // when nothing matched. It stops as soon as a key is set. The values it checks were filled
        // by earlier lines, so an RNN line only counts when a later line comes through this
        // search.
        const int scannedTo = found >= 0 ? found : int(fields.size()) - 1;
        for (const int r : index.rnnFields) {
            if (r > scannedTo || !project.storeKey.isEmpty())
                break;
            if (!values[size_t(r)].value.isEmpty())
                project.storeKey = values[size_t(r)].value;
        }
        if (found < 0)
            continue;
        const FieldDef &f = fields[size_t(found)];
        FieldValue &v = values[size_t(found)];
        const bool unicode = isUnicodeValueField(f);
        if (f.perSheet) {
            // Entries are read in place: a table column holds thousands.
            const QByteArrayView raw(rawValue);
            // Splits on '/' by hand over a view of the bytes. Empty input still gives one empty
            // entry, and "a//b" gives three entries with an empty one in the middle.
            v.values.clear();
            v.values.reserve(raw.count('/') + 1);
            qsizetype start = 0;
            for (;;) {
                qsizetype end = start;
                while (end < raw.size() && raw[end] != '/')
                    ++end;
                const QByteArrayView e = raw.sliced(start, end - start);
                v.values.append(e.isEmpty() ? QString() : unescapeValue(decodeText(e, unicode, true)));
                if (end >= raw.size())
                    break;
                start = end + 1;
            }
        } else {
            v.value = unescapeValue(decodeText(rawValue, unicode, false));
        }
        // The note is trimmed after it is decoded.
        v.note = unescapeValue(decodeText(rawNote, unicode, false).trimmed());
    }
}

namespace {

void readNumbers(Project &project, const MainFileInfo &info)
{
    // Reads the words in the same order mainFileBytes writes them. After the first read that runs
    // past the end, more stays false: the remaining counters and flags keep the values they
    // already had, and the tree indices become 0.
    const Catalogue &cat = project.cat();
    ValueStore &values = project.context().values;
    size_t at = 0;
    auto next = [&](std::int32_t *v) {
        if (at >= info.numbers.size())
            return false;
        *v = info.numbers[at++];
        return true;
    };
    const std::vector<int> forms = project.formNumbers();
    std::int32_t v = 0;
    bool more = true;
    // Record counts come from the catalogue, the same way the writer gets them, so each word goes
    // back to the record it came from.
    auto records = [&](FormKind kind, int n) {
        return kind == FormKind::Page ? int(cat.appendices(n).size()) : int(cat.additionalForms(n).size());
    };
    for (int n : forms) {
        for (const FormKind kind : kFormKinds)
            for (int i = 0; i < records(kind, n); ++i) {
                FormCounters &c = *values.counters(kind, n, i);
                if ((more = more && next(&v)))
                    c.filledOwn = v;
                if ((more = more && next(&v)))
                    c.filledOther = v;
            }
    }
    std::int32_t top = 0, selected = 0;
    const bool haveTop = more && next(&top);
    const bool haveSel = haveTop && next(&selected);
    project.tree().topIndex = haveTop ? (top & 0xFFFF) : 0;
    project.tree().selectedIndex = haveSel ? (selected & 0xFFFF) : 0;
    more = haveSel;
    // The reserved words are read and thrown away so that the hand-numbering flags after them line
    // up.
    for (int i = 0; i < kReserved && more; ++i)
        more = next(&v);
    for (int n : forms)
        for (const FormKind kind : kFormKinds)
            for (int i = 0; i < records(kind, n); ++i)
                if ((more = more && next(&v)))
                    values.counters(kind, n, i)->handNumbering = v != 0;
}

// Why a path cannot be read as a project at all, before its contents are looked at; empty when
// it is a readable file or none (a project that is gone, as the autoload may meet, is no news).
QString unreadableText(const QString &fileName)
{
    // A missing path gives no message here. Only a folder, or a file that cannot be read, produces
    // a message, which names the file's native path.
    const QFileInfo info(fileName);
    if (!info.exists())
        return {};
    QString why;
    if (info.isDir())
        why = QStringLiteral("Это папка, а не файл проекта.");
    else if (!info.isReadable())
        why = QStringLiteral("Нет прав на чтение файла.");
    if (why.isEmpty())
        return {};
    return QStringLiteral("Не удалось загрузить проект ") + QDir::toNativeSeparators(fileName) +
           QStringLiteral(".\r\n") + why;
}

QString unsupportedCompressionText()
{
    // readProjectMembers starts its reason with this text when the archive uses a compression
    // method it cannot unpack, and damagedText checks for this prefix to choose its message.
    return QStringLiteral("Способ сжатия файла проекта не поддерживается");
}

QString damagedText(const QString &fileName, const QString &reason)
{
    // An archive packed by another program with a method this one cannot unpack is not damaged.
    if (reason.startsWith(unsupportedCompressionText()))
        return QStringLiteral("Не удалось загрузить проект ") + QDir::toNativeSeparators(fileName) +
               QStringLiteral(".\r\n") + reason + QLatin1Char('.');
    // For any other reason, the message says the file is damaged or not a project file, and adds
    // the reason in brackets when there is one.
    return QStringLiteral("Не удалось загрузить проект ") + QDir::toNativeSeparators(fileName) +
           QStringLiteral(".\r\nФайл повреждён или не является файлом проекта") +
           (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + QLatin1Char(')')) + QLatin1Char('.');
}

QByteArray readCompanion(const QString &folder, const QString &name)
{
    // Returns empty bytes when the file cannot be opened, so a missing companion file loads as an
    // empty member.
    QFile f(QDir(folder).filePath(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace

ProjectMembers buildMembers(const Project &project, const QString &name)
{
    // name gives the base of the member names that doSaveProject builds.
    ProjectMembers m;
    m.name = name;
    m.main = mainFileBytes(project);
    m.tree = treeMemberBytes(project.tree());
    m.values = valuesFileBytes(project, FormKind::Page);
    m.dvalues = valuesFileBytes(project, FormKind::Additional);
    return m;
}

bool readProjectMembers(const QString &fileName, ProjectMembers *members, QString *reason)
{
    *members = {};
    reason->clear();
    const QFileInfo info(fileName);
    if (!info.exists() || info.isDir())
        return false;
    if (info.suffix().compare(QLatin1String("tax6"), Qt::CaseInsensitive) == 0) {
        std::vector<ArchiveMember> all;
        bool unsupported = false;
        if (!unpackArchive(fileName, &all, reason, &unsupported)) {
            // Gives the failure a reason even when unpackArchive did not supply one, so the loader
            // always has something to show.
            if (reason->isEmpty())
                *reason = QStringLiteral("archive");
            if (unsupported)
                *reason = unsupportedCompressionText() + QStringLiteral(" (") + *reason + QLatin1Char(')');
            return false;
        }
        const ArchiveMember *main = nullptr;
        // The main member is the first one whose name ends with ".tax", ignoring case. Its name
        // without those four characters is the base for the three companion members, and all three
        // must be present.
        for (const ArchiveMember &m : all)
            if (m.name.endsWith(QLatin1String(".tax"), Qt::CaseInsensitive)) {
                main = &m;
                break;
            }
        if (!main) {
            *reason = QStringLiteral("no .tax member");
            return false;
        }
        members->name = main->name.left(main->name.size() - 4);
        members->main = main->data;
        std::vector<bool> used(all.size());
        // Marks the main member and each companion as used, so that only the remaining members are
        // kept in others and written back on the next save.
        used[size_t(main - all.data())] = true;
        auto member = [&](const char *ext, QByteArray *dst) {
            const QString want = members->name + QLatin1String(ext);
            for (size_t i = 0; i < all.size(); ++i)
                if (all[i].name.compare(want, Qt::CaseInsensitive) == 0) {
                    *dst = all[i].data;
                    used[i] = true;
                    return true;
                }
            *reason = QStringLiteral("no %1 member").arg(want);
            return false;
        };
        if (!member("._tr", &members->tree) || !member("._v", &members->values) ||
            !member("._dv", &members->dvalues))
            return false;
        for (size_t i = 0; i < all.size(); ++i)
            if (!used[i])
                members->others.push_back(std::move(all[i]));
        return true;
    }
    // For loose files, the main file must open, but any missing companion simply comes back empty.
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        *reason = f.errorString();
        return false;
    }
    members->main = f.readAll();
    members->name = extractTaxFileName(fileName);
    const QString folder = info.absolutePath();
    members->tree = readCompanion(folder, members->name + QLatin1String("._tr"));
    members->values = readCompanion(folder, members->name + QLatin1String("._v"));
    members->dvalues = readCompanion(folder, members->name + QLatin1String("._dv"));
    return true;
}

bool doSaveProject(Project &project, const QString &fileName, bool temporary)
{
    // A temporary save shows no message when the folder cannot be made. It also skips the
    // read-only guard, the store, and the updates to path, lock and saved state.
    const QFileInfo info(fileName);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder)) {
        if (!temporary)
            showError(QStringLiteral("Не удалось создать папку ") + QDir::toNativeSeparators(folder) +
                          QStringLiteral("\r\n") + QStringLiteral("Сохранение невозможно. Попробуйте выбрать ") +
                          QStringLiteral("другое имя файла и/или папки."),
                      QStringLiteral("Сохранение"));
        return false;
    }
    const QString name = extractTaxFileName(fileName);
    // Another program holds the file of a project opened read-only: never save over its work.
    if (!temporary && project.readOnly && !project.path.isEmpty() &&
        QFileInfo(QDir(folder).filePath(name)).absoluteFilePath() == QFileInfo(project.path).absoluteFilePath()) {
        showError(QStringLiteral("Проект открыт только для чтения: его файл занят другой программой.\r\n"
                                 "Сохраните проект под другим именем."),
                  QStringLiteral("Сохранение"));
        return false;
    }
    const ProjectMembers m = buildMembers(project, name);
    // The project's own four members come first. Members kept from the loaded archive are added
    // only when their name differs, ignoring case, from all four.
    std::vector<ArchiveMember> members = {{name + QLatin1String(".tax"), m.main},
                                          {name + QLatin1String("._tr"), m.tree},
                                          {name + QLatin1String("._v"), m.values},
                                          {name + QLatin1String("._dv"), m.dvalues}};
    for (const ArchiveMember &other : project.otherMembers)
        if (std::none_of(members.begin(), members.begin() + 4, [&](const ArchiveMember &own) {
                return own.name.compare(other.name, Qt::CaseInsensitive) == 0;
            }))
            members.push_back(other);
    // A file that the reader would refuse is never written: every value in it would be lost.
    if (const QString tooLarge = projectSizeError(members); !tooLarge.isEmpty()) {
        showError(tooLarge, QStringLiteral("Сохранение"));
        return false;
    }

    QByteArray archive;
    QString error;
    // The archive is always written as name plus ".tax6" in that folder, whatever suffix fileName
    // had.
    const QString target = QDir(folder).filePath(name + QLatin1String(".tax6"));
    auto failed = [&] {
        showError(QStringLiteral("Не удалось записать файл ") + QDir::toNativeSeparators(target) +
                      QStringLiteral(" (") + error + QStringLiteral(").\r\nУбедитесь в наличии прав доступа."),
                  QStringLiteral("Сохранение"));
        return false;
    };
    // The project goes onto the disk first and replaces the old file last: a full disk stops the
    // save before the earlier-quarter store is touched, so a failed save changes neither file.
    PendingFile file(target);
    if (!packArchive(members, &archive, &error) || !file.write(archive, &error))
        return failed();
    // The earlier quarters go with the project: a store that cannot be written fails the save
    // (its message says why) rather than leaving the two apart.
    const bool withStore = !temporary && isStoreKey(project.storeKey);
    // The store is saved only for a key that isStoreKey accepts, and never for a temporary save.
    const QString storeFile = withStore ? lastDataFileName(project.cat().root(), project.storeKey) : QString();
    QFile storeBefore(storeFile);
    const bool storeExisted = withStore && storeBefore.exists();
    const bool storeRead = storeExisted && storeBefore.open(QIODevice::ReadOnly);
    // The store's current bytes are read before it is saved, so a failed commit can write them
    // back.
    const QByteArray storeBytes = storeRead ? storeBefore.readAll() : QByteArray();
    if (withStore && !project.context().lastData.save(project.cat().root(), project.storeKey))
        return false;
    if (!file.commit(&error)) {
        // The store goes back to what it held, so that it keeps agreeing with the old project.
        if (storeRead)
            saveFileBytes(storeFile, storeBytes);
        else if (withStore && !storeExisted)
            QFile::remove(storeFile);
        return failed();
    }
    if (!temporary) {
        // Another file holds all there is now; its own file still holds what was left out.
        if (QDir(folder).filePath(name) != project.path)
            project.incomplete = false;
        // The file saved to is the project's now: it is locked like a loaded one.
        if (!project.holdsLockOf(target) && project.lockFile(target, 0))
            project.readOnly = false;
        // path holds the project's path without the ".tax6" suffix, the same form that
        // doLoadProject sets.
        project.path = QDir(folder).filePath(name);
        project.lastProjectName = project.path;
        project.lastProjectFolder = folder;
        project.setSaved();
    }
    return true;
}

bool swapCaptionVersion(QString *caption, int from, int to)
{
    // Replaces "[from]" with "[to]". When there is no bracketed version, it inserts "[to]" and two
    // spaces after the first double space, so "X  Y" with to = 1 becomes "X  [1]  Y". It returns
    // false only when neither is found.
    const QString was = QStringLiteral("[%1]").arg(from);
    const QString now = QStringLiteral("[%1]").arg(to);
    if (caption->contains(was)) {
        caption->replace(was, now);
        return true;
    }
    const qsizetype gap = caption->indexOf(QLatin1String("  "));
    if (gap < 0)
        return false;
    caption->insert(gap + 2, now + QLatin1String("  "));
    return true;
}

bool saveAll(Project &project)
{
    // Returns false without saving when the tree is empty or there is no path.
    if (project.tree().isEmpty() || project.path.isEmpty())
        return false;
    return doSaveProject(project, project.path + QLatin1String(".tax6"));
}

QString proposedProjectName(const Project &project)
{
    // The month is padded to two digits, so 3 becomes 03. Without a current face, the name part is
    // empty and two underscores end up next to each other.
    const Face *face = project.currentFace();
    return QString::number(project.cat().taxYear()) + QLatin1Char('_') +
           QStringLiteral("%1").arg(currentDate().month(), 2, 10, QLatin1Char('0')) + QLatin1Char('_') +
           (face ? face->shortName : QString()) + QLatin1Char('_') + project.mainFormNumber();
}

bool doLoadProject(Project &project, const QString &fileName, bool autoload, bool reloadTemporary, bool swapVersions)
{
    (void)autoload;
    ProjectMembers m;
    QString reason;
    // Every failure before clearProject leaves the old project untouched. The old project is
    // cleared only after the members, tree and main file have been read and accepted.
    if (const QString why = unreadableText(fileName); !why.isEmpty()) {
        showWarning(why);
        return false;
    }
    // The file stays locked while the project is open; when another program holds it, the
    // project may still be read, but not saved over that program's work.
    std::unique_ptr<ProjectLock> lock;
    // A caller that only reads (formia-cli get) asks for a read-only project beforehand.
    bool readOnly = project.readOnly;
    // When the same file that is already locked is read again, no new lock is taken. The held lock
    // is moved out before the clear and handed back at the end.
    const bool sameFile = project.holdsLockOf(fileName);
    if (!reloadTemporary && !sameFile && !readOnly) {
        lock = std::make_unique<ProjectLock>(fileName);
        // If the lock is held elsewhere, the user is asked. Yes loads the project read-only
        // without a lock, and any other answer stops the load.
        if (!lock->acquire(0)) {
            const QString holder = lock->holder();
            lock.reset();
            if (askConfirmation(QStringLiteral("Проект ") + QDir::toNativeSeparators(fileName) +
                                    QStringLiteral(" открыт другой программой") +
                                    (holder.isEmpty() ? QString() : QStringLiteral(" (") + holder + u')') +
                                    QStringLiteral(".\r\nОткрыть его только для чтения?"),
                                QStringLiteral("Загрузка проекта")) != Answer::Yes)
                return false;
            readOnly = true;
        }
    }
    // Clearing the old project releases its lock, unless the same file is read again.
    auto clearProject = [&] {
        // Moves the lock out first so that project.clear does not release it.
        if (sameFile)
            lock = project.releaseLock();
        project.clear(); // the old project's lock goes with it
    };
    if (!readProjectMembers(fileName, &m, &reason)) {
        if (!reason.isEmpty())
            showWarning(damagedText(fileName, reason));
        return false;
    }
    std::vector<TreeLine> treeLines;
    // An empty tree member is allowed and gives an empty list. A tree member that is present but
    // unreadable stops the load.
    if (!m.tree.isEmpty() && !parseTreeMember(m.tree, &treeLines)) {
        showWarning(damagedText(fileName, QStringLiteral("form list")));
        return false;
    }
    const MainFileInfo info = parseMainFile(m.main);
    Catalogue &cat = project.cat();
    // When the years differ, Cancel keeps the old project. Yes clears it and switches the year if
    // a callback is set, and No clears it and loads into the current year.
    if (info.year != 0 && info.year != cat.taxYear()) {
        const QString text = QStringLiteral("Загружаемый файл сохранён за ") + QString::number(info.year) +
                             QStringLiteral("-й отчётный год.\r\nПроизвести переключение на этот год?\r\n"
                                            "В противном случае загруженные данные могут\r\n"
                                            "быть не корректно распределены по формам.");
        // Yes: "Произвести переключение на требуемый отчётный год"; No: "Не переключать отчётный
        // год (НЕ РЕКОМЕНДУЕТСЯ)"; Cancel: "Отмена".
        const Answer a = askWarningYesNoCancel(text, 1, QStringLiteral("Требуется смена отчётного года"));
        if (a == Answer::Cancel)
            return false;
        clearProject();
        if (a == Answer::Yes && project.selectTaxYear)
            project.selectTaxYear(info.year);
    } else {
        clearProject();
    }

    const QString folder = QFileInfo(fileName).absolutePath();
    if (!reloadTemporary)
        project.path = QDir(folder).filePath(extractTaxFileName(fileName));
    project.otherMembers = std::move(m.others);

    // English forms missing for a form of the project: offer to go back to Russian.
    if (cat.english()) {
        bool missing = false;
        // Each byte is decoded as the version loop below does: byte 0 means no form, and a v of 10
        // or more has 2000 added. The check stops at the first open form whose English form folder
        // is missing.
        for (int n = 0; n < kVersionBytes && !missing; ++n) {
            const int b = info.versions[size_t(n)];
            const int v = b - 1;
            if (b != 0 && cat.declarationIndex(n, v > 9 ? v + 2000 : v) >= 0)
                missing = !QFileInfo::exists(cat.fullPath(cat.formFolder(n, v > 9 ? v + 2000 : v)));
        }
        if (missing &&
            askConfirmation(QStringLiteral("У одной или нескольких из загружаемых форм отсутствует версия \"") +
                                QStringLiteral("ENG") + QStringLiteral("\". Переключить язык на \"русский\"?"),
                            QStringLiteral("Загрузка проекта")) == Answer::Yes)
            cat.setEnglish(false);
    }

    for (int n = 0; n < kVersionBytes; ++n) {
        const int b = info.versions[size_t(n)];
        if (b == 0)
            continue;
        int v = b - 1;
        // swapVersions exchanges only versions 0 and 1. Any other version is opened as saved.
        if (swapVersions && (v == 0 || v == 1))
            v = 1 - v;
        const int version = v > 9 ? v + 2000 : v;
        const int dec = cat.declarationIndex(n, version);
        if (dec < 0)
            continue;
        // A declaration whose name ends with "--" gets a warning but is still opened.
        if (cat.declarations()[size_t(dec)].name.endsWith(QLatin1String("--")))
            showWarning(QStringLiteral("Данная форма временно не предназначена для заполнения,\r\n"
                                       "т.к. не полностью соответствует оригинальным формам."),
                        QStringLiteral("Форма %1 не готова").arg(n, 3, 10, QLatin1Char('0')));
        project.context().openDeclaration(n, version);
    }
    // Fills the counters, flags and tree indices in the same form order mainFileBytes used when
    // writing.
    readNumbers(project, info);

    // The list: forms whose declaration is not in the catalogue are left out with their values.
    ProjectTreeModel &tree = project.tree();
    // Keeps the indices read from the main file so they can be checked once the tree is rebuilt.
    const int top = tree.topIndex, selected = tree.selectedIndex;
    ProjectNode *root = nullptr, *child = nullptr;
    QStringList leftOut; // declarations of the file that the catalogue of this year does not have
    for (const TreeLine &l : treeLines) {
        if (l.level == 0) {
            const int n = rootDeclaration(l.text);
            QString caption = l.text;
            const int v = project.context().openVersion(n);
            if (swapVersions && (v == 0 || v == 1) && !swapCaptionVersion(&caption, 1 - v, v))
                showWarning(QStringLiteral("Не удалось поменять версию."));
            // A root is added only for an opened declaration that is not in the tree yet. For a
            // duplicate or unopened root, root becomes null, so its children are skipped too.
            root = v != kNotLoaded && !tree.findRoot(n) ? tree.addRoot(caption) : nullptr;
            // Only declarations that are not loaded go to leftOut. A duplicate root is dropped
            // without a message.
            if (v == kNotLoaded)
                leftOut << caption;
            child = nullptr;
            if (root)
                root->state = l.state;
        } else if (l.level == 1 && root) {
            child = tree.addChild(root, l.text, l.state);
            project.updateNotAvailableState(child, false);
        } else if (l.level == 2 && child) {
            project.updateNotAvailableState(tree.addChild(child, l.text, l.state), false);
        }
    }
    // Their values cannot be held without their definitions: say so before they are lost.
    project.incomplete = !leftOut.isEmpty();
    if (!leftOut.isEmpty())
        showWarning(QStringLiteral("В каталоге форм %1 года нет форм проекта:\r\n%2\r\nИх данные не загружены и будут "
                                   "потеряны, если сохранить проект в этот же файл.")
                        .arg(cat.taxYear())
                        .arg(leftOut.join(QStringLiteral("\r\n"))),
                    QStringLiteral("Загрузка проекта"));
    const int count = int(tree.allNodes().size());
    // An index beyond the rebuilt tree falls back to 0: with 5 nodes, a saved top of 7 becomes 0.
    tree.topIndex = top < count ? top : 0;
    tree.selectedIndex = selected < count ? selected : 0;

    // The progress total is the size of both value members, capped at INT_MAX. It advances by the
    // size of the first member once that member is read.
    prepareProgress(int(qMin<qsizetype>(m.values.size() + m.dvalues.size(), INT_MAX)), QStringLiteral("Заполнение..."));
    readValuesMember(project, FormKind::Page, m.values);
    stepProgress(int(qMin<qsizetype>(m.values.size(), INT_MAX)));
    readValuesMember(project, FormKind::Additional, m.dvalues);
    closeProgress();
    if (!reloadTemporary) {
        // A project without its taxpayer's RNN belongs to the current taxpayer, as a new one does.
        if (project.storeKey.isEmpty() && project.currentFace())
            project.storeKey = project.currentFace()->rnn;
        project.useStoreOf(project.storeKey);
    }

    const QString today = formatDate(currentDate());
    for (int n : project.formNumbers())
        forEachFieldValue(project.context(), n, [&](const FieldDef &f, FieldValue &v) {
            if (f.tag == FieldTag::FilingDate)
                v.value = today;
        });

    if (!reloadTemporary) {
        // The lock is null after a read-only choice or a temporary reload. For the same file, it
        // is the lock moved out by clearProject.
        project.takeLock(std::move(lock));
        project.readOnly = readOnly;
        project.lastProjectFolder = folder;
        project.lastProjectName = project.path;
        project.setSaved();
    }
    // A temporary reload also marks the project open and notifies the engine, but it keeps its
    // path, lock and saved state.
    project.open = true;
    project.engine().projectLoaded();
    return true;
}

} // namespace formia
