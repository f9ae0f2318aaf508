#pragma once
// Formulas compiled once. The text passes of the evaluator run a single time over the formula
// with every value they ask for replaced by a placeholder; what they asked is kept as a slot,
// and what is left is turned into tokens that the arithmetic runs on as numbers. Evaluating a
// compiled formula only reads its slots and runs the tokens: no text is rewritten. The text
// evaluator stays the reference: a formula the compiler cannot express exactly is not
// compiled, and an evaluation that reads a value the tokens cannot stand for (text, a month
// total) is handed back to it.
#include "engine/formula.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace formia {

// One value a compiled formula reads: the query a text pass made, kept with owned text.
struct FormulaSlot {
    enum class Kind : std::uint8_t { Reference, EarlierQuarters, Column, TableToken, MainItem };
    Kind kind = Kind::Reference;
    FormulaReference reference; // Reference: its views point into CompiledFormula::source
    QString text;               // EarlierQuarters: the name; TableToken: the token; MainItem: the item
    QChar letter;               // Column
    bool onlyPrevious = false;  // EarlierQuarters
    bool previousYear = false;
    int declaration = -1; // MainItem
    int appendix = -1;
    // Filled by the environment when the formula is compiled, for its own use.
    int resolved[2] = {-1, -1};
    bool isResolved = false;
};

enum class FormulaToken : std::uint8_t {
    Number,
    Plus,
    Minus,
    Times,
    Divide,
    Power,
    Open,
    Close,
    Comma,
    Equal,
    Less,
    Greater,
    Function
};

struct CompiledToken {
    FormulaToken type = FormulaToken::Number;
    std::uint8_t function = 0; // MIN, MAX, IFZ, ITE
    std::int16_t slot = -1;    // a number read from this slot
    long double value = 0;     // a number written in the formula
};

struct CompiledFormula {
    bool marked = false; // "=": not run while the form is recalculated as a whole
    QString source;      // the text the reference pass read
    std::vector<FormulaSlot> reads;
    std::vector<CompiledToken> tokens;
};

// Null when the formula cannot be compiled exactly; the text evaluator runs it then.
std::unique_ptr<CompiledFormula> compileFieldFormula(const QString &formula, bool additional, FormulaEnvironment &env);
std::unique_ptr<CompiledFormula> compileColumnFormula(const QString &formula, FormulaEnvironment &env);

// The outcome the text evaluator would give; nullopt when a value read does not fit the
// compiled form and the text evaluator must run instead. current: as for arithmeticOutcome.
std::optional<FormulaOutcome> runCompiledFormula(const CompiledFormula &formula, const FormulaTarget &target,
                                                 FormulaEnvironment &env, bool bulk, bool column,
                                                 const QString *current = nullptr);

} // namespace formia
