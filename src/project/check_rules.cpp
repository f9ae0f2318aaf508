/*
 * Checks forms against their rule tables. findTable fetches the condition, requirement and message
 * lists of an appendix or an additional form. checkForm walks the rules with one RuleEvaluator and
 * turns each failure into a RuleViolation whose message gets a line or sheet suffix. checkProject
 * runs the silent check over a form list, gathering violations and rule problems under a
 * cancellable progress.
 */
#include "project/check_rules.h"

#include "catalogue/catalogue.h"
#include "common/messages.h"
#include "common/progress.h"
#include "common/text.h"
#include "engine/engine_context.h"
#include "project/check_expression.h"
#include "project/package_rules.h"

namespace formia {

QString declarationDigits(int declaration)
{
    // Applications above 1000 lose the 1000 and every number is padded to three digits: 1005 gives
    // "005", 7 gives "007".
    return QStringLiteral("%1").arg(declaration > 1000 ? declaration - 1000 : declaration, 3, 10, QLatin1Char('0'));
}

QString FormRef::text() const
{
    // Example: declaration 200, appendix 1 and lines "005/006" give "200.01.005/006".
    QString t = declarationDigits(declaration) + u'.' + QStringLiteral("%1").arg(appendix, 2, 10, QLatin1Char('0'));
    if (isAdditional())
        t += u'.' + lineList;
    return t;
}

QString noFormErrorsText()
{
    return QStringLiteral("В данной форме ошибок заполнения не обнаружено.");
}
QString formCheckCaption()
{
    return QStringLiteral("Проверка формы");
}
QString noProjectErrorsText()
{
    return QStringLiteral("Ошибок заполнения не обнаружено.");
}
QString projectCheckCaption()
{
    return QStringLiteral("Проверка всех форм");
}

int ruleCount(const QString &ctrlThen)
{
    // Each "/" in the requirement list counts as one rule, so a list without any gives zero rules
    // and checkForm runs no table rule.
    return int(ctrlThen.count(u'/'));
}

QString errorListText(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
    // Repeating the replacement shrinks any run of spaces to one: three spaces become two on the
    // first pass, then one.
    while (t.contains(u"  "))
        t.replace(QStringLiteral("  "), QStringLiteral(" "));
    return t.trimmed();
}

namespace {

struct RuleTable {
    QString ctrlIf, ctrlThen, ctrlElse;
    bool additional = false;
    int firstLine = 1; // GFirstN of an additional form
};

bool findTable(const Catalogue &catalogue, const FormRef &form, RuleTable *table)
{
    // An out-of-range declaration or appendix finds no table, and checkForm then returns a result
    // with checked false.
    if (form.declaration <= 0 || form.declaration > kMaxDeclaration || form.appendix < 0 ||
        form.appendix >= kAppendixSlots)
        return false;
    if (!form.isAdditional()) {
        const int i = catalogue.appendixIndex(form.declaration, form.appendix);
        if (i < 0)
            return false;
        const Appendix &p = catalogue.appendices(form.declaration)[i];
        *table = {p.checkIf, p.checkThen, p.checkElse, false, 1};
        return true;
    }
    // An additional form matches on its appendix and the exact line-list text, and the first match
    // wins.
    for (const AdditionalForm &d : catalogue.additionalForms(form.declaration)) {
        if (d.appendix == form.appendix && d.lineList == form.lineList) {
            *table = {d.checkIf, d.checkThen, d.checkElse, true, d.firstLineNo};
            return true;
        }
    }
    return false;
}

// A table column with a total, on sheets, headed "№".
bool hasNumberingColumn(const Catalogue &catalogue, const FormRef &form)
{
    for (const FieldDef &f : catalogue.fieldDefs(FormKind::Page, form.declaration, form.appendix)) {
        QString label = f.label;
        label.remove(u'\r').remove(u'\n');
        if (f.isColumn && f.hasTotal && f.perSheet && label.trimmed() == u"№")
            return true;
    }
    return false;
}

QString messageSuffix(const Catalogue &catalogue, const FormRef &form, const RuleTable &table, const RuleLocation &loc)
{
    if (!loc.indexed)
        return {};
    // An "@" reference with no index blames the form's sheets in general.
    if (loc.index == 0)
        return QStringLiteral(" (на одном или нескольких из листов формы)");
    if (loc.tableColumn) {
        const int line = table.additional ? table.firstLine + loc.index - 1
                                          : loc.index + (hasNumberingColumn(catalogue, form) ? 1 : 0);
        return QStringLiteral(" (строка %1)").arg(line);
    }
    if (loc.sheetField)
        return QStringLiteral(" (лист %1)").arg(loc.index);
    return {};
}

} // namespace

FormCheckResult checkForm(const EngineContext &context, const FormRef &form, bool silent)
{
    const Catalogue &catalogue = context.cat();
    FormCheckResult result;
    RuleTable table;
    if (!findTable(catalogue, form, &table))
        return result;
    result.checked = true;

    const int count = ruleCount(table.ctrlThen);
    if (!silent)
        prepareProgress(count, formCheckCaption());
    RuleEvaluator evaluator(context, form, silent);
    for (int i = 0; i < count; ++i) {
        const QString condition = listElement(table.ctrlIf, i).trimmed();
        const QString requirement = listElement(table.ctrlThen, i).trimmed();
        if (condition.isEmpty() && requirement.isEmpty())
            continue;
        // A rule over the lines (or sheets) of a table names every line that breaks it, not
        // only the first: the check goes on after each failing line. A single form's check
        // shows its first error only.
        bool stop = false;
        // Each pass starts the "@" comparisons at first. After a violation at entry k, the next
        // pass starts at k+1, so every failing line is found once.
        for (int first = 1;;) {
            evaluator.startAt(first);
            evaluator.clearProblems();
            bool violated = false;
            // An empty condition always applies. A condition with no requirement is evaluated as
            // condition only, and when it holds the rule counts as violated, so the condition
            // itself is the error test.
            const bool applies = condition.isEmpty() || evaluator.evaluate(condition, requirement.isEmpty());
            if (applies)
                violated = requirement.isEmpty() || !evaluator.evaluate(requirement);
            // Problems are reported on the first pass only, so re-evaluating the same rule from
            // later lines does not repeat the warnings.
            if (first == 1)
                for (const QString &p : evaluator.problems()) {
                    const QString text =
                        QStringLiteral("Форма %1, правило %2: %3").arg(form.text()).arg(i + 1).arg(p);
                    result.problems.push_back({form, i, text});
                    showWarning(text, QStringLiteral("Ошибка в правиле проверки"));
                }
            if (!violated)
                break;
            RuleViolation v;
            v.form = form;
            v.rule = i;
            v.location = evaluator.location();
            v.references = evaluator.failing();
            QString message = listElement(table.ctrlElse, i);
            if (message.trimmed().isEmpty())
                message = QStringLiteral("Ошибка заполнения");
            v.message = message + messageSuffix(catalogue, form, table, v.location);
            const RuleLocation at = v.location;
            // A fixed index, or no line at all, fails the same way again: only a later line counts.
            if (first > 1 && (!at.indexed || at.index < first))
                break;
            result.violations.push_back(std::move(v));
            // An interactive check ends at its first violation of the whole form, while a silent
            // check goes on through every rule.
            stop = !silent;
            if (stop || !at.indexed || at.index < first)
                break;
            first = at.index + 1;
        }
        // Resets the start entry so the next rule's "@" comparisons begin again at entry 1.
        evaluator.startAt(1);
        if (stop)
            break;
        if (!silent)
            stepProgress(i + 1);
    }
    // The checks an imported form brings from its package come after the form's own table.
    if (silent || result.violations.empty())
        checkPackageRules(context, form, !silent, &result.violations);
    if (!silent)
        closeProgress();
    return result;
}

ProjectCheckResult checkProject(const EngineContext &context, const ProjectForms &forms)
{
    ProjectCheckResult result;
    prepareProgress(int(forms.size()), QStringLiteral("Проверка проекта"), true);
    for (size_t i = 0; i < forms.size(); ++i) {
        // Cancellation is checked before each form, so the result keeps the forms checked up to
        // that point.
        if (progressCancelled()) {
            result.cancelled = true;
            break;
        }
        // Each form is checked silently, so every failing line of every rule is collected and the
        // per-form progress dialog stays closed.
        FormCheckResult r = checkForm(context, forms[i].form, true);
        for (auto &v : r.violations)
            result.violations.push_back(std::move(v));
        for (auto &p : r.problems)
            result.problems.push_back(std::move(p));
        stepProgress(int(i) + 1);
    }
    closeProgress();
    return result;
}

} // namespace formia
