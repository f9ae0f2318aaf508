/*
 * Shows the catalogue's groups as top-level tree items and their declarations as children, and
 * keeps the info pane and the command states in step with the current item. reload builds the tree
 * from the catalogue's tree lines, and selectionChanged recomputes which commands are enabled, the
 * form number, the colour box and the explanation. In debug mode, an edit changes the catalogue's
 * group or declaration list and saves it, updates the tree item, and then saveTree writes the tree
 * back and refreshes the icons. Filling and the language switch go through callbacks that the
 * owner sets.
 */
#include "catalogue/widgets/tree_window.h"

#include "catalogue/catalogue.h"
#include "catalogue/widgets/dec_tree.h"
#include "catalogue/widgets/enter_dec_dialog.h"
#include "catalogue/widgets/rich_view.h"
#include "common/messages.h"
#include "common/text.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace formia {

namespace {

QColor fromTColor(std::uint32_t c)
{
    // Red is in the low byte, green in the next and blue in the third, and the top byte is
    // ignored: 0x0000FF gives pure red and 0xFF0000 gives pure blue.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

QIcon pictureIcon(int picture)
{
    QStyle *s = QApplication::style();
    // Any code not listed here, including an ordinary declaration, gets the plain file icon.
    switch (picture) {
    case PicGroupCollapsed: return s->standardIcon(QStyle::SP_DirClosedIcon);
    case PicGroupExpanded: return s->standardIcon(QStyle::SP_DirOpenIcon);
    case PicNotReady: return s->standardIcon(QStyle::SP_MessageBoxWarning);
    case PicStatement: return s->standardIcon(QStyle::SP_FileDialogContentsView);
    default: return s->standardIcon(QStyle::SP_FileIcon);
    }
}

// `TEnterGroup_f`: name and explanation of a group.
bool enterGroup(QWidget *parent, const QString &title, QString *name, QString *info)
{
    QDialog d(parent);
    d.setWindowTitle(title);
    auto *form = new QFormLayout(&d);
    auto *nameEdit = new QLineEdit(*name);
    nameEdit->setMaxLength(200);
    auto *infoEdit = new QPlainTextEdit(*info);
    form->addRow(QStringLiteral("Название:"), nameEdit);
    form->addRow(QStringLiteral("Пояснение:"), infoEdit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    // Cancel leaves *name and *info untouched. On accept, both are trimmed and stripped of
    // separators, and the explanation is cut to 8192 characters before trimming.
    if (d.exec() != QDialog::Accepted)
        return false;
    *name = removeSeparators(nameEdit->text().trimmed());
    *info = removeSeparators(infoEdit->toPlainText().left(8192).trimmed());
    return true;
}

} // namespace

TreeWindow::TreeWindow(Catalogue &cat, QWidget *parent) : QWidget(parent), cat_(cat)
{
    setObjectName(QStringLiteral("Tree_f"));
    tree_ = new QTreeWidget;
    tree_->setObjectName(QStringLiteral("TV"));
    // Column 0 holds the node text and stretches; column 1 holds the " English " tag and is sized
    // to its contents.
    tree_->setColumnCount(2);
    tree_->setHeaderHidden(true);
    tree_->header()->setStretchLastSection(false);
    tree_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tree_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // The filter lets Enter, Return and Space toggle a group or fill a declaration before the
    // tree's own key handling sees the key.
    tree_->installEventFilter(this);

    fillCmd_ = new QAction(QStringLiteral("Выбрать для заполнения"), this);
    fillCmd_->setObjectName(QStringLiteral("FillCmd"));
    addGroupCmd_ = new QAction(QStringLiteral("Новая группа"), this);
    addGroupCmd_->setObjectName(QStringLiteral("AddGroupCmd"));
    addGroupCmd_->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    newDecCmd_ = new QAction(QStringLiteral("Новая декларация"), this);
    newDecCmd_->setObjectName(QStringLiteral("NewDecCmd"));
    newDecCmd_->setShortcut(QKeySequence(Qt::Key_Insert));
    editCmd_ = new QAction(QStringLiteral("Изменить"), this);
    editCmd_->setObjectName(QStringLiteral("EditCmd"));
    editCmd_->setShortcut(QKeySequence(Qt::Key_F2));
    delGroupCmd_ = new QAction(QStringLiteral("Удалить группу"), this);
    delGroupCmd_->setObjectName(QStringLiteral("DelGroupCmd"));
    delGroupCmd_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    auto *infoDown = new QAction(this);
    infoDown->setObjectName(QStringLiteral("InfoDownCmd"));
    infoDown->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Down));
    auto *infoUp = new QAction(this);
    infoUp->setObjectName(QStringLiteral("InfoUpCmd"));
    infoUp->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Up));
    for (QAction *a : {fillCmd_, addGroupCmd_, newDecCmd_, editCmd_, delGroupCmd_, infoDown, infoUp}) {
        // The shortcuts fire only while focus is inside this window, so Insert or F2 pressed
        // elsewhere does not trigger them.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    connect(fillCmd_, &QAction::triggered, this, &TreeWindow::fill);
    connect(addGroupCmd_, &QAction::triggered, this, &TreeWindow::addGroup);
    connect(editCmd_, &QAction::triggered, this, &TreeWindow::editNode);
    connect(delGroupCmd_, &QAction::triggered, this, &TreeWindow::deleteGroup);
    connect(infoDown, &QAction::triggered, this, [this] { scrollInfo(1); });
    connect(infoUp, &QAction::triggered, this, [this] { scrollInfo(-1); });
    connect(newDecCmd_, &QAction::triggered, this, &TreeWindow::newDec);

    auto *bar = new QHBoxLayout;
    auto *fillButton = new QToolButton;
    fillButton->setDefaultAction(fillCmd_);
    fillButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(fillButton);
    for (QAction *a : {addGroupCmd_, newDecCmd_, editCmd_, delGroupCmd_}) {
        auto *b = new QToolButton;
        b->setDefaultAction(a);
        // The four editing buttons start hidden and only setDebugMode shows them; their actions
        // also stay disabled outside debug mode, so the shortcuts do nothing.
        b->setVisible(false);
        editButtons_.append(b);
        bar->addWidget(b);
    }
    bar->addStretch();
    sbEng_ = new QToolButton;
    sbEng_->setObjectName(QStringLiteral("sb_Eng"));
    sbEng_->setText(QStringLiteral("English"));
    sbEng_->setToolTip(QStringLiteral("Use English form version"));
    sbEng_->setCheckable(true);
    bar->addWidget(sbEng_);
    connect(sbEng_, &QToolButton::toggled, this, &TreeWindow::engToggled);

    auto *info = new QWidget;
    auto *infoLayout = new QVBoxLayout(info);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    auto *head = new QHBoxLayout;
    infoLabel_ = new QLabel;
    infoLabel_->setObjectName(QStringLiteral("l_Info"));
    countBox_ = new QLabel;
    countBox_->setObjectName(QStringLiteral("l_PrilKol"));
    countBox_->setFrameShape(QFrame::Box);
    countBox_->setAutoFillBackground(true);
    countBox_->setVisible(false);
    head->addWidget(infoLabel_);
    head->addWidget(countBox_);
    head->addStretch();
    rv_ = newRichView(info);
    infoLayout->addLayout(head);
    infoLayout->addWidget(rv_);

    auto *split = new QSplitter(Qt::Vertical);
    split->addWidget(tree_);
    split->addWidget(info);
    split->setSizes({300, 122});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(split);

    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { selectionChanged(); });
    connect(tree_, &QTreeWidget::itemExpanded, this, [this] { updatePictures(); });
    connect(tree_, &QTreeWidget::itemCollapsed, this, [this] { updatePictures(); });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // Only declarations fill on double-click; a group is left to the tree's default
        // expand/collapse.
        if (item && item->parent())
            fill();
    });
    // reload runs last, so every widget that selectionChanged touches already exists.
    reload();
    resize(420, 520);
}

void TreeWindow::reload()
{
    setWindowTitle(declarationTreeCaption(cat_));
    tree_->clear();
    QTreeWidgetItem *root = nullptr;
    for (const DeclarationTreeLine &l : loadDeclarationTree(cat_)) {
        // A depth-0 line starts a new group. A deeper line that comes before any group also
        // becomes a top-level item, because it has no root to hang under.
        if (l.depth == 0 || !root) {
            root = new QTreeWidgetItem(tree_, {l.text});
        } else {
            auto *item = new QTreeWidgetItem(root, {l.text});
            // groupOf reads the new item's parent, so the lookup is limited to that group. The tag
            // is set only when the declaration is found and has an English version.
            const int dec = declarationIndexOfNode(cat_, groupOf(item), l.text);
            if (dec >= 0 && hasEnglishVersion(cat_, dec))
                item->setText(1, QStringLiteral(" English "));
        }
    }
    // Blocks toggled, so that setting the button during a reload does not call switchLanguage.
    const QSignalBlocker block(sbEng_);
    sbEng_->setChecked(cat_.english());
    // With no current item, selectionChanged keeps groupN_, so it is reset here so that no group
    // number survives from the previous tree.
    groupN_ = 0;
    updatePictures();
    selectionChanged();
}

int TreeWindow::groupOf(QTreeWidgetItem *item) const
{
    if (!item)
        return 0;
    // A declaration maps to its parent group. The group is found by its displayed name, so the
    // result is the catalogue's groupNumber, not the item's position; null items and unknown names
    // give 0.
    QTreeWidgetItem *top = item->parent() ? item->parent() : item;
    const int g = groupIndexByName(cat_, top->text(0));
    return g >= 0 ? cat_.groups()[size_t(g)].groupNumber : 0;
}

void TreeWindow::updatePictures()
{
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem *root = tree_->topLevelItem(i);
        const int g = groupOf(root);
        int pic = declarationNodePicture(cat_, root->text(0), true, root->isExpanded(), g);
        root->setData(0, PictureRole, pic);
        root->setIcon(0, pictureIcon(pic));
        // Starts true only for a group with children, and stays true only while every child's text
        // ends in "--". Children "A--" and "B--" grey the group, and adding "C" clears the grey;
        // an empty group is never greyed.
        bool allNotReady = root->childCount() > 0;
        for (int j = 0; j < root->childCount(); ++j) {
            QTreeWidgetItem *c = root->child(j);
            pic = declarationNodePicture(cat_, c->text(0), false, c->isExpanded(), g);
            c->setData(0, PictureRole, pic);
            c->setIcon(0, pictureIcon(pic));
            const bool notReady = c->text(0).endsWith(QLatin1String("--"));
            allNotReady = allNotReady && notReady;
            c->setForeground(0, notReady ? QBrush(Qt::gray) : QBrush());
        }
        root->setForeground(0, allNotReady ? QBrush(Qt::gray) : QBrush());
    }
}

int TreeWindow::selectedDecIndex() const
{
    QTreeWidgetItem *item = tree_->currentItem();
    // Only child items are declarations. A group, no selection, or a name the catalogue lookup
    // cannot find gives -1.
    if (!item || !item->parent())
        return -1;
    return declarationIndexOfNode(cat_, groupOf(item), item->text(0));
}

bool TreeWindow::selectNode(const QString &text)
{
    // Matching is exact and case-sensitive across both levels, and the first match is taken.
    const auto found = tree_->findItems(text, Qt::MatchExactly | Qt::MatchRecursive, 0);
    if (found.isEmpty())
        return false;
    tree_->setCurrentItem(found.first());
    return true;
}

void TreeWindow::selectionChanged()
{
    QTreeWidgetItem *item = tree_->currentItem();
    groupN_ = item ? groupOf(item) : groupN_;
    if (item)
        item->setData(0, PictureRole,
                      declarationNodePicture(cat_, item->text(0), !item->parent(), item->isExpanded(), groupN_));
    const bool isDec = item && item->parent();
    // A declaration whose text ends in "--" cannot be filled.
    fillCmd_->setEnabled(isDec && !item->text(0).endsWith(QLatin1String("--")));
    const int dec = selectedDecIndex();
    QFont f = sbEng_->font();
    // The English button turns bold only when the selection can be filled and has an English
    // version.
    f.setBold(fillCmd_->isEnabled() && dec >= 0 && hasEnglishVersion(cat_, dec));
    sbEng_->setFont(f);
    editCmd_->setEnabled(debug_ && item);
    newDecCmd_->setEnabled(debug_ && item);
    // A group can be deleted only when it is empty, the same rule deleteGroup checks again.
    delGroupCmd_->setEnabled(debug_ && item && !item->parent() && item->childCount() == 0);
    addGroupCmd_->setEnabled(debug_);

    countBox_->setVisible(false);
    if (!item) {
        infoLabel_->clear();
        rv_->clear();
        return;
    }
    if (!isDec) {
        infoLabel_->setText(QStringLiteral("Выберите форму"));
        const int g = groupIndexByName(cat_, item->text(0));
        fillRichView(rv_, g >= 0 ? cat_.groups()[size_t(g)].info : QString());
        return;
    }
    if (dec < 0) {
        infoLabel_->clear();
        rv_->clear();
        return;
    }
    const Declaration &d = cat_.declarations()[size_t(dec)];
    // From 1000 up, only the last three digits are shown, zero-padded: 1045 shows "Форма №045",
    // and 7 shows "Форма №007".
    const int n = d.number >= 1000 ? d.number % 1000 : d.number;
    infoLabel_->setText(QStringLiteral("Форма №") + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')));
    countBox_->setText(QString::number(d.appendixCount));
    QPalette pal = countBox_->palette();
    pal.setColor(QPalette::Window, fromTColor(d.lightColour));
    pal.setColor(QPalette::WindowText, fromTColor(d.darkColour));
    countBox_->setPalette(pal);
    countBox_->setVisible(true);
    fillRichView(rv_, d.info);
}

void TreeWindow::fill()
{
    QTreeWidgetItem *item = tree_->currentItem();
    // The enabled state is checked again because Enter and double-click call fill directly,
    // bypassing the action.
    if (!item || !item->parent() || !fillCmd_->isEnabled())
        return;
    // An unset callback skips this check; a false return stops before anything is looked up.
    if (ensureTaxpayer && !ensureTaxpayer())
        return;
    const int dec = selectedDecIndex();
    if (dec < 0)
        return;
    if (!hasFormData(cat_, dec)) {
        showInformation(cat_.english() ? QStringLiteral("У выбранной формы нет версии \"") + QStringLiteral("ENG") +
                                             QLatin1Char('"')
                                       : QStringLiteral("Не найдены данные выбранной формы."),
                        QStringLiteral("Заполнение не возможно"));
        return;
    }
    if (addToProject)
        addToProject(dec);
}

void TreeWindow::engToggled(bool down)
{
    // Without a callback, the catalogue flag is set directly and the comma expression yields true,
    // so the switch counts as done.
    const bool ok = switchLanguage ? switchLanguage(down) : (cat_.setEnglish(down), true);
    if (!ok) {
        // A refused switch puts the button back, with signals blocked so that the revert does not
        // call engToggled again.
        const QSignalBlocker block(sbEng_);
        sbEng_->setChecked(!down);
    }
    selectionChanged();
}

void TreeWindow::scrollInfo(int lines)
{
    QScrollBar *bar = rv_->verticalScrollBar();
    // lines counts single steps: +1 scrolls down one step and -1 scrolls up one, and the scroll
    // bar clamps at its ends.
    bar->setValue(bar->value() + lines * bar->singleStep());
}

void TreeWindow::setDebugMode(bool on)
{
    debug_ = on;
    for (QToolButton *b : std::as_const(editButtons_))
        b->setVisible(on);
    // Every editing action checks debug_, so enablement is recomputed.
    selectionChanged();
}

bool TreeWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tree_ && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
        QTreeWidgetItem *item = tree_->currentItem();
        // Only unmodified keys are taken. The key is consumed even on a childless group, where it
        // does nothing, so the tree never sees it.
        if (enter && key->modifiers() == Qt::NoModifier && item) {
            if (item->childCount() > 0)
                item->setExpanded(!item->isExpanded());
            else if (item->parent())
                fill();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TreeWindow::saveTree()
{
    // Each group is written as a depth-0 line followed by its children at depth 1, in display
    // order, which is the format reload reads back.
    std::vector<DeclarationTreeLine> lines;
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem *root = tree_->topLevelItem(i);
        lines.push_back({0, root->text(0)});
        for (int j = 0; j < root->childCount(); ++j)
            lines.push_back({1, root->child(j)->text(0)});
    }
    saveDeclarationTree(cat_, lines);
    updatePictures();
}

void TreeWindow::addGroup()
{
    if (!debug_)
        return;
    QString name, info;
    if (!enterGroup(this, QStringLiteral("Новая группа"), &name, &info) || name.isEmpty())
        return;
    // The new number is one more than the highest existing one: numbers 1, 4 and 2 give 5, and an
    // empty list gives 1. The same loop rejects a name equal to an existing one, ignoring case.
    int highest = 0;
    for (const DeclarationGroup &g : cat_.groups()) {
        if (g.name.compare(name, Qt::CaseInsensitive) == 0) {
            showWarning(QStringLiteral("Группа с таким названием уже существует"), QStringLiteral("Добавление группы"));
            return;
        }
        highest = qMax(highest, int(g.groupNumber));
    }
    cat_.groups().push_back({highest + 1, name, info});
    cat_.saveGroups();
    tree_->setCurrentItem(new QTreeWidgetItem(tree_, {name}));
    saveTree();
}

void TreeWindow::newDec()
{
    QTreeWidgetItem *item = tree_->currentItem();
    if (!debug_ || !item)
        return;
    Declaration d;
    d.groupNumber = std::int16_t(groupN_);
    EnterDeclarationDialog dialog(d, false, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    d = dialog.dec();
    // The group is set again after the dialog, so the record always joins the current group
    // whatever dec() returns.
    d.groupNumber = std::int16_t(groupN_);
    if (d.name.isEmpty())
        return;
    // An except of -1 compares against every declaration. The same name in this group (any case),
    // or the same number and version anywhere, blocks the add.
    if (declarationNameTaken(cat_, groupN_, d.name, -1) || declarationNumberTaken(cat_, d.number, d.version, -1)) {
        showWarning(QStringLiteral("Декларация с таким названием/номером уже существует"),
                    QStringLiteral("Добавление декларации"));
        return;
    }
    cat_.declarations().push_back(d);
    cat_.saveDeclarations();
    // The new item goes under the selected group, or under the parent of the selected declaration.
    QTreeWidgetItem *group = item->parent() ? item->parent() : item;
    tree_->setCurrentItem(new QTreeWidgetItem(group, {d.name}));
    saveTree();
}

void TreeWindow::editDec(QTreeWidgetItem *item)
{
    // The index comes from the current selection; the item argument is used only to receive the
    // new text.
    const int i = selectedDecIndex();
    if (i < 0)
        return;
    const Declaration old = cat_.declarations()[size_t(i)];
    EnterDeclarationDialog dialog(old, true, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const Declaration d = dialog.dec();
    const bool free =
        !declarationNameTaken(cat_, groupN_, d.name, i) && !declarationNumberTaken(cat_, d.number, d.version, i);
    // The edit passes if the new name and number/version are both free, or if the name is
    // unchanged, or if the number is unchanged and the versions match after normalVersion.
    if (d.name.isEmpty() || !(free || d.name == old.name ||
                              (d.number == old.number && normalVersion(d.version) == normalVersion(old.version)))) {
        showWarning(QStringLiteral("Декларация с таким названием/номером уже существует"),
                    QStringLiteral("Изменение декларации"));
        return;
    }
    cat_.declarations()[size_t(i)] = d;
    cat_.saveDeclarations();
    item->setText(0, d.name);
    saveTree();
    selectionChanged();
}

void TreeWindow::editNode()
{
    QTreeWidgetItem *item = tree_->currentItem();
    if (!debug_ || !item)
        return;
    // Declarations are handled by editDec; groups are edited here.
    if (item->parent()) {
        editDec(item);
        return;
    }
    const int g = groupIndexByName(cat_, item->text(0));
    if (g < 0)
        return;
    QString name = cat_.groups()[size_t(g)].name, info = cat_.groups()[size_t(g)].info;
    if (!enterGroup(this, QStringLiteral("Изменение группы"), &name, &info) || name.isEmpty())
        return;
    // The check ignores case and skips the group itself, so changing only the case of its own name
    // is allowed.
    for (size_t i = 0; i < cat_.groups().size(); ++i)
        if (int(i) != g && cat_.groups()[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            showWarning(QStringLiteral("Группа с таким названием уже существует"), QStringLiteral("Изменение группы"));
            return;
        }
    cat_.groups()[size_t(g)].name = name;
    cat_.groups()[size_t(g)].info = info;
    cat_.saveGroups();
    item->setText(0, name);
    saveTree();
    selectionChanged();
}

void TreeWindow::deleteGroup()
{
    QTreeWidgetItem *item = tree_->currentItem();
    if (!debug_ || !item || item->parent() || item->childCount() > 0)
        return;
    if (askConfirmation(QStringLiteral("Удалить группу \"") + item->text(0) + QStringLiteral("\"?"),
                        QStringLiteral("Удаление группы")) != Answer::Yes)
        return;
    // A tree group that is missing from the catalogue list is still removed from the tree; only a
    // group that is found is erased from the list and saved.
    const int g = groupIndexByName(cat_, item->text(0));
    if (g >= 0) {
        cat_.groups().erase(cat_.groups().begin() + g);
        cat_.saveGroups();
    }
    // The item is removed before saveTree reads the tree back.
    delete item;
    saveTree();
}

} // namespace formia
