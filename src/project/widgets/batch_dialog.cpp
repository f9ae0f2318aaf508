/*
 * Runs one of four batch commands over the projects found in a chosen folder on a worker thread,
 * and shows a result row per project in a table. start picks a BatchTask from the command combo's
 * data key, points the shared options at the dialog's cancel flag and launches runBatch. Progress
 * and the final result come back to the GUI thread through queued calls, the result into done.
 * running() only asks whether the worker thread is joinable, so done joins it before updateButtons
 * re-enables the controls. While a batch runs, reject becomes a cancel request.
 */
#include "project/widgets/batch_dialog.h"

#include "print/project_pdf.h"
#include "project/batch_tasks.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace formia {

namespace {

// Puts the edit and a "..." button in one borderless row and returns the row, which becomes the
// edit's parent. updateButtons enables or disables the whole row through that parent. The button
// opens a folder chooser that starts at the edit's text; a cancelled chooser returns an empty
// string and leaves the text unchanged.
QWidget *withBrowse(QLineEdit *edit, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(edit);
    auto *browse = new QToolButton(row);
    browse->setText(QStringLiteral("..."));
    h->addWidget(browse);
    QObject::connect(browse, &QToolButton::clicked, edit, [edit, parent] {
        const QString dir = QFileDialog::getExistingDirectory(parent, QString(), edit->text());
        if (!dir.isEmpty())
            edit->setText(QDir::toNativeSeparators(dir));
    });
    return row;
}

} // namespace

BatchDialog::BatchDialog(BatchOptions options, QWidget *parent) : QDialog(parent), options_(std::move(options))
{
    setObjectName(QStringLiteral("BatchDialog"));
    setWindowTitle(QStringLiteral("Пакетная обработка"));
    resize(720, 480);
    command_ = new QComboBox(this);
    command_->setObjectName(QStringLiteral("cb_Command"));
    // Each item carries a key as data ("recalc", "check", "xml", "pdf") that updateButtons and
    // start compare against, so the visible texts can change without breaking them.
    command_->addItem(QStringLiteral("Пересчитать"), QStringLiteral("recalc"));
    command_->addItem(QStringLiteral("Проверить"), QStringLiteral("check"));
    command_->addItem(QStringLiteral("Сохранить в формате XML"), QStringLiteral("xml"));
    command_->addItem(QStringLiteral("Печать в PDF"), QStringLiteral("pdf"));
    folder_ = new QLineEdit(this);
    folder_->setObjectName(QStringLiteral("e_Folder"));
    output_ = new QLineEdit(this);
    output_->setObjectName(QStringLiteral("e_Output"));
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("pb_Progress"));
    bar_->setValue(0);
    summary_ = new QLabel(this);
    // done fills the four columns: the relative path (with the full path kept in UserRole), the
    // status, the milliseconds and the message.
    report_ = new QTableWidget(0, 4, this);
    report_->setObjectName(QStringLiteral("sg_Report"));
    report_->setHorizontalHeaderLabels(
        {QStringLiteral("Проект"), QStringLiteral("Состояние"), QStringLiteral("Время, мс"), QStringLiteral("Сообщение")});
    report_->horizontalHeader()->setStretchLastSection(true);
    report_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    report_->setSelectionBehavior(QAbstractItemView::SelectRows);
    start_ = new QPushButton(QStringLiteral("Начать"), this);
    start_->setObjectName(QStringLiteral("b_Start"));
    cancel_ = new QPushButton(QStringLiteral("Закрыть"), this);
    cancel_->setObjectName(QStringLiteral("b_Cancel"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Команда:"), command_);
    form->addRow(QStringLiteral("Папка с проектами:"), withBrowse(folder_, this));
    form->addRow(QStringLiteral("Папка для файлов:"), withBrowse(output_, this));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(summary_, 1);
    buttons->addWidget(start_);
    buttons->addWidget(cancel_);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(bar_);
    v->addWidget(report_, 1);
    v->addLayout(buttons);

    connect(command_, &QComboBox::currentIndexChanged, this, &BatchDialog::updateButtons);
    connect(folder_, &QLineEdit::textChanged, this, &BatchDialog::updateButtons);
    connect(output_, &QLineEdit::textChanged, this, &BatchDialog::updateButtons);
    connect(start_, &QPushButton::clicked, this, &BatchDialog::start);
    connect(cancel_, &QPushButton::clicked, this, &BatchDialog::reject);
    // Only the row is used: column 0's UserRole holds the full project path stored by done, and
    // nothing happens when no openProject handler is set.
    connect(report_, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        if (openProject && report_->item(row, 0))
            openProject(report_->item(row, 0)->data(Qt::UserRole).toString());
    });
    // Sets the initial state: with the folder field empty, Start is disabled.
    updateButtons();
}

BatchDialog::~BatchDialog()
{
    // The flag lets runBatch stop early. The join is required because destroying a joinable
    // std::thread terminates the program.
    cancelled_.store(true);
    if (worker_.joinable())
        worker_.join();
}

void BatchDialog::updateButtons()
{
    const QString what = command_->currentData().toString();
    // Only XML and PDF write files, so only they need, and enable, the output folder row.
    const bool writesFiles = what == u"xml" || what == u"pdf";
    output_->parentWidget()->setEnabled(writesFiles && !running());
    command_->setEnabled(!running());
    folder_->parentWidget()->setEnabled(!running());
    // Start needs an idle dialog and a folder, plus an output folder when the command writes
    // files.
    start_->setEnabled(!running() && !folder_->text().isEmpty() && (!writesFiles || !output_->text().isEmpty()));
    cancel_->setText(running() ? QStringLiteral("Отмена") : QStringLiteral("Закрыть"));
}

bool BatchDialog::start()
{
    if (running())
        return false;
    QStringList projects;
    QString error;
    // The batch is refused both when listing fails and when the path is not a directory.
    // listBatchProjects is given options_.base, which done later uses as the base for relative
    // report paths.
    if (!listBatchProjects(QDir::fromNativeSeparators(folder_->text()), &projects, &options_.base, &error) ||
        !QFileInfo(QDir::fromNativeSeparators(folder_->text())).isDir()) {
        summary_->setText(QStringLiteral("Папка не найдена"));
        return false;
    }
    const QString what = command_->currentData().toString();
    const QString out = QDir::fromNativeSeparators(output_->text());
    // Any key other than the first three falls through to the PDF task.
    if (what == u"recalc")
        task_ = std::make_unique<RecalcBatchTask>();
    else if (what == u"check")
        task_ = std::make_unique<CheckBatchTask>();
    else if (what == u"xml") {
        XmlExportOptions xml;
        xml.dialect = XmlDialect::Sono;
        xml.folder = out;
        task_ = std::make_unique<XmlBatchTask>(xml);
    } else
        task_ = std::make_unique<PdfBatchTask>(out);

    report_->setRowCount(0);
    // With zero projects the range is 0..0, which QProgressBar shows as a busy indicator.
    bar_->setRange(0, int(projects.size()));
    bar_->setValue(0);
    summary_->clear();
    // Reset before each run so that a cancel from the previous batch does not stop this one at
    // once.
    cancelled_.store(false);
    options_.cancel = &cancelled_;
    // Runs wherever runBatch calls it, so the bar update is queued onto the dialog's thread; only
    // the done count is used.
    options_.finished = [this](const BatchRow &, int done, int) {
        QMetaObject::invokeMethod(this, [this, done] { bar_->setValue(done); }, Qt::QueuedConnection);
    };
    // projects is copied into the thread, but task_ and options_ are read by reference. They must
    // not change during a run, which the running() check in start and the disabled controls keep
    // from happening.
    worker_ = std::thread([this, projects] {
        BatchResult result = runBatch(projects, *task_, options_);
        QMetaObject::invokeMethod(this, [this, result] { done(result); }, Qt::QueuedConnection);
    });
    // worker_ is now joinable, so running() is true; this disables the inputs and relabels the
    // close button "Отмена".
    updateButtons();
    return true;
}

void BatchDialog::done(const BatchResult &result)
{
    // The queued call is the worker's last step, so the join returns promptly and makes running()
    // false for updateButtons below.
    if (worker_.joinable())
        worker_.join();
    report_->setRowCount(int(result.rows.size()));
    for (int i = 0; i < int(result.rows.size()); ++i) {
        const BatchRow &r = result.rows[size_t(i)];
        // Shown relative to the batch folder: with base /p and path /p/a/x, the cell reads a/x.
        auto *name = new QTableWidgetItem(QDir(options_.base).relativeFilePath(r.path));
        name->setData(Qt::UserRole, r.path);
        report_->setItem(i, 0, name);
        report_->setItem(i, 1, new QTableWidgetItem(batchStatusText(r.status)));
        report_->setItem(i, 2, new QTableWidgetItem(QString::number(r.milliseconds)));
        // CRLF pairs become spaces so that each message stays on one table line.
        report_->setItem(i, 3, new QTableWidgetItem(QString(r.message).replace(QLatin1String("\r\n"), QLatin1String(" "))));
    }
    report_->resizeColumnToContents(0);
    // Re-enables the button that reject disabled on cancel.
    cancel_->setEnabled(true);
    summary_->setText(QStringLiteral("%1 passed, %2 failed").arg(result.passed()).arg(result.failed()) +
                      (result.cancelled ? QStringLiteral(" (прервано)") : QString()));
    updateButtons();
    emit batchDone();
}

void BatchDialog::reject()
{
    // Cancelling finishes the projects in flight; their rows still come.
    if (running()) {
        // The dialog stays open, and done later re-enables the button and fills the rows. QDialog
        // also routes Escape to reject, so during a run Escape cancels instead of closing.
        cancelled_.store(true);
        cancel_->setEnabled(false);
        return;
    }
    cancel_->setEnabled(true);
    QDialog::reject();
}

} // namespace formia
