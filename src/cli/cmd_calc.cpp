// formia-cli calc: what the calculator's result field shows for an expression.
#include "cli/cli.h"
#include "reference/calculator.h"

namespace formia::cli {

namespace {

int runCalc(Context &ctx)
{
    Args a(ctx.args);
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList p = a.positional();
    if (p.size() != 1)
        return usage(ctx, QStringLiteral("calc [--] EXPR"));
    const CalculatorResult r = calculateExpression(p[0]);
    ctx.out->line({QStringLiteral("result")}, {r.text});
    return r.ok ? ExitOk : ExitData;
}

Registrar reg("calc", runCalc, "the program's calculator: the result field for an expression");

} // namespace

} // namespace formia::cli
