/*
 * Evaluates a field's or column's formula from a compiled form kept per form and field position.
 * It falls back to the text evaluator when caching is off, the field has no position, the target
 * is a text column, the formula did not compile, or a compiled run returns no outcome. A changed
 * generation drops every entry, and an entry recompiles only when its text changes.
 */
#include "engine/formula_cache.h"

#include "catalogue/catalogue_records.h"
#include "engine/formula_compiled.h"

namespace formia {

FormulaCache::FormulaCache() = default;
FormulaCache::~FormulaCache() = default;

void FormulaCache::clear()
{
    forms_.clear();
}

FormulaOutcome FormulaCache::evaluate(const FieldId &field, const QString &formula, const FormulaTarget &target,
                                      FormulaEnvironment &env, bool column, bool bulk, std::uint64_t generation,
                                      const QString *current)
{
    // A text column stores the substituted text itself, which only the text evaluator makes.
    if (!enabled || field.position < 0 || (column && target.kind == FieldKind::Text))
        return column ? evaluateColumnFormula(formula, target, env, bulk)
                      : evaluateFieldFormula(formula, target, env, bulk);
    // generation_ starts at all ones, so the first call with any other generation clears and
    // adopts it.
    if (generation != generation_) {
        clear();
        generation_ = generation;
    }
    std::vector<Entry> &entries = forms_.of(field.form);
    // Each position owns two entries, even for the field formula and odd for the column one:
    // position 3 as a column gives index 7.
    const size_t at = static_cast<size_t>(field.position) * 2 + (column ? 1 : 0);
    if (entries.size() <= at)
        entries.resize(at + 2);
    Entry &e = entries[at];
    // The definition's own text is the same buffer each time: compared by its address first.
    const bool same =
        e.tried &&
        ((e.formula.constData() == formula.constData() && e.formula.size() == formula.size()) || e.formula == formula);
    if (!same) {
        e.formula = formula;
        e.tried = true;
        // A failed compile leaves compiled null but tried set, so it is not retried until the text
        // changes.
        e.compiled = column ? compileColumnFormula(formula, env) : compileFieldFormula(formula, target.additional, env);
        ++(e.compiled ? counts.compiled : counts.textOnly);
    }
    if (e.compiled) {
        ++counts.runs;
        if (std::optional<FormulaOutcome> out = runCompiledFormula(*e.compiled, target, env, bulk, column, current))
            return std::move(*out);
        // The compiled run returned nothing, so the text evaluator below decides the outcome.
        ++counts.handedBack;
    }
    return column ? evaluateColumnFormula(formula, target, env, bulk)
                  : evaluateFieldFormula(formula, target, env, bulk);
}

} // namespace formia
