/*
 * Turns the texts cells hold into what inputs show: numbers are read with "," or "." as decimal
 * mark and blanks ignored, totals are formatted, digits grouped by threes, zeros hidden in number
 * fields and whole numbers zero-padded. displayText builds on cellNumber and groupDigits.
 * totalInputText uses sheetMonth to pick one month's part of a "|"-joined total before it is
 * shown. shownIndex gives the list entry an input shows, and storedShown reads that entry.
 */
#include "engine/cell_display.h"

#include "common/numbers.h"
#include "engine/engine_context.h"
#include "engine/form_state.h"
#include "engine/value_lists.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <utility>

namespace formia {

QString withoutSpaces(QString s)
{
    // Most texts have no blank: they are handed back without a copy.
    for (const QChar c : std::as_const(s))
        if (c == u' ' || c == QChar(0x00A0)) {
            // One blank is enough to strip both kinds from the whole text, and the loop is left at
            // once because it ranges over the string being changed.
            s.remove(QLatin1Char(' '));
            s.remove(QChar(0x00A0));
            return s;
        }
    return s;
}

double cellNumber(const QString &text)
{
    // Totals read every entry of a column at each change: the common forms ("-1234,56") are
    // read without copies. A mantissa below 2^53 over an exact power of ten divides to the
    // correctly rounded value, the same as the general reader gives.
    {
        static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        // Only significant digits are counted, since leading zeros leave mantissa and digits at 0.
        // So "0,0012" ends with mantissa 12, digits 2 and decimals 4, giving 12 / 1e4.
        std::uint64_t mantissa = 0;
        int digits = 0, decimals = 0;
        bool negative = false, point = false, simple = true;
        for (qsizetype i = 0; i < text.size() && simple; ++i) {
            const char16_t c = text[i].unicode();
            if (c >= u'0' && c <= u'9') {
                mantissa = mantissa * 10 + (c - u'0');
                if (mantissa || digits)
                    ++digits;
                if (point)
                    ++decimals;
                // Fifteen digits keep the mantissa below 10^15, where every whole number is exact
                // in a double.
                simple = digits <= 15;
            } else if (c == u' ' || c == 0x00A0) {
                continue;
            } else if (c == u'-' && !negative && mantissa == 0 && !point && digits == 0) {
                negative = true;
            } else if ((c == u',' || c == u'.') && !point) {
                point = true;
            } else {
                simple = false;
            }
        }
        // The bound keeps the index inside kPow10. For example, "-1 234,56" gives mantissa 123456
        // and decimals 2, so -1234.56, and an empty text gives 0.
        if (simple && decimals <= 22) {
            const double v = static_cast<double>(mantissa) / kPow10[decimals];
            return negative ? -v : v;
        }
    }
    QString t = text;
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    bool ok = false;
    const double v = parseNumber(t, &ok);
    return ok ? v : 0.0;
}

QString totalText(double value)
{
    if (value == 0.0)
        return {};
    return formatSignificant(value, 15, u',');
}

QString groupDigits(const QString &number)
{
    QString t = withoutSpaces(number);
    bool negative = t.startsWith(QLatin1Char('-'));
    if (negative)
        t.remove(0, 1);
    // Only "," marks the fraction, and everything before it is grouped.
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    QString intPart = comma < 0 ? t : t.left(comma);
    const QString rest = comma < 0 ? QString() : t.mid(comma);
    QString grouped;
    for (qsizetype i = 0; i < intPart.size(); ++i) {
        // A space goes where the digits still to come are a multiple of three. "1234567" (size 7)
        // gets spaces before index 1 and index 4, giving "1 234 567".
        if (i > 0 && (intPart.size() - i) % 3 == 0)
            grouped += QLatin1Char(' ');
        grouped += intPart[i];
    }
    return (negative ? QStringLiteral("- ") : QString()) + grouped + rest;
}

QString displayText(const FieldDef &f, const QString &value)
{
    if (f.fieldKind != FieldKind::Number)
        return value;
    if (value.isEmpty())
        return value;
    if (f.tag != FieldTag::VatRate && cellNumber(value) == 0)
        return {};
    return f.groupDigits ? groupDigits(value) : value;
}

int sheetMonth(const ValueStore::List &list, int monthField, int sheet)
{
    int sum = 0;
    for (int k = 1; k <= 3; ++k) {
        if (monthField + k >= static_cast<int>(list.size()))
            return 0;
        bool ok = false;
        // A checked box holds "-1", as clickCheck stores it. With only the k-th of the three boxes
        // after the month field checked, the sum is -k and the month is k.
        const int v = valueEntry(list[monthField + k], sheet).toInt(&ok);
        sum += (ok ? v : 0) * k;
    }
    const int m = -sum;
    // A sum outside -3..-1, as with no box checked, gives 0.
    return m >= 1 && m <= 3 ? m : 0;
}

QString totalInputText(const FormState &form, const FieldDef &f, const FieldValue &v)
{
    const QString total = valueEntry(v, 0);
    // A "|" marks a total kept per month. "100|200|300" on a sheet of month 2 shows "200", and
    // with no month known nothing is shown.
    if (total.contains(QLatin1Char('|'))) {
        const ValueStore::List *values = form.context.values.list(form.id);
        const int m = form.monthField >= 0 && values ? sheetMonth(*values, form.monthField, form.sheetNo) : 0;
        if (m == 0)
            return {};
        return displayText(f, groupDigits(total.section(QLatin1Char('|'), m - 1, m - 1)));
    }
    // A plain total is grouped but not put through displayText, so a stored "0" still shows.
    return total.isEmpty() ? QString() : groupDigits(total);
}

// The index of the entry an input shows (-1 for a plain field).
int shownIndex(const FormState &form, const InputControl &in, const FieldDef &f)
{
    if (isTableColumn(f))
        return (form.sheetNo - 1) * form.linesPerSheet + in.line;
    if (f.perSheet)
        return form.sheetNo;
    return -1;
}

QString storedShown(const FormState &form, const InputControl &in, const FieldDef &f, const FieldValue &v)
{
    return shownValue(v, shownIndex(form, in, f));
}

QString zeroPadded(int value, int length)
{
    if (value < 0)
        return QStringLiteral("%1").arg(value, std::max(length, 0), 10, QLatin1Char('0'));
    QString text;
    setZeroPadded(text, value, length);
    return text;
}

void setZeroPadded(QString &text, int value, int length)
{
    if (value < 0) {
        text = zeroPadded(value, length);
        return;
    }
    // Every line number of a table is written at each renumbering: made in place, and a text
    // that already reads so is left as it is.
    char buffer[64];
    // Any int fits in 11 characters, so 16 bytes suffice. pad is clamped to 48, so pad plus digits
    // stays within the 64-byte buffer.
    char *end = std::to_chars(buffer, buffer + 16, value).ptr;
    const qsizetype digits = end - buffer;
    const qsizetype pad = std::clamp<qsizetype>(length - digits, 0, 48);
    // The digits are moved right by pad and zeros are written before them, so 7 with length 3
    // becomes "007".
    std::memmove(buffer + pad, buffer, static_cast<size_t>(digits));
    std::memset(buffer, '0', static_cast<size_t>(pad));
    const QLatin1StringView padded(buffer, pad + digits);
    if (text != padded)
        text = padded;
}

int typingLimit(const InputControl &in, const FieldDef &f)
{
    if (in.kind == InputKind::Date)
        return f.length == 8 ? 10 : 8;
    return in.kind == InputKind::Edit ? in.maxLength : 0;
}

} // namespace formia
