#pragma once
// "Поля формы": the field definitions of one page as a grid, one row per
// field, over the core's FieldGrid. An authoring tool of the debug mode.
#include "catalogue/form_id.h"

#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QTableView;

namespace formia {

class Catalogue;
class FieldGrid;
class FieldGridModel;
class FieldGridView;

class FieldEditorWindow : public QWidget {
    Q_OBJECT
public:
    // `form`: the appendix (a page form) or additional form (its line key) to edit first.
    FieldEditorWindow(Catalogue &cat, const FormId &form, int version, QWidget *parent = nullptr);
    ~FieldEditorWindow() override;

    FieldGrid &grid() { return *grid_; }
    QTableView *view() const;
    QAction *action(const char *name) const;
    QComboBox *appendixCombo() const { return appendix_; }
    QComboBox *keyCombo() const { return key_; }
    // The caption, and its form for the window bar ("~" around the form designation).
    QString caption() const;
    QString barCaption() const;
    int frozenColumns() const { return frozen_; }
    void setFrozenColumns(int n);
    // The grid of another page (Ctrl+PgDn/PgUp); refused while rows are changed.
    bool goToPage(int page);
    void saveCmd();
    void makeFormCmd();

    // What the main window plugs in.
    // Opens the form window of the edited form at a page (the window rebuilt from the new
    // definitions).
    std::function<void(const FormId &form, int version, int page)> openForm;
    // Definitions were inserted (+count) or removed (-1) at a position of the form's list.
    std::function<void(const FormId &form, int position, int delta)> positionsMoved;
    // The number of frozen columns was changed (stored in the settings).
    std::function<void(int)> frozenColumnsChanged;

signals:
    void captionChanged(const QString &caption);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class FieldGridView;
    QAction *addCommand(const char *name, const QString &text, const QKeySequence &key, const QString &hint = {});
    void openGrid(int appendix, const QString &key, int page);
    void fillAppendices();
    void fillKeys(int appendix);
    void refresh();
    void updateState();
    void currentChanged();
    std::vector<int> selectedRows() const;
    int currentColumn() const;
    int currentRow() const;
    void applySizes();
    // The commands.
    void newFieldCmd(bool insert);
    void deleteFieldCmd();
    void coordCmd();
    void findReplaceCmd();
    void fillCmd();
    void nextBlockCmd(bool wide);
    void clearCmd();
    void clearSelected();
    void movePaper(int key);

    Catalogue &cat_;
    FormKind kind_;
    int declaration_;
    int version_;
    std::unique_ptr<FieldGrid> grid_;
    FieldGridModel *model_;
    FieldGridView *view_;
    FieldGridView *frozenView_;
    QComboBox *appendix_;
    QComboBox *key_;
    QLabel *keyLabel_;
    QLabel *columnName_;
    QLabel *columnHelp_;
    int frozen_ = 0;
    bool large_ = false;
};

} // namespace formia
