#pragma once
// What the project list asks of the form engine: the hidden recalculation and clearing of one
// form. The default does nothing, so the list works before an engine is plugged in.
#include <QString>

namespace formia {

class ProjectEngine {
public:
    virtual ~ProjectEngine() = default;
    // Open the form hidden (version as the catalogue selects it), recalculate it, close it.
    virtual void recalcFormHidden(int declaration, int appendix, int version, const QString &lineList)
    {
        (void)declaration, (void)appendix, (void)version, (void)lineList;
    }
    // Open the form hidden and clear it, recalculating the forms that took values from it.
    virtual void clearFormHidden(int declaration, int appendix, int version, const QString &lineList)
    {
        (void)declaration, (void)appendix, (void)version, (void)lineList;
    }
    // Close every open window of the form (a window layer answers; the core has none).
    virtual void closeFormWindows(int declaration, int appendix, const QString &lineList)
    {
        (void)declaration, (void)appendix, (void)lineList;
    }
    // Open windows of a declaration take its refreshed values as their unchanged state.
    virtual void valuesReplaced(int declaration) { (void)declaration; }
    // A project file has been read into the field definitions (values, counters, states).
    virtual void projectLoaded() {}
};

} // namespace formia
