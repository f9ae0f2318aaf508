#pragma once
// The checks an imported form brings from its tax-authority package: field validators (a value
// required, a fixed number of digits, a lowest and a highest value) and the package's check
// scripts, each with the package's own message. The import writes them into the form folder;
// the check of a form runs them after the form's control table.
#include "project/check_rules.h"

#include <functional>

namespace formia {

class EngineContext;

// cell<TAB>kind<TAB>argument<TAB>Russian message<TAB>Kazakh message, one rule a line (UTF-8).
// Kinds: MANDATORY, FIXLENGTH (argument: the number of digits), MINVALUE, MAXVALUE (the limit),
// SCRIPT (the condition under which the message is shown, references written {cell}).
inline constexpr const char *kPackageRulesFile = "PackageRules.txt";

// Appends the violated rules of the form. firstOnly: stops at the first one.
void checkPackageRules(const EngineContext &context, const FormRef &form, bool firstOnly,
                       std::vector<RuleViolation> *violations);

// A value of the script language: empty ('' or an empty field), or a number or a text.
struct ScriptValue {
    QString text; // empty = the empty value
    bool isEmpty() const { return text.isEmpty(); }
};

// Evaluates a script condition: numbers, '' and quoted texts, {cell} references, + - * /,
// comparisons (1 or 0) and parentheses. An empty value counts 0 in arithmetic; a division by
// zero gives 0. Returns false, with the position of the error, when the text does not parse.
bool evaluateScriptCondition(const QString &condition, const std::function<ScriptValue(const QString &cell)> &value,
                             double *result, int *errorPosition = nullptr);

} // namespace formia
