#pragma once
// The arithmetic of formulas. A text without references is rewritten step by step: groups and
// function calls, then "*", "/", "^" from the left, then the sum. Every intermediate result is
// written back as text, so its precision is that of the text (15 significant digits).
#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

namespace formia {

enum class ArithmeticStatus {
    Ok,
    Overflow,          // a result left the extended range (or was not a number at all)
    MissingParenthesis // a "(" without its ")"
};

struct ArithmeticResult {
    long double value = 0;
    ArithmeticStatus status = ArithmeticStatus::Ok;
    // An ITE with a comparison took its else branch written as "-": the cell keeps its value.
    bool keep = false;
};

// The comparison of an ITE ("=", ">", ">=", "<", "<=", "<>"), read from its first character
// and the one after it; *length is the characters it takes.
enum class Comparison { None, Eq, Gt, Ge, Lt, Le, Ne };
Comparison readComparison(char first, char next, size_t *length);
// No comparison compares as "=".
bool comparisonHolds(Comparison op, long double left, long double right);

// Evaluates a text without spaces; the text is rewritten in place. Anything that does not
// read as a number counts 0; only the statuses above stop the evaluation.
ArithmeticResult evaluateArithmetic(std::string &text);

// The written-back form: "." as decimal point, at most 15 significant digits, no exponent,
// "0" for zero.
void appendFormulaNumber(std::string &out, long double value);
QString formulaNumberText(long double value);

// A cell's text as a formula reads it (blanks dropped, "," or "." as the point), when it is
// a short plain number: the value readFormulaNumber gives for that text. False for anything
// else, which is then read the long way.
bool readCellNumber(QStringView text, long double *value);

// What the written-back text of value reads as again (readFormulaNumber of
// appendFormulaNumber), without the text for the common sizes. *overflow when the text would
// not read back.
long double writtenBackNumber(long double value, bool *overflow = nullptr);

// The first `count` (1..18) significant decimal digits of |value|, rounded, into digits (no
// terminator); returns the decimal exponent of the first digit. value must not be zero.
int significantDigits(long double value, int count, char *digits);

// Reads [-]digits[.digits] (digits on at least one side). False when the text is not such a
// number; *overflow is set when it is one but lies outside the extended range.
bool readFormulaNumber(std::string_view text, long double *value, bool *overflow = nullptr);

} // namespace formia
