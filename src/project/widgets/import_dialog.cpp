/*
 * Builds the receiving dialog: two editable separator boxes, a file box with a browse button, a
 * recalculation check box, and the Help, Accept and Cancel buttons. The caller reads the choices
 * through the getters after the dialog ends, and file() trims the typed text. Every edit of a
 * separator or of the file text reruns updateButtons. That method enables Accept only while both
 * separators are non-empty and the file names an existing regular file. While Accept is disabled,
 * the event filter turns Enter in the file box into the file dialog.
 */
#include "project/widgets/import_dialog.h"

#include "platform/help_anchors.h"
#include "platform/widgets/desktop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace formia {

namespace {

// Makes an editable combo box with the given choices and starting text, so a separator outside the
// list can be typed. The line edit's limit keeps any value to at most three characters.
QComboBox *separatorBox(const char *name, const QStringList &choices, const QString &value, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    box->addItems(choices);
    box->lineEdit()->setMaxLength(3);
    box->setCurrentText(value);
    return box;
}

} // namespace

AccountingImportDialog::AccountingImportDialog(const QString &nameSeparator, const QString &multiSeparator,
                                               const QString &file, const QString &programFolder, QWidget *parent)
    : QDialog(parent), programFolder_(programFolder)
{
    setObjectName(QStringLiteral("TImport_f"));
    setWindowTitle(QStringLiteral("Приём данных"));
    auto *about = new QLabel(QStringLiteral("Приём данных производится из текстового файла,\nсформированного "
                                            "бухгалтерской программой."),
                             this);
    auto *warning = new QLabel(
        QStringLiteral("Существующие значения ячеек в формах будут заменены принимаемыми значениями."), this);
    warning->setWordWrap(true);
    nameSep_ =
        separatorBox("cb_Div1", {QStringLiteral(","), QStringLiteral("="), QStringLiteral(".")}, nameSeparator, this);
    multiSep_ =
        separatorBox("cb_Div2", {QStringLiteral(","), QStringLiteral("="), QStringLiteral("/"), QStringLiteral(".")},
                     multiSeparator, this);
    file_ = new QLineEdit(file, this);
    file_->setObjectName(QStringLiteral("fe_Name"));
    // The dialog sees the key presses of the file box before the box does; see eventFilter.
    file_->installEventFilter(this);
    auto *pick = new QToolButton(this);
    pick->setText(QStringLiteral("..."));
    connect(pick, &QToolButton::clicked, this, &AccountingImportDialog::browse);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(file_, 1);
    fileRow->addWidget(pick);
    recalc_ = new QCheckBox(QStringLiteral("Произвести пересчёт значений после приёма"), this);
    recalc_->setObjectName(QStringLiteral("c_Recalc"));
    // Recalculation is on unless the user clears it.
    recalc_->setChecked(true);
    recalc_->setToolTip(QStringLiteral("Можно отключить при приёме большого количества данных не требующих пересчёта, "
                                       "при этом отметки в списке заполнения не будет"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Разделитель названий и значений строк:"), nameSep_);
    form->addRow(QStringLiteral("Разделитель многострочных значений:"), multiSep_);
    form->addRow(new QLabel(QStringLiteral("Выберите файл с данными:"), this));
    form->addRow(fileRow);
    form->addRow(recalc_);

    accept_ = new QPushButton(QStringLiteral("Принять"), this);
    accept_->setObjectName(QStringLiteral("b_Accept"));
    // As the default button it takes Enter elsewhere in the dialog, but only while updateButtons
    // keeps it enabled.
    accept_->setDefault(true);
    connect(accept_, &QPushButton::clicked, this, &QDialog::accept);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *help = new QPushButton(QStringLiteral("Справка"), this);
    // One lambda serves both the Help button and F1, so both open the same help fragment from the
    // program folder.
    const auto openTheHelp = [this] { openHelp(programFolder_, help::fragment(help::Import1C)); };
    connect(help, &QPushButton::clicked, this, openTheHelp);
    new QShortcut(QKeySequence(Qt::Key_F1), this, openTheHelp);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(accept_);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(about);
    layout->addWidget(warning);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // Any change of either separator re-decides whether Accept may be pressed, as does the file
    // text below.
    for (QComboBox *box : {nameSep_, multiSep_})
        connect(box, &QComboBox::currentTextChanged, this, &AccountingImportDialog::updateButtons);
    connect(file_, &QLineEdit::textChanged, this, &AccountingImportDialog::updateButtons);
    // Sets the starting state. If the file given to the constructor does not exist, the dialog
    // opens with Accept disabled.
    updateButtons();
}

QString AccountingImportDialog::nameSeparator() const
{
    return nameSep_->currentText();
}

QString AccountingImportDialog::multiSeparator() const
{
    return multiSep_->currentText();
}

QString AccountingImportDialog::file() const
{
    return file_->text().trimmed();
}

bool AccountingImportDialog::recalculate() const
{
    return recalc_->isChecked();
}

void AccountingImportDialog::updateButtons()
{
    // QFileInfo::isFile is false for an empty path, a folder or a missing file. For example, a
    // folder path keeps Accept off even with both separators filled.
    accept_->setEnabled(!nameSeparator().isEmpty() && !multiSeparator().isEmpty() && QFileInfo(file()).isFile());
}

bool AccountingImportDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the file box chooses a file while there is none to receive yet.
    if (watched == file_ && event->type() == QEvent::KeyPress && !accept_->isEnabled()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            browse();
            // Consumed, so the Enter does not also reach the dialog.
            return true;
        }
    }
    // Other objects, other keys, and Enter once Accept is enabled go on to the default handling,
    // where Enter clicks the default Accept button.
    return QDialog::eventFilter(watched, event);
}

void AccountingImportDialog::browse()
{
    // The file dialog starts in the folder of the current file text and lists the F*.txt files
    // first.
    const QString chosen =
        QFileDialog::getOpenFileName(this, QStringLiteral("Выберите файл с данными"), QFileInfo(file()).absolutePath(),
                                     QStringLiteral("Файлы с данными (F*.txt);;Все файлы (*)"));
    // Cancelling the file dialog gives an empty name and keeps the old text. A new text reaches
    // updateButtons through textChanged.
    if (!chosen.isEmpty())
        file_->setText(chosen);
}

} // namespace formia
