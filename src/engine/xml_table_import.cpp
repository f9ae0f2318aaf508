/*
 * Reads the values of one form from XML text by plain string scanning and stores them into a
 * FormState. scanXmlForm finds the form by its quoted "form_..._..." key and splits what follows
 * into sheet groups. Inside a group, Scanner walks sheets, then rows, then fields, and passes each
 * named value to a callback with its group and sheet numbers. importXml requires the form to be
 * empty from the target field on, then maps each value onto fields by their XML tag and converts
 * it with cellValue. Afterwards, it trims table columns, updates totals, renumbers and refills
 * values, in that order.
 */
#include "engine/xml_table_import.h"

#include "common/messages.h"
#include "common/numbers.h"
#include "engine/calculation.h"
#include "engine/engine_context.h"
#include "engine/form_state.h"
#include "engine/table_source.h"
#include "engine/table_transfer.h"
#include "engine/value_lists.h"

namespace formia {

namespace {

// The sheets of one group, with [from, to) of the text: bounded by the caller's range.
struct Scanner {
    // Every position used by the methods is an index into this text, and each search stays inside
    // its [from, to) range.
    const QString &t;
    // Called once per element that has a name; unnamed ones are dropped in row().
    const std::function<void(const XmlValue &)> &take;

    qsizetype find(QStringView what, qsizetype from, qsizetype to) const
    {
        if (from >= to)
            return -1;
        // Searching a view of [from, to) keeps a match from running past `to`; the found index is
        // turned back into a position in the whole text.
        const qsizetype i = QStringView(t).mid(from, to - from).indexOf(what);
        return i < 0 ? -1 : from + i;
    }

    // The end of a start tag beginning at `lt` ('>' outside quotes), -1 when unfinished.
    qsizetype tagEnd(qsizetype lt, qsizetype to) const
    {
        QChar quote;
        for (qsizetype i = lt + 1; i < to; ++i) {
            const QChar c = t[i];
            // Inside quotes only the matching quote counts, so a '>' in an attribute value does
            // not end the tag.
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                return i;
            }
        }
        return -1;
    }

    // A start tag of `name` ("<row", "<sheet"): the name must end there.
    qsizetype findTag(QStringView name, qsizetype from, qsizetype to) const
    {
        while (from < to) {
            const qsizetype i = find(name, from, to);
            if (i < 0)
                return -1;
            const qsizetype after = i + name.size();
            // The name must be followed by '>', '/' or a space, so searching "<row" does not stop
            // at "<rows".
            if (after < to && (t[after] == u'>' || t[after] == u'/' || t[after].isSpace()))
                return i;
            from = after;
        }
        return -1;
    }

    // The next element `open` ... `close` from *i with some content: [*begin, *end) is its content
    // and *i moves past it. False when there is none, or at an empty or unfinished one, which
    // ends the list.
    bool nextElement(QStringView open, QStringView close, qsizetype *i, qsizetype to, qsizetype *begin,
                     qsizetype *end) const
    {
        if (*i >= to)
            return false;
        const qsizetype at = findTag(open, *i, to);
        if (at < 0)
            return false;
        const qsizetype gt = tagEnd(at, to);
        // A self-closing tag such as <row/> has no content and ends the list.
        if (gt < 0 || t[gt - 1] == u'/')
            return false;
        // The content runs to the first following close tag, so an element of the same name nested
        // inside would end early.
        const qsizetype closeAt = find(close, gt + 1, to);
        // An element with only white space inside also ends the list, so nothing after it in this
        // range is read.
        if (closeAt < 0 || QStringView(t).mid(gt + 1, closeAt - gt - 1).trimmed().isEmpty())
            return false;
        *begin = gt + 1;
        *end = closeAt;
        *i = closeAt + close.size();
        return true;
    }

    // Elements of a row: the first quoted attribute names it, its text runs to the next "</".
    void row(qsizetype from, qsizetype to, int group, int sheet) const
    {
        qsizetype i = from;
        while (i < to) {
            const qsizetype lt = find(u"<", i, to);
            if (lt < 0)
                return;
            const qsizetype gt = tagEnd(lt, to);
            if (gt < 0)
                return;
            i = gt + 1;
            // Closing tags, processing instructions and comments or declarations are skipped;
            // their text is not taken as a value.
            if (lt + 1 < to && (t[lt + 1] == u'/' || t[lt + 1] == u'?' || t[lt + 1] == u'!'))
                continue;
            const QStringView tag = QStringView(t).mid(lt, gt - lt + 1);
            // The name is the first quoted value in the tag, whichever quote character comes
            // first.
            const qsizetype q =
                tag.indexOf(u'"') >= 0 && (tag.indexOf(u'\'') < 0 || tag.indexOf(u'"') < tag.indexOf(u'\''))
                    ? tag.indexOf(u'"')
                    : tag.indexOf(u'\'');
            XmlValue v;
            v.group = group;
            v.sheet = sheet;
            if (q >= 0) {
                const qsizetype q2 = tag.indexOf(tag[q], q + 1);
                // An unclosed quote ends the row without taking this element.
                if (q2 < 0)
                    return;
                v.name = decodeXmlEntities(tag.mid(q + 1, q2 - q - 1));
            }
            // A self-closing element keeps an empty value; otherwise, the text runs to the next
            // "</", whatever tag that closes.
            if (!tag.endsWith(u"/>")) {
                const qsizetype close = find(u"</", i, to);
                if (close < 0)
                    return; // an element without its end: the row is incomplete
                v.value = decodeXmlEntities(QStringView(t).mid(i, close - i));
                const qsizetype closeEnd = find(u">", close, to);
                i = closeEnd < 0 ? to : closeEnd + 1;
            }
            if (!v.name.isEmpty())
                take(v);
        }
    }

    void sheetContent(qsizetype from, qsizetype to, int group, int sheet) const
    {
        // The first "<row" decides the layout of the whole sheet.
        if (findTag(u"<row", from, to) < 0) {
            row(from, to, group, sheet); // a sheet of plain fields is one row
            return;
        }
        qsizetype i = from, begin = 0, end = 0;
        while (nextElement(u"<row", u"</row>", &i, to, &begin, &end)) // an empty row ends the sheet
            row(begin, end, group, sheet);
    }

    void groupContent(qsizetype from, qsizetype to, int group) const
    {
        int sheet = 0;
        qsizetype i = from, begin = 0, end = 0;
        while (nextElement(u"<sheet", u"</sheet>", &i, to, &begin, &end)) // an empty sheet ends the group
            sheetContent(begin, end, group, ++sheet);
    }
};

bool holdsListValues(const FieldValue &v)
{
    // Any non-empty entry counts, including the leading placeholder slot.
    for (const QString &s : v.values)
        if (!s.isEmpty())
            return true;
    return false;
}

// A value of the file as the cell holds it.
QString cellValue(const FieldDef &f, QString v)
{
    switch (f.fieldKind) {
    case FieldKind::Check:
    case FieldKind::Marks:
        // Check marks are stored as "-1" when set and as empty text when not.
        return v == QLatin1String("true") || v == QLatin1String("1") || v == QLatin1String("-1") ? QStringLiteral("-1")
                                                                                                 : QString();
    // An unreadable date becomes empty instead of being stored as text.
    case FieldKind::Date: return parseDate(v.trimmed()).isValid() ? v.trimmed() : QString();
    case FieldKind::Number:
        // A one-character XML boolean becomes "1" for "true" and empty for anything else.
        if (f.tag == FieldTag::XmlBoolean && f.length == 1)
            v = v == QLatin1String("true") ? QStringLiteral("1") : QString();
        // Fields with decimals get ',' as the separator: "12.50" becomes "12,50".
        if (f.decimals > 0)
            v.replace(u'.', u',');
        // A plain zero is stored as empty, except in VAT-rate fields, where 0 is a rate of its
        // own.
        if (f.tag != FieldTag::VatRate && v.trimmed() == QLatin1String("0"))
            v.clear();
        return v;
    default: return v;
    }
}

} // namespace

QString decodeXmlEntities(QStringView text)
{
    // Text with no '&' is returned as it is, without being scanned.
    if (!text.contains(u'&'))
        return text.toString();
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c != u'&') {
            out += c;
            ++i;
            continue;
        }
        const qsizetype semi = text.indexOf(u';', i);
        // A '&' with no ';' within 12 characters is kept literally, which bounds how far one
        // reference is read.
        if (semi < 0 || semi - i > 12) {
            out += c;
            ++i;
            continue;
        }
        const QStringView name = text.mid(i + 1, semi - i - 1);
        QString decoded;
        if (name == u"amp")
            decoded = QStringLiteral("&");
        else if (name == u"lt")
            decoded = QStringLiteral("<");
        else if (name == u"gt")
            decoded = QStringLiteral(">");
        else if (name == u"quot")
            decoded = QStringLiteral("\"");
        else if (name == u"apos")
            decoded = QStringLiteral("'");
        else if (name.startsWith(u'#')) {
            bool ok = false;
            // "&#x41;" is read in hex and "&#65;" in decimal; both give 'A'.
            const uint code = name.startsWith(u"#x") || name.startsWith(u"#X") ? name.mid(2).toUInt(&ok, 16)
                                                                               : name.mid(1).toUInt(&ok, 10);
            // Zero, values above the Unicode range and surrogate halves are rejected and left as
            // written.
            if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
                const char32_t ch = code;
                decoded = QString::fromUcs4(&ch, 1);
            }
        }
        // Unknown names and rejected numbers keep the '&' and continue one character later, so the
        // rest is copied unchanged.
        if (decoded.isNull()) {
            out += c;
            ++i;
            continue;
        }
        out += decoded;
        // Decoding is a single pass: "&amp;lt;" becomes "&lt;", not "<".
        i = semi + 1;
    }
    return out;
}

bool scanXmlForm(const QString &text, int declaration, int appendix, const std::function<void(const XmlValue &)> &take)
{
    const QString key = QStringLiteral("\"form_") + threeDigits(declaration) + QLatin1Char('_') + twoDigits(appendix) +
                        QLatin1Char('"');
    const qsizetype at = text.indexOf(key);
    // False means this form is not in the text at all; importXml reports it as FormNotFound.
    if (at < 0)
        return false;
    Scanner s{text, take};
    // Starting one character before the key makes the key's own quotes read as a quoted pair, so
    // the scan finds the '>' that ends the form's tag.
    const qsizetype gt = s.tagEnd(at - 1, text.size());
    // A form tag that never closes is still reported as found, with nothing passed to the
    // callback.
    if (gt < 0)
        return true;
    qsizetype end = text.indexOf(QStringLiteral("</form>"), gt + 1);
    if (end < 0)
        end = text.size();
    int group = 0;
    qsizetype i = gt + 1;
    while (i < end) {
        qsizetype close = s.find(u"</sheetGroup>", i, end);
        const qsizetype groupEnd = close < 0 ? end : close;
        s.groupContent(i, groupEnd, ++group);
        if (close < 0)
            break;
        // 13 is the length of "</sheetGroup>", so the scan goes on right after it; groups are
        // numbered from 1.
        i = close + 13;
    }
    return true;
}

bool xmlImportFormEmpty(const FormState &form, int target)
{
    const auto &list = form.fields();
    // A negative target is treated as the first field.
    for (int pos = std::max(target, 0); pos < static_cast<int>(list.size()); ++pos)
        if (form.ownsField(list[pos]) && list[pos].perSheet && holdsListValues(form.valueAt(pos)))
            return false;
    return true;
}

int xmlImportTarget(const FormState &form, int focusedInput)
{
    const int target = findTransferColumn(form, TransferUse::Import, focusedInput);
    // Falls back to the first field, or to -1 when the form has no fields.
    return target >= 0 ? target : (form.fields().empty() ? -1 : 0);
}

XmlImportOutcome importXml(FormState &form, int target, const QByteArray &bytes, int *stored)
{
    if (stored)
        *stored = 0;
    // The emptiness check comes before the additional-form check, so a filled additional form is
    // reported as not empty.
    if (!xmlImportFormEmpty(form, target)) {
        showInformation(QStringLiteral("Для импорта из XML форма должна быть пустой."),
                        QStringLiteral("Форма не пуста"));
        return XmlImportOutcome::NotEmpty;
    }
    if (form.id.isAdditional()) {
        showInformation(QStringLiteral("Импорт из XML в доп. формы пока не поддерживается."),
                        QStringLiteral("Информация"));
        return XmlImportOutcome::AdditionalForm;
    }
    const auto &list = form.fields();
    auto &values = form.values();
    FormCounters *counters = form.counters();
    // For declarations below 10, except appendices 3 and 9, a field matches a value from any
    // sheet; otherwise, its page must equal the sheet number.
    const bool anyPage = form.id.declaration < 10 && form.id.appendix != 3 && form.id.appendix != 9;
    const QString text = decodeSourceText(bytes);
    int count = 0;
    const bool found = scanXmlForm(text, form.id.declaration, form.id.appendix, [&](const XmlValue &x) {
        // Each value is offered to every field from the target on, so a value that matches several
        // fields is stored in each and counted each time.
        for (int pos = std::max(target, 0); pos < static_cast<int>(list.size()); ++pos) {
            const FieldDef &f = list[pos];
            if (!form.ownsField(f) || f.fieldKind == FieldKind::Label || (!anyPage && f.page != x.sheet))
                continue;
            const qsizetype slash = f.xmlTags.indexOf(u'/');
            // A field matches on its whole tag text or on the part after its first '/'.
            if (f.xmlTags != x.name && !(slash >= 0 && QStringView(f.xmlTags).mid(slash + 1) == x.name))
                continue;
            const QString value = cellValue(f, x.value);
            FieldValue &v = values[pos];
            if (f.perSheet) {
                // A placeholder empty entry comes first, so the sheet values start at index 1 of
                // the list.
                if (v.values.isEmpty())
                    v.values << QString();
                v.values << value;
            } else if (v.value.compare(value, Qt::CaseInsensitive) != 0) {
                // The export writes texts in capitals: a value that differs only so is the same.
                v.value = value;
            }
            // Empty converted values are stored but not counted.
            if (!value.isEmpty()) {
                ++count;
                if (counters)
                    ++counters->filledOwn;
            }
        }
    });
    // Values already stored by the callback stay in the form when the key is missing, but a
    // missing key means the callback never ran.
    if (!found)
        return XmlImportOutcome::FormNotFound;
    for (int pos = std::max(target, 0); pos < static_cast<int>(list.size()); ++pos) {
        const FieldDef &f = list[pos];
        if (!form.ownsField(f) || !isTableColumn(f))
            continue;
        FieldValue &v = values[pos];
        // Trailing empty entries are dropped, but at least one entry is kept.
        while (v.values.size() > 1 && v.values.last().isEmpty())
            v.values.removeLast();
        // Column totals are recalculated for table columns that have one, except numbering
        // columns.
        if (f.hasTotal && !isNumberingLabel(f.label))
            updateColumnTotal(form, FieldId{form.id, pos}, 1, true);
    }
    // Renumbering and filling values run after totals, once all values are in place.
    renumberTable(form, true);
    fillValues(form, true);
    form.changed = true;
    if (stored)
        *stored = count;
    return XmlImportOutcome::Imported;
}

} // namespace formia
