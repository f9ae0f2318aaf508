#include "catalogue/field_def.h"

#include "catalogue/catalogue_lines.h"
#include "catalogue/record_fields.h"
#include "common/numbers.h"
#include "common/text.h"

#include <cmath>

namespace formia {

namespace {

// Paper coordinates are written with a comma; a dot does not parse (it reads as 0).
double readMillimetres(QStringView field)
{
    const QStringView t = field.trimmed();
    if (t.isEmpty() || t.contains(u'.'))
        return 0;
    bool ok = false;
    const double v = t.toString().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

QString writeMillimetres(double v)
{
    return FormatNumber(std::isfinite(v) ? v : 0, 2);
}

QString num(int v)
{
    return QString::number(v);
}

} // namespace

FieldDef parseFieldDef(QStringView rest)
{
    RecordFields f(rest);
    FieldDef d;
    d.DopKey = f.nextText();
    d.Page = f.nextInt16();
    d.StrN = f.next().left(3).toString();
    d.BS = f.nextText();
    d.Label = InsertRets(f.nextText());
    d.MX = f.nextInt16();
    d.MY = f.nextInt16();
    d.Kom = f.next().left(1).toString();
    d.KX = f.nextInt16();
    d.KY = f.nextInt16();
    d.Len = f.nextInt16();
    d.Dec = f.nextUInt8();
    d.Razr = f.nextPlus();
    d.Vyr = f.next().left(1).toString();
    d.Proc = f.nextPlus();
    d.Tag = f.nextInt16();
    d.BumX = readMillimetres(f.next());
    d.BumY = readMillimetres(f.next());
    d.Kl = f.nextPlus();
    d.BLen = f.nextInt16();
    d.Bold = f.nextPlus();
    d.Formula = f.nextText();
    d.GrafaDY = f.nextText();
    d.Perenos = f.nextText();
    d.ELen = f.nextInt16();
    d.ELenM = f.nextInt16();
    d.Predef = InsertRets(f.nextText());
    d.List = f.nextPlus();
    d.Graf = f.nextPlus();
    d.Itog = f.nextPlus();
    d.St = f.nextInt();
    d.Req = f.nextPlus();
    d.XML = f.nextText();
    d.C1 = f.nextText();
    return d;
}

QString fieldDefLine(int kind, int prilN, const FieldDef &d)
{
    const QStringList fields{
        num(prilN),
        kind == 1 ? d.DopKey : QString(),
        num(d.Page),
        d.StrN,
        d.BS,
        OneLineText(RemoveSeps(d.Label)),
        num(d.MX),
        num(d.MY),
        d.Kom,
        num(d.KX),
        num(d.KY),
        num(d.Len),
        num(d.Dec),
        Plus(d.Razr),
        d.Vyr,
        Plus(d.Proc),
        num(d.Tag),
        writeMillimetres(d.BumX),
        writeMillimetres(d.BumY),
        Plus(d.Kl),
        num(d.BLen),
        Plus(d.Bold),
        d.Formula.trimmed(),
        d.GrafaDY.trimmed(),
        d.Perenos.trimmed(),
        num(d.ELen),
        num(d.ELenM),
        OneLineText(RemoveSeps(d.Predef)),
        Plus(d.List),
        Plus(d.Graf),
        Plus(d.Itog),
        num(d.St),
        Plus(d.Req),
        d.XML,
        d.C1,
    };
    return fields.join(QLatin1Char('|'));
}

QString defaultFieldDefTail()
{
    return QStringLiteral("||||0|0||0|0|0|0||||0|0,00|0,00||0|||||0|0|||||0|||");
}

bool isDefaultFieldDefLine(const QString &line)
{
    static const QString tail = defaultFieldDefTail();
    return line.endsWith(tail);
}

QString CellIdentifier(int kind, int formN, int prilN, const FieldDef &f)
{
    QString id = QStringLiteral("%1.%2.").arg(formN, 3, 10, QLatin1Char('0')).arg(prilN, 2, 10, QLatin1Char('0'));
    if (kind == 1)
        id += f.DopKey;
    id += f.StrN.isEmpty() ? QStringLiteral("t%1").arg(int(f.Tag), 3, 10, QLatin1Char('0')) : f.StrN;
    id += QLatin1Char('_');
    id += (!f.BS.isEmpty() || f.StrN.size() == 3) ? f.BS : num(f.Page);
    if (kind == 1)
        id.prepend(QLatin1Char('d'));
    return id;
}

} // namespace formia
