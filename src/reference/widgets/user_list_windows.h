#pragma once
// The windows of the user lists: "Списки" (every list, with its id, name, menu separator and
// count), the dialog of a list's parameters, and the window of one list's values. The lists
// themselves and their files are UserLists'; these only show and drive them.
#include <QDialog>
#include <QStringList>

#include <functional>

class QAction;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace formia {

class UserLists;

// "Новый список" / "Изменение параметров списка".
class ListDialog : public QDialog {
    Q_OBJECT
public:
    ListDialog(bool editing, int id, const QString &name, bool separatorAfter, QWidget *parent = nullptr);
    int id() const;
    QString name() const;
    bool separatorAfter() const;
    QLineEdit *idEdit() const { return id_; }
    QLineEdit *nameEdit() const { return name_; }

private:
    QLineEdit *id_;
    QLineEdit *name_;
    QCheckBox *separator_;
};

// "Список: <name>" — the values of one list.
class OneListWindow : public QDialog {
    Q_OBJECT
public:
    OneListWindow(UserLists &lists, int index, QString *importFolder, QWidget *parent = nullptr);

    QListWidget *valuesBox() const { return box_; }
    QAction *action(const char *name) const;
    QStringList values() const { return values_; }
    bool modified() const { return modified_; }

    // The input box of a new or changed value (caption, the value shown); the default asks with
    // QInputDialog. False when cancelled.
    std::function<bool(const QString &caption, QString *value)> askValue;
    // The text file to import; the default asks with a file dialog. Empty: cancelled.
    std::function<QString(const QString &folder)> askImportFile;

    void addValue();
    void editValue();
    void deleteValue();
    void importValues();
    void accept() override;
    void reject() override;

private:
    void fill(const QString &select);
    void updateCaption();

    UserLists &lists_;
    int index_;
    QString *importFolder_;
    QString chosenFolder_;
    QStringList values_;
    QListWidget *box_;
    bool modified_ = false;
};

// "Списки" — every list. `menuMode`: opened from "Все списки" (only "OK").
class ListsWindow : public QDialog {
    Q_OBJECT
public:
    ListsWindow(UserLists &lists, QString *importFolder, QWidget *parent = nullptr);

    QTableWidget *grid() const { return grid_; }
    QAction *action(const char *name) const;
    // Whether a list was added, changed or deleted (the menus are built again).
    bool changed() const { return changed_; }

    // The parameters dialog; the default runs ListDialog. False when cancelled.
    std::function<bool(bool editing, int *id, QString *name, bool *separatorAfter)> askList;
    // The window of one list; the default runs OneListWindow.
    std::function<void(int index)> openList;
    // Help ("Справка"): the page and anchor to open.
    std::function<void(const QString &anchor)> openHelp;

    void addList();
    void editList();
    void deleteList();
    void openSelected();

private:
    void fill(int select);
    int selected() const;

    UserLists &lists_;
    QString *importFolder_;
    QTableWidget *grid_;
    bool changed_ = false;
};

} // namespace formia
