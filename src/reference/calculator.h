#pragma once
// The program's calculator without its window: what the result field shows for an expression,
// and which characters typing into the expression takes.
#include <QChar>
#include <QString>

namespace formia {

struct CalculatorResult {
    QString text;    // "1 234 567", "2,5", empty for 0, or the error text
    bool ok = false; // false: an arithmetic fault; text is the error text
};

// The error text of an arithmetic fault (never handed to a caller as a value).
QString calculatorErrorText();

// Blanks removed, evaluated by the formula arithmetic, written with "," and digit groups.
CalculatorResult calculateExpression(const QString &expression);

// A typed character as the expression takes it: the keys that carry "." or "," in the Russian
// and Latin layouts give ".", "x" gives "*"; digits, "(", ")", "*", "+", "-", ".", "/" and "^"
// pass. A null QChar: the character is dropped.
QChar calculatorKey(QChar typed);

// A cell's text as the calculator starts from it: blanks removed, "," as ".".
QString calculatorExpressionOfCell(const QString &cellText);

} // namespace formia
