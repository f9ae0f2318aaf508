#include "project/core_project_engine.h"

#include "engine/calculation.h"
#include "engine/cell_entry.h"
#include "engine/form_state.h"
#include "engine/sheets.h"

namespace formia {

void CoreProjectEngine::recalcFormHidden(int declaration, int appendix, int version, const QString &lineList)
{
    recalcHiddenForm(FormId::of(declaration, appendix, lineList), version);
}

void CoreProjectEngine::clearFormHidden(int declaration, int appendix, int version, const QString &lineList)
{
    std::unique_ptr<FormState> form = buildForm(FormId::of(declaration, appendix, lineList), version, false);
    if (!form)
        return;
    formRegistry().add(form.get());
    fillValues(*form, true);
    clearForm(*form);
    formRegistry().remove(form.get());
}

} // namespace formia
