/*
 * Recalculates every appendix of each declaration in the project, then that appendix's additional
 * forms, using the declaration's version, and marks the project unsaved.
 */
#include "project/project_recalc.h"

#include "catalogue/catalogue.h"
#include "project/project.h"

namespace formia {

void recalcProjectForms(Project &project)
{
    const Catalogue &cat = project.cat();
    for (const int n : project.formNumbers()) {
        const int version = project.versionOf(n);
        for (const Appendix &pril : cat.appendices(n)) {
            project.engine().recalcFormHidden(FormId::of(n, pril.appendix, QString()), version);
            // The catalogue lists additional forms per declaration, so the filter keeps only this
            // appendix's forms, right after the appendix itself.
            for (const AdditionalForm &dop : cat.additionalForms(n))
                if (dop.appendix == pril.appendix)
                    project.engine().recalcFormHidden(FormId::of(n, pril.appendix, dop.lineList), version);
        }
    }
    project.setUnsaved();
}

} // namespace formia
