/*
 * Shows the taxpayers in a table with the current one in bold, and runs the add, edit, delete,
 * make-current and export commands through actions with shortcuts. Add and edit go through the
 * replaceable editFace hook, then re-read the file, apply the change, save and refill the grid.
 * Delete and make-current change the list in memory and save. Every save marks the window as
 * changed. The hint label responds to typing in the table and, once, to a sample list.
 */
#include "taxpayers/widgets/faces_window.h"

#include "common/messages.h"
#include "reference/tax_committees.h"
#include "reference/widgets/tax_committee_window.h"
#include "taxpayers/faces.h"
#include "taxpayers/widgets/face_dialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace formia {

FacesWindow::FacesWindow(Faces &faces, const QString &root, QWidget *parent)
    : QDialog(parent), faces_(faces), root_(root)
{
    setObjectName(QStringLiteral("Faces_f"));
    setWindowTitle(QStringLiteral("Реквизиты налогоплательщика"));
    auto *text = new QLabel(QStringLiteral(
        "Заполните данные налогоплательщика. Налогоплательщиков может быть несколько, из них один должен быть "
        "\"текущим\" (выделен полужирным шрифтом в списке) - его данные будут подставляться в заполняемые формы"));
    text->setWordWrap(true);
    // Three columns, short name, BIN and full name, in the order fillGrid writes them.
    grid_ = new QTableWidget(0, 3);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setHorizontalHeaderLabels(
        {QStringLiteral("Краткое наименование"), QStringLiteral("БИН"),
         QStringLiteral("Полное наименование юридического лица\r\nили ФИО физического лица")});
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->verticalHeader()->setVisible(false);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setStyleSheet(QStringLiteral("QTableWidget::item:selected { background: #ADD8E6; color: black; }"));
    // Keys typed into the table are checked in eventFilter.
    grid_->installEventFilter(this);
    hint_ = new QLabel;
    hint_->setObjectName(QStringLiteral("l_Hint"));
    hint_->setWordWrap(true);
    hint_->setVisible(false);

    auto *bar = new QHBoxLayout;
    // Each command is an action owned by the dialog, which action() finds by name, and is shown
    // through a tool button. The shortcut works only while focus is inside this window.
    auto command = [&](const char *name, const QString &caption, const QKeySequence &key, void (FacesWindow::*slot)()) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, slot);
        auto *b = new QToolButton;
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
    };
    command("AddCmd", QStringLiteral("Добавить"), QKeySequence(Qt::Key_Insert), &FacesWindow::addFace);
    command("EditCmd", QStringLiteral("Изменить"), QKeySequence(Qt::Key_F2), &FacesWindow::editSelected);
    command("DelCmd", QStringLiteral("Удалить"), QKeySequence(Qt::CTRL | Qt::Key_Delete), &FacesWindow::deleteSelected);
    command("CurrentCmd", QStringLiteral("Сделать текущим"), QKeySequence(Qt::Key_Space), &FacesWindow::makeCurrent);
    command("ExportCmd", QStringLiteral("Экспорт списка"), QKeySequence(Qt::CTRL | Qt::Key_E),
            &FacesWindow::exportList);
    bar->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(grid_);
    layout->addWidget(hint_);
    layout->addLayout(bar);
    connect(grid_, &QTableWidget::itemSelectionChanged, this, &FacesWindow::updateButtons);
    // makeCurrent reads the grid's current row, which the click has already set.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, &FacesWindow::makeCurrent);

    // Default hook: the dialog is modal and its result is copied out only on OK; callers can
    // replace the hook.
    editFace = [this](int index, Face *face) {
        FaceDialog d(faces_, index, this);
        d.pickTaxAuthority = [this] {
            // The tax committee list is loaded from the program folder each time the picker opens.
            TaxCommittees committees;
            committees.load(root_);
            TaxCommitteeWindow picker(committees, true, this);
            return picker.exec() == QDialog::Accepted ? picker.chosenLine() : QString();
        };
        if (d.exec() != QDialog::Accepted)
            return false;
        *face = d.face();
        return true;
    };
    // The current taxpayer starts selected.
    fillGrid(faces_.current());
    resize(640, 360);
}

QAction *FacesWindow::action(const char *name) const
{
    return findChild<QAction *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

void FacesWindow::fillGrid(int select)
{
    grid_->setRowCount(faces_.size());
    for (int i = 0; i < faces_.size(); ++i) {
        const Face &f = faces_.at(i);
        const QStringList cells = {f.shortName, f.iinBin, f.fullName};
        for (int c = 0; c < 3; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            QFont font = item->font();
            // Bold marks the current taxpayer; all rows are rebuilt on each call.
            font.setBold(i == faces_.current());
            item->setFont(font);
            grid_->setItem(i, c, item);
        }
    }
    // The short name and the BIN columns as wide as their headings and values; the full name
    // takes the rest.
    grid_->resizeColumnToContents(0);
    grid_->resizeColumnToContents(1);
    // An out-of-range select, such as -1 after the only taxpayer is deleted, leaves nothing
    // selected.
    if (select >= 0 && select < faces_.size())
        grid_->selectRow(select);
    // Called directly so the commands match the refilled list.
    updateButtons();
}

void FacesWindow::updateButtons()
{
    const int row = grid_->currentRow();
    const bool any = row >= 0 && row < faces_.size();
    action("EditCmd")->setEnabled(any);
    action("DelCmd")->setEnabled(any);
    // Making the current taxpayer current again is disabled.
    action("CurrentCmd")->setEnabled(any && row != faces_.current());
}

bool FacesWindow::save()
{
    // Set before writing, so a failed write still counts as a change.
    changed_ = true;
    return faces_.save(root_);
}

void FacesWindow::addFace()
{
    Face f;
    if (!editFace(-1, &f))
        return;
    // The file is re-read after the dialog, so the new taxpayer is added to what is stored. A
    // failed read leaves an empty list, in which the new taxpayer becomes current.
    faces_.load(root_);
    const int i = faces_.add(f);
    save();
    fillGrid(i);
}

void FacesWindow::editSelected()
{
    const int row = grid_->currentRow();
    if (row < 0 || row >= faces_.size())
        return;
    const QString before = faces_.at(row).shortName;
    Face f;
    if (!editFace(row, &f))
        return;
    // After the re-read the row may point at another taxpayer, so the edited one is found again by
    // its short name from before the dialog. If it is gone, nothing is stored.
    faces_.load(root_);
    const int i = faces_.findShortName(before);
    if (i < 0)
        return;
    faces_.replace(i, f);
    save();
    fillGrid(i);
}

void FacesWindow::deleteSelected()
{
    const int row = grid_->currentRow();
    if (row < 0 || row >= faces_.size())
        return;
    if (askWarningYesNo(QStringLiteral("Удалить данного налогоплательщика из списка?"), 2,
                        QStringLiteral("Удаление налогоплательщика")) != Answer::Yes)
        return;
    faces_.remove(row);
    save();
    // Example: deleting row 3 of four selects row 2; deleting the only taxpayer gives -1, so
    // nothing is selected.
    fillGrid(qMin(row, faces_.size() - 1));
}

void FacesWindow::makeCurrent()
{
    const int row = grid_->currentRow();
    // This guard also covers the double-click path, which does not pass through the disabled
    // action.
    if (row < 0 || row >= faces_.size() || row == faces_.current())
        return;
    faces_.setCurrent(row);
    save();
    fillGrid(row);
}

void FacesWindow::exportList()
{
    QApplication::clipboard()->setText(faces_.exportText());
    showInformation(QStringLiteral("Список скопирован в буфер обмена."), QStringLiteral("Экспорт списка"));
}

bool FacesWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Tab and Escape produce text, so they are listed here to keep moving focus and closing
        // the window.
        const bool navigation = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
                                key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown ||
                                key->key() == Qt::Key_Home || key->key() == Qt::Key_End || key->key() == Qt::Key_Tab ||
                                key->key() == Qt::Key_Escape;
        // Keys with no text go on to the table; any other typed text is swallowed and answered by
        // the hint.
        if (!navigation && !key->text().isEmpty()) {
            hint_->setText(QStringLiteral("Для добавления, изменения и удаления реквизитов используются "
                                          "соответствующие кнопки в нижней части окна"));
            hint_->setVisible(true);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FacesWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // sampleShown_ limits the sample hint to the first time this window is shown.
    if (!sampleShown_ && faces_.isSampleList()) {
        sampleShown_ = true;
        hint_->setText(
            QStringLiteral("Этот список налогоплательщиков - для примера.\r\nУдалите эти данные и внесите свои."));
        hint_->setVisible(true);
    }
}

} // namespace formia
