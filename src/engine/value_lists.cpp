#include "engine/value_lists.h"

namespace formia {

bool isNumberingLabel(const QString &label)
{
    // The first line, carriage returns dropped and trimmed, is "№": read without copies, for
    // the calculation asks at every change.
    int state = 0; // 0: before the sign, 1: the sign seen, 2: blanks after it
    for (const QChar c : label) {
        if (c == u'\n')
            break;
        if (c == u'\r')
            continue;
        if (c.isSpace()) {
            state = state == 0 ? 0 : 2;
        } else if (c == QChar(0x2116) && state == 0) {
            state = 1;
        } else {
            return false;
        }
    }
    return state != 0;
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
    // An empty entry past the end would be appended only to be dropped again: a recalculation
    // clears every line of a sparse column this way.
    if (value.isEmpty() && index >= f.values.size()) {
        while (!f.values.isEmpty() && f.values.last().isEmpty())
            f.values.removeLast();
        return;
    }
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

namespace {

QString padded(int n, int width)
{
    if (n < 0)
        return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
    QString s = QString::number(n);
    if (s.size() < width)
        s.prepend(QString(width - s.size(), QLatin1Char('0')));
    return s;
}

} // namespace

QString lineNumberText(const QString &lineNo)
{
    bool ok = false;
    const int n = lineNo.toInt(&ok);
    return ok ? QString::number(n) : lineNo;
}

QString threeDigits(int n)
{
    return padded(n, 3);
}

QString twoDigits(int n)
{
    return padded(n, 2);
}

} // namespace formia
