/*
 * A modal dialog collects the export choices: all columns or only the selected one, whether to add
 * headings and line numbers, and a file or the clipboard as the destination. The caller passes the
 * proposed file name and the table's line count. After exec, it reads toFile, fileName and
 * options. updateEnabled keeps the file edit and its browse button live only for a file export,
 * and the line range only for a clipboard export.
 */
#include "engine/widgets/table_export_dialog.h"

#include "common/widgets/dialog_buttons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace formia {

TableExportDialog::TableExportDialog(const QString &fileName, int lineCount, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TExportGrafa_f"));
    setWindowTitle(QStringLiteral("Экспорт таблицы"));
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(QStringLiteral("Экспорт производится в текстовый файл, сохраняются все строки графы. При "
                                           "экспорте всех граф, разделителями в файле будут символы табуляции."),
                            this);
    text->setWordWrap(true);
    layout->addWidget(text);

    auto radio = [this](const char *name, const QString &caption) {
        auto *r = new QRadioButton(caption, this);
        r->setObjectName(QLatin1String(name));
        return r;
    };
    // The column pair gets its own QButtonGroup because all four radios are children of the
    // dialog. Without the groups, Qt's auto-exclusivity among siblings would let only one of the
    // four be checked.
    all_ = radio("r_All", QStringLiteral("Экспортировать все графы"));
    current_ = radio("r_Current", QStringLiteral("Только выделенную графу"));
    all_->setChecked(true);
    auto *which = new QButtonGroup(this);
    which->addButton(all_);
    which->addButton(current_);
    layout->addWidget(all_);
    layout->addWidget(current_);
    caps_ = new QCheckBox(QStringLiteral("Включать заголовки"), this);
    caps_->setObjectName(QStringLiteral("c_IncludeCap"));
    caps_->setChecked(true);
    numbers_ = new QCheckBox(QStringLiteral("Включать номера строк"), this);
    numbers_->setObjectName(QStringLiteral("c_IncludeNum"));
    layout->addWidget(caps_);
    layout->addWidget(numbers_);

    auto *group = new QGroupBox(QStringLiteral("Экспорт в"), this);
    auto *gl = new QVBoxLayout(group);
    file_ = radio("r_File", QStringLiteral("В текстовый файл"));
    clip_ = radio("r_Clip", QStringLiteral("В буфер обмена"));
    clip_->setChecked(true);
    // This second group keeps file and clipboard exclusive with each other, but independent of the
    // column choice.
    auto *where = new QButtonGroup(this);
    where->addButton(file_);
    where->addButton(clip_);
    gl->addWidget(file_);
    auto *fileRow = new QHBoxLayout;
    fileEdit_ = new QLineEdit(fileName, group);
    fileEdit_->setObjectName(QStringLiteral("fe_File"));
    auto *browse = new QPushButton(QStringLiteral("..."), group);
    browse->setMaximumWidth(30);
    browse_ = browse;
    fileRow->addWidget(fileEdit_, 1);
    fileRow->addWidget(browse);
    gl->addLayout(fileRow);
    gl->addWidget(clip_);
    auto *rangeRow = new QHBoxLayout;
    from_ = new QLineEdit(QStringLiteral("1"), group);
    from_->setObjectName(QStringLiteral("e1"));
    to_ = new QLineEdit(QString::number(std::min(lineCount, 50000)), group);
    to_->setObjectName(QStringLiteral("e2"));
    rangeRow->addWidget(new QLabel(QStringLiteral("строки с"), group));
    rangeRow->addWidget(from_);
    rangeRow->addWidget(new QLabel(QStringLiteral("по"), group));
    rangeRow->addWidget(to_);
    rangeRow->addStretch(1);
    gl->addLayout(rangeRow);
    layout->addWidget(group);
    layout->addWidget(okCancelButtons(this));

    connect(browse, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Экспорт таблицы"), fileEdit_->text(),
                                                          QStringLiteral("Текстовые файлы (*.txt);;Все файлы (*.*)"));
        if (!path.isEmpty())
            fileEdit_->setText(path);
    });
    // Only file_ is watched: in the exclusive group, checking clip_ unchecks file_, so this one
    // signal covers both switches.
    connect(file_, &QRadioButton::toggled, this, [this] { updateEnabled(); });
    // Called once here so the starting state (clipboard checked) disables the file edit and the
    // browse button.
    updateEnabled();
}

void TableExportDialog::updateEnabled()
{
    fileEdit_->setEnabled(file_->isChecked());
    browse_->setEnabled(file_->isChecked());
    from_->setEnabled(clip_->isChecked());
    to_->setEnabled(clip_->isChecked());
}

void TableExportDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The caret goes to the end of the focused edit.
    if (auto *e = qobject_cast<QLineEdit *>(focusWidget()))
        e->end(false);
}

bool TableExportDialog::toFile() const
{
    return file_->isChecked();
}

QString TableExportDialog::fileName() const
{
    return fileEdit_->text();
}

TableExportOptions TableExportDialog::options() const
{
    TableExportOptions o;
    o.allColumns = all_->isChecked();
    o.header = caps_->isChecked();
    o.numbers = numbers_->isChecked();
    o.file = file_->isChecked();
    // A "from" that is not a number becomes 0, and a negative one is kept as it is; "to" is raised
    // to at least 0, so "-5" gives 0.
    o.from = from_->text().trimmed().toInt();
    o.to = std::max(to_->text().trimmed().toInt(), 0); // what is not a number is 0: nothing
    return o;
}

} // namespace formia
