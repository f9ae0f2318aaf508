#pragma once
// What the project list asks of the form engine: the hidden recalculation and clearing of one
// form. The default does nothing, so the list works before an engine is plugged in.
#include <QString>

namespace formia {

class ProjectEngine {
public:
    virtual ~ProjectEngine() = default;
    // Open the form hidden (variant as the catalogue selects it), recalculate it, close it.
    virtual void recalcFormHidden(int decN, int prilN, int variant, const QString &strNList)
    {
        (void)decN, (void)prilN, (void)variant, (void)strNList;
    }
    // Open the form hidden and clear it, recalculating the forms that took values from it.
    virtual void clearFormHidden(int decN, int prilN, int variant, const QString &strNList)
    {
        (void)decN, (void)prilN, (void)variant, (void)strNList;
    }
    // Close every open window of the form (a window layer answers; the core has none).
    virtual void closeFormWindows(int decN, int prilN, const QString &strNList)
    {
        (void)decN, (void)prilN, (void)strNList;
    }
    // Open windows of a declaration take its refreshed values as their unchanged state.
    virtual void valuesReplaced(int decN) { (void)decN; }
    // A project file has been read into the field definitions (values, counters, states).
    virtual void projectLoaded() {}
};

} // namespace formia
