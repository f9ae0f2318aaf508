/*
 * Turns the file names, text and folder names of the form sources into what the compiler needs to
 * write catalogue files. classifySource maps a file name to its kind and output name.
 * readRecordLines then reads that file's record lines, checking the column count from
 * expectedColumns and, for field files, the columns that checkFieldLine inspects. Problems are
 * collected into the caller's error list rather than stopping the read. Every record line is still
 * returned, so the caller decides whether a non-empty error list blocks writing.
 * formNumberOfFolder gives the form number that field files need from their folder.
 */
#include "form_sources.h"

#include "common/cp1251.h"

#include <QFile>
#include <QRegularExpression>

namespace formia::formc {

// Matching is exact and case-sensitive: the table is tried first, then Tree.txt, then the .xml and
// .htm endings. Any other name returns the default SourceKind with known false, so callers must
// test known before trusting kind. Tree and template results keep the default Groups kind, which
// is meaningful only when both flags are false.
SourceKind classifySource(const QString &fileName)
{
    struct Entry {
        const char *source;
        CodecFileKind kind;
        const char *target;
    };
    static const Entry table[] = {
        {"Groups.txt", CodecFileKind::Groups, "Groups.dat"},    {"Decs.txt", CodecFileKind::Decs, "Decs.dat"},
        {"Prils.txt", CodecFileKind::Prils, "Prils.dat"},       {"Dops.txt", CodecFileKind::Dops, "Dops.dat"},
        {"Punkts.txt", CodecFileKind::Punkts, "Punkts.dat"},    {"Fields.txt", CodecFileKind::Fields, "Fields.dat"},
        {"DFields.txt", CodecFileKind::DFields, "DFields.dat"},
    };
    SourceKind s;
    for (const auto &e : table) {
        if (fileName == QLatin1String(e.source)) {
            s.kind = e.kind;
            s.known = true;
            s.target = QString::fromLatin1(e.target);
            return s;
        }
    }
    if (fileName == QLatin1String("Tree.txt")) {
        s.known = s.tree = true;
        s.target = QStringLiteral("Tree.dat");
    } else if (fileName.endsWith(QLatin1String(".xml")) || fileName.endsWith(QLatin1String(".htm"))) {
        // XML templates and report templates are copied as they are.
        s.known = s.template_ = true;
        // The output keeps the source's own name.
        s.target = fileName;
    }
    return s;
}

// Punkts returns 0 here; readRecordLines gives it a minimum of 5 columns instead.
int expectedColumns(CodecFileKind kind)
{
    switch (kind) {
    case CodecFileKind::Groups: return 3;
    case CodecFileKind::Decs: return 11;
    case CodecFileKind::Prils: return 24;
    case CodecFileKind::Dops: return 22;
    case CodecFileKind::Fields:
    case CodecFileKind::DFields: return 35;
    default: return 0;
    }
}

namespace {

// A single character with no CP1251 mapping (a negative result) rejects the whole text; empty text
// passes.
bool encodable(const QString &text)
{
    for (QChar c : text)
        if (unicodeToCp1251(c.unicode()) < 0)
            return false;
    return true;
}

// Paper positions are written with two decimals and a comma; anything else reads back as 0.
bool paperPosition(const QString &v)
{
    // "12,50" matches, while "12,5", "12.50" and "12,500" do not.
    static const QRegularExpression re(QStringLiteral("^\\d+,\\d\\d$"));
    return re.match(v).hasMatch();
}

// Indexes up to column 18 without bounds checks; this is reached only from the else-if branch
// taken once the 35-column count has passed. Each failed check adds its own error, so one line can
// report several.
void checkFieldLine(const QStringList &cols, const QString &where, QStringList *errors)
{
    bool ok = false;
    // Empty or non-numeric text leaves ok false and counts as out of range.
    const int pril = cols[0].toInt(&ok);
    if (!ok || pril < 0 || pril > 99)
        errors->append(where + QStringLiteral(": appendix number out of 0..99"));
    const int page = cols[2].toInt(&ok);
    if (!ok || page < 1)
        errors->append(where + QStringLiteral(": page must be 1 or more"));
    if (cols[3].size() > 3)
        errors->append(where + QStringLiteral(": line number longer than 3 characters"));
    if (cols[8].size() > 1)
        errors->append(where + QStringLiteral(": component kind longer than 1 character"));
    for (int c : {17, 18})
        if (!paperPosition(cols[c]))
            errors->append(where + QStringLiteral(": paper position must look like 12,50: ") + cols[c]);
}

} // namespace

QStringList readRecordLines(const QString &path, CodecFileKind kind, QStringList *errors)
{
    QStringList lines;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        errors->append(path + QStringLiteral(": cannot be read"));
        return lines;
    }
    const QString text = QString::fromUtf8(f.readAll());
    const int expected = expectedColumns(kind);
    // Splitting on '\n' and chopping a trailing '\r' accepts both LF and CRLF sources. i + 1
    // counts every physical line, comments and blanks included, so reported numbers match an
    // editor.
    const auto raw = text.split(QLatin1Char('\n'));
    for (int i = 0; i < raw.size(); ++i) {
        QString line = raw[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Comment detection is done on the trimmed text, so indented "//" lines are skipped too,
        // but kept lines are stored untrimmed.
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1String("//")))
            continue;
        const QString where = path + QLatin1Char(':') + QString::number(i + 1);
        if (!encodable(line))
            errors->append(where + QStringLiteral(": characters outside the Windows Cyrillic code page"));
        const QStringList cols = line.split(QLatin1Char('|'));
        if (expected > 0 && cols.size() != expected)
            errors->append(where + QStringLiteral(": %1 columns, expected %2").arg(cols.size()).arg(expected));
        else if (kind == CodecFileKind::Punkts && cols.size() < 5)
            errors->append(where + QStringLiteral(": an item line has at least 5 columns"));
        else if (kind == CodecFileKind::Fields || kind == CodecFileKind::DFields)
            checkFieldLine(cols, where, errors);
        // Appended even when errors were reported for it.
        lines.append(line);
    }
    return lines;
}

// Reads only the leading digits: "910_2025" gives 9, 91, 910 and stops at '_'. A name starting
// with a non-digit gives 0.
int formNumberOfFolder(const QString &folderName)
{
    int n = 0;
    for (QChar c : folderName) {
        if (!c.isDigit())
            break;
        n = n * 10 + c.digitValue();
    }
    return n;
}

} // namespace formia::formc
