/*
 * Holds the field definitions of every form in a fixed array indexed by kind and form number, each
 * entry an optional block of per-appendix lists. Writers go through at(), which checks the address
 * and creates a form's block on first use. Readers use get(), which returns a shared empty list
 * for unallocated or invalid addresses, so reading never allocates.
 */
#include "catalogue/field_def_store.h"

#include <stdexcept>

namespace formia {

FieldDefStore::FieldDefStore() = default;
FieldDefStore::~FieldDefStore() = default;

FieldDefStore::List &FieldDefStore::at(FormKind kind, int formN, int appendix)
{
    // A writer's list exists only for a valid address.
    if (!valid(kind, formN, appendix))
        throw std::out_of_range("field definition address out of range");
    // A form's block is allocated only when a writer first asks for one of its appendices.
    auto &cells = forms_[kindIndex(kind)][formN];
    if (!cells)
        cells = std::make_unique<Slots>();
    return (*cells)[appendix];
}

const FieldDefStore::List &FieldDefStore::empty()
{
    // A single static empty list serves every lookup that finds nothing, so the caller gets a
    // reference that stays valid.
    static const List none;
    return none;
}

void FieldDefStore::clearForm(int formN)
{
    // An out-of-range form number clears nothing and raises no error.
    if (formN < 0 || formN >= kFormSlots)
        return;
    forms_[0][formN].reset();
    forms_[1][formN].reset();
}

void FieldDefStore::clearAll()
{
    for (auto &kind : forms_)
        for (auto &cells : kind)
            cells.reset();
}

int FieldDefStore::count(int formN) const
{
    if (formN < 0 || formN >= kFormSlots)
        return 0;
    int n = 0;
    // Forms whose block was never allocated add nothing; the count is the sum of every appendix
    // list of both kinds.
    for (const auto &kind : forms_)
        if (kind[formN])
            for (const List &l : *kind[formN])
                n += static_cast<int>(l.size());
    return n;
}

} // namespace formia
