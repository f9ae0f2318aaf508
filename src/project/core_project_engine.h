#pragma once
// The engine behind the project list when no window is involved: hidden recalculation and
// clearing of a form through the core form state.
#include "project/project_engine.h"

namespace formia {

class CoreProjectEngine : public ProjectEngine {
public:
    void recalcFormHidden(int declaration, int appendix, int version, const QString &lineList) override;
    void clearFormHidden(int declaration, int appendix, int version, const QString &lineList) override;
};

} // namespace formia
