#pragma once
// The passes that replace the references of a formula by values, and the whole-token match
// with which a change finds the formulas that use a cell.
#include "engine/formula_environment.h"

#include <QString>
#include <QStringView>

namespace formia {

// "[name]" and "[name,options]": replaced by the earlier-quarter sums. Unbalanced brackets
// show the warnings titled "Ошибка в формуле" and leave the text as it is.
QString substituteEarlierQuarterSums(const QString &formula, FormulaEnvironment &env);

// Cell references (NNN.PP.REST, "d" for additional forms, "@n", "{filter}") replaced by their
// values, "," turned into ".", empty as "0". The scan goes on after each inserted value.
QString substituteReferences(QStringView formula, FormulaEnvironment &env);

// Formulas of additional-form fields: a capital A-Z with no capital beside it is the column
// of that letter in the same line.
QString substituteColumnLetters(QStringView text, FormulaEnvironment &env);

// Formulas of table columns of additional forms: every token [A-Z][0-9A-Z_]* is a column or
// line of the same form; NNN.PP.n (n one or two digits) is an item of a main form.
QString substituteTableTokens(QStringView text, FormulaEnvironment &env);
QString substituteMainFormItems(QStringView text, FormulaEnvironment &env);

// Reads "NNN.PP.REST" (a 4-digit number from 1001) at the start of text, a "d" in front for
// an additional form; false when text does not start with one.
bool parseFormulaCellName(QStringView text, FormulaCellName *name);

// The formula uses the name as a whole token: the character after it is not a digit, a
// capital or "_", the one before it not a digit, a capital, "_", "d" or "g".
bool formulaUsesName(QStringView formula, QStringView name);

} // namespace formia
