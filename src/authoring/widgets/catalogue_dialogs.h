#pragma once
// The catalogue editors of the debug mode: "Изменение данных формы" (TEnterPril_f),
// "Изменение данных дополнительной формы" (TEnterDop_f), the items window (TPunkts_f) and the
// item dialog (TEnterPunkt_f). The records are changed through authoring/catalogue_editing.
#include "authoring/catalogue_editing.h"
#include "catalogue/form_id.h"

#include <QDialog>
#include <QTableWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTextBrowser;
class QTimer;

namespace formia {

class Catalogue;
class ValueStore;

// "Таблица контролируемых выражений": 99 rows of "Если", "То (должно быть)", "Иначе
// (сообщение)". "/", "|" and "@" are never accepted; no empty row may be left between rules.
class ControlTable : public QTableWidget {
public:
    explicit ControlTable(QWidget *parent = nullptr);
    std::vector<ControlRow> rows() const;
    void setRows(const std::vector<ControlRow> &rows);
    // Ctrl+N and Ctrl+Y.
    void insertLine();
    void deleteLine();
    // Whether a key typed into the row is refused (the balloon is shown then).
    bool refuseTypingAt(int row);
    bool editing() const { return state() == QAbstractItemView::EditingState; }
    std::function<void()> changed;
    std::function<void()> confirm; // Ctrl+Enter

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// The page table: "Стр.", "Ширина", "Высота" (and "PageID XML"), 20 rows.
class PageTable : public QTableWidget {
public:
    PageTable(bool pageIds, QWidget *parent = nullptr);
    std::vector<PageRow> rows() const;
    void setRows(const std::vector<PageRow> &rows);
    std::function<void()> changed;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// What the two record dialogs share: the page count that follows the page table, the control
// table, the mark of a change and the question when the dialog is closed with one.
class RecordDialog : public QDialog {
    Q_OBJECT
public:
    bool changed() const { return changed_; }
    ControlTable *controlTable() const { return control_; }
    void reject() override;

protected:
    RecordDialog(const QString &question, QWidget *parent);
    void pagesChanged();
    void setChanged() { changed_ = true; }
    // The tables marking changes, the mark cleared, the size and the remembered place.
    void finishSetUp(int width, int height);

    QLineEdit *pageCount_ = nullptr;
    QCheckBox *fit_ = nullptr;
    PageTable *pages_ = nullptr;
    ControlTable *control_ = nullptr;
    bool changed_ = false;

private:
    QString question_;
};

class AppendixDialog : public RecordDialog {
    Q_OBJECT
public:
    AppendixDialog(int formN, const AppendixText &text, QWidget *parent = nullptr);
    AppendixText text() const;
    PageTable *pageTable() const { return pages_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void linesChanged();

    QCheckBox *child_, *anyDy_, *notTable_, *notReady_;
    QLineEdit *number_, *meg_, *lines_, *spacing_, *imageHeight_, *formId_;
    QComboBox *orient_;
    QPlainTextEdit *name_, *info_;
};

class AdditionalFormDialog : public RecordDialog {
    Q_OBJECT
public:
    AdditionalFormDialog(int formN, const AdditionalFormText &text, QWidget *parent = nullptr);
    AdditionalFormText text() const;

private:
    QLineEdit *number_, *formId_, *lines_, *spacing_, *firstNo_, *month_;
    QComboBox *orient_;
    QCheckBox *anyDy_, *asAppendix_;
    QTableWidget *lineNumbers_;
};

class ItemDialog : public QDialog {
    Q_OBJECT
public:
    explicit ItemDialog(QWidget *parent = nullptr);
    void setItem(const QString &number, const QString &name, const QString &info);
    QString number() const;
    QString name() const;
    QString info() const;
    // The explanation came from the clipboard and the dialog closed itself.
    bool captured() const { return captured_; }
    QLineEdit *numberEdit() const { return number_; }
    QPlainTextEdit *infoEdit() const { return info_; }
    // What the dialog does when the program becomes active: the clipboard text taken as the
    // explanation when it is empty and the text is Russian.
    void captureClipboard();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void infoChanged();
    void numberChanged();

    QLineEdit *number_, *name_;
    QPlainTextEdit *info_;
    QPushButton *ok_;
    bool latch_ = false;
    bool captured_ = false;
};

class ItemsWindow : public QDialog {
    Q_OBJECT
public:
    ItemsWindow(Catalogue &cat, int formN, int version, int appendix, const QString &ownerKey, bool additional,
                QWidget *parent = nullptr);

    QTableWidget *grid() const { return grid_; }
    QTextBrowser *explanation() const { return rv_; }
    QAction *action(const char *name) const;
    int count() const { return count_; }
    QString caption() const;
    // The item dialog of the next addition is handed here before it runs (tests answer it).
    std::function<int(ItemDialog &)> runDialog;
    // "Поля формы" and "Просмотр формы" for the shown appendix or additional form.
    std::function<void(const FormId &form, int version)> editFields;
    std::function<void(const FormId &form, int version)> openForm;

    void newItem();
    void editItem();
    void deleteItem(bool ask);

private:
    void fillForms();
    void formChosen();
    void appendixChosen();
    void fillGrid();
    void showExplanation();
    int currentItem() const;
    FormId shownForm() const;

    Catalogue &cat_;
    int formN_;
    int version_;
    int appendix_;
    QString owner_;
    bool additional_;
    int first_ = 0;
    int count_ = 0;
    bool continue_ = false;
    QTableWidget *grid_;
    QComboBox *formBox_, *appendixBox_, *linesBox_;
    QTextBrowser *rv_;
    QTimer *timer_;
};

// The dialogs run for one record and confirmed: the record stored and written; the values of an
// open project follow a record given another appendix number.
EditOutcome runAppendixEditor(QWidget *parent, Catalogue &cat, int formN, int version, int index,
                              ValueStore *values = nullptr);
EditOutcome runAdditionalFormEditor(QWidget *parent, Catalogue &cat, int formN, int version, int index,
                                    ValueStore *values = nullptr);

} // namespace formia
