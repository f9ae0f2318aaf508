#pragma once
// Check rules of the forms: the control table of an appendix or additional form ("Если",
// "То (должно быть)", "Иначе (сообщение)") evaluated against the values of a project.
#include "catalogue/field_codes.h"
#include "project/check_form_ref.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace formia {

class EngineContext;

struct RuleViolation {
    FormRef form;
    int rule = 0;           // 0-based row of the control table; -1 for a rule of the form's package
    QStringList references; // the failing references (each once)
    QString message;        // with the line or sheet suffix
    RuleLocation location;
};

// A rule that could not be read: the form and the rule are named in the text.
struct RuleProblem {
    FormRef form;
    int rule = 0;
    QString text;
};

struct FormCheckResult {
    bool checked = false; // the form exists in the catalogue
    std::vector<RuleViolation> violations;
    std::vector<RuleProblem> problems;
};

// Checks one form. Not silent: stops at the first violation (progress "Проверка формы");
// silent: every violated rule. Problems are also shown as warnings unless quiet.
FormCheckResult checkForm(const EngineContext &context, const FormRef &form, bool silent);

struct ProjectCheckResult {
    std::vector<RuleViolation> violations;
    std::vector<RuleProblem> problems;
    bool cancelled = false;
};

// Every form of the project in order, whatever its state (progress "Проверка проекта", which
// the user may cancel: what was found so far is kept).
ProjectCheckResult checkProject(const EngineContext &context, const ProjectForms &forms);

// The number of rules of a form: the items of its requirement list.
int ruleCount(const QString &ctrlThen);

// The system's texts around a check.
QString noFormErrorsText(); // "В данной форме ошибок заполнения не обнаружено."
QString formCheckCaption(); // "Проверка формы"
QString noProjectErrorsText(); // "Ошибок заполнения не обнаружено."
QString projectCheckCaption(); // "Проверка всех форм"

// A row of the error list: line breaks and double spaces as single spaces, trimmed.
QString errorListText(const QString &text);

} // namespace formia
