/*
 * Carries out a window-free project engine's two operations on the shared engine context: a hidden
 * recalculation goes straight to recalcHiddenForm, and a hidden clear builds a core form state,
 * registers it in the context's forms, fills its values and then clears it.
 */
#include "project/core_project_engine.h"

#include "engine/calculation.h"
#include "engine/cell_entry.h"
#include "engine/engine_context.h"
#include "engine/form_operations.h"
#include "engine/form_state.h"

namespace formia {

bool CoreProjectEngine::recalcFormHidden(const FormId &form, int version)
{
    return recalcHiddenForm(context_, form, version);
}

void CoreProjectEngine::clearFormHidden(const FormId &id, int version)
{
    std::unique_ptr<FormState> form = buildForm(context_, id, version, false);
    // When no form state can be built for the id and version, nothing is cleared.
    if (!form)
        return;
    // The registration lives until the function returns, so the built form stays listed in
    // context_.forms through both the fill and the clear.
    const FormRegistration registration(context_.forms, form.get());
    fillValues(*form, true);
    clearForm(*form);
}

} // namespace formia
