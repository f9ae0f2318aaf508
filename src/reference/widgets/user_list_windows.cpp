/*
 * Holds the user-list windows. ListsWindow shows UserLists in a grid and adds, edits, deletes and
 * opens lists. OneListWindow edits one list's values in a working copy, and that copy reaches
 * UserLists only through accept. ListDialog asks for a list's id, name and separator flag. The
 * dialogs are reached through replaceable std::function members, whose defaults run modal dialogs.
 * The import folder is a pointer handed from ListsWindow to each OneListWindow, which writes it
 * back only after an import followed by a successful OK.
 */
#include "reference/widgets/user_list_windows.h"
#include "engine/value_lists.h"
#include "platform/help_anchors.h"

#include "common/messages.h"
#include "common/widgets/dialog_buttons.h"
#include "reference/user_lists.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace formia {

namespace {

// A command with its key, shown as a text button in the bar.
QAction *addCommand(QDialog *owner, QHBoxLayout *bar, const char *name, const QString &caption, const QKeySequence &key,
                    std::function<void()> run)
{
    // The object name is what each window's action() finds; the shortcut works only while focus is
    // inside owner.
    auto *a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(key);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    owner->addAction(a);
    QObject::connect(a, &QAction::triggered, owner, std::move(run));
    auto *b = new QToolButton;
    b->setDefaultAction(a);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return a;
}

} // namespace

ListDialog::ListDialog(bool editing, int id, const QString &name, bool separatorAfter, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TEnterList_f"));
    setWindowTitle(editing ? QStringLiteral("Изменение параметров списка") : QStringLiteral("Новый список"));
    id_ = new QLineEdit(QString::number(id));
    id_->setObjectName(QStringLiteral("e_ID"));
    id_->setMaxLength(3);
    // Only digits, at most three; an empty field reads back as id 0 through toInt.
    id_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), id_));
    name_ = new QLineEdit(name);
    name_->setObjectName(QStringLiteral("e_Name"));
    name_->setMaxLength(kMaxListName);
    separator_ = new QCheckBox(QStringLiteral("Разделитель после пункта меню"));
    separator_->setObjectName(QStringLiteral("cb_Break"));
    separator_->setChecked(separatorAfter);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("id:"), id_);
    form->addRow(QStringLiteral("Название:"), name_);
    form->addRow(separator_);
    auto *buttons = okCancelButtons(this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // The name gets focus first, since the id arrives already filled in.
    name_->setFocus();
}

int ListDialog::id() const
{
    return id_->text().toInt();
}

QString ListDialog::name() const
{
    return name_->text();
}

bool ListDialog::separatorAfter() const
{
    return separator_->isChecked();
}

// values_ copies the values of the list at index (which must be valid); edits stay in this copy
// until accept stores it.
OneListWindow::OneListWindow(UserLists &lists, int index, QString *importFolder, QWidget *parent)
    : QDialog(parent), lists_(lists), index_(index), importFolder_(importFolder),
      values_(lists.lists()[static_cast<size_t>(index)].values)
{
    setObjectName(QStringLiteral("TOneList_f"));
    box_ = new QListWidget;
    box_->setObjectName(QStringLiteral("lb_Items"));
    auto *bar = new QHBoxLayout;
    addCommand(this, bar, "AddCmd", QStringLiteral("Добавить (Ins)"), QKeySequence(Qt::Key_Insert),
               [this] { addValue(); });
    addCommand(this, bar, "EditCmd", QStringLiteral("Изменить (F2)"), QKeySequence(Qt::Key_F2),
               [this] { editValue(); });
    addCommand(this, bar, "DelCmd", QStringLiteral("Удалить (Ctrl+Del)"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
               [this] { deleteValue(); });
    addCommand(this, bar, "ImportCmd", QStringLiteral("Импорт из файла (Ctrl+O)"), QKeySequence(Qt::CTRL | Qt::Key_O),
               [this] { importValues(); });
    bar->addStretch();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &OneListWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &OneListWindow::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box_);
    layout->addLayout(bar);
    layout->addWidget(buttons);
    connect(box_, &QListWidget::itemDoubleClicked, this, [this] { editValue(); });

    // The default writes the text back only when the input dialog is confirmed.
    askValue = [this](const QString &caption, QString *value) {
        bool ok = false;
        const QString text =
            QInputDialog::getText(this, caption, QStringLiteral("Название:"), QLineEdit::Normal, *value, &ok);
        if (ok)
            *value = text;
        return ok;
    };
    // An empty file name, as on cancel, makes importValues do nothing.
    askImportFile = [this](const QString &folder) {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Импорт из файла"), folder,
                                            QStringLiteral("Текстовые файлы (*.txt *.lst);;Все файлы (*)"));
    };
    fill(QString());
    resize(420, 480);
}

QAction *OneListWindow::action(const char *name) const
{
    return findChild<QAction *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

void OneListWindow::updateCaption()
{
    const UserList &l = lists_.lists()[static_cast<size_t>(index_)];
    // The count is that of the working values, so it changes before anything is stored.
    setWindowTitle(QStringLiteral("Список: ") + l.name + QStringLiteral(" ") + QStringLiteral(" (") +
                   QString::number(values_.size()) + QLatin1Char(')'));
}

// Selects the last value equal to select ignoring case, otherwise row 0: with {"Алматы", "Астана"}
// and select "астана" row 1 is chosen; an empty list gives -1.
void OneListWindow::fill(const QString &select)
{
    box_->clear();
    box_->addItems(values_);
    int at = values_.isEmpty() ? -1 : 0;
    for (int i = 0; i < values_.size(); ++i)
        if (QString::compare(values_[i], select, Qt::CaseInsensitive) == 0)
            at = i;
    box_->setCurrentRow(at);
    const bool any = !values_.isEmpty();
    action("EditCmd")->setEnabled(any);
    action("DelCmd")->setEnabled(any);
    updateCaption();
}

void OneListWindow::addValue()
{
    QString value;
    if (!askValue(QStringLiteral("Новый элемент списка"), &value))
        return;
    // modified_ is set only when insertListValue reports a change; the trimmed text is then looked
    // up for the selection.
    if (insertListValue(values_, value))
        modified_ = true;
    fill(value.trimmed());
}

void OneListWindow::editValue()
{
    const int row = box_->currentRow();
    if (row < 0 || row >= values_.size())
        return;
    QString value = values_[row];
    // A cancelled dialog or a text that is unchanged after trimming does nothing.
    if (!askValue(QStringLiteral("Изменение элемента списка"), &value) || value.trimmed() == values_[row])
        return;
    // A value that is already in the list leaves the list as it was.
    QStringList changed = values_;
    // The edit is done on a copy without the old row, so if insertListValue refuses, values_ keeps
    // its old row.
    changed.removeAt(row);
    if (!insertListValue(changed, value))
        return;
    values_ = changed;
    modified_ = true;
    fill(value.trimmed());
}

void OneListWindow::deleteValue()
{
    const int row = box_->currentRow();
    if (row < 0 || row >= values_.size())
        return;
    if (askWarningYesNo(QStringLiteral("Удалить \"") + values_[row] + QStringLiteral("\" из списка?"), 2,
                        QStringLiteral("Удаление элемента списка")) != Answer::Yes)
        return;
    values_.removeAt(row);
    modified_ = true;
    // The row at the same position is selected, or the new last one: deleting row 4 of 5 selects
    // min(4, 3) = 3. Deleting the only value passes an empty string and nothing is selected.
    fill(values_.value(std::min<int>(row, static_cast<int>(values_.size()) - 1)));
}

void OneListWindow::importValues()
{
    const QString file = askImportFile(importFolder_ ? *importFolder_ : QString());
    if (file.isEmpty())
        return;
    QStringList lines;
    readImportLines(file, &lines); // what could be read is taken
    // The imported lines replace every existing value rather than being added to them.
    values_ = sortedListValues(lines);
    // Kept locally; it reaches importFolder_ only when accept succeeds.
    chosenFolder_ = QFileInfo(file).absolutePath();
    modified_ = true;
    fill(QString());
}

void OneListWindow::accept()
{
    QString error;
    // If storing fails the error is shown and the window stays open with the edits kept.
    if (!lists_.setValues(index_, values_, &error)) {
        showError(error);
        return;
    }
    if (importFolder_ && !chosenFolder_.isEmpty())
        *importFolder_ = chosenFolder_;
    modified_ = false;
    QDialog::accept();
}

void OneListWindow::reject()
{
    // Yes stores through accept, which can fail and keep the window open; No discards; any other
    // answer keeps the window open.
    if (modified_) {
        switch (askWarningYesNoCancel(QStringLiteral("Сохранить изменения в списке?"), 1,
                                      QStringLiteral("Были внесены изменения"))) {
        case Answer::Yes: accept(); return;
        case Answer::No: break;
        default: return;
        }
    }
    QDialog::reject();
}

ListsWindow::ListsWindow(UserLists &lists, QString *importFolder, QWidget *parent)
    : QDialog(parent), lists_(lists), importFolder_(importFolder)
{
    setObjectName(QStringLiteral("TLists_f"));
    auto *text = new QLabel(QStringLiteral("Данные списки предназначены для облегчения ввода справочных данных, "
                                           "таких как названия городов, улиц и т.п.\r\nСписки должны иметь "
                                           "уникальные номера (id) от 701 до 799."));
    text->setWordWrap(true);
    grid_ = new QTableWidget(0, 4);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setHorizontalHeaderLabels(
        {QStringLiteral("id"), QStringLiteral("Название"), QStringLiteral("Разрыв"), QStringLiteral("Кол-во")});
    grid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grid_->verticalHeader()->setVisible(false);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *bar = new QHBoxLayout;
    addCommand(this, bar, "AddCmd", QStringLiteral("Добавить (Ins)"), QKeySequence(Qt::Key_Insert),
               [this] { addList(); });
    addCommand(this, bar, "EditCmd", QStringLiteral("Изменить (F2)"), QKeySequence(Qt::Key_F2), [this] { editList(); });
    addCommand(this, bar, "DelCmd", QStringLiteral("Удалить (Ctrl+Del)"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
               [this] { deleteList(); });
    addCommand(this, bar, "OpenCmd", QStringLiteral("Открыть список (F3)"), QKeySequence(Qt::Key_F3),
               [this] { openSelected(); });
    addCommand(this, bar, "HelpCmd", QStringLiteral("Справка"), QKeySequence(Qt::Key_F1), [this] {
        if (openHelp)
            openHelp(help::fragment(help::AutoLists));
    });
    bar->addStretch();
    addAcceptButton(this, bar, QStringLiteral("OK"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(grid_);
    layout->addLayout(bar);
    // A double click closes the window, as "OK" does.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);

    // The default runs ListDialog; a replacement must return false on cancel and write back id,
    // name and flag on OK.
    askList = [this](bool editing, int *id, QString *name, bool *separatorAfter) {
        ListDialog d(editing, *id, *name, *separatorAfter, this);
        if (d.exec() != QDialog::Accepted)
            return false;
        *id = d.id();
        *name = d.name();
        *separatorAfter = d.separatorAfter();
        return true;
    };
    // The default shows the list's OneListWindow modally; it shares this window's import folder
    // pointer.
    openList = [this](int index) {
        OneListWindow w(lists_, index, importFolder_, this);
        w.exec();
    };
    fill(0);
    resize(520, 360);
}

QAction *ListsWindow::action(const char *name) const
{
    return findChild<QAction *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

int ListsWindow::selected() const
{
    const int row = grid_->currentRow();
    // Gives -1 when there is no current row or it lies past the end of lists_.
    return row >= 0 && row < lists_.size() ? row : -1;
}

void ListsWindow::fill(int select)
{
    setWindowTitle(QStringLiteral("Списки (") + QString::number(lists_.size()) + QLatin1Char(')'));
    grid_->setRowCount(lists_.size());
    for (int i = 0; i < lists_.size(); ++i) {
        const UserList &l = lists_.lists()[static_cast<size_t>(i)];
        // The id is shown through threeDigits, the break column holds "+" when the list has a
        // separator after it, and the count is the list's stored count.
        const QStringList cells{threeDigits(l.id), l.name, l.separatorAfter ? QStringLiteral("+") : QString(),
                                QString::number(l.count)};
        for (int c = 0; c < 4; ++c)
            grid_->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    if (lists_.size() > 0)
        grid_->selectRow(std::clamp(select, 0, lists_.size() - 1));
    // Edit, Delete and Open need at least one list; Add is disabled once kMaxLists lists exist.
    const bool any = lists_.size() > 0;
    action("EditCmd")->setEnabled(any);
    action("DelCmd")->setEnabled(any);
    action("OpenCmd")->setEnabled(any);
    action("AddCmd")->setEnabled(lists_.size() < kMaxLists);
}

void ListsWindow::addList()
{
    if (lists_.size() >= kMaxLists)
        return;
    // proposedId pre-fills the id in the dialog.
    int id = lists_.proposedId();
    QString name;
    bool separator = false;
    if (!askList(false, &id, &name, &separator))
        return;
    QString error;
    // changed_ marks a stored change; a failure without error text is ignored.
    if (lists_.addList(id, name, separator, &error)) {
        changed_ = true;
        // The new list is selected by its id, wherever it lands in the grid.
        fill(lists_.indexOf(id));
    } else if (!error.isEmpty()) {
        showError(error);
    }
}

void ListsWindow::editList()
{
    const int index = selected();
    if (index < 0)
        return;
    const UserList &l = lists_.lists()[static_cast<size_t>(index)];
    int id = l.id;
    QString name = l.name;
    bool separator = l.separatorAfter;
    if (!askList(true, &id, &name, &separator))
        return;
    QString error;
    if (lists_.editList(index, id, name, separator, &error)) {
        changed_ = true;
        fill(index);
    } else if (!error.isEmpty()) {
        showError(error);
    }
}

void ListsWindow::deleteList()
{
    const int index = selected();
    if (index < 0)
        return;
    const UserList &l = lists_.lists()[static_cast<size_t>(index)];
    if (askWarningYesNo(QStringLiteral("Удалить список \"") + l.name + QStringLiteral("\"\r\nи все его элементы (") +
                            QString::number(l.count) + QStringLiteral(")?"),
                        2, QStringLiteral("Удаление списка")) != Answer::Yes)
        return;
    QString error;
    if (!lists_.removeList(index, &error)) {
        showError(error);
        return;
    }
    changed_ = true;
    // fill clamps index, so removing the last row selects the row before it.
    fill(index);
}

void ListsWindow::openSelected()
{
    const int index = selected();
    if (index < 0)
        return;
    openList(index);
    // Refilled because the opened list may have changed its values and so its count.
    fill(index);
}

} // namespace formia
