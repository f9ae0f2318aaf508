// formia-cli project charges PROJECT: the charges of the project's imported declarations.
#include "cli/cli.h"
#include "cli/project_session.h"
#include "engine/engine_context.h"
#include "project/check_project_forms.h"
#include "project/package_charges.h"
#include "project/project_tree.h"

#include <map>

namespace formia::cli {

namespace {

// Loads the project read-only and groups its main declaration forms by version. It then prints one
// line per charge that projectCharges returns for each group. std::map yields the versions in
// ascending order.
int runCharges(Context &ctx)
{
    Args a(ctx.args);
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList p = a.positional();
    if (p.size() != 1)
        return usage(ctx, QStringLiteral("project charges PROJECT"));
    ProjectSession s(ctx);
    if (int rc = s.load(p[0], false); rc != ExitOk)
        return rc;
    std::map<int, std::vector<int>> declarations; // version -> declarations, in project order
    for (const ProjectFormEntry &e : projectFormsOf(s.project())) {
        auto &list = declarations[e.form.version];
        // Only appendix 0 entries that are not additional forms count, each declaration once per
        // version and in project order. A skipped entry still creates an empty list for its
        // version.
        if (e.form.appendix == 0 && !e.form.isAdditional() &&
            std::find(list.begin(), list.end(), e.form.declaration) == list.end())
            list.push_back(e.form.declaration);
    }
    for (const auto &[version, list] : declarations)
        for (const PackageCharge &c : projectCharges(s.project().context(), list, version))
            ctx.out->line({QStringLiteral("form"), QStringLiteral("field"), QStringLiteral("КБК"),
                           QStringLiteral("amount"), QStringLiteral("due date")},
                          {c.form, c.cell, c.budgetCode, c.amount, c.dueDate});
    return ExitOk;
}

SubRegistrar reg("project", "charges", runCharges,
                 "PROJECT: form<TAB>field<TAB>КБК<TAB>amount<TAB>due date per charge of an imported declaration");

} // namespace

} // namespace formia::cli
