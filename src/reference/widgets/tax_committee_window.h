#pragma once
// "Коды налоговых комитетов РК": the tax committee codes, edited from the menu or chosen by a
// picker. The codes and their file are TaxCommittees'; the window shows and drives them.
#include <QDialog>

#include <functional>

class QAction;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace formia {

class TaxCommittees;

// "Добавление налогового комитета" / "Изменение налогового комитета".
class TaxCommitteeDialog : public QDialog {
    Q_OBJECT
public:
    TaxCommitteeDialog(bool editing, const QString &code, const QString &name, QWidget *parent = nullptr);
    QString code() const;
    QString name() const;
    QLineEdit *codeEdit() const { return code_; }
    QLineEdit *nameEdit() const { return name_; }
    QPushButton *okButton() const { return ok_; }

private:
    QLineEdit *code_;
    QLineEdit *name_;
    QPushButton *ok_;
};

class TaxCommitteeWindow : public QDialog {
    Q_OBJECT
public:
    // picker: "OK" needs a selection and a double click chooses; otherwise "OK" closes and a
    // double click edits.
    TaxCommitteeWindow(TaxCommittees &committees, bool picker, QWidget *parent = nullptr);

    QTableWidget *grid() const { return grid_; }
    QAction *action(const char *name) const;
    // The chosen line as the file keeps it (the caller takes its code); empty when none.
    QString chosenLine() const { return chosen_; }

    // The add/edit dialog; the default runs TaxCommitteeDialog. False when cancelled.
    std::function<bool(bool editing, QString *code, QString *name)> askCommittee;

    void addCommittee();
    void editCommittee();
    void deleteCommittee();
    void accept() override;

private:
    void fill(int select);
    int selected() const;
    // The add (-1) or edit dialog of the committee at index, then the change stored.
    void storeCommittee(int index);

    TaxCommittees &committees_;
    bool picker_;
    QTableWidget *grid_;
    QPushButton *ok_;
    QString chosen_;
};

} // namespace formia
