#pragma once
// Evaluating the formula ("Откуда") of one cell into the text the cell stores. Storing the
// text and propagating the change belong to the calculation, not here.
#include "catalogue/field_codes.h"

#include "engine/formula_arith.h"
#include "engine/formula_environment.h"

#include <QString>

namespace formia {

// The attributes of the evaluated field that shape its text.
struct FormulaTarget {
    FieldKind kind = FieldKind::Number; // "Ком"
    int dec = 0;                        // "Дроб"
    int len = -1;                       // "Длина"; -1: no cutting
    FieldTag tag = FieldTag::None;      // "TAG"
    bool additional = false;            // a field of an additional form: bare column letters are read
};

enum class FormulaStatus {
    Stored,   // text is the new value of the cell
    Skipped,  // a formula marked "=" while the form is recalculated as a whole (or a TAG 10 refill)
    Kept,     // the "-" branch of a comparing ITE: the cell keeps its value, the chain goes on
    Overflow, // an arithmetic fault: the chain is aborted with calcAbortedText
};

struct FormulaOutcome {
    FormulaStatus status = FormulaStatus::Stored;
    QString text;
    long double value = 0; // the evaluator's own result
};

// A field of a declaration or additional form. bulk: a whole-form recalculation or a TAG 10
// refill is running.
FormulaOutcome evaluateFieldFormula(const QString &formula, const FormulaTarget &target, FormulaEnvironment &env,
                                    bool bulk = false);

// A table column cell of an additional form (its tokens name columns and lines of the same
// form). A T column stores the substituted text without arithmetic.
FormulaOutcome evaluateColumnFormula(const QString &formula, const FormulaTarget &target, FormulaEnvironment &env,
                                     bool bulk = false);

// The outcome of the arithmetic's result for the target; allowKeep: a kept-value branch keeps
// the cell (field formulas). current: the cell's text now, shared when the outcome is the same.
FormulaOutcome arithmeticOutcome(const ArithmeticResult &result, const FormulaTarget &target, bool allowKeep,
                                 const QString *current = nullptr);

// The arithmetic of a text without references; spaces are dropped. No message is shown.
ArithmeticResult evaluateExpression(QStringView text);

// The warning of an arithmetic fault, naming the cell by cellDisplayName.
QString calcAbortedText(const QString &strName);
QString calcAbortedCaption();

} // namespace formia
