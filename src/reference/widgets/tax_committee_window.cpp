/*
 * Builds the add/edit dialog for one tax committee and the window that lists the shared
 * TaxCommittees in a two-column grid, either to edit them or, as a picker, to return one chosen
 * line. The Add and Edit commands go through storeCommittee. It loops over askCommittee (by
 * default a TaxCommitteeDialog) and TaxCommittees' add or edit until a change is stored or the
 * dialog is cancelled. Each stored change, and each removal attempt, refills the grid with fill,
 * which also sets which commands are enabled. Grid rows and items() indexes are the same, so a row
 * number is used directly as the committee index.
 */
#include "reference/widgets/tax_committee_window.h"

#include "common/messages.h"
#include "common/widgets/dialog_buttons.h"
#include "reference/tax_committees.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace formia {

TaxCommitteeDialog::TaxCommitteeDialog(bool editing, const QString &code, const QString &name, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TEnterNK_f"));
    setWindowTitle(editing ? QStringLiteral("Изменение налогового комитета")
                           : QStringLiteral("Добавление налогового комитета"));
    code_ = new QLineEdit(code);
    code_->setObjectName(QStringLiteral("e_Code"));
    code_->setMaxLength(4);
    // Only digits can be typed, at most four; whether the code is complete enough is left to
    // TaxCommittees::acceptable.
    code_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), code_));
    name_ = new QLineEdit(name);
    name_->setObjectName(QStringLiteral("e_Name"));
    name_->setMaxLength(kMaxCommitteeName);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Код НК:"), code_);
    form->addRow(QStringLiteral("Город (район):"), name_);
    auto *buttons = okCancelButtons(this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    // OK is enabled only while TaxCommittees::acceptable approves both texts together.
    auto update = [this] { ok_->setEnabled(TaxCommittees::acceptable(code_->text(), name_->text())); };
    connect(code_, &QLineEdit::textChanged, this, update);
    connect(name_, &QLineEdit::textChanged, this, update);
    // Run once so OK starts in the right state for the code and name passed in, before any text
    // changes.
    update();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(460, height());
}

QString TaxCommitteeDialog::code() const
{
    return code_->text();
}

QString TaxCommitteeDialog::name() const
{
    return name_->text();
}

TaxCommitteeWindow::TaxCommitteeWindow(TaxCommittees &committees, bool picker, QWidget *parent)
    : QDialog(parent), committees_(committees), picker_(picker)
{
    setObjectName(QStringLiteral("TNK_f"));
    grid_ = new QTableWidget(0, 2);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Код НК"), QStringLiteral("Город (область, район)")});
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->verticalHeader()->setVisible(false);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *bar = new QHBoxLayout;
    // Each command is a QAction carrying its shortcut, shown through a text-only tool button; its
    // object name is what action() looks up later.
    auto command = [&](const char *name, const QString &caption, const QKeySequence &key,
                       void (TaxCommitteeWindow::*run)()) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        // The keys work only while focus is in this window or one of its children.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, run);
        auto *b = new QToolButton;
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
    };
    command("AddCmd", QStringLiteral("Добавить (Ins)"), QKeySequence(Qt::Key_Insert),
            &TaxCommitteeWindow::addCommittee);
    command("EditCmd", QStringLiteral("Изменить (F2)"), QKeySequence(Qt::Key_F2), &TaxCommitteeWindow::editCommittee);
    command("DelCmd", QStringLiteral("Удалить (Ctrl+Del)"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
            &TaxCommitteeWindow::deleteCommittee);
    bar->addStretch();
    ok_ = addAcceptButton(this, bar, QStringLiteral("OK"));
    // Only a picker gets Cancel; in edit mode OK is the window's only button to close it.
    if (picker_) {
        auto *cancel = new QPushButton(QStringLiteral("Отмена"));
        cancel->setObjectName(QStringLiteral("b_Cancel"));
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        bar->addWidget(cancel);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(bar);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] {
        if (picker_)
            accept();
        else
            editCommittee();
    });
    // In a picker, OK follows the selection, so it can't be pressed without a row.
    connect(grid_, &QTableWidget::itemSelectionChanged, this, [this] {
        if (picker_)
            ok_->setEnabled(selected() >= 0);
    });

    // Default dialog for add and edit; a replacement must return false on cancel and write both
    // texts back on OK.
    askCommittee = [this](bool editing, QString *code, QString *name) {
        TaxCommitteeDialog d(editing, *code, *name, this);
        if (d.exec() != QDialog::Accepted)
            return false;
        *code = d.code();
        *name = d.name();
        return true;
    };
    fill(0);
    resize(560, 440);
}

QAction *TaxCommitteeWindow::action(const char *name) const
{
    return findChild<QAction *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

// Gives -1 when there is no current row or the row lies past the end of committees_.
int TaxCommitteeWindow::selected() const
{
    const int row = grid_->currentRow();
    return row >= 0 && row < committees_.size() ? row : -1;
}

// Rebuilds every row from committees_ and clamps select into range: with 5 committees, a select of
// -1 becomes 0 and 9 becomes 4.
void TaxCommitteeWindow::fill(int select)
{
    setWindowTitle(QStringLiteral("Коды налоговых комитетов РК (") + QString::number(committees_.size()) +
                   QLatin1Char(')'));
    grid_->setRowCount(committees_.size());
    for (int i = 0; i < committees_.size(); ++i) {
        const TaxCommittee &c = committees_.items()[static_cast<size_t>(i)];
        grid_->setItem(i, 0, new QTableWidgetItem(c.code));
        grid_->setItem(i, 1, new QTableWidgetItem(c.name));
    }
    // With no committees nothing is selected, so Edit, Delete and (in a picker) OK all end up
    // disabled.
    if (committees_.size() > 0)
        grid_->selectRow(std::clamp(select, 0, committees_.size() - 1));
    const bool any = selected() >= 0;
    action("EditCmd")->setEnabled(any);
    action("DelCmd")->setEnabled(any);
    if (picker_)
        ok_->setEnabled(any);
}

void TaxCommitteeWindow::addCommittee()
{
    storeCommittee(-1);
}

void TaxCommitteeWindow::editCommittee()
{
    if (const int index = selected(); index >= 0)
        storeCommittee(index);
}

// code and name live outside the loop, so after a refused change the dialog reopens with what was
// typed.
void TaxCommitteeWindow::storeCommittee(int index)
{
    const bool editing = index >= 0;
    QString code = editing ? committees_.items()[static_cast<size_t>(index)].code : QString();
    QString name = editing ? committees_.items()[static_cast<size_t>(index)].name : QString();
    // A duplicate is said and the dialog comes back with what was typed.
    while (askCommittee(editing, &code, &name)) {
        QString message, error;
        if (editing ? committees_.edit(index, code, name, &message, &error)
                    : committees_.add(code, name, &message, &error)) {
            // The row of the stored code is selected; fill's clamp keeps an out-of-range result in
            // bounds.
            fill(committees_.indexOfCode(code));
            return;
        }
        // A message means a duplicate and is shown as a warning; an error is shown as an error; a
        // failure with neither text ends the loop silently.
        if (!message.isEmpty())
            showWarning(message, TaxCommittees::duplicateCaption());
        else if (!error.isEmpty())
            showError(error);
        else
            return;
    }
}

void TaxCommitteeWindow::deleteCommittee()
{
    const int index = selected();
    if (index < 0)
        return;
    if (askWarningYesNo(QStringLiteral("Удалить выделенный НК из списка?"), 2,
                        QStringLiteral("Удаление налогового комитета")) != Answer::Yes)
        return;
    QString error;
    if (!committees_.remove(index, &error))
        showError(error);
    // Refilled even when removal failed; fill clamps, so deleting the last of 5 rows selects the
    // new last row, 3.
    fill(index);
}

// A picker with no selection stays open; otherwise chosen_ takes the file line of the selected
// committee. In edit mode chosen_ stays empty.
void TaxCommitteeWindow::accept()
{
    if (picker_) {
        const int index = selected();
        if (index < 0)
            return;
        chosen_ = taxCommitteeLine(committees_.items()[static_cast<size_t>(index)]);
    }
    QDialog::accept();
}

} // namespace formia
