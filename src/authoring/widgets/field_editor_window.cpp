/*
 * A Qt window for editing the field definitions of one form in a grid. FieldEditorWindow owns a
 * FieldGrid, which holds the data and its rules, and shows it through FieldGridModel in two
 * FieldGridView tables that share one selection: a frozen left part and a scrolling rest. Cell
 * edits go from a view through FieldGridModel::setData into FieldGrid::enterText. Each command
 * calls the grid and then refresh(), which repaints the rows and runs updateState() to enable
 * actions and set the title. Changing appendix, key or page refills the grid, and updateState
 * blocks this while any row is unsaved; saving and closing first commit an open cell editor.
 */
#include "authoring/widgets/field_editor_window.h"

#include "authoring/field_grid.h"
#include "catalogue/catalogue.h"
#include "common/messages.h"
#include "engine/value_lists.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace formia {

// The grid's texts with the colours of the editor. Line breaks are shown and edited as " ¶ ".
class FieldGridModel : public QAbstractTableModel {
public:
    explicit FieldGridModel(QObject *parent) : QAbstractTableModel(parent) {}

    // Not owned; the window points it at its current grid in openGrid. While null the model shows
    // no rows.
    FieldGrid *grid = nullptr;
    // Row painted with the highlight colour, or -1 for none; the window keeps it in step with the
    // current index in currentChanged and refresh.
    int currentRow = -1;
    // Called after a cell was confirmed: the refusal text, or empty.
    std::function<void(const QString &)> refused;
    // Called after every setData attempt, accepted or refused, so the window can re-enable its
    // actions.
    std::function<void()> edited;

    // Used whenever the number of rows may change (page, insert, delete, save), because
    // rowsChanged only repaints rows that already exist.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    // Repaints every column of rows from..to; an empty range with from > to emits nothing.
    void rowsChanged(int from, int to)
    {
        if (from <= to)
            emit dataChanged(index(from, 0), index(to, kGridColumns - 1));
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A flat table: child indexes have no rows.
        if (parent.isValid() || !grid)
            return 0;
        return std::max(grid->rowCount(), 1); // an empty page shows one empty row
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : kGridColumns; }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (o == Qt::Horizontal)
            return gridColumn(section).caption;
        // Rows are numbered from 1 in the vertical header, so row 0 shows 1.
        return section + 1;
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // The placeholder row of an empty page fails this test (row 0, rowCount 0), so it is never
        // editable.
        if (grid && index.row() < grid->rowCount())
            f |= Qt::ItemIsEditable;
        return f;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!grid)
            return {};
        const int r = index.row(), c = index.column();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: {
            QString t = grid->text(r, c);
            // For example "A\r\nB" is shown as "A ¶ B".
            t.replace(QLatin1String("\r\n"), QStringLiteral(" ¶ "));
            return t;
        }
        case Qt::BackgroundRole:
            // The current row's colour overrides the column stripes.
            if (r == currentRow)
                return QColor(170, 255, 255);
            // Odd columns are grey and even columns white.
            return c % 2 ? QColor(240, 240, 240) : QColor(Qt::white);
        case Qt::ForegroundRole: {
            // Kind "N" is red and "T" magenta, case-insensitive; these take precedence over the
            // blue used for changed rows.
            if (c == ColKind) {
                const QString k = grid->text(r, c).toUpper();
                if (k == QLatin1String("N"))
                    return QColor(Qt::red);
                if (k == QLatin1String("T"))
                    return QColor(Qt::magenta);
            }
            return grid->rowChanged(r) ? QColor(Qt::blue) : QColor(Qt::black);
        }
        // The tooltip depends only on the column, so it is the same on every row.
        case Qt::ToolTipRole: return gridColumn(c).longName;
        default: return {};
        }
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // Refuses the placeholder row of an empty page and any role other than editing.
        if (!grid || role != Qt::EditRole || index.row() >= grid->rowCount())
            return false;
        QString t = value.toString();
        // Reverses the mapping in data(). The spaced marker is replaced first so "A ¶ B" becomes
        // "A\r\nB" without stray spaces; then a bare "A¶B" also becomes "A\r\nB".
        t.replace(QStringLiteral(" ¶ "), QStringLiteral("\r\n"));
        t.replace(QStringLiteral("¶"), QStringLiteral("\r\n"));
        QString why;
        const bool ok = grid->enterText(index.row(), index.column(), t, &why);
        // Repainted whether or not the grid accepted the text, since the row's colour or text may
        // have changed.
        rowsChanged(index.row(), index.row());
        // The reason may be empty; the window's callback ignores an empty text.
        if (!ok && refused)
            refused(why);
        if (edited)
            edited();
        return ok;
    }
};

// The grid's keys: Enter starts editing and, confirming, moves to the next column; Del empties
// the selection; Esc closes the window; Ctrl+Shift+arrows move paper positions.
class FieldGridView : public QTableView {
public:
    // window_ receives the commands that keys start (clear, close, move paper).
    FieldGridView(FieldEditorWindow *window, QWidget *parent) : QTableView(parent), window_(window) {}

    // A cell being edited is confirmed before the grid is saved.
    void commitEditing()
    {
        if (state() != QAbstractItemView::EditingState)
            return;
        // The open editor is found through focus, and only if it lies inside this view's viewport,
        // so an editor of the other view or of a dialog is left alone.
        QWidget *editor = QApplication::focusWidget();
        if (editor && viewport()->isAncestorOf(editor)) {
            commitData(editor);
            // Closed through the base class, so the override below does not move the current cell
            // to the next column.
            QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }

    bool editing() const { return state() == QAbstractItemView::EditingState; }
    using QTableView::edit;

protected:
    // Editing begun by typing a character: Left and Right go on to the neighbouring column, as
    // in a spreadsheet; begun with F2 or Enter they move the caret.
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override
    {
        const bool started = QTableView::edit(index, trigger, event);
        if (started && state() == QAbstractItemView::EditingState) {
            // Read by eventFilter: only edits started by typing a character turn Left/Right into
            // column moves. Enter and F2 start edits with other triggers, so this stays false for
            // them.
            byTyping_ = trigger == QAbstractItemView::AnyKeyPressed;
            // The filter goes on the editor widget if the view knows it, else on the focused
            // widget inside the viewport.
            if (QWidget *editor = indexWidget(index))
                editor->installEventFilter(this);
            else if (QWidget *focus = QApplication::focusWidget(); focus && viewport()->isAncestorOf(focus))
                focus->installEventFilter(this);
        }
        return started;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only plain Left/Right during a typed edit; with Ctrl the editor keeps its own handling.
        if (event->type() == QEvent::KeyPress && byTyping_ && editing()) {
            auto *k = static_cast<QKeyEvent *>(event);
            if ((k->key() == Qt::Key_Left || k->key() == Qt::Key_Right) && !(k->modifiers() & Qt::ControlModifier)) {
                auto *editor = qobject_cast<QWidget *>(watched);
                const QModelIndex i = currentIndex();
                // For example Left in column 3 targets column 2; in column 0 the target is -1, so
                // the editor closes and the current cell stays.
                const int col = i.column() + (k->key() == Qt::Key_Left ? -1 : 1);
                // Committed before closing so the typed text reaches setData. The base closeEditor
                // skips the automatic step to the next column, because the new column is set just
                // below.
                commitData(editor);
                QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
                if (col >= 0 && col < model()->columnCount())
                    setCurrentIndex(model()->index(i.row(), col));
                // Consumed, so the editor does not also move its caret.
                return true;
            }
        }
        return QTableView::eventFilter(watched, event);
    }

    void keyPressEvent(QKeyEvent *e) override
    {
        // These keys are handled only when no cell is being edited, so inside an editor Enter, Del
        // and Esc keep their editor meaning.
        const bool editing = state() == QAbstractItemView::EditingState;
        const auto mods = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        if (!editing) {
            if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
                // Starts editing without the AnyKeyPressed trigger, so byTyping_ becomes false and
                // Left/Right move the caret.
                edit(currentIndex());
                return;
            }
            if (e->key() == Qt::Key_Delete && mods == Qt::NoModifier) {
                window_->clearSelected();
                return;
            }
            if (e->key() == Qt::Key_Escape) {
                // Inside an MDI area the frame is closed rather than the bare widget.
                auto *frame = qobject_cast<QMdiSubWindow *>(window_->parentWidget());
                frame ? frame->close() : window_->close();
                return;
            }
            // Ctrl+Shift+arrow is passed on for every column; movePaper itself ignores it outside
            // the paper X/Y columns.
            if (mods == (Qt::ControlModifier | Qt::ShiftModifier) &&
                (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right || e->key() == Qt::Key_Up ||
                 e->key() == Qt::Key_Down)) {
                window_->movePaper(e->key());
                return;
            }
        }
        // All other keys, and every key while editing, get the default handling (navigation, or
        // typing to start an edit).
        QTableView::keyPressEvent(e);
    }

    // Every editor close drops the delegate's hint. Only a commit with Enter (SubmitModelCache)
    // moves one column right, stopping at the last column: a commit in column 4 goes to column 5.
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (hint == QAbstractItemDelegate::SubmitModelCache) {
            const QModelIndex i = currentIndex();
            if (i.column() + 1 < model()->columnCount())
                setCurrentIndex(model()->index(i.row(), i.column() + 1));
        }
    }

private:
    FieldEditorWindow *window_;
    bool byTyping_ = false;
};

// Builds the actions, combos and views, then selects the appendix and key given by form and opens
// page 1. The combos must be filled before openGrid, which reads the key text.
FieldEditorWindow::FieldEditorWindow(Catalogue &cat, const FormId &form, int version, QWidget *parent)
    : QWidget(parent), cat_(cat), kind_(form.kind), declaration_(form.declaration), version_(version)
{
    setObjectName(QStringLiteral("FieldEditorWindow"));
    model_ = new FieldGridModel(this);
    model_->refused = [this](const QString &why) {
        // An empty refusal text shows no warning.
        if (!why.isEmpty())
            showWarning(why);
    };
    model_->edited = [this] { updateState(); };

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction *add = addCommand("NewFieldCmd", QStringLiteral("Добавить поле"), QKeySequence(Qt::Key_Insert),
                              QStringLiteral("Добавить поле (удерживая Shift - вставить поле)"));
    connect(add, &QAction::triggered, this,
            [this] { newFieldCmd((QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0); });
    QAction *insert =
        addCommand("InsertFieldCmd", QStringLiteral("Вставить поле"), QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    connect(insert, &QAction::triggered, this, [this] { newFieldCmd(true); });
    QAction *del = addCommand("DeleteFieldCmd", QStringLiteral("Удалить поле"), {});
    connect(del, &QAction::triggered, this, &FieldEditorWindow::deleteFieldCmd);
    QAction *save = addCommand("SaveCmd", QStringLiteral("Сохранить изменения"), QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(save, &QAction::triggered, this, &FieldEditorWindow::saveCmd);
    QAction *make = addCommand("MakeFormCmd", QStringLiteral("Просмотр формы"), QKeySequence(Qt::Key_F3));
    connect(make, &QAction::triggered, this, &FieldEditorWindow::makeFormCmd);
    QAction *next =
        addCommand("NextPageCmd", QStringLiteral("Следующая страница"), QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    // Bounds and unsaved changes are checked in goToPage, so going past the first or last page
    // does nothing.
    connect(next, &QAction::triggered, this, [this] { goToPage(grid_->page() + 1); });
    QAction *prev =
        addCommand("PrevPageCmd", QStringLiteral("Предыдущая страница"), QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    connect(prev, &QAction::triggered, this, [this] { goToPage(grid_->page() - 1); });
    QAction *copy = addCommand("CopyCmd", QStringLiteral("Копировать"), QKeySequence(Qt::CTRL | Qt::Key_C),
                               QStringLiteral("Копировать выделенные строки в буфер (не в clipboard)"));
    // Copies into the grid's own row buffer, not the system clipboard.
    connect(copy, &QAction::triggered, this, [this] { grid_->copyRows(selectedRows()); });
    QAction *paste = addCommand("PasteCmd", QStringLiteral("Вставить"), QKeySequence(Qt::CTRL | Qt::Key_V),
                                QStringLiteral("Вставить строки из буфера в текущую позицию (поверх существующих)"));
    connect(paste, &QAction::triggered, this, [this] {
        // Pastes over the rows starting at the current one; the screen is redrawn only if the grid
        // reports success.
        if (grid_->pasteRows(std::max(currentRow(), 0)))
            refresh();
    });
    QAction *clear = addCommand("ClearCmd", QStringLiteral("Очистить строку"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                                QStringLiteral("Очистить содержимое строки от текущего столбца до последнего"));
    connect(clear, &QAction::triggered, this, &FieldEditorWindow::clearCmd);
    QAction *coord = addCommand("CoordCmd", QStringLiteral("XY"), QKeySequence(Qt::CTRL | Qt::Key_D),
                                QStringLiteral("Изменить координаты"));
    connect(coord, &QAction::triggered, this, &FieldEditorWindow::coordCmd);
    QAction *find = addCommand("FindReplaceCmd", QStringLiteral("Поиск и замена"), QKeySequence(Qt::CTRL | Qt::Key_R));
    connect(find, &QAction::triggered, this, &FieldEditorWindow::findReplaceCmd);
    QAction *find2 =
        addCommand("FindReplaceDopCmd", QStringLiteral("Поиск и замена"), QKeySequence(Qt::CTRL | Qt::Key_W));
    // A second shortcut for the same search and replace; it is not put on the toolbar.
    connect(find2, &QAction::triggered, this, &FieldEditorWindow::findReplaceCmd);
    QAction *fill = addCommand(
        "FillCmd", QStringLiteral("Заполнить"), QKeySequence(Qt::CTRL | Qt::Key_F),
        QStringLiteral("Заполнить выделенную часть столбца (или до конца) значениями с заданным начальным и шагом"));
    connect(fill, &QAction::triggered, this, &FieldEditorWindow::fillCmd);
    QAction *more =
        addCommand("FixMoreCmd", QStringLiteral("Закрепить ещё столбец"), QKeySequence(Qt::ALT | Qt::Key_Right));
    // setFrozenColumns clamps the count, so repeated Alt+Right stops at the last column but one.
    connect(more, &QAction::triggered, this, [this] { setFrozenColumns(frozen_ + 1); });
    QAction *less = addCommand("FixLessCmd", QStringLiteral("Открепить столбец"), QKeySequence(Qt::ALT | Qt::Key_Left));
    connect(less, &QAction::triggered, this, [this] { setFrozenColumns(frozen_ - 1); });
    QAction *n1 =
        addCommand("Next001Cmd", QStringLiteral("Следующая строка блока"), QKeySequence(Qt::CTRL | Qt::Key_1));
    connect(n1, &QAction::triggered, this, [this] { nextBlockCmd(false); });
    QAction *n2 =
        addCommand("Next001_1Cmd", QStringLiteral("Следующая строка блока (шире)"), QKeySequence(Qt::CTRL | Qt::Key_2));
    connect(n2, &QAction::triggered, this, [this] { nextBlockCmd(true); });
    // Only these commands appear on the toolbar; every command is still added to the window and
    // reachable by its shortcut.
    for (const char *name : {"NewFieldCmd", "DeleteFieldCmd", "SaveCmd", "MakeFormCmd", "CopyCmd", "PasteCmd",
                             "ClearCmd", "CoordCmd", "FindReplaceCmd", "FillCmd"})
        bar->addAction(action(name));

    // Each item's data holds the appendix number, which the handlers below read back.
    appendix_ = new QComboBox;
    appendix_->setObjectName(QStringLiteral("cb_Pril"));
    appendix_->setMinimumContentsLength(30);
    key_ = new QComboBox;
    key_->setObjectName(QStringLiteral("cb_StrN"));
    key_->setMinimumContentsLength(12);
    keyLabel_ = new QLabel(QStringLiteral("Строка(и) дополнительной формы"));
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Приложение")));
    top->addWidget(appendix_, 1);
    top->addWidget(keyLabel_);
    top->addWidget(key_);

    view_ = new FieldGridView(this, this);
    view_->setObjectName(QStringLiteral("SG"));
    frozenView_ = new FieldGridView(this, this);
    frozenView_->setObjectName(QStringLiteral("SG_Fixed"));
    for (FieldGridView *v : {view_, frozenView_}) {
        // One model serves both views, so an edit in either shows in both.
        v->setModel(model_);
        v->setSelectionBehavior(QAbstractItemView::SelectItems);
        v->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
        v->setWordWrap(false);
    }
    // A shared selection model gives both views one current cell and one selection, so the
    // currentChanged connection below covers clicks in either view.
    frozenView_->setSelectionModel(view_->selectionModel());
    frozenView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozenView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Two-way scroll sync; setting a scroll bar to the value it already has emits nothing, so the
    // two connections do not loop.
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, frozenView_->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(frozenView_->verticalScrollBar(), &QScrollBar::valueChanged, view_->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, &FieldEditorWindow::currentChanged);
    frozenView_->hide();
    auto *grids = new QHBoxLayout;
    grids->setSpacing(0);
    grids->addWidget(frozenView_);
    grids->addWidget(view_, 1);

    columnName_ = new QLabel;
    columnName_->setObjectName(QStringLiteral("l_ColName"));
    QFont bold = columnName_->font();
    bold.setBold(true);
    columnName_->setFont(bold);
    columnHelp_ = new QLabel;
    columnHelp_->setObjectName(QStringLiteral("l_ColHelp"));
    columnHelp_->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addLayout(top);
    layout->addLayout(grids, 1);
    layout->addWidget(columnName_);
    layout->addWidget(columnHelp_);

    fillAppendices();
    const int at = appendix_->findData(form.appendix);
    // An appendix not in the list (findData gives -1) falls back to the first item.
    appendix_->setCurrentIndex(std::max(at, 0));
    fillKeys(form.appendix);
    if (kind_ == FormKind::Additional) {
        const int k = key_->findText(form.lineKey);
        key_->setCurrentIndex(std::max(k, 0));
    }
    keyLabel_->setVisible(kind_ == FormKind::Additional);
    key_->setVisible(kind_ == FormKind::Additional);
    // activated fires only on a user's choice, not on the programmatic selection above. A new
    // appendix refills the keys and opens page 1 with the first key.
    connect(appendix_, &QComboBox::activated, this, [this] {
        const int a = appendix_->currentData().toInt();
        fillKeys(a);
        openGrid(a, key_->currentText(), 1);
    });
    connect(key_, &QComboBox::activated, this,
            [this] { openGrid(appendix_->currentData().toInt(), key_->currentText(), 1); });
    // Page forms have no line key, so they open with an empty one.
    openGrid(form.appendix, kind_ == FormKind::Additional ? key_->currentText() : QString(), 1);
    resize(900, 500);
}

FieldEditorWindow::~FieldEditorWindow() = default;

QTableView *FieldEditorWindow::view() const
{
    return view_;
}

// Creates an action owned by the window and adds it to the window's actions.
// WidgetWithChildrenShortcut limits its shortcut to when focus is inside this window, so several
// open editors do not clash. An empty key gives no shortcut; the hint becomes both tooltip and
// status tip.
QAction *FieldEditorWindow::addCommand(const char *name, const QString &text, const QKeySequence &key,
                                       const QString &hint)
{
    auto *a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty())
        a->setShortcut(key);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    if (!hint.isEmpty()) {
        a->setToolTip(hint);
        a->setStatusTip(hint);
    }
    addAction(a);
    return a;
}

QAction *FieldEditorWindow::action(const char *name) const
{
    // Looks up one of the actions made by addCommand by its object name; an unknown name gives
    // null.
    return findChild<QAction *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

// For additional forms, lists only appendices that have at least one additional form. Each item
// shows the number and the name with line breaks flattened to spaces.
void FieldEditorWindow::fillAppendices()
{
    appendix_->clear();
    std::set<int> withForms;
    for (const AdditionalForm &d : cat_.additionalForms(declaration_))
        withForms.insert(d.appendix);
    for (const Appendix &a : cat_.appendices(declaration_)) {
        if (kind_ == FormKind::Additional && !withForms.count(a.appendix))
            continue;
        appendix_->addItem(twoDigits(a.appendix) + QStringLiteral(" - ") +
                               QString(a.name).replace(QLatin1String("\r\n"), QLatin1String(" ")),
                           int(a.appendix));
    }
}

void FieldEditorWindow::fillKeys(int appendix)
{
    key_->clear();
    if (kind_ != FormKind::Additional)
        return;
    QStringList keys;
    // Distinct line lists of this appendix, in the catalogue's order; for page forms the combo
    // stays empty.
    for (const AdditionalForm &d : cat_.additionalForms(declaration_))
        if (d.appendix == appendix && !keys.contains(d.lineList))
            keys << d.lineList;
    key_->addItems(keys);
}

void FieldEditorWindow::openGrid(int appendix, const QString &key, int page)
{
    // Replaces the grid, and any state of the old one is dropped. The combos that lead here are
    // disabled while changes are unsaved.
    grid_ = std::make_unique<FieldGrid>(cat_, kind_, declaration_, version_, appendix, key);
    // Forwards position shifts with the form id of the grid that is current when the shift is
    // reported.
    grid_->positionsMoved = [this](int position, int delta) {
        if (positionsMoved)
            positionsMoved(FormId::of(declaration_, grid_->appendix(), grid_->lineKey()), position, delta);
    };
    {
        // A long list takes a moment to fill.
        const bool long_ = cat_.fieldDefs(kind_, declaration_, appendix).size() > 500;
        if (long_)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        grid_->fill(page);
        if (long_)
            QApplication::restoreOverrideCursor();
    }
    // The model is pointed at the new grid and reset before a cell is selected, so the view does
    // not keep indexes into the old rows.
    model_->grid = grid_.get();
    model_->currentRow = 0;
    model_->reset();
    view_->setCurrentIndex(model_->index(0, 0));
    // Column widths and frozen columns are applied again for the new model.
    applySizes();
    refresh();
}

bool FieldEditorWindow::goToPage(int page)
{
    // Refused while changes are unsaved or the page is outside 1..pageCount. For example
    // "previous" on page 1 asks for page 0 and returns false.
    if (grid_->anyChanged() || page < 1 || page > grid_->pageCount())
        return false;
    grid_->fill(page);
    model_->currentRow = 0;
    model_->reset();
    view_->setCurrentIndex(model_->index(0, 0));
    refresh();
    return true;
}

void FieldEditorWindow::refresh()
{
    // Repaints all rows and resyncs the highlighted row without changing the row count; callers
    // that add or remove rows reset the model first.
    const QModelIndex current = view_->currentIndex();
    model_->currentRow = current.isValid() ? current.row() : -1;
    model_->rowsChanged(0, model_->rowCount() - 1);
    updateState();
}

void FieldEditorWindow::updateState()
{
    // While anything is unsaved, switching appendix, key or page and deleting are disabled, and
    // saving is enabled.
    const bool changed = grid_->anyChanged();
    const bool rows = grid_->rowCount() > 0;
    appendix_->setEnabled(!changed);
    key_->setEnabled(!changed);
    action("NextPageCmd")->setEnabled(!changed && grid_->page() < grid_->pageCount());
    action("PrevPageCmd")->setEnabled(!changed && grid_->page() > 1);
    // Deleting is offered only on a row below filledRowCount.
    action("DeleteFieldCmd")->setEnabled(!changed && rows && currentRow() < grid_->filledRowCount());
    action("SaveCmd")->setEnabled(changed);
    // The coordinate command is enabled only while the current column is a coordinate column.
    action("CoordCmd")->setEnabled(rows && isCoordinateColumn(currentColumn()));
    action("Next001Cmd")->setEnabled(grid_->nextBlockEnabled());
    action("Next001_1Cmd")->setEnabled(grid_->nextBlockEnabled());
    for (const char *name : {"CopyCmd", "ClearCmd", "FindReplaceCmd", "FindReplaceDopCmd", "FillCmd"})
        action(name)->setEnabled(rows);
    const QString c = caption();
    // The title is set, and captionChanged emitted, only when the text actually differs.
    if (windowTitle() != c) {
        setWindowTitle(c);
        if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
            frame->setWindowTitle(c);
        emit captionChanged(barCaption());
    }
}

QString FieldEditorWindow::caption() const
{
    const QString form = threeDigits(declaration_) + QLatin1Char('.') + twoDigits(grid_->appendix());
    // For example page 2 of 5 with 40 rows adds "2/5  (40)".
    const QString pages =
        QStringLiteral("  Стр. %1/%2  (%3)").arg(grid_->page()).arg(grid_->pageCount()).arg(grid_->rowCount());
    if (kind_ == FormKind::Page)
        return QStringLiteral("Поля формы ") + form + pages;
    QString t = QStringLiteral("Поля дополнительной формы");
    // The line key part is left out when the key is empty.
    if (!grid_->lineKey().isEmpty())
        t += QStringLiteral(" к строке(ам) ") + form + QLatin1Char('.') + grid_->lineKey();
    return t + pages;
}

QString FieldEditorWindow::barCaption() const
{
    // The form id is put between '~' signs; for additional forms the key is always added, even
    // when empty.
    const QString form = threeDigits(declaration_) + QLatin1Char('.') + twoDigits(grid_->appendix());
    if (kind_ == FormKind::Page)
        return QStringLiteral("Поля формы ~") + form + QLatin1Char('~');
    return QStringLiteral("Поля дополнительной формы к строке(ам) ~") + form + QLatin1Char('.') + grid_->lineKey() +
           QLatin1Char('~');
}

void FieldEditorWindow::currentChanged()
{
    const QModelIndex i = view_->currentIndex();
    const int old = model_->currentRow;
    model_->currentRow = i.isValid() ? i.row() : -1;
    // Only the old and new highlighted rows are repainted, not the whole grid.
    if (old != model_->currentRow) {
        model_->rowsChanged(old, old);
        model_->rowsChanged(model_->currentRow, model_->currentRow);
    }
    if (i.isValid()) {
        // The labels below the grid show the current column's long name and help.
        columnName_->setText(gridColumn(i.column()).longName);
        columnHelp_->setText(gridColumn(i.column()).help);
    }
    updateState();
}

int FieldEditorWindow::currentColumn() const
{
    // With no current index both helpers answer 0, so commands still act on the first row and
    // column.
    return view_->currentIndex().isValid() ? view_->currentIndex().column() : 0;
}

int FieldEditorWindow::currentRow() const
{
    return view_->currentIndex().isValid() ? view_->currentIndex().row() : 0;
}

std::vector<int> FieldEditorWindow::selectedRows() const
{
    // Unique row numbers, sorted, from any selected cells: cells (2,1), (2,4) and (5,0) give {2,
    // 5}. With nothing selected the current row is used.
    std::set<int> rows;
    for (const QModelIndex &i : view_->selectionModel()->selectedIndexes())
        rows.insert(i.row());
    if (rows.empty())
        rows.insert(currentRow());
    return {rows.begin(), rows.end()};
}

void FieldEditorWindow::setFrozenColumns(int n)
{
    // Clamped to 0..kGridColumns-1, so at least one column stays in the scrolling view. Nothing is
    // redone if the count and the frozen view's visibility already match.
    n = std::clamp(n, 0, kGridColumns - 1);
    if (n == frozen_ && frozenView_->isVisible() == (n > 0))
        return;
    frozen_ = n;
    applySizes();
    if (frozenColumnsChanged)
        frozenColumnsChanged(n);
}

void FieldEditorWindow::applySizes()
{
    // Large mode uses bold Arial 12, rows 22 pixels high and widths × 1.3; for example a column
    // width of 50 becomes 65.
    QFont f = font();
    if (large_) {
        f = QFont(QStringLiteral("Arial"), 12);
        f.setBold(true);
    }
    const double scale = large_ ? 1.3 : 1.0;
    int frozenWidth = 0;
    for (FieldGridView *v : {view_, frozenView_}) {
        v->setFont(f);
        v->verticalHeader()->setDefaultSectionSize(large_ ? 22 : v->fontMetrics().height() + 4);
        for (int c = 0; c < kGridColumns; ++c)
            v->setColumnWidth(c, static_cast<int>(gridColumn(c).width * scale));
    }
    // Frozen columns are hidden in the main view and all others in the frozen view, so each column
    // shows once.
    for (int c = 0; c < kGridColumns; ++c) {
        view_->setColumnHidden(c, c < frozen_);
        frozenView_->setColumnHidden(c, c >= frozen_);
        if (c < frozen_)
            frozenWidth += frozenView_->columnWidth(c);
    }
    frozenView_->setVisible(frozen_ > 0);
    // With frozen columns the row numbers show only in the frozen view, at its left edge.
    view_->verticalHeader()->setVisible(frozen_ == 0);
    // Fixed to the frozen columns plus its row header and both frame edges, so it never scrolls
    // sideways.
    frozenView_->setFixedWidth(frozenWidth + frozenView_->verticalHeader()->sizeHint().width() +
                               2 * frozenView_->frameWidth());
}

void FieldEditorWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Large mode is chosen when the top-level window is wider than 1400 pixels, and is checked
    // again on each show.
    const bool large = window()->width() > 1400;
    if (large != large_) {
        large_ = large;
        applySizes();
    }
}

void FieldEditorWindow::newFieldCmd(bool insert)
{
    if (insert)
        grid_->insertRow(grid_->rowCount() ? currentRow() : 0);
    else
        grid_->appendRow();
    model_->reset();
    const int row = insert ? currentRow() : grid_->rowCount() - 1;
    view_->setCurrentIndex(model_->index(std::max(row, 0), currentColumn()));
    refresh();
}

void FieldEditorWindow::deleteFieldCmd()
{
    const int row = currentRow();
    // Refused while changes are unsaved or on a row at or past filledRowCount.
    if (grid_->anyChanged() || row >= grid_->filledRowCount())
        return;
    if (askConfirmation(QStringLiteral("Удалить поле \"%1\" (строка %2)?")
                            .arg(grid_->text(row, ColLabel).left(60), QString::number(row + 1)),
                        QStringLiteral("Удалить поле")) != Answer::Yes)
        return;
    if (grid_->deleteDefinition(row)) {
        model_->reset();
        // The same row index stays current, clamped to the last row: deleting the last of 8 rows
        // selects row 6.
        view_->setCurrentIndex(model_->index(std::min(row, model_->rowCount() - 1), currentColumn()));
    }
    refresh();
}

void FieldEditorWindow::saveCmd()
{
    const QModelIndex keep = view_->currentIndex();
    // Open editors in both views are committed first; otherwise the text being typed would not be
    // saved.
    view_->commitEditing();
    frozenView_->commitEditing();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    grid_->save();
    QApplication::restoreOverrideCursor();
    model_->reset();
    // The position is restored, clamped to the new row count: keeping row 10 when 8 rows remain
    // selects row 7.
    view_->setCurrentIndex(model_->index(std::min(keep.row(), model_->rowCount() - 1), std::max(keep.column(), 0)));
    refresh();
}

void FieldEditorWindow::makeFormCmd()
{
    // Saves first. If rows are still changed afterwards, the form is not opened.
    if (grid_->anyChanged())
        saveCmd();
    if (grid_->anyChanged())
        return; // the write failed; the warning was shown
    if (openForm)
        openForm(FormId::of(declaration_, grid_->appendix(), grid_->lineKey()), version_, grid_->page());
}

void FieldEditorWindow::clearCmd()
{
    // The grid clears the current row from the current column onward.
    grid_->clearRow(currentRow(), currentColumn());
    refresh();
}

void FieldEditorWindow::clearSelected()
{
    // Every selected cell is emptied through setText, not through the model's setData, so no
    // refusal reaches the refused callback.
    for (const QModelIndex &i : view_->selectionModel()->selectedIndexes())
        grid_->setText(i.row(), i.column(), QString());
    refresh();
}

void FieldEditorWindow::movePaper(int key)
{
    const int col = currentColumn();
    // Acts only when the current column is paper X or Y.
    if (col != ColPaperX && col != ColPaperY)
        return;
    double dx = 0, dy = 0;
    // Each press moves by 0.2; for example Ctrl+Shift+Left gives dx = -0.2. The default branch is
    // Down.
    switch (key) {
    case Qt::Key_Left: dx = -0.2; break;
    case Qt::Key_Right: dx = 0.2; break;
    case Qt::Key_Up: dy = -0.2; break;
    default: dy = 0.2; break;
    }
    if (grid_->movePaper(selectedRows(), dx, dy))
        refresh();
}

void FieldEditorWindow::coordCmd()
{
    const int col = currentColumn();
    if (!isCoordinateColumn(col) || grid_->rowCount() == 0)
        return;
    bool ok = false;
    // Cancelling the prompt does nothing; the text is passed to the grid exactly as typed.
    const QString amount = QInputDialog::getText(
        this, QStringLiteral("Увеличить координаты \"") + gridColumn(col).caption + QLatin1Char('"'),
        QStringLiteral("На сколько (\"_N\" - с приращением/вместе):"), QLineEdit::Normal, {}, &ok);
    if (ok && grid_->changeCoordinates(col, selectedRows(), amount))
        refresh();
}

void FieldEditorWindow::findReplaceCmd()
{
    const int col = currentColumn();
    const QString title = QStringLiteral("Поиск и замена по столбцу ") + gridColumn(col).caption;
    bool ok = false;
    // Two prompts; cancelling either one aborts before the grid is touched.
    const QString find = QInputDialog::getText(this, title, QStringLiteral("Чё ищем?"), QLineEdit::Normal, {}, &ok);
    if (!ok)
        return;
    const QString repl =
        QInputDialog::getText(this, title, QStringLiteral("На чё заменяем?"), QLineEdit::Normal, {}, &ok);
    if (!ok)
        return;
    const GridOutcome out = grid_->findReplace(col, selectedRows(), find, repl);
    // Repainted before any message, so the result shows behind the dialog; a message appears only
    // when the outcome has text.
    refresh();
    if (out.text.isEmpty())
        return;
    if (out.error)
        showError(out.text, out.caption);
    else
        showInformation(out.text, out.caption);
}

void FieldEditorWindow::fillCmd()
{
    const int col = currentColumn();
    bool ok = false;
    // The start value and step are passed to the grid as typed; the grid decides which rows to
    // fill.
    const QString typed = QInputDialog::getText(
        this, QStringLiteral("Увеличить с заданным шагом \"") + gridColumn(col).caption + QLatin1Char('"'),
        QStringLiteral("Введите начальное значение и шаг (ч/з пробел):"), QLineEdit::Normal, {}, &ok);
    if (ok && grid_->fillColumn(col, selectedRows(), typed))
        refresh();
}

void FieldEditorWindow::nextBlockCmd(bool wide)
{
    // Repainted only when the grid reports that it moved.
    if (grid_->nextBlock(wide))
        refresh();
}

void FieldEditorWindow::closeEvent(QCloseEvent *event)
{
    // Cancel keeps the window open; No closes it and drops the changes. Yes saves and closes.
    if (grid_->anyChanged()) {
        const Answer a = askConfirmationYesNoCancel(QStringLiteral("Сохранить внесённые изменения?"),
                                                    QStringLiteral("Изменения не сохранены"));
        if (a == Answer::Cancel) {
            event->ignore();
            return;
        }
        if (a == Answer::Yes) {
            saveCmd();
            // If rows are still changed after the save, the window stays open.
            if (grid_->anyChanged()) {
                event->ignore(); // the write failed: nothing is lost
                return;
            }
        }
    }
    event->accept();
}

} // namespace formia
