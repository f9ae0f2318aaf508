#pragma once
// "Импорт граф" (TImportGrafa_f): the source table in a grid, the columns and rows chosen, and
// the options of the import. The grid shows the whole parsed source; what the user edits in
// it (F2, Del, "Преобразовать инициалы") is what gets imported.
#include "engine/table_source.h"
#include "engine/table_transfer.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace formia {

class SourceTableModel;

class TableImportDialog : public QDialog {
    Q_OBJECT
public:
    // heading: the target column's heading; importFolder: the start folder of the open dialog.
    TableImportDialog(const QString &heading, const QString &importFolder, bool firstLineHeaders, bool handNumbering,
                      QWidget *parent = nullptr);
    ~TableImportDialog() override;

    // Clipboard mode: the text is the source, "Заполнять графу начиная с текущей строки" on.
    void setClipboardText(const QString &text);
    // File mode: 200 ms after the first activation this file is loaded again, or the open
    // dialog is shown when it is empty.
    void setReloadFile(const QString &file) { reloadFile_ = file; }
    bool loadFile(const QString &path);

    const SourceTable &source() const { return source_; }
    SourceTable &source() { return source_; }
    QString loadedFile() const { return file_; }
    QString importFolder() const { return folder_; }
    bool firstLineHeaders() const;
    bool fromCurrentRow() const;
    bool recalculate() const;
    // The import's options from the selection and the check boxes (the offset is the caller's).
    TableImportOptions options() const;

    // Selects source columns and rows (from 0, lines of the data without the heading line).
    void selectSource(int firstColumn, int lastColumn, int firstRow, int lastRow);
    QTableView *grid() const { return grid_; }

    // "Проверить ИИН/БИН" and "Преобразовать инициалы" on the current column.
    void checkIdentifiers();
    void correctInitials();
    // "<< Столбцы >>": average widths and full widths in turn.
    void toggleColumnWidths();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chooseFile();
    void sourceChanged();
    void updateCaption();
    void selectionChanged();
    int dataRow(int gridRow) const; // the source line of a grid row
    int firstDataLine() const;

    SourceTable source_;
    SourceTableModel *model_ = nullptr;
    QString file_, folder_, reloadFile_;
    bool clipboard_ = false;
    bool activated_ = false;
    bool fullWidths_ = false;
    QLabel *cap_ = nullptr, *hint_ = nullptr;
    QTableView *grid_ = nullptr;
    QCheckBox *zag_ = nullptr, *quick_ = nullptr, *recalc_ = nullptr, *all_ = nullptr, *fromRow_ = nullptr,
              *numbers_ = nullptr;
    QLineEdit *firstNumber_ = nullptr;
    QLabel *firstNumberLabel_ = nullptr;
    QPushButton *expand_ = nullptr;
};

} // namespace formia
