/*
 * Evaluates calculator expressions with the formula arithmetic, writes the result with "," and
 * digit groups (empty for zero), and maps typed keys onto the characters an expression takes.
 */
#include "reference/calculator.h"

#include "engine/cell_display.h"
#include "engine/formula.h"

namespace formia {

QString calculatorErrorText()
{
    return QStringLiteral(">> Ашыпка");
}

CalculatorResult calculateExpression(const QString &expression)
{
    const ArithmeticResult r = evaluateExpression(withoutSpaces(expression));
    // A "(" without its ")" is as much a fault as an overflow: its value would mean nothing.
    if (r.status != ArithmeticStatus::Ok)
        return {calculatorErrorText(), false};
    // A zero result is a success with empty text, not "0".
    if (r.value == 0)
        return {QString(), true};
    QString text = formulaNumberText(r.value);
    // The formula text uses "." as its point; it becomes "," before digits are grouped.
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return {groupDigits(text), true};
}

QChar calculatorKey(QChar typed)
{
    const QChar upper = typed.toUpper();
    // The comparison uses upper case, so lower-case "б" and "ю" also become "." along with ",",
    // "<" and ">". Only ASCII digits pass, not other Unicode digits.
    for (const QChar point : {QChar(u','), QChar(u'<'), QChar(u'>'), QChar(u'Б'), QChar(u'Ю')})
        if (upper == point)
            return QChar(u'.');
    if (typed == QChar(u'x') || typed == QChar(u'X'))
        return QChar(u'*');
    if (typed.isDigit() && typed.unicode() < 0x80)
        return typed;
    if (QStringView(u"()*+-./^").contains(typed))
        return typed;
    return {};
}

QString calculatorExpressionOfCell(const QString &cellText)
{
    return withoutSpaces(cellText).replace(QLatin1Char(','), QLatin1Char('.'));
}

} // namespace formia
