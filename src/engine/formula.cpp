/*
 * Turns one cell's formula into the text the cell stores. The formula first loses its "=" mark, or
 * is skipped while a bulk run holds it. The formula_refs helpers then replace references with
 * numbers, toFormulaBytes reduces the text to ASCII without spaces, and evaluateArithmetic
 * computes it. arithmeticOutcome rounds the value to the target's decimals and length. Field and
 * column formulas differ in the substitutions they run and in whether a kept ITE branch counts.
 */
#include "engine/formula.h"

#include "common/messages.h"
#include "engine/formula_refs.h"
#include "engine/rounding.h"

#include <string>

namespace formia {

namespace {

// The arithmetic only looks at ASCII; anything else becomes a character that reads as nothing.
void toFormulaBytes(QStringView text, std::string &out)
{
    // The buffer is thread-local in evaluateExpression, so earlier content must go; the UTF-16
    // length suffices since each kept character gives one byte.
    out.clear();
    out.reserve(static_cast<size_t>(text.size()));
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u' ')
            continue;
        out += u < 0x80 ? static_cast<char>(u) : '?';
    }
}

FormulaOutcome finish(const QString &text, const QString &formula, const FormulaTarget &target, bool allowKeep)
{
    const ArithmeticResult r = evaluateExpression(text);
    // The warning quotes the formula as written, not the substituted text; the outcome is still
    // built, from the 0 that evaluateArithmetic returns in this case.
    if (r.status == ArithmeticStatus::MissingParenthesis)
        showWarning(QStringLiteral("Обнаружена ошибка в формуле. \")\" ожидалось:\r\r") + formula,
                    QStringLiteral("Ошибка в формуле"));
    return arithmeticOutcome(r, target, allowKeep);
}

// Drops the "=" mark; false when the formula must not run now.
bool unmarked(const QString &formula, bool bulk, QString *out)
{
    if (!formula.startsWith(u'=')) {
        *out = formula;
        return true;
    }
    // Skipped then reaches the caller with no text and value 0.
    if (bulk)
        return false;
    *out = formula.mid(1);
    return true;
}

} // namespace

FormulaOutcome arithmeticOutcome(const ArithmeticResult &r, const FormulaTarget &target, bool allowKeep,
                                 const QString *current)
{
    FormulaOutcome o;
    o.value = r.value;
    if (r.status == ArithmeticStatus::Overflow) {
        o.status = FormulaStatus::Overflow;
        return o;
    }
    // Column formulas pass allowKeep false, so there a bare "-" else branch stores its own value,
    // 0.
    if (allowKeep && r.keep) {
        o.status = FormulaStatus::Kept;
        return o;
    }
    // Reused per thread; the QString built below converts from it, so the next call may overwrite
    // it.
    thread_local std::string text;
    roundCellValueInto(o.value, target.dec, target.len, text);
    if (target.kind == FieldKind::Number)
        numberCellTextInPlace(text, target.tag);
    const QLatin1StringView latin(text.data(), static_cast<qsizetype>(text.size()));
    // A cell that keeps its value keeps its text: no new string.
    if (current && *current == latin)
        o.text = *current;
    else
        o.text = QString(latin);
    return o;
}

ArithmeticResult evaluateExpression(QStringView text)
{
    thread_local std::string bytes;
    toFormulaBytes(text, bytes);
    return evaluateArithmetic(bytes);
}

FormulaOutcome evaluateFieldFormula(const QString &formula, const FormulaTarget &target, FormulaEnvironment &env,
                                    bool bulk)
{
    QString text;
    if (!unmarked(formula, bulk, &text))
        return {FormulaStatus::Skipped, {}, 0};
    text = substituteEarlierQuarterSums(text, env);
    text = substituteReferences(text, env);
    if (target.additional)
        text = substituteColumnLetters(text, env);
    return finish(text, formula, target, true);
}

FormulaOutcome evaluateColumnFormula(const QString &formula, const FormulaTarget &target, FormulaEnvironment &env,
                                     bool bulk)
{
    QString text;
    if (!unmarked(formula, bulk, &text))
        return {FormulaStatus::Skipped, {}, 0};
    text = substituteEarlierQuarterSums(text, env);
    text = substituteTableTokens(text, env);
    text = substituteMainFormItems(text, env);
    if (target.kind == FieldKind::Text)
        return {FormulaStatus::Stored, text, 0};
    return finish(text, formula, target, false);
}

QString calcAbortedText(const QString &strName)
{
    return QStringLiteral("Расчёт прерван в строке ") + strName + QStringLiteral("\r\n") +
           QStringLiteral("Возможно слишком большие цифры.");
}

QString calcAbortedCaption()
{
    return QStringLiteral("Ошибка вычисления");
}

} // namespace formia
