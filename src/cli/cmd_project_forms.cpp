// formia-cli project new | add | remove | forms: the project's list of forms.
#include "catalogue/catalogue.h"
#include "cli/cli.h"
#include "cli/project_session.h"
#include "project/project_texts.h"

namespace formia::cli {

namespace {

// spec takes the form N[:VER] and is looked up in the context catalogue. An unknown spec is a data
// error that names the catalogue's tax year.
int addDeclaration(Context &ctx, ProjectSession &s, const QString &spec)
{
    const int index = ProjectSession::findDeclaration(*ctx.cat, spec);
    if (index < 0)
        return dataError(ctx, QStringLiteral("no declaration ") + spec + QStringLiteral(" in the catalogue of ") +
                                  QString::number(ctx.cat->taxYear()));
    s.project().addDeclaration(index);
    return ExitOk;
}

// --add values are collected before the option check. The project is created at the path and each
// declaration is added in order. The first unknown declaration returns before save, so nothing is
// written.
int runNew(Context &ctx)
{
    Args a(ctx.args);
    ProjectSession s(ctx);
    s.takeSaveOptions(a);
    const QStringList adds = a.options(QStringLiteral("--add"));
    int rc = checkOptions(ctx, a);
    if (rc != ExitOk)
        return rc;
    const QStringList p = a.positional();
    if (p.size() != 1)
        return usage(ctx, QStringLiteral("project new PROJECT --add N[:VER] ..."));
    s.create(p[0]);
    for (const QString &spec : adds)
        if ((rc = addDeclaration(ctx, s, spec)) != ExitOk)
            return rc;
    return s.save();
}

int runAdd(Context &ctx)
{
    Args a(ctx.args);
    ProjectSession s(ctx);
    s.takeSaveOptions(a);
    int rc = checkOptions(ctx, a);
    if (rc != ExitOk)
        return rc;
    const QStringList p = a.positional();
    if (p.size() < 2)
        return usage(ctx, QStringLiteral("project add PROJECT N[:VER] ..."));
    if ((rc = s.load(p[0])) != ExitOk)
        return rc;
    // As in new, the first unknown declaration ends the command unsaved, so the declarations
    // before it are not written either.
    for (const QString &spec : p.mid(1))
        if ((rc = addDeclaration(ctx, s, spec)) != ExitOk)
            return rc;
    return s.save();
}

int runRemove(Context &ctx)
{
    Args a(ctx.args);
    ProjectSession s(ctx);
    s.takeSaveOptions(a);
    int rc = checkOptions(ctx, a);
    if (rc != ExitOk)
        return rc;
    const QStringList p = a.positional();
    bool ok = false;
    // When N is missing, p.value(1) is empty and ok stays false, so the command prints the usage
    // text.
    const int n = p.value(1).toInt(&ok);
    if (p.size() != 2 || !ok)
        return usage(ctx, QStringLiteral("project remove PROJECT N"));
    if ((rc = s.load(p[0])) != ExitOk)
        return rc;
    // A declaration that is not among the tree roots is a data error, raised before removal is
    // tried.
    if (!s.project().tree().findRoot(n))
        return dataError(ctx, QStringLiteral("declaration %1 is not in the project").arg(n));
    if (!s.project().removeDeclaration(n))
        return ExitOk; // declined with --no: nothing changes
    return s.save();
}

// Lists the forms in tree order. Each root is a declaration, its children are appendix pages, and
// their children are additional forms. Every line shows the node state and the form's counters.
int runForms(Context &ctx)
{
    Args a(ctx.args);
    int rc = checkOptions(ctx, a);
    if (rc != ExitOk)
        return rc;
    const QStringList p = a.positional();
    if (p.size() != 1)
        return usage(ctx, QStringLiteral("project forms PROJECT"));
    ProjectSession s(ctx);
    if ((rc = s.load(p[0], false)) != ExitOk)
        return rc;
    const Catalogue &cat = s.project().cat();
    const ValueStore &values = s.project().context().values;
    const QStringList names{QStringLiteral("form"), QStringLiteral("state"), QStringLiteral("filled_own"),
                            QStringLiteral("filled_other"), QStringLiteral("hand")};
    auto print = [&](const QString &form, int state, const FormCounters *counters) {
        // A form without counters prints zeros and a hand value of 0.
        const FormCounters r = counters ? *counters : FormCounters{};
        ctx.out->line(names, {form, QString::number(state), QString::number(r.filledOwn),
                              QString::number(r.filledOther), QString::number(r.handNumbering ? 1 : 0)});
    };
    const ProjectTreeModel &tree = s.project().tree();
    for (int i = 0; i < tree.rootCount(); ++i) {
        const ProjectNode *root = tree.root(i);
        const int n = rootDeclaration(root->text);
        for (const auto &c : root->children) {
            const int pril = appendixNodeNumber(c->text);
            // The appendix number from the tree is mapped to the catalogue's appendix index before
            // the counters are looked up.
            const int pi = cat.appendixIndex(n, pril);
            print(formAddress(n, pril), c->state, values.counters(FormKind::Page, n, pi));
            for (const auto &g : c->children) {
                QString lines;
                // Only the lines part of the additional key is used. With the declaration and
                // appendix, it picks the catalogue's additional form index.
                parseAdditionalKey(additionalNodeKey(g->text), nullptr, nullptr, &lines);
                const int di = cat.additionalFormIndex(n, pril, lines);
                print(formAddress(n, pril, lines), g->state, values.counters(FormKind::Additional, n, di));
            }
        }
    }
    return ExitOk;
}

SubRegistrar regNew("project", "new", runNew, "PROJECT --add N[:VER] ...: a new project with those declarations");
SubRegistrar regAdd("project", "add", runAdd, "PROJECT N[:VER]: add a declaration");
SubRegistrar regRemove("project", "remove", runRemove, "PROJECT N: remove a declaration");
SubRegistrar regForms("project", "forms", runForms, "PROJECT: form state filled_own filled_other hand, in tree order");

} // namespace

} // namespace formia::cli
