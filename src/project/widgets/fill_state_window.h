#pragma once
// "Заполнение": the project's list of forms (the core model in a tree view), the fill state of
// the selected form, its explanation, and the commands on the list. Opening, printing, export,
// checking and import belong to other windows: the main window plugs them in.
#include "catalogue/form_id.h"

#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QPushButton;
class QTextBrowser;
class QTreeView;

namespace formia {

class Project;
struct ProjectNode;

class FillStateWindow : public QWidget {
    Q_OBJECT
public:
    explicit FillStateWindow(Project &project, QWidget *parent = nullptr);
    ~FillStateWindow() override;

    // --- What the main window plugs in ------------------------------------------------------
    // Opens the window of a form of the project in its version.
    std::function<void(const FormId &form, int version)> openForm;
    std::function<void(ProjectNode *node)> printForm;
    std::function<void(ProjectNode *declaration)> printAll;
    // `CheckFImagesAllCmd` (authoring mode): the page images of every form from the node on.
    std::function<void(ProjectNode *from)> checkImages;
    // `FieldEditorCmd` (F3, authoring mode): the field editor of the selected form.
    std::function<void(const FormId &form, int version)> editFields;
    // `EditCmd` (F2) and `PunktsCmd` (F4), authoring mode: the catalogue record and the items
    // of the selected form.
    std::function<void(ProjectNode *node)> editRecord;
    std::function<void(ProjectNode *node)> editItems;
    std::function<void()> exportXml;
    std::function<void()> checkAll;
    std::function<void()> importData;
    // `CloseForms`: asks every form window to close; false when one refuses.
    std::function<bool()> closeForms;
    // The prompt of an empty project was clicked: show the declarations list.
    std::function<void()> showDecList;
    // The main window follows the enabled state of its project commands.
    std::function<void()> buttonsChanged;

    QTreeView *tree() const { return tree_; }
    QTextBrowser *infoView() const { return rv_; }
    QPushButton *stateLabel() const { return state_; }
    QAction *action(const char *name) const;
    ProjectNode *selectedNode() const;
    void selectNode(const ProjectNode *node);

    // `addDeclaration` with the window's part: the new root expanded, its first appendix selected.
    bool addDeclaration(int declarationIndex);
    // After a change from outside (a form window saved, a project loaded): selection, caption,
    // information and commands from the model.
    void refresh();
    // `FillFormCmd`.
    void openSelected();
    // `MarkAsReadyCmd` / `MarkAsDraftCmd` and the state label.
    void markSelected(int state, bool alt = false);
    void clickState(bool back);
    // `SaveAllCmd`: to the project file, or through the save dialog.
    bool saveAll();
    // `RemoveDecCmd`.
    void removeSelected();
    // `RecalcCmd`.
    void recalcSelected();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *addCommand(const char *name, const QString &text, const QKeySequence &key = {});
    void selectionChanged();
    // Enter: opens a form, or toggles a node that is no form.
    void enter();
    void updateButtons();
    void updateInfo();
    void fullCollapse();
    void showWhatIsIt();

    Project &project_;
    QTreeView *tree_;
    QLabel *prompt_;
    QWidget *infoFrame_;
    QLabel *caption_;
    QLabel *number_;
    QLabel *name_;
    QPushButton *state_;
    QTextBrowser *rv_;
};

} // namespace formia
