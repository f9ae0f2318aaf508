#pragma once
// The program's windows wired to each other: the main window's commands open the declarations
// list, the project window and the form windows over one project.
#include "project/core_project_engine.h"
#include "project/project.h"
#include "taxpayers/faces.h"

namespace formia {

class ProjectWindows;
class TMain_f;

// Form windows are closed as well when the project list asks for it.
class GuiProjectEngine : public CoreProjectEngine {
public:
    void closeFormWindows(int decN, int prilN, const QString &strNList) override;
};

class AppWiring {
public:
    explicit AppWiring(TMain_f &window);
    ~AppWiring();
    Project &project() { return project_; }
    ProjectWindows &windows() { return *windows_; }

private:
    TMain_f &window_;
    Faces faces_;
    Project project_;
    GuiProjectEngine engine_;
    ProjectWindows *windows_ = nullptr;
};

} // namespace formia
