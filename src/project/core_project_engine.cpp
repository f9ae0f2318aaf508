#include "project/core_project_engine.h"

#include "engine/calculation.h"
#include "engine/cell_entry.h"
#include "engine/form_state.h"
#include "engine/sheets.h"

namespace formia {

void CoreProjectEngine::recalcFormHidden(int decN, int prilN, int variant, const QString &strNList)
{
    recalcHiddenForm(decN, prilN, strNList, variant);
}

void CoreProjectEngine::clearFormHidden(int decN, int prilN, int variant, const QString &strNList)
{
    std::unique_ptr<FormState> form = buildForm(decN, prilN, strNList, variant, false);
    if (!form)
        return;
    formRegistry().add(form.get());
    fillValues(*form, true);
    clearForm(*form);
    formRegistry().remove(form.get());
}

} // namespace formia
