/*
 * Builds two names of a cell from its parts. Both start with the declaration padded to three
 * digits and the appendix padded to two. The display name spells out the whole line key of an
 * additional form and drops a str of "g". The reference name keeps only the part of the key before
 * "/" and writes str after bs.
 */
#include "engine/formula_names.h"

namespace formia {

namespace {

QString prefix(int declaration, int appendix)
{
    return QStringLiteral("%1.%2.").arg(declaration, 3, 10, QLatin1Char('0')).arg(appendix, 2, 10, QLatin1Char('0'));
}

// "005" -> "5"; a text that is not a number stays as it is.
QString withoutLeadingZeros(const QString &s)
{
    bool ok = false;
    const int v = s.toInt(&ok);
    return ok && v >= 0 ? QString::number(v) : s;
}

} // namespace

QString cellDisplayName(const CellNameParts &cell)
{
    QString name = prefix(cell.declaration, cell.appendix);
    if (cell.additional)
        name = QStringLiteral("Д.") + name + cell.lineKey + u'.';
    if (cell.str != QLatin1String("g"))
        name += cell.str;
    return name + cell.bs;
}

QString formulaRefName(const CellNameParts &cell)
{
    const QString p = prefix(cell.declaration, cell.appendix);
    if (!cell.additional)
        return p + cell.str + cell.bs;
    const QString key = cell.lineKey.section(u'/', 0, 0);
    QString name = u'd' + p + key + cell.bs;
    if (!cell.tableColumn)
        name += withoutLeadingZeros(cell.str);
    return name;
}

} // namespace formia
