#pragma once
// One list per field list of the catalogue (kind, declaration, appendix), found by a form's
// identity; the list last asked for is kept at hand, as a chain mostly stays in one form.
#include "catalogue/catalogue_records.h"
#include "catalogue/form_id.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace formia {

template <typename T> class PerFormLists {
public:
    std::vector<T> &of(const FormId &form)
    {
        const std::uint32_t key =
            (static_cast<std::uint32_t>(form.kind) * kFormSlots + static_cast<std::uint32_t>(form.declaration)) *
                kAppendixSlots +
            static_cast<std::uint32_t>(form.appendix);
        // The map's nodes never move, so the kept pointer stays good until clear().
        if (key != lastKey_ || !last_) {
            last_ = &lists_[key];
            lastKey_ = key;
        }
        return *last_;
    }
    void clear()
    {
        lists_.clear();
        last_ = nullptr;
    }

private:
    std::unordered_map<std::uint32_t, std::vector<T>> lists_;
    std::vector<T> *last_ = nullptr;
    std::uint32_t lastKey_ = 0;
};

} // namespace formia
