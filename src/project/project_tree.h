#pragma once
// The project's list of forms: declarations, their appendices and the appendices' additional
// forms, each with its node text and fill state (colours by state are the view's). The project window shows this model; the CLI,
// printing, checking and export walk the same list. Node texts are kept whole: eliding them to
// the width of the tree is the view's job.
#include <QAbstractItemModel>
#include <QString>

#include <memory>
#include <vector>

namespace formia {

struct ProjectNode {
    QString text;
    int state = 0; // roots carry none
    ProjectNode *parent = nullptr;
    std::vector<std::unique_ptr<ProjectNode>> children;

    int level() const { return parent ? parent->level() + 1 : 0; }
    int row() const;
};

class ProjectTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Roles { StateRole = Qt::UserRole + 1, LevelRole };

    explicit ProjectTreeModel(QObject *parent = nullptr);
    ~ProjectTreeModel() override;

    // --- The list ---------------------------------------------------------------------------
    int rootCount() const { return int(roots_.size()); }
    ProjectNode *root(int i) const { return roots_[size_t(i)].get(); }
    bool isEmpty() const { return roots_.empty(); }
    ProjectNode *addRoot(const QString &text);
    ProjectNode *addChild(ProjectNode *parent, const QString &text, int state);
    void removeRoot(int i);
    void clear();
    void setState(ProjectNode *node, int state);
    void setText(ProjectNode *node, const QString &text);

    // Every node in tree order (the absolute index of a node is its position here).
    std::vector<ProjectNode *> allNodes() const;
    int absoluteIndex(const ProjectNode *node) const;

    // --- Lookups by decoded identity --------------------------------------------------------
    ProjectNode *findRoot(int declaration) const;
    ProjectNode *findAppendix(int declaration, int appendix) const;
    ProjectNode *findAdditionalForm(const QString &key) const;

    // --- Remembered view state (travels with the project file) -------------------------------
    int topIndex = 0;
    int selectedIndex = 0;

    // --- QAbstractItemModel ------------------------------------------------------------------
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QModelIndex indexOf(const ProjectNode *node) const;
    static ProjectNode *nodeOf(const QModelIndex &index);

private:
    std::vector<std::unique_ptr<ProjectNode>> roots_;
};

} // namespace formia
