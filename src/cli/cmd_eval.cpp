// formia-cli eval: one formula through the evaluator, as a cell would compute it.
#include "cli/cli.h"
#include "cli/project_session.h"
#include "common/messages.h"
#include "engine/calculation.h"
#include "engine/formula.h"

namespace formia::cli {

namespace {

// An absent option returns true and leaves *value empty; a value that is not a whole number fails
// with a message naming the option.
bool intOption(Args &a, const char *name, std::optional<int> *value, QString *err)
{
    const auto v = a.option(QLatin1String(name));
    if (!v)
        return true;
    bool ok = false;
    const int n = v->toInt(&ok);
    if (!ok) {
        *err = QLatin1String(name) + QStringLiteral(" takes a whole number");
        return false;
    }
    *value = n;
    return true;
}

int runEval(Context &ctx)
{
    Args a(ctx.args);
    std::optional<int> dec, len, tag;
    QString err;
    // The checks stop at the first bad option, so err names only that option.
    if (!intOption(a, "--dec", &dec, &err) || !intOption(a, "--len", &len, &err) || !intOption(a, "--tag", &tag, &err))
        return usage(ctx, err);
    const auto project = a.option(QStringLiteral("--project"));
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList p = a.positional();
    if (p.size() != 1)
        return usage(ctx, QStringLiteral("eval [--dec N --len L --tag T] [--project P] [--] EXPR"));
    // Cell references read from the project, else count as 0.
    std::unique_ptr<ProjectSession> session;
    std::unique_ptr<FormulaEnvironment> store;
    // session is declared before store, so it is destroyed after the environment that was built
    // from its project.
    if (project) {
        session = std::make_unique<ProjectSession>(ctx);
        if (int rc = session->load(*project))
            return rc;
        store = projectFormulaEnvironment(session->project().context());
    }
    NullFormulaEnvironment none;
    // Without --project the null environment is used, which makes every cell reference count as 0.
    FormulaEnvironment &env = store ? *store : none;
    FormulaTarget target;
    // Missing options default to dec 0, len -1 and tag 0.
    target.dec = dec.value_or(0);
    target.len = len.value_or(-1);
    target.tag = fieldTag(tag.value_or(0));
    const FormulaOutcome o = evaluateFieldFormula(p[0], target, env);
    const QStringList names{QStringLiteral("result")};
    switch (o.status) {
    // An overflow shows a warning and ends with ExitData, printing no result line.
    case FormulaStatus::Overflow:
        showWarning(QStringLiteral("Возможно слишком большие цифры."), calcAbortedCaption());
        return ExitData;
    // Kept prints KEEP in place of a value.
    case FormulaStatus::Kept: ctx.out->line(names, {QStringLiteral("KEEP")}); return ExitOk;
    case FormulaStatus::Skipped:
    case FormulaStatus::Stored: break;
    }
    // Giving any of the three options, even --dec 0, switches the output to the cell text; with
    // none of them the raw value is printed as a number.
    const bool asCell = dec || len || tag;
    ctx.out->line(names, {asCell ? o.text : formulaNumberText(o.value)});
    return ExitOk;
}

Registrar reg("eval", runEval, "evaluate a formula: the evaluator's result, or with --dec/--len/--tag the cell text");

} // namespace

} // namespace formia::cli
