#include "catalogue/catalogue_lines.h"

#include "catalogue/record_fields.h"
#include "common/text.h"

#include <QStringList>

#include <algorithm>

namespace formia {

namespace {

QString join(const QStringList &fields)
{
    return fields.join(QLatin1Char('|'));
}

QString colour(std::uint32_t c)
{
    // Colours are signed 32-bit numbers in the files (system colours are negative).
    return QString::number(static_cast<std::int32_t>(c));
}

// Column of "GLinesKol[/GLinesKol2]": the second value only when it is given and differs.
QString linesColumn(std::int16_t first, std::int16_t second)
{
    QString s = QString::number(first);
    if (second > 0 && second != first)
        s += QLatin1Char('/') + QString::number(second);
    return s;
}

void readLinesColumn(QStringView column, std::int16_t *first, std::int16_t *second)
{
    const QString both = column.toString().replace(QLatin1Char('/'), QLatin1Char('|'));
    RecordFields f(both);
    *first = f.nextInt16(0);
    const QStringView s = f.next();
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    *second = ok ? static_cast<std::int16_t>(std::clamp(v, -32768, 32767)) : *first;
}

} // namespace

QString OneLineText(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("@"));
    out.replace(QLatin1Char('\r'), QLatin1Char('@'));
    out.replace(QLatin1Char('\n'), QLatin1Char('@'));
    return out;
}

TGroup ParseGroupLine(const QString &line)
{
    RecordFields f(line);
    TGroup g;
    g.GroupN = f.nextInt(0);
    g.Name = f.nextText();
    g.Info = InsertRets(f.nextText());
    return g;
}

QString GroupLine(const TGroup &g)
{
    return join({QString::number(g.GroupN), RemoveSeps(g.Name).trimmed(), OneLineText(RemoveSeps(g.Info))});
}

TDec ParseDecLine(const QString &line)
{
    RecordFields f(line);
    TDec d;
    d.GroupN = f.nextInt16(0);
    const int n = f.nextInt(0);
    d.N = static_cast<std::uint16_t>(n < 0 || n > 65535 ? 65535 : n); // out of range stays out of range
    d.Dark = static_cast<std::uint32_t>(f.nextInt(0));
    d.Light = static_cast<std::uint32_t>(f.nextInt(0xFFFFFF));
    d.Sel = static_cast<std::uint32_t>(f.nextInt(0xC0C0C0));
    d.PrilKol = f.nextInt16(0);
    d.RaschN = f.nextInt16(0);
    d.Name = f.nextText();
    d.Info = InsertRets(f.nextText());
    d.LoadCount = f.nextInt(0);
    d.VerN = f.nextInt(0);
    return d;
}

QString DecLine(const TDec &d)
{
    return join({QString::number(d.GroupN), QString::number(d.N), colour(d.Dark), colour(d.Light), colour(d.Sel),
                 QString::number(d.PrilKol), QString::number(d.RaschN), RemoveSeps(d.Name).trimmed(),
                 OneLineText(RemoveSeps(d.Info)), QString::number(d.LoadCount), QString::number(d.VerN)});
}

TPril ParsePrilLine(const QString &line)
{
    RecordFields f(line);
    TPril p;
    p.PrilN = f.nextInt16(0);
    p.PageKol = f.nextInt16(0);
    p.Orient = f.nextUInt16(0);
    readLinesColumn(f.next(), &p.GLinesKol, &p.GLinesKol2);
    p.GPrnDY = f.nextText();
    p.GFit = f.nextPlus();
    p.PageWidths = f.nextText();
    p.PageHeights = f.nextText();
    p.Name = InsertRets(f.nextText());
    p.Info = InsertRets(f.nextText());
    p.EnableGrafaDY = f.next() != u"+"; // the one inverted column
    p.CopyDX = f.nextText();
    p.CopyDY = f.nextText();
    p.BlankDX = f.nextText();
    p.BlankDY = f.nextText();
    p.ChildPril = f.nextPlus();
    p.CtrlIf = f.nextText();
    p.CtrlThen = f.nextText();
    p.CtrlElse = InsertRets(f.nextText());
    p.ImageHeight = f.nextText();
    p.FormID = f.nextText();
    p.NotReady = f.nextPlus();
    p.Meg = f.nextText();
    p.IsNotTableForm = f.nextPlus();
    return p;
}

QString PrilLine(const TPril &p)
{
    return join({QString::number(p.PrilN), QString::number(p.PageKol), QString::number(p.Orient),
                 linesColumn(p.GLinesKol, p.GLinesKol2), p.GPrnDY, Plus(p.GFit), p.PageWidths.trimmed(),
                 p.PageHeights.trimmed(), OneLineText(p.Name.trimmed()), OneLineText(p.Info), Plus(!p.EnableGrafaDY),
                 p.CopyDX, p.CopyDY, p.BlankDX, p.BlankDY, Plus(p.ChildPril), p.CtrlIf, p.CtrlThen,
                 OneLineText(p.CtrlElse), p.ImageHeight.trimmed(), p.FormID, Plus(p.NotReady), p.Meg,
                 Plus(p.IsNotTableForm)});
}

TDop ParseDopLine(const QString &line)
{
    RecordFields f(line);
    TDop d;
    d.PrilN = f.nextInt16(0);
    d.PageKol = f.nextInt16(0);
    d.Orient = f.nextUInt16(0);
    d.StrNList = f.nextText();
    d.EnableGrafaDY = !f.next().isEmpty();
    readLinesColumn(f.next(), &d.GLinesKol, &d.GLinesKol2);
    d.GFirstN = f.nextInt16(0);
    d.GPrnDY = f.nextText();
    d.GFit = f.nextPlus();
    d.PageWidths = f.nextText();
    d.PageHeights = f.nextText();
    d.CopyDX = f.nextText();
    d.CopyDY = f.nextText();
    d.BlankDX = f.nextText();
    d.BlankDY = f.nextText();
    d.FormID = f.nextText();
    d.CtrlIf = f.nextText();
    d.CtrlThen = f.nextText();
    d.CtrlElse = InsertRets(f.nextText());
    d.PageIDs = f.nextText();
    d.MonthStrN = f.nextText();
    d.ThisIsPril = f.nextPlus();
    return d;
}

QString DopLine(const TDop &d)
{
    return join({QString::number(d.PrilN), QString::number(d.PageKol), QString::number(d.Orient), d.StrNList,
                 Plus(d.EnableGrafaDY), linesColumn(d.GLinesKol, d.GLinesKol2), QString::number(d.GFirstN), d.GPrnDY,
                 Plus(d.GFit), d.PageWidths.trimmed(), d.PageHeights.trimmed(), d.CopyDX, d.CopyDY, d.BlankDX,
                 d.BlankDY, d.FormID, d.CtrlIf, d.CtrlThen, OneLineText(d.CtrlElse), d.PageIDs, d.MonthStrN,
                 Plus(d.ThisIsPril)});
}

TPunkt ParsePunktLine(const QString &line, int *prilN)
{
    RecordFields f(line);
    TPunkt p;
    *prilN = f.nextInt(0);
    p.OwnerKey = f.nextText();
    p.StrN = f.nextText();
    p.Name = f.nextText();
    p.Info = InsertRets(f.rest().toString()); // the rest of the line, "|" included
    return p;
}

QString PunktLine(int prilN, const TPunkt &p)
{
    return join({QString::number(prilN), p.OwnerKey, p.StrN, p.Name.trimmed(), OneLineText(p.Info.trimmed())});
}

bool ParseRazdelLine(const QString &line, TRazdel *r)
{
    if (line.trimmed().isEmpty())
        return false;
    RecordFields f(line);
    r->RazdelN = f.nextText();
    r->FirstArticle = f.nextText();
    r->LastArticle = f.nextText();
    r->Name = f.nextText();
    return true;
}

} // namespace formia
