#pragma once
// "Пакетная обработка": one command over the projects of a folder, with a progress bar that can
// cancel and the report as a table whose rows open their project. The work is the core's batch.
#include "project/batch.h"

#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace formia {

class BatchDialog : public QDialog {
    Q_OBJECT
public:
    // `options` gives the year, language, taxpayers and the program folder; the folder and the
    // threads come from the dialog.
    BatchDialog(BatchOptions options, QWidget *parent = nullptr);
    ~BatchDialog() override;

    // A row of the report was double-clicked: its project is to be opened.
    std::function<void(const QString &path)> openProject;

    QComboBox *command() const { return command_; }
    QLineEdit *folder() const { return folder_; }
    QLineEdit *output() const { return output_; }
    QTableWidget *report() const { return report_; }
    QPushButton *startButton() const { return start_; }
    QPushButton *cancelButton() const { return cancel_; }
    QProgressBar *bar() const { return bar_; }
    bool running() const { return worker_.joinable(); }
    // Starts the batch over the folder (the "Начать" button); false when it cannot start.
    bool start();

    void reject() override;

signals:
    // The batch is over and its rows are in the table.
    void batchDone();

private:
    void done(const BatchResult &result);
    void updateButtons();

    BatchOptions options_;
    QComboBox *command_;
    QLineEdit *folder_, *output_;
    QLabel *summary_;
    QProgressBar *bar_;
    QPushButton *start_, *cancel_;
    QTableWidget *report_;
    std::atomic<bool> cancelled_{false};
    std::thread worker_;
    std::unique_ptr<BatchTask> task_;
};

} // namespace formia
