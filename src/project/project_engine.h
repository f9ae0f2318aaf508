#pragma once
// What the project list asks of the form engine: the hidden recalculation and clearing of one
// form. The default does nothing, so the list works before an engine is plugged in.
#include "catalogue/form_id.h"

namespace formia {

class ProjectEngine {
public:
    virtual ~ProjectEngine() = default;
    // Open the form hidden (version as the catalogue selects it), recalculate it, close it;
    // false when the form cannot be opened.
    virtual bool recalcFormHidden(const FormId &form, int version)
    {
        (void)form, (void)version;
        return false;
    }
    // Open the form hidden and clear it, recalculating the forms that took values from it.
    virtual void clearFormHidden(const FormId &form, int version) { (void)form, (void)version; }
    // Close every open window of the form, and of a page form also the windows of the
    // additional forms attached to it (a window layer answers; the core has none).
    virtual void closeFormWindows(const FormId &form) { (void)form; }
    // Open windows of a declaration take its refreshed values as their unchanged state.
    virtual void valuesReplaced(int declaration) { (void)declaration; }
    // A project file has been read into the project (values, counters, states).
    virtual void projectLoaded() {}
};

} // namespace formia
