#pragma once
// "Экспорт таблицы" (TExportGrafa_f): all columns or the current one, headers, line numbers, and
// a text file or the clipboard with its range of lines.
#include "engine/table_transfer.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace formia {

class TableExportDialog : public QDialog {
    Q_OBJECT
public:
    // lineCount: n, the range edits show 1 and min(n, 50000).
    TableExportDialog(const QString &fileName, int lineCount, QWidget *parent = nullptr);

    bool toFile() const;
    QString fileName() const;
    TableExportOptions options() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateEnabled();

    QRadioButton *all_ = nullptr, *current_ = nullptr, *file_ = nullptr, *clip_ = nullptr;
    QCheckBox *caps_ = nullptr, *numbers_ = nullptr;
    QLineEdit *fileEdit_ = nullptr, *from_ = nullptr, *to_ = nullptr;
    QPushButton *browse_ = nullptr;
};

} // namespace formia
