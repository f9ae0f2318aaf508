// formia-cli check-id: the IIN/BIN and RNN control-digit checks.
#include "cli/cli.h"
#include "taxpayers/id_check.h"

namespace formia::cli {

namespace {

// Checks each value after the kind word and prints one row per value.
int runCheckId(Context &ctx)
{
    Args a(ctx.args);
    // The positional arguments are read before checkOptions, but nothing is used until that check
    // passes.
    const QStringList p = a.positional();
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QString kind = p.value(0);
    const bool iin = kind == QLatin1String("iin");
    // At least one value is required, and the kind must be iin or rnn.
    if (p.size() < 2 || (!iin && kind != QLatin1String("rnn")))
        return usage(ctx, QStringLiteral("check-id iin|rnn VALUE ..."));
    const QStringList names{QStringLiteral("value"), QStringLiteral("result"), QStringLiteral("reason")};
    for (const QString &value : p.mid(1)) {
        QString reason;
        // The iin kind covers both IIN and BIN numbers through one check.
        const bool valid = iin ? checkIinBin(value, &reason) : checkRnn(value, &reason);
        // A valid row has two fields and an invalid one adds the reason; invalid values still end
        // with ExitOk.
        if (valid)
            ctx.out->line(names, {value, QStringLiteral("valid")});
        else
            ctx.out->line(names, {value, QStringLiteral("invalid"), reason});
    }
    return ExitOk;
}

Registrar reg("check-id", runCheckId, "iin|rnn VALUE ...: the control-digit checks of taxpayer numbers");

} // namespace

} // namespace formia::cli
