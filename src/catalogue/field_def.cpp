/*
 * Converts field definitions between their in-memory form and the '|'-separated record lines of
 * the field definition files, and builds the cell identifiers that project files use for values.
 * parseFieldDef and fieldDefLine walk the same attributes in the same file order, so the two must
 * change together. Paper coordinates, the kind letter and multi-line texts are the only attributes
 * with their own conversions on the way in and out. isUnicodeValueField chooses per field whether
 * its values are written in UTF-8.
 */
#include "catalogue/field_def.h"

#include "catalogue/catalogue_lines.h"
#include "catalogue/record_fields.h"
#include "common/numbers.h"
#include "common/text.h"

#include <cmath>

namespace formia {

QChar kindLetter(FieldKind kind)
{
    // The enum's underlying value is the stored letter itself, so no table is needed. A Label is
    // value 0 and gives a null QChar; fieldDefLine writes an empty field in that case instead of
    // calling this.
    return QChar(static_cast<char16_t>(kind));
}

FieldKind fieldKindFromLetter(QChar letter)
{
    // A null QChar (empty "Ком" field) and a blank both mean a label without an input.
    if (letter.isNull() || letter.isSpace())
        return FieldKind::Label;
    // Upper-casing first makes 'n' load as Number. An unnamed letter such as 'X' is cast
    // unchanged, so it keeps its value and matches no enumerator.
    return static_cast<FieldKind>(letter.toUpper().unicode());
}

namespace {

// Paper coordinates are written with a comma; a dot does not parse (it reads as 0).
double readMillimetres(QStringView field)
{
    const QStringView t = field.trimmed();
    // A dot anywhere makes the value 0 before any parsing is tried, so "12.5" loads as 0.
    if (t.isEmpty() || t.contains(u'.'))
        return 0;
    // The plain-decimal reader's result is used when it accepts the text; otherwise the general
    // parse below is tried.
    if (double v = 0; readPlainDecimal(t, &v))
        return v;
    bool ok = false;
    const double v = t.toString().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

QString writeMillimetres(double v)
{
    // Non-finite values are written as 0 with two decimals, so what readMillimetres reads back is
    // always a number.
    return formatNumber(std::isfinite(v) ? v : 0, 2);
}

QString num(int v)
{
    return QString::number(v);
}

} // namespace

FieldDef parseFieldDef(QStringView rest)
{
    RecordFields f(rest);
    FieldDef d;
    d.lineKey = f.nextText();
    d.page = f.nextInt16();
    // Each next call takes the following field in file order, so no attribute can be read out of
    // turn. The line number keeps at most its first 3 characters.
    d.lineNo = f.next().left(3).toString();
    d.letter = f.nextText();
    d.label = restoreLineBreaks(f.nextText());
    d.labelX = f.nextInt16();
    d.labelY = f.nextInt16();
    const QStringView kindText = f.next();
    // Only the first character of the "Ком" field counts; an empty field becomes a Label.
    d.fieldKind = fieldKindFromLetter(kindText.isEmpty() ? QChar() : kindText[0]);
    d.inputX = f.nextInt16();
    d.inputY = f.nextInt16();
    d.length = f.nextInt16();
    d.decimals = f.nextUInt8();
    d.groupDigits = f.nextPlus();
    d.alignment = f.next().left(1).toString();
    d.percent = f.nextPlus();
    // The TAG number is cast unchecked, so an unnamed code such as 99 keeps its value.
    d.tag = fieldTag(f.nextInt16());
    d.paperX = readMillimetres(f.next());
    d.paperY = readMillimetres(f.next());
    d.printInCells = f.nextPlus();
    d.paperLength = f.nextInt16();
    d.bold = f.nextPlus();
    d.formula = f.nextText();
    d.columnDy = f.nextText();
    d.wrapSpec = f.nextText();
    d.inputWidth = f.nextInt16();
    d.labelWidth = f.nextInt16();
    d.predefined = restoreLineBreaks(f.nextText());
    d.perSheet = f.nextPlus();
    d.isColumn = f.nextPlus();
    d.hasTotal = f.nextPlus();
    d.st = f.nextInt();
    d.keepZeros = f.nextPlus();
    d.xmlTags = f.nextText();
    d.referenceBinding = f.nextText();
    return d;
}

QString fieldDefLine(FormKind kind, int appendix, const FieldDef &d)
{
    // The list follows parseFieldDef's order with the appendix number in front. Labels and
    // predefined values go through removeSeparators and oneLineText; parseFieldDef reverses the
    // line breaks with restoreLineBreaks.
    const QStringList fields{
        num(appendix),
        kind == FormKind::Additional ? d.lineKey : QString(),
        num(d.page),
        d.lineNo,
        d.letter,
        oneLineText(removeSeparators(d.label)),
        num(d.labelX),
        num(d.labelY),
        d.fieldKind == FieldKind::Label ? QString() : QString(kindLetter(d.fieldKind)),
        num(d.inputX),
        num(d.inputY),
        num(d.length),
        num(d.decimals),
        plus(d.groupDigits),
        d.alignment,
        plus(d.percent),
        num(tagNumber(d.tag)),
        writeMillimetres(d.paperX),
        writeMillimetres(d.paperY),
        plus(d.printInCells),
        num(d.paperLength),
        plus(d.bold),
        d.formula.trimmed(),
        d.columnDy.trimmed(),
        d.wrapSpec.trimmed(),
        num(d.inputWidth),
        num(d.labelWidth),
        oneLineText(removeSeparators(d.predefined)),
        plus(d.perSheet),
        plus(d.isColumn),
        plus(d.hasTotal),
        num(d.st),
        plus(d.keepZeros),
        d.xmlTags,
        d.referenceBinding,
    };
    // For a FormKind::Page the second field is always empty, whatever lineKey holds.
    return fields.join(QLatin1Char('|'));
}

QString defaultFieldDefTail()
{
    return QStringLiteral("||||0|0||0|0|0|0||||0|0,00|0,00||0|||||0|0|||||0|||");
}

bool isDefaultFieldDefLine(const QString &line)
{
    // The tail is built once and reused for every line checked.
    static const QString tail = defaultFieldDefTail();
    return line.endsWith(tail);
}

namespace {

// n with zeros in front to width digits (as QString::arg pads it).
void appendPadded(QString &out, int n, int width)
{
    // Negative numbers are left to QString::arg for padding and sign.
    if (n < 0) {
        out += QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
        return;
    }
    // Twelve places hold any non-negative int (at most 10 digits). The digits are collected lowest
    // first and appended in reverse.
    char digits[12];
    int len = 0;
    do {
        digits[len++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n);
    // Zeros are added only up to the width and nothing is cut: 7 with width 3 gives "007", and
    // 1234 gives "1234".
    for (int k = len; k < width; ++k)
        out += QLatin1Char('0');
    while (len)
        out += QLatin1Char(digits[--len]);
}

} // namespace

QString cellIdentifier(FormKind kind, int formN, int appendix, const FieldDef &f)
{
    // Written for every field at each save and load: built without format strings.
    QString id;
    id.reserve(16 + f.lineKey.size() + f.lineNo.size() + f.letter.size());
    // The form number is padded to 3 digits and the appendix to 2: form 100, appendix 0 gives
    // "100.00.".
    appendPadded(id, formN, 3);
    id += QLatin1Char('.');
    appendPadded(id, appendix, 2);
    id += QLatin1Char('.');
    if (kind == FormKind::Additional)
        id += f.lineKey;
    // A field without a line number is named by its tag, e.g. tag 2 gives "t002".
    if (f.lineNo.isEmpty()) {
        id += QLatin1Char('t');
        appendPadded(id, tagNumber(f.tag), 3);
    } else {
        id += f.lineNo;
    }
    id += QLatin1Char('_');
    // Without a letter and with a line number shorter than 3 characters, the page number stands
    // after "_": line "12" on page 3 gives "12_3".
    id += (!f.letter.isEmpty() || f.lineNo.size() == 3) ? f.letter : num(f.page);
    // The "d" goes in front last, so additional forms read like "d100.02.005/006g_C": key
    // "005/006", line "g", letter "C".
    if (kind == FormKind::Additional)
        id.prepend(QLatin1Char('d'));
    return id;
}

// Centred text, a text with a reference binding or a tag, and a per-sheet requisite are all left
// to CP1251.
bool isUnicodeValueField(const FieldDef &f)
{
    if (f.fieldKind == FieldKind::Text && f.referenceBinding.isEmpty() && f.tag == FieldTag::None &&
        f.alignment != QLatin1String("C"))
        return true;
    return !f.perSheet && isRequisite(f.tag);
}

} // namespace formia
