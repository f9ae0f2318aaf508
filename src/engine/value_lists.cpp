#include "engine/value_lists.h"

namespace formia {

bool IsNumberingLabel(const QString &label)
{
    QString l = label.section(QLatin1Char('\n'), 0, 0);
    l.remove(QLatin1Char('\r'));
    return l.trimmed() == QStringLiteral("№");
}

QString ValueEntry(const TFuckingData &f, int index)
{
    return index >= 0 && index < f.Values.size() ? f.Values[index] : QString();
}

void SetValueEntry(TFuckingData &f, int index, const QString &value)
{
    if (index < 0)
        return;
    while (f.Values.size() <= index)
        f.Values.append(QString());
    f.Values[index] = value;
    while (!f.Values.isEmpty() && f.Values.last().isEmpty())
        f.Values.removeLast();
}

QString Number3(int n)
{
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

QString Number2(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace formia
