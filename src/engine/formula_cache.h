#pragma once
// The compiled formulas of a project's fields. A field's formula is compiled the first time it
// is evaluated and kept until its text changes or the catalogue's generation moves (forms
// loaded, released or edited); a formula that does not compile is run by the text evaluator.
#include "catalogue/form_id.h"
#include "engine/formula.h"
#include "engine/per_form_lists.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace formia {

struct CompiledFormula;

class FormulaCache {
public:
    FormulaCache();
    ~FormulaCache();
    FormulaCache(const FormulaCache &) = delete;
    FormulaCache &operator=(const FormulaCache &) = delete;

    // How the evaluations went: for the benchmark and the tests.
    struct Counts {
        long long compiled = 0;   // formulas compiled
        long long textOnly = 0;   // formulas the compiler left to the text evaluator
        long long runs = 0;       // evaluations of compiled formulas
        long long handedBack = 0; // of those, handed to the text evaluator for a value read
    };
    Counts counts;
    // Off: every formula runs through the text evaluator (the reference behaviour).
    bool enabled = true;

    // The field's formula evaluated as evaluateFieldFormula (column: evaluateColumnFormula)
    // evaluates it. current: the cell's text now, which an equal outcome shares.
    FormulaOutcome evaluate(const FieldId &field, const QString &formula, const FormulaTarget &target,
                            FormulaEnvironment &env, bool column, bool bulk, std::uint64_t generation,
                            const QString *current = nullptr);
    void clear();

private:
    struct Entry {
        QString formula;
        bool tried = false;
        std::unique_ptr<CompiledFormula> compiled;
    };
    PerFormLists<Entry> forms_;
    std::uint64_t generation_ = ~std::uint64_t(0);
};

} // namespace formia
