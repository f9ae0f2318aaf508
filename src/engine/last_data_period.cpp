/*
 * Reads the form's quarter and year texts as numbers and uses them in three ways: to file
 * calculated values in the store's current list, to move those values when the period is edited,
 * and to replace "[name]" references with sums of stored values from earlier quarters. A year or
 * quarter that is missing or not a whole number counts as 0. With a 0, nothing is filed and every
 * reference sums to 0.
 */
#include "engine/last_data_period.h"

#include "common/messages.h"
#include "common/numbers.h"
#include "engine/last_data.h"

namespace formia {

namespace {

struct Period {
    int year = 0;
    int quarter = 0;
};

Period periodOf(const FormPeriod &p)
{
    const auto q = p.quarterText();
    const auto y = p.yearText();
    return {y ? periodNumber(*y) : 0, q ? periodNumber(*q) : 0};
}

double referenceSum(const LastDataStore &store, const Period &p, const QString &name, const QString &options, int sheet)
{
    if (p.year <= 0 || p.quarter <= 0)
        return 0;
    // With 's', only the preceding quarter counts; for quarter 1 that is quarter 4 of the year
    // before, but only when 'y' is also present. Without 's', quarters 1 to quarter - 1 of the
    // same year are added: quarter 3 adds quarters 1 and 2, and quarter 1 gives 0.
    if (options.contains(QLatin1Char('s'))) {
        if (p.quarter > 1)
            return store.storedSum(p.year, p.quarter - 1, name, sheet);
        return options.contains(QLatin1Char('y')) ? store.storedSum(p.year - 1, 4, name, sheet) : 0;
    }
    double sum = 0;
    for (int q = 1; q < p.quarter; ++q)
        sum += store.storedSum(p.year, q, name, sheet);
    return sum;
}

} // namespace

int periodNumber(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

QString carryName(int declaration, int appendix, const QString &line, const QString &letter,
                  const QString &additionalKey)
{
    // Declaration 12, appendix 3, line "100" and letter "a" give "012.03.100a". Line "g" gives
    // "012.03.a", and an additional key of three characters gives "d012.03.100a".
    QString name =
        QStringLiteral("%1.%2.").arg(declaration, 3, 10, QLatin1Char('0')).arg(appendix, 2, 10, QLatin1Char('0'));
    if (line != QLatin1String("g"))
        name += line;
    name += letter;
    if (additionalKey.size() > 2)
        name.prepend(QLatin1Char('d'));
    return name;
}

bool savePeriodValue(LastDataStore &store, const FormPeriod &period, const QString &carryName, int sheet,
                     const QString &value)
{
    const Period p = periodOf(period);
    if (p.year == 0 || p.quarter == 0)
        return false;
    store.carry(p.year, p.quarter, carryName, sheet, value);
    return true;
}

bool relabelPeriod(LastDataStore &store, const FormPeriod &period, PeriodPart part, const QString &newText)
{
    const bool has = part == PeriodPart::Quarter ? period.quarterText().has_value() : period.yearText().has_value();
    if (!has)
        return false;
    // The period is read before the new text is stored, so records still filed under the old
    // numbers are found. A new text that is not a number relabels them to 0.
    const Period p = periodOf(period);
    if (part == PeriodPart::Quarter)
        store.relabelQuarter(p.year, p.quarter, periodNumber(newText));
    else
        store.relabelYear(p.year, p.quarter, periodNumber(newText));
    return true;
}

QString substituteEarlierQuarterSums(const LastDataStore &store, const FormPeriod &period, const QString &formula, int sheet)
{
    if (!formula.contains(QLatin1Char('[')) && !formula.contains(QLatin1Char(']')))
        return formula;
    if (formula.count(QLatin1Char('[')) != formula.count(QLatin1Char(']'))) {
        showWarning(QStringLiteral("Количество \"[\" не равно количеству \"]\" в формуле:\r\r") + formula,
                    QStringLiteral("Ошибка в формуле"));
        return formula;
    }
    const Period p = periodOf(period);
    QString out = formula;
    qsizetype open;
    while ((open = out.indexOf(QLatin1Char('['))) >= 0) {
        // The closing bracket is looked for after the opening one, so "]x[" cannot loop.
        const qsizetype close = out.indexOf(QLatin1Char(']'), open);
        if (close < 0) {
            showWarning(QStringLiteral("Обнаружена ошибка в формуле. \"]\" ожидалось:\r\r") + formula,
                        QStringLiteral("Ошибка в формуле"));
            break;
        }
        // Only the trimmed part before the first comma is the name. An 's' or 'y' anywhere after
        // the comma selects an option, as in "[012.03.100a, s]".
        const QString inside = out.mid(open + 1, close - open - 1);
        const qsizetype comma = inside.indexOf(QLatin1Char(','));
        const QString name = (comma < 0 ? inside : inside.left(comma)).trimmed();
        const QString options = comma < 0 ? QString() : inside.mid(comma + 1);
        const double sum = referenceSum(store, p, name, options, sheet);
        // The inserted sum contains no '[', so each pass removes one reference and the loop ends.
        out.replace(open, close - open + 1, formatSignificant(sum, 15, QLatin1Char('.')));
    }
    return out;
}

} // namespace formia
