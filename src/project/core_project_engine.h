#pragma once
// The engine behind the project list when no window is involved: hidden recalculation and
// clearing of a form through the core form state, on the project's engine context.
#include "project/project_engine.h"

namespace formia {

class EngineContext;

class CoreProjectEngine : public ProjectEngine {
public:
    explicit CoreProjectEngine(EngineContext &context) : context_(context) {}
    bool recalcFormHidden(const FormId &form, int version) override;
    void clearFormHidden(const FormId &form, int version) override;

protected:
    EngineContext &context_;
};

} // namespace formia
