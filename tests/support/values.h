#pragma once
// The project's value beside a field definition that a test built or found in the catalogue.
#include "catalogue/catalogue.h"
#include "engine/engine_context.h"

#include <stdexcept>

namespace formia::test {

// `f` must be a definition held in the context's catalogue.
inline FieldValue &valueOf(EngineContext &context, const FieldDef &f)
{
    const Catalogue &cat = context.cat();
    for (const FormKind kind : kFormKinds)
        for (int n = 0; n < kFormSlots; ++n)
            for (int p = 0; p < kAppendixSlots; ++p) {
                const auto &list = cat.fieldDefs(kind, n, p);
                if (!list.empty() && &f >= list.data() && &f < list.data() + list.size())
                    return (*context.values.list(kind, n, p))[static_cast<size_t>(&f - list.data())];
            }
    throw std::logic_error("the field is not in the catalogue");
}

} // namespace formia::test
