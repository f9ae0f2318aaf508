#pragma once
// The project's list of forms as the check rules and the XML export take them.
#include "project/check_form_ref.h"

namespace formia {

class Project;

// Every appendix and additional form of the project, in tree order, with its state.
ProjectForms projectFormsOf(const Project &project);

} // namespace formia
