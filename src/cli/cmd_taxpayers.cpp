// formia-cli taxpayers: the requisites of Data/Faces.dat.
#include "cli/cli.h"
#include "taxpayers/faces.h"

namespace formia::cli {

namespace {

// Column names for faceValues, in the same order. list prints only the first seven, n through
// full_name.
QStringList faceNames()
{
    return {QStringLiteral("n"),          QStringLiteral("current"),      QStringLiteral("short_name"),
            QStringLiteral("type"),       QStringLiteral("rnn"),          QStringLiteral("iin_bin"),
            QStringLiteral("full_name"),  QStringLiteral("cert_series"),  QStringLiteral("cert_number"),
            QStringLiteral("cert_date"),  QStringLiteral("okpo"),         QStringLiteral("activity1"),
            QStringLiteral("activity2"),  QStringLiteral("activity3"),    QStringLiteral("share1"),
            QStringLiteral("share2"),     QStringLiteral("share3"),       QStringLiteral("vat_series"),
            QStringLiteral("vat_number"), QStringLiteral("vat_date"),     QStringLiteral("person1"),
            QStringLiteral("person2"),    QStringLiteral("person3"),      QStringLiteral("person4"),
            QStringLiteral("repr_rnn"),   QStringLiteral("tax_authority")};
}

// Builds the row for face i: n is i + 1, and current is 1 only for the current face. The activity
// codes, shares and persons add as many values as their lists hold. The row therefore lines up
// with faceNames' three, three and four columns only when the lists have those sizes.
QStringList faceValues(const Faces &faces, int i)
{
    const Face &f = faces.at(i);
    QStringList v{QString::number(i + 1),
                  faces.current() == i ? QStringLiteral("1") : QStringLiteral("0"),
                  f.shortName,
                  QString::number(f.type),
                  f.rnn,
                  f.iinBin,
                  f.fullName,
                  f.certSeries,
                  f.certNumber,
                  f.certDate,
                  f.okpo};
    for (const QString &s : f.activityCodes)
        v << s;
    for (const QString &s : f.activityShares)
        v << s;
    v << f.vatSeries << f.vatNumber << f.vatDate;
    for (const QString &s : f.persons)
        v << s;
    v << f.reprRnn << f.taxAuthority;
    return v;
}

int runTaxpayers(Context &ctx)
{
    Args a(ctx.args);
    const QStringList p = a.positional();
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QString sub = p.value(0);
    // Each subcommand needs its exact argument count: list alone, and show with one number.
    const bool list = sub == QLatin1String("list") && p.size() == 1;
    const bool show = sub == QLatin1String("show") && p.size() == 2;
    if (!list && !show)
        return usage(ctx, QStringLiteral("taxpayers list | taxpayers show N"));

    Faces faces;
    // A Faces file that cannot be loaded ends with ExitData, and this function prints no message
    // of its own.
    if (!faces.load(ctx.root))
        return ExitData;
    const QStringList names = faceNames();
    if (list) {
        for (int i = 0; i < faces.size(); ++i)
            ctx.out->line(names.mid(0, 7), faceValues(faces, i).mid(0, 7));
        return ExitOk;
    }
    bool ok = false;
    // N counts from 1, as list prints it. Text that is not a number, or a number below 1, is a
    // usage error; a number past the last taxpayer is a data error. With 4 taxpayers, show 4
    // prints faces.at(3) and show 5 fails.
    const int n = p[1].toInt(&ok);
    if (!ok || n < 1)
        return usage(ctx, QStringLiteral("taxpayers show N (N from 1)"));
    if (n > faces.size())
        return dataError(ctx, QStringLiteral("Нет налогоплательщика с номером %1").arg(n));
    ctx.out->line(names, faceValues(faces, n - 1));
    return ExitOk;
}

Registrar reg("taxpayers", runTaxpayers, "list, show N: the taxpayers' requisites (N from 1)");

} // namespace

} // namespace formia::cli
