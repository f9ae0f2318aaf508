// formia-cli sq: the stored sums of earlier quarters of one taxpayer.
#include "cli/cli.h"
#include "engine/last_data.h"
#include "taxpayers/faces.h"

namespace formia::cli {

namespace {

int runSq(Context &ctx)
{
    Args a(ctx.args);
    const QStringList p = a.positional();
    if (int rc = checkOptions(ctx, a))
        return rc;
    if (p != QStringList{QStringLiteral("list")})
        return usage(ctx, QStringLiteral("sq list"));

    QString key = ctx.rnn;
    if (key.isEmpty()) {
        Faces faces;
        if (!faces.load(ctx.root))
            return ExitData;
        key = faces.currentRnn();
        if (key.isEmpty())
            return dataError(ctx, QStringLiteral("Не задан текущий налогоплательщик."));
    }
    if (!isStoreKey(key))
        return dataError(ctx, QStringLiteral("Недопустимый РНН: ") + key);

    LastDataStore store;
    store.load(ctx.root, key);
    const QStringList names{QStringLiteral("year"), QStringLiteral("quarter"), QStringLiteral("name"),
                            QStringLiteral("value"), QStringLiteral("values")};
    for (const LastDataRecord &r : store.stored()) {
        QString values;
        for (const QString &v : r.values)
            values += v + QLatin1Char('/');
        ctx.out->line(names, {QString::number(r.year), QString::number(r.quarter), r.name, r.value, values});
    }
    return ExitOk;
}

Registrar reg("sq", runSq, "list: the stored earlier-quarter records of the taxpayer (--rnn, else the current one)");

} // namespace

} // namespace formia::cli
