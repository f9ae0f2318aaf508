#pragma once
// The field definition store: kind (0 pages, 1 additional forms) x form number 0..1099 x
// appendix 0..99 -> definitions in file order. Addressed directly; a form's slots are allocated
// when the form first holds something.
#include "catalogue/catalogue_records.h"
#include "catalogue/field_def.h"
#include "catalogue/form_id.h"

#include <array>
#include <memory>
#include <vector>

namespace formia {

class FieldDefStore {
public:
    using List = std::vector<FieldDef>;

    FieldDefStore();
    ~FieldDefStore();
    FieldDefStore(const FieldDefStore &) = delete;
    FieldDefStore &operator=(const FieldDefStore &) = delete;

    static bool valid(FormKind kind, int formN, int appendix)
    {
        return (kind == FormKind::Page || kind == FormKind::Additional) && formN >= 0 && formN < kFormSlots &&
               appendix >= 0 && appendix < kAppendixSlots;
    }
    // The list of the slot to change; an invalid address throws std::out_of_range.
    List &at(FormKind kind, int formN, int appendix);
    // An empty list when the slot holds nothing or the address is invalid.
    const List &get(FormKind kind, int formN, int appendix) const
    {
        if (!valid(kind, formN, appendix))
            return empty();
        const auto &cells = forms_[kindIndex(kind)][formN];
        return cells ? (*cells)[appendix] : empty();
    }
    // Both kinds of one form number.
    void clearForm(int formN);
    void clearAll();
    // Number of definitions held for a form number (both kinds).
    int count(int formN) const;

private:
    static const List &empty();
    using Slots = std::array<List, kAppendixSlots>;
    std::array<std::array<std::unique_ptr<Slots>, kFormSlots>, 2> forms_;
};

} // namespace formia
