#pragma once
// What the project window and the project file commands decide without drawing anything: which
// commands are enabled, how a node names a form, how the state label cycles, and the file
// dialogs of opening and saving a project.
#include <QString>

#include <functional>

class QWidget;

namespace formia {

class Faces;
class Project;
struct ProjectNode;

// `updateButtons` of the project window and of the main window's project file commands.
struct ProjectCommands {
    bool fillForm = false;  // FillFormCmd, PrintFormCmd
    bool markState = false; // MarkAsReadyCmd, MarkAsDraftCmd
    bool removeDec = false;
    bool saveAll = false; // SaveAllCmd and "Сохранить проект"
    bool saveAs = false;  // "Сохранить проект как..."
    bool xml = false;
    bool checkAll = false;
};
ProjectCommands enabledProjectCommands(const Project &project, const ProjectNode *selected);

// The form a node of the list names; ok is false for a declaration node.
struct FormTarget {
    bool ok = false;
    int declaration = 0;
    int appendix = 0;
    int version = 0;
    QString lineList; // additional forms: the line list with "/"
};
FormTarget decodeFormNode(const Project &project, const ProjectNode *node);

// A click on the state label: 0, 1, 2, 3, 0 forward, 3, 2, 1, 0, 3 with Shift; 4 stays.
int nextStateOnClick(int state, bool back);

// The first lines of the information panel: "Форма" or "Дополнительная форма к строке(ам)",
// the number ("910.00" or the key) and the name; empty for a declaration.
struct NodeInfo {
    QString caption;
    QString number;
    QString name;
    QString text; // the explanation
    int declaration = 0;
    int appendix = -1;
};
NodeInfo projectNodeInfo(const Project &project, const ProjectNode *node);

// A name typed in the open dialog: no extension gets ".tax6"; other extensions than ".tax" and
// ".tax6" give an empty name (nothing is opened).
QString normaliseOpenName(const QString &fileName);

// Where the open and save dialogs start: the projects folder of the settings; until the user's
// folder exists, the program's "Save" folder, where the demo project lies (a folder that does
// not exist would be taken for a file name by the dialog).
QString projectStartFolder(const Project &project);

// `LoadProjectCmd` after the question of the project window: the open dialog, then the load.
// False when cancelled or when loading failed.
bool loadProjectDialog(QWidget *parent, Project &project);
// `SaveProjectAs`: the save dialog with the proposed name, then the save.
bool saveProjectAsDialog(QWidget *parent, Project &project);
// `SaveProjectCmd` / `saveAll`: to the project path, or through the save dialog without one.
bool saveProjectOrAsk(QWidget *parent, Project &project);

// `checkForAddForm`(N) before a link opens form N: true when it is in the project; otherwise
// its declaration (the one of the reporting year, else the newest) is added through `addDec`
// after the question when `confirm` is on. False with a message when there is no such form.
bool checkForAddForm(Project &project, int n, bool confirm, const std::function<void(int declarationIndex)> &addDec);

// The autoload 500 ms after start: the project named on the command line, else the last one.
bool autoloadProject(Project &project, const QString &commandLineFile);

// "Обновить реквизиты": the requisites of the current taxpayer into every declaration of the
// open project after the question. False when nothing was refreshed.
bool updateRequisitesCmd(Project &project, Faces &faces, const QString &root, bool projectWindowOpen);
// "Реквизиты": the list window, then the question whether the open forms take the changes.
// `project` is null when no project window is open.
void runRequisitesWindow(QWidget *parent, Faces &faces, const QString &root, Project *project);

} // namespace formia
