#pragma once
// The engine behind the project list when no window is involved: hidden recalculation and
// clearing of a form through the core form state.
#include "project/project_engine.h"

namespace formia {

class CoreProjectEngine : public ProjectEngine {
public:
    void recalcFormHidden(const FormId &form, int version) override;
    void clearFormHidden(const FormId &form, int version) override;
};

} // namespace formia
