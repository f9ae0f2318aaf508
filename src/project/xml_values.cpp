/*
 * Turns stored cell text into the text the XML export writes, and works out how many sheets and
 * table lines a form's stored values span. formatXmlValue chooses a branch by field kind and then
 * by TAG, and falls through to a text rule that changes some characters, upper-cases most fields
 * and escapes the result. formSheetLayout takes the table line count from the catalogue and value
 * counts from the stored lists of per-sheet fields, then sheetCount combines them.
 */
#include "project/xml_values.h"

#include "catalogue/catalogue.h"
#include "common/numbers.h"
#include "engine/engine_context.h"
#include "project/check_form_ref.h"

#include <algorithm>
#include <cmath>

namespace formia {

namespace {

bool keepsDigits(const FieldDef &f)
{
    // Fields with these tags, or with a referenceBinding containing "/", are not turned into whole
    // numbers by formatXmlValue.
    static const FieldTag tags[] = {FieldTag::Rnn,
                                    FieldTag::SheetValueCount,
                                    FieldTag::VatRate,
                                    FieldTag::XmlBoolean,
                                    FieldTag::IinBin,
                                    FieldTag::RequisiteRnn,
                                    FieldTag::RequisiteRepresentativeRnn,
                                    FieldTag::RequisiteIinBin};
    return std::find(std::begin(tags), std::end(tags), f.tag) != std::end(tags) || f.referenceBinding.contains(u'/');
}

QString wholeNumber(const QString &text)
{
    QString t = text;
    t.remove(u' ');
    bool ok = false;
    // Spaces are removed first, so "1 234 567" parses. toLongLong is tried when toInt fails, which
    // covers values beyond int. Zero and unparsable text give empty text, so "0" is written as
    // nothing.
    qint64 v = t.toInt(&ok);
    if (!ok)
        v = t.toLongLong(&ok);
    if (!ok || v == 0)
        return {};
    return QString::number(v);
}

QString dateText(const QString &value)
{
    QString v = value.trimmed();
    // For a two-digit year "dd.mm.yy", years below 50 get "20" and the others "19": "01.02.49"
    // becomes "01.02.2049" and "01.02.50" becomes "01.02.1950". A date that still does not parse
    // is written as the trimmed text.
    if (v.size() == 8 && v[2] == u'.' && v[5] == u'.') {
        const int yy = v.right(2).toInt();
        v.insert(6, yy < 50 ? QStringLiteral("20") : QStringLiteral("19"));
    }
    const QDate d = parseDate(v);
    return d.isValid() ? formatDate(d) : v;
}

bool isNumberingLabel(const QString &label)
{
    QString l = label;
    // A label counts as a numbering column when it is "№" once carriage returns and line feeds are
    // removed and it is trimmed.
    l.remove(u'\r').remove(u'\n');
    return l.trimmed() == u"№";
}

} // namespace

QString escapeXmlText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (u == u'&')
            out += QStringLiteral("&amp;");
        else if (u == u'<')
            out += QStringLiteral("&lt;");
        else if (u == u'>')
            out += QStringLiteral("&gt;");
        else if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF)
            continue;
        else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (c.isSurrogate())
            continue;
        else
            out += c;
    }
    return out;
}

QString formatXmlValue(const FieldDef &f, const QString &value, const XmlFormatOptions &options)
{
    const bool efno = options.dialect == XmlDialect::Efno;
    const FieldKind kind = f.fieldKind;
    QString v = value;
    if (kind == FieldKind::Check || kind == FieldKind::Marks) {
        // Any non-empty text other than "0" counts as on. EFNO writes 1 or 0, the other dialects
        // true or false.
        const bool on = !v.isEmpty() && v != u"0";
        return efno ? (on ? QStringLiteral("1") : QStringLiteral("0"))
                    : (on ? QStringLiteral("true") : QStringLiteral("false"));
    }
    if (kind == FieldKind::Date)
        return escapeXmlText(dateText(v));
    if (kind == FieldKind::Number) {
        // For these one-character flags only the exact text "1" counts as set; anything else,
        // including empty text, gives 0 or false.
        if (f.tag == FieldTag::XmlOneOrZero && f.length == 1)
            return v == u"1" ? QStringLiteral("1") : QStringLiteral("0");
        if (f.tag == FieldTag::XmlBoolean && f.length == 1)
            return v == u"1" ? QStringLiteral("true") : QStringLiteral("false");
        if (f.tag == FieldTag::XmlCustomsCode)
            return escapeXmlText(v.remove(u' '));
        if (f.tag == FieldTag::XmlRoundedTotal) {
            if (v.trimmed().isEmpty())
                return {};
            // The value is rounded to the nearest integer, with halves going away from zero
            // (llround), so "2,5" is written as 3; blank text gives empty text.
            return QString::number(std::llround(parseNumber(v)));
        }
        if ((f.tag == FieldTag::XmlEmptyAsZero || f.tag == FieldTag::VatRate) && v.trimmed().isEmpty())
            return QStringLiteral("0");
        // Outside EFNO, p_month is padded to two digits ("3" becomes "03"). p_month1 is written as
        // the Russian month name, and as empty text outside 1 to 12.
        if (!efno && f.tag == FieldTag::Month && f.xmlTags == u"p_month" && !v.trimmed().isEmpty())
            return escapeXmlText(v.trimmed().rightJustified(2, u'0'));
        if (!efno && f.tag == FieldTag::Month && f.xmlTags == u"p_month1" && !v.trimmed().isEmpty()) {
            static const char16_t *const months[] = {u"январь",   u"февраль", u"март",   u"апрель",
                                                     u"май",      u"июнь",    u"июль",   u"август",
                                                     u"сентябрь", u"октябрь", u"ноябрь", u"декабрь"};
            const int m = v.trimmed().toInt();
            return m >= 1 && m <= 12 ? QString::fromUtf16(months[m - 1]) : QString();
        }
        // Commas become points. EFNO strips trailing zeros after a point, so "12,500" becomes
        // "12.5" and "12,00" becomes "12". Other dialects write empty text as "0". The point then
        // becomes the session separator unless dotDecimal is set or the TAG is XmlDotDecimal.
        if (f.decimals > 0) {
            v.remove(u' ');
            v.replace(u',', u'.');
            if (efno && v.contains(u'.')) {
                while (v.endsWith(u'0'))
                    v.chop(1);
                if (v.endsWith(u'.'))
                    v.chop(1);
            }
            if (!efno && v.isEmpty())
                v = QStringLiteral("0");
            if (f.tag != FieldTag::XmlDotDecimal && !options.dotDecimal)
                v.replace(u'.', options.decimalSeparator);
            return escapeXmlText(v);
        }
        // Number fields that keep their digits go on: right-aligned ones are escaped as they are,
        // and the rest fall through to the text rule.
        if (!keepsDigits(f))
            return wholeNumber(v);
        if (f.alignment == u"R")
            return escapeXmlText(v);
    }
    // Text: upper case except sheet fields, hand-kept requisites and reference-table values.
    v.replace(u'№', u'N');
    const bool requisite = isRequisite(f.tag);
    if (!f.perSheet && !(requisite && options.requisitesByHand) && f.referenceBinding.isEmpty())
        v = v.toUpper();
    v.replace(u'\'', u'"');
    v.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return escapeXmlText(v);
}

int sheetCount(int lines, int linesPerSheet, int sheetValues)
{
    int tableSheets = 0;
    // Rounding up: 25 lines at 10 per sheet need 3 sheets. With 0 lines per sheet, all lines fit
    // on one sheet.
    if (lines > 0)
        tableSheets = linesPerSheet > 0 ? (lines + linesPerSheet - 1) / linesPerSheet : 1;
    // For example, 3 table sheets and sheetValues 4 give 4 sheets.
    return std::max({1, tableSheets, sheetValues});
}

SheetLayout formSheetLayout(const EngineContext &context, const FormRef &form)
{
    const Catalogue &catalogue = context.cat();
    SheetLayout layout;
    const FormKind kind = form.id().kind;
    // If several records match, the last one's table line count wins.
    if (form.isAdditional()) {
        for (const AdditionalForm &d : catalogue.additionalForms(form.declaration))
            if (d.appendix == form.appendix && d.lineList == form.lineList)
                layout.linesPerSheet = d.tableLines;
    } else {
        const int i = catalogue.appendixIndex(form.declaration, form.appendix);
        if (i >= 0)
            layout.linesPerSheet = catalogue.appendices(form.declaration)[i].tableLines;
    }
    int sheetValues = 0;
    const auto &list = catalogue.fieldDefs(kind, form.declaration, form.appendix);
    for (int pos = 0; pos < int(list.size()); ++pos) {
        const FieldDef &f = list[size_t(pos)];
        if (!f.perSheet || isNumberingLabel(f.label))
            continue;
        // For additional forms, a field counts only if its lineKey contains the form's lineList.
        if (kind == FormKind::Additional && !f.lineKey.contains(form.lineList))
            continue;
        // The count is the stored list's size less one, and never below zero: a list of 4 values
        // gives 3.
        const int count =
            std::max<int>(0, int(context.values.get(kind, form.declaration, form.appendix, pos).values.size()) - 1);
        // Column fields set the table line count. Other per-sheet fields set the sheet count,
        // unless they have a formula or a predefined value.
        if (f.isColumn) {
            layout.lines = std::max(layout.lines, count);
            continue;
        }
        if (!f.formula.isEmpty() || !f.predefined.isEmpty())
            continue;
        sheetValues = std::max(sheetValues, count);
    }
    layout.sheets = sheetCount(layout.lines, layout.linesPerSheet, sheetValues);
    return layout;
}

} // namespace formia
