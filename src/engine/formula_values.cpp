/*
 * Turns the stored values of a field into the text that a reference to it stands for. The result
 * depends on the field's shape (single value, sheet of lines, column total), its kind, and the
 * referrer's sheet, index and tag. In per-line values, index 0 is kept apart: it is read as the
 * total, and line sums start at 1. Sums and Check values are written with the field's dec
 * decimals.
 */
#include "engine/formula_values.h"

#include "common/numbers.h"
#include "engine/rounding.h"

#include <QDate>

namespace formia {

namespace {

QString valueAt(const QStringList &values, qsizetype index)
{
    return index >= 0 && index < values.size() ? values[index] : QString();
}

QString withoutSpaces(const QString &text)
{
    if (!text.contains(u' '))
        return text;
    QString t = text;
    t.remove(u' ');
    return t;
}

} // namespace

bool FormulaLineFilter::passes(qsizetype line) const
{
    // Without test values, or past their end, a line compares as empty. Spaces are ignored on both
    // sides.
    const QString v = testValues ? valueAt(*testValues, line) : QString();
    return withoutSpaces(v) == withoutSpaces(right);
}

long double sumLineValues(const QStringList &values, const FormulaLineFilter *filter, LineSign sign)
{
    long double sum = 0;
    for (qsizetype i = 1; i < values.size(); ++i) {
        if (values[i].isEmpty() || (filter && !filter->passes(i)))
            continue;
        const long double v = parseNumber(withoutSpaces(values[i]));
        // Positive keeps only values above 0 and Negative only values below 0, so 0 counts for
        // neither.
        if ((sign == LineSign::Positive && v <= 0) || (sign == LineSign::Negative && v >= 0))
            continue;
        sum += v;
    }
    return sum;
}

QString declarationReferenceValue(const FormulaFieldValues &field, const FormulaReferrer &referrer, int suffixIndex,
                                  const FormulaLineFilter *filter, bool *nonNumericSheet)
{
    if ((field.sheet && field.total && !filter) || field.numbering)
        return valueAt(field.values, referrer.sheet ? referrer.index : 0);
    if (field.sheet) {
        if (field.kind != FieldKind::Number) {
            if (field.kind == FieldKind::Check || referrer.sheet)
                return fixedDecimalText(parseNumber(withoutSpaces(valueAt(field.values, referrer.index))), field.dec);
            // Other non-number kinds set the flag for the caller and give empty text.
            if (nonNumericSheet)
                *nonNumericSheet = true;
            return {};
        }
        if (referrer.sheet)
            return valueAt(field.values, referrer.index);
        if (referrer.tag == FieldTag::SheetValueCount)
            return QString::number(field.values.size() > 1 ? field.values.size() - 1 : 0);
        if (suffixIndex >= 0)
            return valueAt(field.values, suffixIndex);
        return fixedDecimalText(sumLineValues(field.values, filter), field.dec);
    }
    if (field.kind == FieldKind::Text)
        return field.value.isEmpty() ? QStringLiteral("0") : QStringLiteral("1");
    return withoutSpaces(field.value);
}

QString additionalReferenceValue(const FormulaFieldValues &field, const FormulaReferrer &referrer, int suffixIndex,
                                 const FormulaLineFilter *filter)
{
    if (field.column && field.total) {
        if (referrer.tag == FieldTag::PositiveOnly)
            return fixedDecimalText(sumLineValues(field.values, nullptr, LineSign::Positive), field.dec);
        if (referrer.tag == FieldTag::NegativeOnly)
            return fixedDecimalText(sumLineValues(field.values, nullptr, LineSign::Negative), field.dec);
        if (referrer.sheet)
            return valueAt(field.values, referrer.index);
        if (filter)
            return fixedDecimalText(sumLineValues(field.values, filter), field.dec);
        const QString total = valueAt(field.values, 0);
        if (suffixIndex < 0)
            return total;
        // A month-keyed total "1500||200": the n-th month, from 1.
        qsizetype part = 1;
        qsizetype start = 0;
        // Parts are split at "|" or "/" and counted from 1. For "1500||200", @1 gives "1500", @2
        // gives the empty part between the bars, @3 gives "200", and @4 gives empty text.
        for (qsizetype i = 0; i <= total.size(); ++i) {
            if (i < total.size() && total[i] != u'|' && total[i] != u'/')
                continue;
            if (part == suffixIndex)
                return total.mid(start, i - start);
            ++part;
            start = i + 1;
        }
        return {};
    }
    if (field.sheet)
        return fixedDecimalText(sumLineValues(field.values), field.dec);
    return field.value;
}

QString tableTokenFieldValue(const FormulaFieldValues &field, const FormulaReferrer &referrer)
{
    // A sheet field read from outside a sheet stands for the sum of its lines.
    if (field.sheet && !referrer.sheet)
        return fixedDecimalText(sumLineValues(field.values), field.dec);
    const QString v = field.sheet ? valueAt(field.values, referrer.index) : field.value;
    return field.kind == FieldKind::Date ? dateDayNumber(v) : v;
}

QString dateDayNumber(const QString &text)
{
    const QString t = text.trimmed();
    // Five characters with no dot are taken as a day number already, such as "45000".
    if (t.size() == 5 && !t.contains(u'.')) {
        bool ok = false;
        const int n = t.toInt(&ok);
        return ok ? QString::number(n) : QString();
    }
    QDate d = parseDate(t);
    if (!d.isValid()) {
        // Two-digit years of short date cells.
        const QStringList parts = t.split(u'.');
        if (parts.size() == 3 && parts[2].size() == 2) {
            bool ok = false;
            const int yy = parts[2].toInt(&ok);
            // Years below 50 go to 2000, so "01.02.24" is read as 01.02.2024 and "01.02.75" as
            // 01.02.1975.
            if (ok && yy >= 0)
                d = parseDate(parts[0] + u'.' + parts[1] + u'.' + QString::number(yy < 50 ? 2000 + yy : 1900 + yy));
        }
    }
    if (!d.isValid())
        return {};
    // Days are counted from 30.12.1899, so 31.12.1899 gives 1 and 01.01.1900 gives 2.
    return QString::number(QDate(1899, 12, 30).daysTo(d));
}

} // namespace formia
