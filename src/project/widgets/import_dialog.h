#pragma once
// "Приём данных": the file an accounting program wrote, its two separators and whether the
// forms are recalculated afterwards. The receiving itself is importAccountingFile's.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace formia {

class AccountingImportDialog : public QDialog {
    Q_OBJECT
public:
    AccountingImportDialog(const QString &nameSeparator, const QString &multiSeparator, const QString &file,
                           const QString &programFolder, QWidget *parent = nullptr);
    QString nameSeparator() const;
    QString multiSeparator() const;
    QString file() const;
    bool recalculate() const;
    QPushButton *acceptButton() const { return accept_; }
    QLineEdit *fileEdit() const { return file_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateButtons();
    void browse();

    QString programFolder_;
    QComboBox *nameSep_;
    QComboBox *multiSep_;
    QLineEdit *file_;
    QCheckBox *recalc_;
    QPushButton *accept_;
};

} // namespace formia
