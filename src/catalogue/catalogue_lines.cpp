/*
 * Converts each catalogue record type to and from one "|"-separated text line. Each parse function
 * walks the line with a RecordFields cursor, taking columns in a fixed order with a default for
 * each numeric column. Each writer emits the same columns in the same order through join, so a
 * record that is written and read back keeps its column positions. Multi-line texts are flattened
 * with oneLineText on writing and rebuilt with restoreLineBreaks on reading.
 */
#include "catalogue/catalogue_lines.h"

#include "catalogue/record_fields.h"
#include "common/text.h"

#include <QStringList>

#include <algorithm>

namespace formia {

namespace {

QString join(const QStringList &fields)
{
    return fields.join(QLatin1Char('|'));
}

// The cast to int32 before printing writes 0xFFFFFF as 16777215, but a value with the top bit set,
// such as 0x80000005, as -2147483643.
QString colour(std::uint32_t c)
{
    // Colours are signed 32-bit numbers in the files (system colours are negative).
    return QString::number(static_cast<std::int32_t>(c));
}

// Column of "GLinesKol[/GLinesKol2]": the second value only when it is given and differs.
QString linesColumn(std::int16_t first, std::int16_t second)
{
    // First 20 and second 25 give "20/25"; a second of 0, of -3 or of 20 gives just "20".
    QString s = QString::number(first);
    if (second > 0 && second != first)
        s += QLatin1Char('/') + QString::number(second);
    return s;
}

void readLinesColumn(QStringView column, std::int16_t *first, std::int16_t *second)
{
    // The slash is turned into the field separator so RecordFields can split "20/25" into 20 and
    // 25. A column without a slash has no second field, the parse fails and second copies first,
    // so "20" reads back as 20 and 20. A second value beyond int16 is clamped, so 40000 becomes
    // 32767.
    const QString both = column.toString().replace(QLatin1Char('/'), QLatin1Char('|'));
    RecordFields f(both);
    *first = f.nextInt16(0);
    const QStringView s = f.next();
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    *second = ok ? static_cast<std::int16_t>(std::clamp(v, -32768, 32767)) : *first;
}

} // namespace

QString oneLineText(const QString &text)
{
    QString out = text;
    // CR LF must be replaced before lone CR and LF, otherwise one CR LF break would become "@@".
    out.replace(QLatin1String("\r\n"), QLatin1String("@"));
    out.replace(QLatin1Char('\r'), QLatin1Char('@'));
    out.replace(QLatin1Char('\n'), QLatin1Char('@'));
    return out;
}

DeclarationGroup parseGroupLine(const QString &line)
{
    RecordFields f(line);
    DeclarationGroup g;
    g.groupNumber = f.nextInt(0);
    g.name = f.nextText();
    g.info = restoreLineBreaks(f.nextText());
    return g;
}

QString groupLine(const DeclarationGroup &g)
{
    return join(
        {QString::number(g.groupNumber), removeSeparators(g.name).trimmed(), oneLineText(removeSeparators(g.info))});
}

Declaration parseDeclarationLine(const QString &line)
{
    RecordFields f(line);
    Declaration d;
    d.groupNumber = f.nextInt16(0);
    const int n = f.nextInt(0);
    // -1 or 70000 both become 65535 rather than wrapping to a smaller, valid-looking form number.
    d.number = static_cast<std::uint16_t>(n < 0 || n > 65535 ? 65535 : n); // out of range stays out of range
    // The defaults equal the Declaration struct's initial colours, so a line cut short before the
    // colour columns keeps those colours.
    d.darkColour = static_cast<std::uint32_t>(f.nextInt(0));
    d.lightColour = static_cast<std::uint32_t>(f.nextInt(0xFFFFFF));
    d.selectionColour = static_cast<std::uint32_t>(f.nextInt(0xC0C0C0));
    d.appendixCount = f.nextInt16(0);
    d.calculationNumber = f.nextInt16(0);
    d.name = f.nextText();
    d.info = restoreLineBreaks(f.nextText());
    d.loadCount = f.nextInt(0);
    d.version = f.nextInt(0);
    return d;
}

QString declarationLine(const Declaration &d)
{
    // The eleven columns follow the order in which parseDeclarationLine reads them; any change
    // must be made in both places.
    return join({QString::number(d.groupNumber), QString::number(d.number), colour(d.darkColour), colour(d.lightColour),
                 colour(d.selectionColour), QString::number(d.appendixCount), QString::number(d.calculationNumber),
                 removeSeparators(d.name).trimmed(), oneLineText(removeSeparators(d.info)),
                 QString::number(d.loadCount), QString::number(d.version)});
}

Appendix parseAppendixLine(const QString &line)
{
    RecordFields f(line);
    Appendix p;
    p.appendix = f.nextInt16(0);
    p.pageCount = f.nextInt16(0);
    p.orientation = f.nextUInt16(0);
    // The lines column is a single field that may hold "first/second"; readLinesColumn splits it
    // without moving the columns after it.
    readLinesColumn(f.next(), &p.tableLines, &p.tableLinesNext);
    p.printLineSpacing = f.nextText();
    p.fitColumns = f.nextPlus();
    p.pageWidths = f.nextText();
    p.pageHeights = f.nextText();
    p.name = restoreLineBreaks(f.nextText());
    p.info = restoreLineBreaks(f.nextText());
    // Only "+" means disabled; an empty or missing column reads as enabled, matching the struct's
    // default of true.
    p.enableColumnDy = f.next() != u"+"; // the one inverted column
    p.copyDx = f.nextText();
    p.copyDy = f.nextText();
    p.blankDx = f.nextText();
    p.blankDy = f.nextText();
    p.childAppendix = f.nextPlus();
    p.checkIf = f.nextText();
    p.checkThen = f.nextText();
    p.checkElse = restoreLineBreaks(f.nextText());
    p.imageHeight = f.nextText();
    p.formId = f.nextText();
    p.notReady = f.nextPlus();
    p.sourceForm = f.nextText();
    p.notTableForm = f.nextPlus();
    return p;
}

QString appendixLine(const Appendix &p)
{
    return join({QString::number(p.appendix),
                 QString::number(p.pageCount),
                 QString::number(p.orientation),
                 linesColumn(p.tableLines, p.tableLinesNext),
                 p.printLineSpacing,
                 plus(p.fitColumns),
                 p.pageWidths.trimmed(),
                 p.pageHeights.trimmed(),
                 oneLineText(p.name.trimmed()),
                 oneLineText(p.info),
                 plus(!p.enableColumnDy),
                 p.copyDx,
                 p.copyDy,
                 p.blankDx,
                 p.blankDy,
                 plus(p.childAppendix),
                 p.checkIf,
                 p.checkThen,
                 oneLineText(p.checkElse),
                 p.imageHeight.trimmed(),
                 p.formId,
                 plus(p.notReady),
                 p.sourceForm,
                 plus(p.notTableForm)});
}

AdditionalForm parseAdditionalFormLine(const QString &line)
{
    RecordFields f(line);
    AdditionalForm d;
    d.appendix = f.nextInt16(0);
    d.pageCount = f.nextInt16(0);
    d.orientation = f.nextUInt16(0);
    d.lineList = f.nextText();
    // Unlike the appendix column, this flag is not inverted: any non-empty column reads as true.
    d.enableColumnDy = !f.next().isEmpty();
    readLinesColumn(f.next(), &d.tableLines, &d.tableLinesNext);
    d.firstLineNo = f.nextInt16(0);
    d.printLineSpacing = f.nextText();
    d.fitColumns = f.nextPlus();
    d.pageWidths = f.nextText();
    d.pageHeights = f.nextText();
    d.copyDx = f.nextText();
    d.copyDy = f.nextText();
    d.blankDx = f.nextText();
    d.blankDy = f.nextText();
    d.formId = f.nextText();
    d.checkIf = f.nextText();
    d.checkThen = f.nextText();
    d.checkElse = restoreLineBreaks(f.nextText());
    d.pageIds = f.nextText();
    d.monthLineNo = f.nextText();
    d.titledAsAppendix = f.nextPlus();
    return d;
}

QString additionalFormLine(const AdditionalForm &d)
{
    return join({QString::number(d.appendix),
                 QString::number(d.pageCount),
                 QString::number(d.orientation),
                 d.lineList,
                 plus(d.enableColumnDy),
                 linesColumn(d.tableLines, d.tableLinesNext),
                 QString::number(d.firstLineNo),
                 d.printLineSpacing,
                 plus(d.fitColumns),
                 d.pageWidths.trimmed(),
                 d.pageHeights.trimmed(),
                 d.copyDx,
                 d.copyDy,
                 d.blankDx,
                 d.blankDy,
                 d.formId,
                 d.checkIf,
                 d.checkThen,
                 oneLineText(d.checkElse),
                 d.pageIds,
                 d.monthLineNo,
                 plus(d.titledAsAppendix)});
}

Item parseItemLine(const QString &line, int *appendix)
{
    RecordFields f(line);
    Item p;
    *appendix = f.nextInt(0);
    p.ownerKey = f.nextText();
    p.lineNo = f.nextText();
    p.name = f.nextText();
    // Info must stay the last column, since it takes everything left on the line, separators
    // included.
    p.info = restoreLineBreaks(f.rest().toString()); // the rest of the line, "|" included
    return p;
}

QString itemLine(int appendix, const Item &p)
{
    // Info is written last so any "|" inside it is read back as part of info by parseItemLine.
    return join({QString::number(appendix), p.ownerKey, p.lineNo, p.name.trimmed(), oneLineText(p.info.trimmed())});
}

bool parseCodeSectionLine(const QString &line, CodeSection *r)
{
    // An empty or whitespace-only line returns false and leaves *r unchanged.
    if (line.trimmed().isEmpty())
        return false;
    RecordFields f(line);
    r->number = f.nextText();
    r->firstArticle = f.nextText();
    r->lastArticle = f.nextText();
    r->name = f.nextText();
    return true;
}

} // namespace formia
