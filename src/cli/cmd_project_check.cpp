// formia-cli project check PROJECT [FORM]: the check rules of one form or of the whole project.
#include "catalogue/catalogue.h"
#include "catalogue/field_def.h"
#include "cli/cli.h"
#include "cli/project_session.h"
#include "engine/engine_context.h"
#include "project/check_project_forms.h"
#include "project/check_rules.h"
#include "project/project_texts.h"
#include "project/project_tree.h"

#include <optional>

namespace formia::cli {

// A form address DDD.PP or DDD.PP.L of the command line among the project's forms.
std::optional<FormRef> findProjectForm(const ProjectForms &forms, const QString &address)
{
    // An entry matches on its own text or on the address rebuilt from declaration, appendix and
    // line list. The first match in project order wins, and no match gives nullopt.
    for (const ProjectFormEntry &e : forms)
        if (e.form.text() == address || formAddress(e.form.declaration, e.form.appendix, e.form.lineList) == address)
            return e.form;
    return std::nullopt;
}

namespace {

// Returns ExitOk when no rule is violated and ExitCheck when one is, so scripts can test the
// result.
int runCheck(Context &ctx)
{
    Args a(ctx.args);
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList p = a.positional();
    if (p.size() < 1 || p.size() > 2)
        return usage(ctx, QStringLiteral("project check PROJECT [FORM]"));
    ProjectSession s(ctx);
    if (int rc = s.load(p[0], false); rc != ExitOk)
        return rc;
    const EngineContext &context = s.project().context();
    const ProjectForms forms = projectFormsOf(s.project());

    // For the whole project, every violation is printed with its references.
    if (p.size() == 1) {
        const ProjectCheckResult r = checkProject(context, forms);
        if (r.violations.empty()) {
            ctx.out->line({QStringLiteral("message")}, {noProjectErrorsText()});
            return ExitOk;
        }
        for (const RuleViolation &v : r.violations)
            ctx.out->line({QStringLiteral("references"), QStringLiteral("message")},
                          {errorListText(v.references.join(u' ')), errorListText(v.message)});
        return ExitCheck;
    }

    const std::optional<FormRef> form = findProjectForm(forms, p[1]);
    if (!form)
        return dataError(ctx, QStringLiteral("form %1 is not in the project").arg(p[1]));
    const FormCheckResult r = checkForm(context, *form, false);
    if (r.violations.empty()) {
        ctx.out->line({QStringLiteral("message")}, {noFormErrorsText()});
        return ExitOk;
    }
    // For a single form, only the first violation is printed, together with the cell to go to.
    const RuleViolation &v = r.violations.front();
    QString cell;
    // The cell stays empty when the location has no position or one beyond the field list. The
    // index is printed as stored.
    if (v.location.position >= 0) {
        const auto &list =
            context.cat().fieldDefs(v.location.kind, v.location.form.declaration, v.location.form.appendix);
        if (v.location.position >= 0 && v.location.position < int(list.size()))
            cell = cellIdentifier(v.location.kind, v.location.form.declaration, v.location.form.appendix,
                                  list[size_t(v.location.position)]);
    }
    ctx.out->line(
        {QStringLiteral("references"), QStringLiteral("message"), QStringLiteral("goto-cell"), QStringLiteral("index")},
        {errorListText(v.references.join(u' ')), errorListText(v.message), cell, QString::number(v.location.index)});
    return ExitCheck;
}

SubRegistrar reg("project", "check", runCheck,
                 "PROJECT [FORM]: check rules; per violation references<TAB>message (FORM: the first, with the cell)");

} // namespace

} // namespace formia::cli
