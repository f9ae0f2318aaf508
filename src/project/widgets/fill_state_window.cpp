/*
 * Shows a project's tree of declarations and their forms, with an information panel for the
 * current node and a set of named commands. addCommand creates each command as a QAction, and
 * action finds it again by object name. updateButtons enables the commands from
 * enabledProjectCommands and the authoring flag. Most commands do no work here and instead call
 * std::function members set by the owner, each skipped when unset. The current node is mirrored
 * into the model's selectedIndex, which lets refresh restore it after a reset or an add.
 */
#include "project/widgets/fill_state_window.h"

#include "catalogue/catalogue.h"
#include "catalogue/widgets/rich_view.h"
#include "common/messages.h"
#include "project/project.h"
#include "project/project_texts.h"
#include "project/widgets/language_switch.h"
#include "project/widgets/project_commands.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTextBrowser>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWhatsThis>

namespace formia {

namespace {

// Shown instead of the tree while the project is empty; clicking it calls showDecList.
const QString kPrompt = QStringLiteral("Выберите из списка формы для заполнения");

// Unknown states draw in black.
QColor stateTextColour(int state)
{
    switch (state) {
    case StDraft: return Qt::red;
    case StFilled: return QColor(0, 128, 0);
    case StPrinted: return Qt::blue;
    case StNone: return QColor(192, 192, 192);
    default: return Qt::black;
    }
}

// Unpacks a colour stored with red in the low byte: 0x00336699 gives red 0x99 (153), green 0x66
// (102) and blue 0x33 (51).
QColor fromTColor(std::uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Tree text in the colour of the node's state.
class StateDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Nodes whose StateRole is invalid get no state colour and are drawn bold instead.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant state = index.data(ProjectTreeModel::StateRole);
        if (state.isValid())
            option->palette.setColor(QPalette::Text, stateTextColour(state.toInt()));
        else
            option->font.setBold(true);
    }
};

} // namespace

FillStateWindow::FillStateWindow(Project &project, QWidget *parent) : QWidget(parent), project_(project)
{
    setObjectName(QStringLiteral("FillState_f"));
    tree_ = new QTreeView;
    tree_->setObjectName(QStringLiteral("TV"));
    tree_->setModel(&project_.tree());
    tree_->setHeaderHidden(true);
    tree_->setItemDelegate(new StateDelegate(tree_));
    tree_->setTextElideMode(Qt::ElideRight);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A double-click opens a form instead, so it must not also toggle expansion.
    tree_->setExpandsOnDoubleClick(false);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter handles Enter on the tree; the prompt's filter handles clicks (see eventFilter).
    tree_->installEventFilter(this);

    prompt_ = new QLabel(kPrompt);
    prompt_->setObjectName(QStringLiteral("l_Prompt"));
    prompt_->setAlignment(Qt::AlignCenter);
    prompt_->setWordWrap(true);
    prompt_->setCursor(Qt::PointingHandCursor);
    prompt_->installEventFilter(this);

    QAction *fill = addCommand("FillFormCmd", QStringLiteral("Заполнять"), QKeySequence(Qt::Key_Return));
    // The menu names the key "Enter", as the program's texts do; both Enter keys act.
    fill->setShortcuts({QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return)});
    fill->setToolTip(QStringLiteral("Заполнение"));
    fill->setStatusTip(QStringLiteral("Открыть выделенную форму для заполнения"));
    connect(fill, &QAction::triggered, this, &FillStateWindow::enter);
    QAction *print = addCommand("PrintFormCmd", QStringLiteral("Печать форму..."), QKeySequence(Qt::CTRL | Qt::Key_P));
    // Prints only the current node, and only when a printForm handler is set.
    connect(print, &QAction::triggered, this, [this] {
        if (printForm && selectedNode())
            printForm(selectedNode());
    });
    QAction *printAllCmd =
        addCommand("PrintAllCmd", QStringLiteral("Печатать всё..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    connect(printAllCmd, &QAction::triggered, this, [this] {
        // Climbs to the root declaration so that the whole declaration is printed; nothing happens
        // without a selection or without a Yes.
        ProjectNode *n = selectedNode();
        while (n && n->parent)
            n = n->parent;
        if (!n || askConfirmation(QStringLiteral("Распечатать всю ФНО без предварительного просмотра?"),
                                  QStringLiteral("Печатать всё")) != Answer::Yes)
            return;
        if (printAll)
            printAll(n);
    });
    QAction *images =
        addCommand("CheckFImagesAllCmd", QStringLiteral("Проверить изображения"), QKeySequence(Qt::SHIFT | Qt::Key_P));
    connect(images, &QAction::triggered, this, [this] {
        // Image checking and the three editors below work only in authoring mode, matching the
        // enabled state set in updateButtons.
        if (project_.authoring && checkImages && selectedNode())
            checkImages(selectedNode());
    });
    QAction *fields = addCommand("FieldEditorCmd", QStringLiteral("Поля формы"), QKeySequence(Qt::Key_F3));
    connect(fields, &QAction::triggered, this, [this] {
        // The decoded form supplies the id and version the field editor needs; a node that does
        // not decode as a form does nothing.
        const FormTarget t = decodeFormNode(project_, selectedNode());
        if (project_.authoring && t.ok && editFields)
            editFields(FormId::of(t.declaration, t.appendix, t.lineList), t.version);
    });
    QAction *record = addCommand("EditCmd", QStringLiteral("Изменить данные формы"), QKeySequence(Qt::Key_F2));
    connect(record, &QAction::triggered, this, [this] {
        if (project_.authoring && decodeFormNode(project_, selectedNode()).ok && editRecord)
            editRecord(selectedNode());
    });
    QAction *items = addCommand("PunktsCmd", QStringLiteral("Пункты формы"), QKeySequence(Qt::Key_F4));
    connect(items, &QAction::triggered, this, [this] {
        if (project_.authoring && decodeFormNode(project_, selectedNode()).ok && editItems)
            editItems(selectedNode());
    });
    // Both texts come from stateCaption, so they match the captions on the state button.
    QAction *ready = addCommand("MarkAsReadyCmd", stateCaption(StFilled));
    connect(ready, &QAction::triggered, this, [this] { markSelected(StFilled); });
    QAction *draft = addCommand("MarkAsDraftCmd", stateCaption(StDraft));
    connect(draft, &QAction::triggered, this, [this] { markSelected(StDraft); });
    QAction *save = addCommand("SaveAllCmd", QStringLiteral("Сохранить проект"), QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(save, &QAction::triggered, this, [this] { saveAll(); });
    QAction *remove =
        addCommand("RemoveDecCmd", QStringLiteral("Удалить из списка"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    connect(remove, &QAction::triggered, this, &FillStateWindow::removeSelected);
    QAction *collapse =
        addCommand("FullCollapseCmd", QStringLiteral("Свернуть всё"), QKeySequence(Qt::CTRL | Qt::Key_Minus));
    connect(collapse, &QAction::triggered, this, &FillStateWindow::fullCollapse);
    QAction *xml = addCommand("XMLCmd", QStringLiteral("XML"), QKeySequence(Qt::CTRL | Qt::Key_X));
    connect(xml, &QAction::triggered, this, [this] {
        if (exportXml)
            exportXml();
    });
    QAction *check = addCommand("CheckAllCmd", QStringLiteral("Проверить все формы"));
    connect(check, &QAction::triggered, this, [this] {
        if (checkAll)
            checkAll();
    });
    QAction *import = addCommand("ImportCmd", QStringLiteral("Импорт"), QKeySequence(Qt::CTRL | Qt::Key_I));
    connect(import, &QAction::triggered, this, [this] {
        if (importData)
            importData();
    });
    QAction *recalc = addCommand("RecalcCmd", QStringLiteral("Пересчитать формы..."));
    connect(recalc, &QAction::triggered, this, &FillStateWindow::recalcSelected);
    // These two have no text, only Shift+Down and Shift+Up. They scroll the info text by one step
    // while focus stays elsewhere in the window.
    QAction *down = addCommand("InfoDownCmd", {}, QKeySequence(Qt::SHIFT | Qt::Key_Down));
    QAction *up = addCommand("InfoUpCmd", {}, QKeySequence(Qt::SHIFT | Qt::Key_Up));
    connect(down, &QAction::triggered, this, [this] {
        rv_->verticalScrollBar()->setValue(rv_->verticalScrollBar()->value() + rv_->verticalScrollBar()->singleStep());
    });
    connect(up, &QAction::triggered, this, [this] {
        rv_->verticalScrollBar()->setValue(rv_->verticalScrollBar()->value() - rv_->verticalScrollBar()->singleStep());
    });

    auto *bar = new QHBoxLayout;
    // Each tool button follows its default action, so enabling an action in updateButtons also
    // enables its button.
    for (const char *name : {"FillFormCmd", "SaveAllCmd", "MarkAsDraftCmd", "MarkAsReadyCmd", "RemoveDecCmd"}) {
        auto *b = new QToolButton;
        b->setDefaultAction(action(name));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
    }
    bar->addStretch();

    infoFrame_ = new QWidget;
    infoFrame_->setObjectName(QStringLiteral("pan_Info"));
    // Needed for the Window colour that updateInfo sets to show as the panel background.
    infoFrame_->setAutoFillBackground(true);
    auto *info = new QVBoxLayout(infoFrame_);
    info->setContentsMargins(4, 4, 4, 4);
    auto *head = new QHBoxLayout;
    caption_ = new QLabel;
    number_ = new QLabel;
    QFont bold = number_->font();
    bold.setBold(true);
    number_->setFont(bold);
    state_ = new QPushButton;
    state_->setObjectName(QStringLiteral("l_State"));
    // The minimum width is the StNone caption plus 24 pixels of padding.
    state_->setMinimumWidth(state_->fontMetrics().horizontalAdvance(stateCaption(StNone)) + 24);
    state_->setAutoFillBackground(true);
    state_->setCursor(Qt::PointingHandCursor);
    // A Shift-click passes back=true to step the state backwards.
    connect(state_, &QPushButton::clicked, this,
            [this] { clickState(QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier)); });
    head->addWidget(caption_);
    head->addWidget(number_);
    head->addStretch();
    head->addWidget(state_);
    name_ = new QLabel;
    name_->setWordWrap(true);
    rv_ = newRichView(infoFrame_);
    info->addLayout(head);
    info->addWidget(name_);
    info->addWidget(rv_);

    auto *top = new QWidget;
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(prompt_);
    topLayout->addWidget(tree_);
    auto *split = new QSplitter(Qt::Vertical);
    split->addWidget(top);
    split->addWidget(infoFrame_);
    split->setSizes({320, 160});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(split);

    // Every change of the current node, whether by mouse, keys or selectNode, stores the node and
    // redraws the panel and the commands.
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { selectionChanged(); });
    // A Shift+double-click opens nothing.
    connect(tree_, &QTreeView::doubleClicked, this, [this] {
        if (!QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier))
            openSelected();
    });
    connect(tree_, &QTreeView::customContextMenuRequested, this, [this](const QPoint &at) {
        // The menu is built anew each time from the shared actions, so its entries carry their
        // current enabled state and shortcuts.
        QMenu menu(this);
        for (const char *name : {"FillFormCmd", "PrintFormCmd", "PrintAllCmd", "CheckAllCmd", "RecalcCmd"})
            menu.addAction(action(name));
        menu.addAction(QStringLiteral("Что это такое?"), this, &FillStateWindow::showWhatIsIt);
        menu.exec(tree_->viewport()->mapToGlobal(at));
    });
    auto *model = &project_.tree();
    // A changed or removed node may be the one shown, or may change which commands apply, so both
    // are redone. An insert only affects the commands, and a reset reselects through refresh.
    connect(model, &QAbstractItemModel::dataChanged, this, [this] {
        updateInfo();
        updateButtons();
    });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
        updateInfo();
        updateButtons();
    });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { updateButtons(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { refresh(); });

    resize(440, 560);
    // Selects the stored node and fills the panel for the first time.
    refresh();
}

FillStateWindow::~FillStateWindow() = default;

QAction *FillStateWindow::addCommand(const char *name, const QString &text, const QKeySequence &key)
{
    // The action is owned by the window. WidgetWithChildrenShortcut makes its key work only while
    // focus is in this window, and an empty key leaves it with no shortcut.
    auto *a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty())
        a->setShortcut(key);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(a);
    return a;
}

QAction *FillStateWindow::action(const char *name) const
{
    // Returns null for a name that addCommand never registered. updateButtons dereferences the
    // result, so every name it uses must be created in the constructor.
    return findChild<QAction *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

ProjectNode *FillStateWindow::selectedNode() const
{
    return ProjectTreeModel::nodeOf(tree_->currentIndex());
}

void FillStateWindow::selectNode(const ProjectNode *node)
{
    // Only the direct parent is expanded before the node becomes current.
    const QModelIndex i = project_.tree().indexOf(node);
    if (i.parent().isValid())
        tree_->expand(i.parent());
    tree_->setCurrentIndex(i);
}

void FillStateWindow::refresh()
{
    const auto nodes = project_.tree().allNodes();
    // An out-of-range stored index, including -1, falls back to the first node. With no nodes
    // nothing is selected, but selectionChanged still clears the panel.
    const int sel = project_.tree().selectedIndex;
    if (!nodes.empty())
        selectNode(nodes[size_t(sel >= 0 && sel < int(nodes.size()) ? sel : 0)]);
    selectionChanged();
}

bool FillStateWindow::addDeclaration(int declarationIndex)
{
    // The result is returned as is, but the view is refreshed either way.
    const bool added = project_.addDeclaration(declarationIndex);
    const auto nodes = project_.tree().allNodes();
    const int sel = project_.tree().selectedIndex;
    // The model's stored index is read after the add; the root above that node is expanded before
    // refresh selects it.
    if (sel >= 0 && sel < int(nodes.size())) {
        ProjectNode *root = nodes[size_t(sel)];
        while (root->parent)
            root = root->parent;
        tree_->expand(project_.tree().indexOf(root));
    }
    refresh();
    tree_->setFocus();
    return added;
}

void FillStateWindow::selectionChanged()
{
    // The absolute index lets refresh find the same node again after the model resets.
    if (ProjectNode *n = selectedNode())
        project_.tree().selectedIndex = project_.tree().absoluteIndex(n);
    updateInfo();
    updateButtons();
}

void FillStateWindow::updateButtons()
{
    const ProjectCommands c = enabledProjectCommands(project_, selectedNode());
    action("FillFormCmd")->setEnabled(c.fillForm);
    // Printing one form follows the fill flag, while printing all, checking images and
    // recalculating follow the xml flag.
    action("PrintFormCmd")->setEnabled(c.fillForm);
    action("PrintAllCmd")->setEnabled(c.xml);
    action("CheckFImagesAllCmd")->setEnabled(project_.authoring && c.xml);
    action("FieldEditorCmd")->setEnabled(project_.authoring && decodeFormNode(project_, selectedNode()).ok);
    // These two copy FieldEditorCmd's state, so it must be set first.
    action("EditCmd")->setEnabled(action("FieldEditorCmd")->isEnabled());
    action("PunktsCmd")->setEnabled(action("FieldEditorCmd")->isEnabled());
    action("MarkAsReadyCmd")->setEnabled(c.markState);
    action("MarkAsDraftCmd")->setEnabled(c.markState);
    action("SaveAllCmd")->setEnabled(c.saveAll);
    action("RemoveDecCmd")->setEnabled(c.removeDec);
    action("XMLCmd")->setEnabled(c.xml);
    action("CheckAllCmd")->setEnabled(c.checkAll);
    action("RecalcCmd")->setEnabled(c.xml);
    setWindowTitle(project_.caption());
    // The prompt and the tree are never shown together.
    const bool empty = project_.tree().isEmpty();
    prompt_->setVisible(empty);
    tree_->setVisible(!empty);
    // Notifies the owner, when a handler is set, after every update.
    if (buttonsChanged)
        buttonsChanged();
}

void FillStateWindow::updateInfo()
{
    ProjectNode *node = selectedNode();
    if (!node) {
        caption_->clear();
        number_->clear();
        name_->clear();
        state_->setVisible(false);
        rv_->clear();
        return;
    }
    const NodeInfo info = projectNodeInfo(project_, node);
    caption_->setText(info.caption);
    number_->setText(info.number);
    name_->setText(info.name);
    name_->setVisible(!info.name.isEmpty());
    const Catalogue &cat = project_.cat();
    // The panel takes the declaration's light colour for the version the project uses; when the
    // catalogue has no such declaration, the panel is white.
    const int dec = cat.declarationIndex(info.declaration, project_.versionOf(info.declaration));
    const QColor light = dec >= 0 ? fromTColor(cat.declarations()[size_t(dec)].lightColour) : QColor(Qt::white);
    QPalette pal = infoFrame_->palette();
    pal.setColor(QPalette::Window, light);
    infoFrame_->setPalette(pal);

    // Only non-root nodes have a state button.
    state_->setVisible(node->parent != nullptr);
    if (node->parent) {
        static const QColor back[] = {QColor(), Qt::red, QColor(0, 255, 0), Qt::blue, Qt::black};
        static const QColor text[] = {Qt::black, Qt::white, Qt::black, Qt::white, Qt::white};
        // Out-of-range states are clamped to 0..4 so they can index the two tables. State 0 uses
        // the panel colour as its background; for example, s = 3 gives a blue button with white
        // text.
        const int s = qBound(0, node->state, 4);
        state_->setText(stateCaption(s));
        state_->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid gray; padding: 2px 8px; }")
                .arg((s == 0 ? light : back[s]).name(), text[s].name()));
    }
    fillRichView(rv_, info.text, info.appendix, info.declaration);
}

void FillStateWindow::openSelected()
{
    ProjectNode *node = selectedNode();
    // Only nodes that decode as forms open. A form in StNone opens only in authoring mode;
    // otherwise a notice is shown.
    const FormTarget t = decodeFormNode(project_, node);
    if (!t.ok)
        return;
    if (node->state == StNone && !project_.authoring) {
        showInformation(QStringLiteral("Форма не доступна."));
        return;
    }
    if (openForm)
        openForm(FormId::of(t.declaration, t.appendix, t.lineList), t.version);
}

void FillStateWindow::enter()
{
    // Form nodes and an empty selection go to openSelected; any other node toggles its expansion.
    if (decodeFormNode(project_, selectedNode()).ok || !selectedNode())
        openSelected();
    else
        tree_->setExpanded(tree_->currentIndex(), !tree_->isExpanded(tree_->currentIndex()));
}

void FillStateWindow::markSelected(int state, bool alt)
{
    const FormTarget t = decodeFormNode(project_, selectedNode());
    if (!t.ok)
        return;
    // alt comes from the Alt key in clickState. After the project records the mark, the panel and
    // the commands are redrawn at once.
    project_.markForm(t.declaration, t.appendix, t.lineList, state, false, alt);
    updateInfo();
    updateButtons();
}

void FillStateWindow::clickState(bool back)
{
    ProjectNode *node = selectedNode();
    // Roots and StNone forms have no clickable state.
    if (!node || !node->parent || node->state == StNone)
        return;
    markSelected(nextStateOnClick(node->state, back), QApplication::keyboardModifiers().testFlag(Qt::AltModifier));
}

bool FillStateWindow::saveAll()
{
    // Saving can change whether SaveAllCmd applies, so the commands are redone.
    const bool ok = saveProjectOrAsk(this, project_);
    updateButtons();
    return ok;
}

void FillStateWindow::removeSelected()
{
    ProjectNode *node = selectedNode();
    // Only root declarations can be removed, and the view is refreshed only when the project
    // actually removed one.
    if (!node || node->parent)
        return;
    if (!project_.removeDeclaration(rootDeclaration(node->text)))
        return;
    refresh();
}

void FillStateWindow::recalcSelected()
{
    ProjectNode *root = selectedNode();
    while (root && root->parent)
        root = root->parent;
    // Works on the whole declaration above the current node, and only after a Yes.
    if (!root || askConfirmation(QStringLiteral("Произвести пересчёт всех форм?\r\n\r\nПри больших объёмах данных, "
                                                "пересчёт\r\nформ может занять длительное время."),
                                 QStringLiteral("Пересчёт заполняемых форм")) != Answer::Yes)
        return;
    // Covers two levels: the root's children and their children. Nodes that do not decode as forms
    // are skipped.
    for (const auto &c : root->children) {
        std::vector<const ProjectNode *> forms{c.get()};
        for (const auto &g : c->children)
            forms.push_back(g.get());
        for (const ProjectNode *f : forms) {
            const FormTarget t = decodeFormNode(project_, f);
            if (t.ok)
                project_.engine().recalcFormHidden(FormId::of(t.declaration, t.appendix, t.lineList), t.version);
            // Lets the window repaint between forms during a long recalculation.
            QCoreApplication::processEvents();
        }
    }
    refresh();
}

void FillStateWindow::fullCollapse()
{
    bool any = false;
    // Acts as a toggle: if any node is expanded, everything collapses; otherwise only the current
    // node expands.
    for (ProjectNode *n : project_.tree().allNodes())
        any = any || tree_->isExpanded(project_.tree().indexOf(n));
    if (any)
        tree_->collapseAll();
    else
        tree_->expand(tree_->currentIndex());
}

void FillStateWindow::showWhatIsIt()
{
    // A tool tip would close with the menu that asked for it; this stays until clicked away.
    QWhatsThis::showText(
        tree_->mapToGlobal(QPoint(20, 20)),
        QStringLiteral("Это - список заполняемых форм (проект).\r\nВыберите нужное приложение и нажмите "
                       "кнопку \"Заполнение\" или клавишу <Enter>"),
        tree_);
}

bool FillStateWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tree_ && event->type() == QEvent::KeyPress) {
        // Enter reaches the tree itself when the window is not the active one.
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            enter();
            return true;
        }
    }
    // When no showDecList handler is set, the click is passed on as usual.
    if (watched == prompt_ && event->type() == QEvent::MouseButtonRelease && showDecList) {
        showDecList();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FillStateWindow::closeEvent(QCloseEvent *event)
{
    // The owner's closeForms may refuse, which keeps the window open.
    if (closeForms && !closeForms()) {
        event->ignore();
        return;
    }
    // The save question is skipped for saved or empty projects and during a language switch. No
    // closes without saving, while Cancel or a failed save keeps the window open.
    if (!project_.saved && !languageSwitchInProgress(project_) && !project_.tree().isEmpty()) {
        const Answer a = askConfirmationYesNoCancel(project_.closeQuestion(), QStringLiteral("Завершение заполнения"));
        if (a == Answer::Cancel || (a == Answer::Yes && !saveAll())) {
            event->ignore();
            return;
        }
    }
    // An unnamed project leaves no last project name behind.
    if (project_.path.isEmpty())
        project_.lastProjectName.clear();
    // During a language switch the project's data is not cleared.
    if (!languageSwitchInProgress(project_))
        project_.clear();
    event->accept();
}

} // namespace formia
