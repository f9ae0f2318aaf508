#pragma once
// The whole-project recalculation without windows.
namespace formia {

class Project;

// Recalculates every appendix and additional form of the project, in tree order, through the
// project's engine; the project is marked unsaved.
void recalcProjectForms(Project &project);

} // namespace formia
