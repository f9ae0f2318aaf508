#include "project/core_project_engine.h"

#include "engine/calculation.h"
#include "engine/cell_entry.h"
#include "engine/form_state.h"
#include "engine/sheets.h"

namespace formia {

void CoreProjectEngine::recalcFormHidden(const FormId &form, int version)
{
    recalcHiddenForm(form, version);
}

void CoreProjectEngine::clearFormHidden(const FormId &id, int version)
{
    std::unique_ptr<FormState> form = buildForm(id, version, false);
    if (!form)
        return;
    formRegistry().add(form.get());
    fillValues(*form, true);
    clearForm(*form);
    formRegistry().remove(form.get());
}

} // namespace formia
