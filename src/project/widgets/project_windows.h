#pragma once
// The declarations list and the project window as the main window holds them: at most one of
// each in an MDI area, wired to each other, to the project, the taxpayers, the language switch
// and the links of explanation texts. The main window adds its menus and the form windows.
#include "catalogue/form_id.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QMdiArea;
class QMdiSubWindow;

namespace formia {

class Faces;
class Project;
struct ProjectNode;
class FillStateWindow;
class TreeWindow;

class ProjectWindows : public QObject {
    Q_OBJECT
public:
    ProjectWindows(QMdiArea *area, Project &project, Faces &faces, const QString &root, QObject *parent = nullptr);
    ~ProjectWindows() override;

    // --- What the main window plugs in ------------------------------------------------------
    // Opens a form window; `cell` names the cell a link points at (empty: none).
    std::function<void(const FormId &form, int version, const QString &cell)> openForm;
    // The print preview of a form of the project (`PrintFormCmd`).
    std::function<void(const FormId &form, int version)> printForm;
    // `PrintAllCmd` after its question: every form of the declaration printed without preview.
    std::function<void(int declaration)> printAll;
    // `CheckFImagesAllCmd`: the page images of every form from the node on.
    std::function<void(ProjectNode *from)> checkImages;
    // The field editor of a form (debug mode).
    std::function<void(const FormId &form, int version)> editFields;
    // The catalogue record and the items of a form node (debug mode).
    std::function<void(ProjectNode *node)> editRecord;
    std::function<void(ProjectNode *node)> editItems;
    // "Приём данных" of the project window (Ctrl+I).
    std::function<void()> importData;
    // "XML" (Ctrl+X) and "Проверить" of the project window: the main window's commands.
    std::function<void()> exportXml;
    std::function<void()> checkAll;
    // `CloseForms`: every form window asked to close; false when one refuses.
    std::function<bool()> closeForms;
    // The setting that asks before a link adds a form to the project; unset: it asks.
    std::function<bool()> confirmAdditions;
    // Puts a new window (the declarations list, the project window) into the MDI area, where the
    // window list registers it; without it the window goes into the area directly.
    std::function<QMdiSubWindow *(QWidget *window)> addChild;

    // `treeCmd`: the declarations list to the front, created when needed.
    TreeWindow *showDecList();
    // The project window to the front, created when needed ("Список заполнения").
    FillStateWindow *showProjectWindow();
    TreeWindow *decList() const { return decList_; }
    FillStateWindow *projectWindow() const { return projectWindow_; }

    // A declaration into the project (the declarations list, links, the import).
    bool addDeclaration(int declarationIndex);
    // Before a link or an open-form button opens form `declaration`: true when the project holds
    // it, or after the question it was added (the project window made when needed).
    bool ensureInProject(int declaration);
    // `LoadProjectCmd` after the file is chosen, and the autoload: the open project's window is
    // asked first; false when it refuses or loading failed.
    bool loadProject(const QString &fileName, bool autoload = false);
    // The form language; false when the switch was refused.
    bool switchLanguage(bool english);
    // The year switch: both windows closed (the project window asks about saving). False when
    // the project window stays open.
    bool closeAll();

private:
    bool ensureTaxpayer();
    void closeProjectWindowQuietly();

    QMdiArea *area_;
    Project &project_;
    Faces &faces_;
    QString root_;
    QPointer<TreeWindow> decList_;
    QPointer<FillStateWindow> projectWindow_;
};

} // namespace formia
