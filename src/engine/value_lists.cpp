#include "engine/value_lists.h"

namespace formia {

bool isNumberingLabel(const QString &label)
{
    QString l = label.section(QLatin1Char('\n'), 0, 0);
    l.remove(QLatin1Char('\r'));
    return l.trimmed() == QStringLiteral("№");
}

QString valueEntry(const FieldValue &f, int index)
{
    return index >= 0 && index < f.values.size() ? f.values[index] : QString();
}

QString shownValue(const FieldValue &v, int index)
{
    return index < 0 ? v.value : valueEntry(v, index);
}

void setShownValue(FieldValue &v, int index, const QString &value)
{
    if (index < 0)
        v.value = value;
    else
        setValueEntry(v, index, value);
}

void setValueEntry(FieldValue &f, int index, const QString &value)
{
    if (index < 0)
        return;
    while (f.values.size() <= index)
        f.values.append(QString());
    f.values[index] = value;
    while (!f.values.isEmpty() && f.values.last().isEmpty())
        f.values.removeLast();
}

bool formulaUsesToken(const QString &formula, const QString &token)
{
    if (token.isEmpty())
        return false;
    auto tokenChar = [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u'_'; };
    qsizetype from = 0;
    for (;;) {
        const qsizetype p = formula.indexOf(token, from);
        if (p < 0)
            return false;
        const qsizetype after = p + token.size();
        if ((p == 0 || !tokenChar(formula[p - 1])) && (after >= formula.size() || !tokenChar(formula[after])))
            return true;
        from = p + 1;
    }
}

QString threeDigits(int n)
{
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace formia
