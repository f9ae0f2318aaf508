#pragma once
// What the calculation asks of a field at every change, worked out once per loaded catalogue:
// the name its changes are announced under, its line token, and the formulas of its own form
// that read it. Forgotten when the catalogue's generation moves or a declaration's links are
// invalidated after its formulas were edited.
#include "catalogue/field_codes.h"
#include "catalogue/form_id.h"
#include "engine/per_form_lists.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace formia {

class Catalogue;

// The numbers of a column's entries as last read, each kept with the text it was read from.
// The kept copy shares the text's buffer and so holds it: a buffer the list still points to
// is the same text, unchanged (a shared buffer is copied before it is written), and its number
// need not be read again.
class ColumnNumbers {
public:
    double at(const QStringList &values, qsizetype i);
    // The sum of entries 1 and up that totalAdmits, added in line order. The running sums are
    // kept, so only the lines from the first changed one are added again: each kept sum is
    // the same double the same additions in the same order gave.
    double total(const QStringList &values, FieldTag tag);

private:
    void grow(qsizetype size)
    {
        if (static_cast<size_t>(size) > texts_.size())
            growTo(size);
    }
    void growTo(qsizetype size);
    std::vector<QString> texts_;
    std::vector<double> numbers_;
    std::vector<double> sums_; // after each line
    FieldTag sumsTag_ = FieldTag::None;
    qsizetype summed_ = 1; // lines [1, summed_) have valid running sums
};

// A column entry that goes into the column's total: not zero, of the sign the TAG asks for.
inline bool totalAdmits(FieldTag tag, double number)
{
    if (number == 0)
        return false;
    switch (tag) {
    case FieldTag::None:
    case FieldTag::VatRate:
    case FieldTag::XmlRoundedTotal: return true;
    case FieldTag::PositiveOnly: return number > 0;
    case FieldTag::NegativeOnly: return number < 0;
    default: return false;
    }
}

struct FieldFacts {
    QString announceName;
    QString lineToken;              // letter + line number without leading zeros ("A1")
    bool lineTokenIsNumber = false; // the token reads as a number: nothing uses it
    // Other fields of the same line key with a formula that uses, as a whole token, the
    // letter / the line token / (additional forms) the letter or, for a line field, the line
    // token; in list order.
    std::vector<int> letterReaders;
    std::vector<int> lineReaders;
    std::vector<int> fieldReaders;
    bool readersKnown = false;
    // A table column's entries as numbers.
    ColumnNumbers numbers;
    // The formulas that use the announced name, as the context's index answered at
    // dependentsVersion.
    // Shared, so that a chain walking the list keeps it when the field meets itself again.
    std::shared_ptr<const std::vector<FieldId>> dependents;
    std::uint64_t dependentsVersion = 0;
};

class FieldFactsCache {
public:
    FieldFactsCache();
    ~FieldFactsCache();
    FieldFactsCache(const FieldFactsCache &) = delete;
    FieldFactsCache &operator=(const FieldFactsCache &) = delete;

    // field must name a definition of the catalogue.
    FieldFacts &of(const Catalogue &cat, const FieldId &field);
    // The same with the reader lists filled.
    const FieldFacts &withReaders(const Catalogue &cat, const FieldId &field);
    void clear();

private:
    PerFormLists<std::unique_ptr<FieldFacts>> forms_;
    std::uint64_t generation_ = ~std::uint64_t(0);
};

} // namespace formia
