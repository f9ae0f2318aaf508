#pragma once
// The window of one reference table: browsed and maintained from the menu, or opened by a form
// cell as a picker. The records and their file are ReferenceTable's; the window shows, filters
// and drives them.
#include "reference/reference_tables.h"

#include <QDialog>

#include <functional>

class QAction;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTimer;
class QToolButton;

namespace formia {

class FormState;
struct ReferenceBinding;
class ReferenceTableModel;

// "Добавление записи:  " / "Изменение записи:  " + the table's title.
class ReferenceRecordDialog : public QDialog {
    Q_OBJECT
public:
    // record: the values shown (a new record: only its name, the search text).
    ReferenceRecordDialog(const ReferenceTableDef &def, bool editing, const ReferenceRecord &record,
                          QWidget *parent = nullptr);
    // The shown fields as typed, for ReferenceTable::add / edit.
    ReferenceInput input() const;
    QLineEdit *codeEdit() const { return code_; }
    QLineEdit *letterEdit() const { return letter_; } // nullptr when the table has no N2
    QLineEdit *nameEdit() const { return name_; }
    QPushButton *okButton() const { return ok_; }

private:
    void updateOk();

    const ReferenceTableDef &def_;
    QLineEdit *code_;
    QLineEdit *letter_ = nullptr;
    QLineEdit *name_;
    QPushButton *ok_;
};

class ReferenceTableWindow : public QDialog {
    Q_OBJECT
public:
    // picker: "Выбрать" needs a record and a double click chooses; otherwise the window is
    // browsed from the menu: "Закрыть" closes and a double click edits.
    ReferenceTableWindow(ReferenceTable &table, bool picker, QWidget *parent = nullptr);
    ~ReferenceTableWindow() override;

    // Makes the first record whose field holds `value` current, when it is shown.
    void locate(int field, const QString &value);
    // The search text, upper-cased, with the caret at its end; the filter follows at once.
    void setSearch(const QString &text);
    // The record chosen by a picker (an index into the table's records); -1 when none.
    int chosen() const { return chosen_; }
    // The current record; -1 when none is shown.
    int currentRecord() const;
    // The records shown, in order.
    QList<int> shownRecords() const;

    QTableView *grid() const { return grid_; }
    QLineEdit *searchBox() const { return search_; }
    QToolButton *filterButton() const { return filter_; }
    QPlainTextEdit *nameBox() const { return nameBox_; }
    QPushButton *okButton() const { return ok_; }
    QAction *action(const char *name) const;

    // Offers the reload button "Дыщ!" (the debug mode of form authoring).
    void setReloadOffered(bool offered);
    // The text file a reload reads; the default asks for its name. Empty: cancelled.
    std::function<QString()> askReloadFile;

    // The record dialog; the default runs ReferenceRecordDialog. False when cancelled.
    std::function<bool(bool editing, const ReferenceRecord &shown, ReferenceInput *input)> askRecord;

    void addRecord();
    void editRecord();
    void deleteRecord();
    // The table replaced by the records of a text file; with Shift held, the countries' two-letter
    // codes taken from their three-letter ones instead.
    void reloadTable();
    // Applies the search now (the typing delay of large tables skipped).
    void applyFilter();
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void searchChanged();
    void showRecords(int keep);
    void moveBy(int rows);
    void currentChanged();
    void updateTitle();
    // The columns share the grid's width by their display widths.
    void fitColumns();
    // After an add or edit: the record with that name becomes current.
    void showRecordNamed(const QString &name);

    ReferenceTable &table_;
    bool picker_;
    ReferenceTableModel *model_;
    QTableView *grid_;
    QLineEdit *search_;
    QToolButton *filter_;
    QPlainTextEdit *nameBox_ = nullptr;
    QPushButton *ok_;
    QPushButton *reload_;
    QTimer *delay_;
    int chosen_ = -1;
    bool adjusting_ = false;
};

// The picker of a form cell: the table of the binding opened from the program folder `root`,
// the cell's text located, `search` put into the search box; the chosen record returned into
// the form by the core's pickReference. False when the table is missing or nothing was chosen.
bool runReferencePicker(QWidget *parent, const QString &root, FormState &form, int input,
                        const ReferenceBinding &binding, const QString &search);

} // namespace formia
