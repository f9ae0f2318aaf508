#pragma once
// "Список деклараций": the groups and declarations of the reporting year, the explanation of
// the selected one, adding a declaration to the project and the language switch. The window
// knows no project: the main window plugs in what adding and switching do.
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QTextBrowser;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace formia {

class Catalogue;

class TreeWindow : public QWidget {
    Q_OBJECT
public:
    enum Roles { PictureRole = Qt::UserRole + 1 };

    explicit TreeWindow(Catalogue &cat, QWidget *parent = nullptr);

    // --- What the main window plugs in ------------------------------------------------------
    // A current taxpayer exists, or the requisites dialog gave one.
    std::function<bool()> ensureTaxpayer;
    // Adds the declaration (catalogue index) to the project, creating the project window.
    std::function<void(int declarationIndex)> addToProject;
    // Switches the form language; false keeps the old one (the button is restored).
    std::function<bool(bool english)> switchLanguage;

    // Reads the tree file of the reporting year and shows it.
    void reload();
    void setDebugMode(bool on);
    // Selects a node by its text (groups and declarations); false when there is none.
    bool selectNode(const QString &text);

    int currentGroup() const { return groupN_; }
    int selectedDecIndex() const;
    QTreeWidget *tree() const { return tree_; }
    QTextBrowser *infoView() const { return rv_; }
    QLabel *infoLabel() const { return infoLabel_; }
    QToolButton *engButton() const { return sbEng_; }
    QAction *fillCmd() const { return fillCmd_; }

    // `FillCmd`: the selected declaration into the project.
    void fill();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void selectionChanged();
    void updatePictures();
    void engToggled(bool down);
    void scrollInfo(int lines);
    void addGroup();
    void newDec();
    void editNode();
    void editDec(QTreeWidgetItem *item);
    void deleteGroup();
    void saveTree();
    int groupOf(QTreeWidgetItem *item) const;

    Catalogue &cat_;
    QTreeWidget *tree_;
    QLabel *infoLabel_;
    QLabel *countBox_;
    QTextBrowser *rv_;
    QToolButton *sbEng_;
    QAction *fillCmd_;
    QAction *addGroupCmd_;
    QAction *newDecCmd_;
    QAction *editCmd_;
    QAction *delGroupCmd_;
    QList<QToolButton *> editButtons_;
    int groupN_ = 0;
    bool debug_ = false;
};

} // namespace formia
