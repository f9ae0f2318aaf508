#include "catalogue/field_def_store.h"

#include <stdexcept>

namespace formia {

FieldDefStore::FieldDefStore() = default;
FieldDefStore::~FieldDefStore() = default;

bool FieldDefStore::valid(FormKind kind, int formN, int appendix)
{
    return (kind == FormKind::Page || kind == FormKind::Additional) && formN >= 0 && formN < kFormSlots &&
           appendix >= 0 && appendix < kAppendixSlots;
}

FieldDefStore::List &FieldDefStore::at(FormKind kind, int formN, int appendix)
{
    // A writer's list exists only for a valid address.
    if (!valid(kind, formN, appendix))
        throw std::out_of_range("field definition address out of range");
    auto &cells = forms_[kindIndex(kind)][formN];
    if (!cells)
        cells = std::make_unique<Slots>();
    return (*cells)[appendix];
}

const FieldDefStore::List &FieldDefStore::get(FormKind kind, int formN, int appendix) const
{
    static const List empty;
    if (!valid(kind, formN, appendix))
        return empty;
    const auto &cells = forms_[kindIndex(kind)][formN];
    return cells ? (*cells)[appendix] : empty;
}

void FieldDefStore::clearForm(int formN)
{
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
    for (const auto &kind : forms_)
        if (kind[formN])
            for (const List &l : *kind[formN])
                n += static_cast<int>(l.size());
    return n;
}

} // namespace formia
