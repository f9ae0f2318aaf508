/*
 * Holds the project's three-level form list as a Qt item model. Roots own their children through
 * unique pointers, each child points back to its parent, and a node's row is found by searching
 * its parent's children. Changes go through the add, remove, clear and set methods, which send the
 * begin/end and dataChanged notifications that views rely on. Lookups decode node texts with the
 * project_texts helpers, and absolute indexes count nodes in the depth-first order of allNodes,
 * which walks three levels.
 */
#include "project/project_tree.h"
#include "project/project_texts.h"

namespace formia {

// This is a linear search over the parent's children. The position is not stored, so it stays
// correct after removals. Roots give -1 here, and indexOf finds their row in roots_ instead.
int ProjectNode::row() const
{
    if (!parent)
        return -1;
    for (size_t i = 0; i < parent->children.size(); ++i)
        if (parent->children[i].get() == this)
            return int(i);
    return -1;
}

ProjectTreeModel::ProjectTreeModel(QObject *parent) : QAbstractItemModel(parent) {}

ProjectTreeModel::~ProjectTreeModel() = default;

ProjectNode *ProjectTreeModel::addRoot(const QString &text)
{
    // A new root always goes at the end, so its row is the current count; the begin/end pair lets
    // attached views insert the row.
    const int row = rootCount();
    beginInsertRows({}, row, row);
    auto node = std::make_unique<ProjectNode>();
    node->text = text;
    roots_.push_back(std::move(node));
    endInsertRows();
    return roots_.back().get();
}

ProjectNode *ProjectTreeModel::addChild(ProjectNode *parent, const QString &text, int state)
{
    const int row = int(parent->children.size());
    // The parent's index and the new row are announced before the push, as the model protocol
    // requires. The state is set only on children, since roots carry none.
    beginInsertRows(indexOf(parent), row, row);
    auto node = std::make_unique<ProjectNode>();
    node->text = text;
    node->state = state;
    node->parent = parent;
    parent->children.push_back(std::move(node));
    endInsertRows();
    return parent->children.back().get();
}

void ProjectTreeModel::removeRoot(int i)
{
    // Indexes out of range are ignored. The root's children are destroyed with it because they are
    // owned through unique pointers.
    if (i < 0 || i >= rootCount())
        return;
    beginRemoveRows({}, i, i);
    roots_.erase(roots_.begin() + i);
    endRemoveRows();
}

void ProjectTreeModel::clear()
{
    beginResetModel();
    roots_.clear();
    // The remembered view positions are reset along with the list, since they are absolute indexes
    // into it.
    topIndex = 0;
    selectedIndex = 0;
    endResetModel();
}

void ProjectTreeModel::setState(ProjectNode *node, int state)
{
    // A null node, or a state that does not change, sends no notification.
    if (!node || node->state == state)
        return;
    node->state = state;
    const QModelIndex i = indexOf(node);
    emit dataChanged(i, i, {StateRole});
}

void ProjectTreeModel::setText(ProjectNode *node, const QString &text)
{
    if (!node || node->text == text)
        return;
    node->text = text;
    const QModelIndex i = indexOf(node);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

std::vector<ProjectNode *> ProjectTreeModel::allNodes() const
{
    std::vector<ProjectNode *> out;
    for (const auto &r : roots_) {
        out.push_back(r.get());
        for (const auto &c : r->children) {
            out.push_back(c.get());
            for (const auto &g : c->children)
                out.push_back(g.get());
        }
    }
    return out;
}

int ProjectTreeModel::absoluteIndex(const ProjectNode *node) const
{
    // The full list is rebuilt on each call, so the cost grows with the tree size; a node not in
    // this tree gives -1.
    const auto all = allNodes();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == node)
            return int(i);
    return -1;
}

ProjectNode *ProjectTreeModel::findRoot(int declaration) const
{
    for (const auto &r : roots_)
        if (rootDeclaration(r->text) == declaration)
            return r.get();
    return nullptr;
}

ProjectNode *ProjectTreeModel::findAppendix(int declaration, int appendix) const
{
    ProjectNode *r = findRoot(declaration);
    if (!r)
        return nullptr;
    for (const auto &c : r->children)
        if (appendixNodeNumber(c->text) == appendix)
            return c.get();
    return nullptr;
}

ProjectNode *ProjectTreeModel::findAdditionalForm(const QString &key) const
{
    for (const auto &r : roots_)
        for (const auto &c : r->children)
            for (const auto &g : c->children)
                if (additionalNodeKey(g->text) == key)
                    return g.get();
    return nullptr;
}

QModelIndex ProjectTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < rootCount() ? createIndex(row, 0, roots_[size_t(row)].get()) : QModelIndex();
    ProjectNode *p = nodeOf(parent);
    if (!p || row >= int(p->children.size()))
        return {};
    return createIndex(row, 0, p->children[size_t(row)].get());
}

QModelIndex ProjectTreeModel::parent(const QModelIndex &child) const
{
    ProjectNode *n = nodeOf(child);
    if (!n || !n->parent)
        return {};
    return indexOf(n->parent);
}

int ProjectTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return rootCount();
    ProjectNode *p = nodeOf(parent);
    return p ? int(p->children.size()) : 0;
}

int ProjectTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant ProjectTreeModel::data(const QModelIndex &index, int role) const
{
    ProjectNode *n = nodeOf(index);
    if (!n)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return n->text;
    // Roots answer no state, so a view can tell them apart from appendices and additional forms.
    case StateRole: return n->parent ? QVariant(n->state) : QVariant();
    case LevelRole: return n->level();
    default: return {};
    }
}

QModelIndex ProjectTreeModel::indexOf(const ProjectNode *node) const
{
    if (!node)
        return {};
    if (!node->parent) {
        for (size_t i = 0; i < roots_.size(); ++i)
            if (roots_[i].get() == node)
                return createIndex(int(i), 0, const_cast<ProjectNode *>(node));
        return {};
    }
    return createIndex(node->row(), 0, const_cast<ProjectNode *>(node));
}

ProjectNode *ProjectTreeModel::nodeOf(const QModelIndex &index)
{
    // Valid indexes come from createIndex in this model, which always stores a ProjectNode
    // pointer.
    return index.isValid() ? static_cast<ProjectNode *>(index.internalPointer()) : nullptr;
}

} // namespace formia
