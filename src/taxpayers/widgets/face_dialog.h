#pragma once
// The requisites dialog ("Добавление налогоплательщика" / "Изменение реквизитов - ..."): one
// page of fields per taxpayer type, the input rules of face_input.h, and the IIN/BIN and short
// name checks shown at the field when it is left.
#include "taxpayers/face.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QLineEdit;

namespace formia {

class Faces;

class FaceDialog : public QDialog {
    Q_OBJECT
public:
    // `editing` is the index of the taxpayer being edited, -1 for a new one.
    FaceDialog(const Faces &faces, int editing, QWidget *parent = nullptr);

    // Picks a tax authority code from the list of tax committees (button or F2).
    std::function<QString()> pickTaxAuthority;

    // The taxpayer as stored on OK: only the fields of the chosen type are taken.
    Face face() const;
    bool okEnabled() const;
    // The message last shown at a field (empty when the last check passed).
    QString fieldMessage() const { return fieldMessage_; }
    QLineEdit *edit(const char *name) const;
    QComboBox *typeBox() const { return type_; }
    // The balloon with the message of the last field check while it is shown.
    QLabel *balloon() const;

    // Refused, with the message at the field, while the IIN/BIN is wrong or taken.
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *addEdit(const char *name, const QString &label, int maxLength, int kind);
    void setFace(const Face &face);
    Face dialogFace() const;
    void typeChanged();
    void fieldLeft(QLineEdit *edit);
    void showAt(QWidget *w, const QString &text);
    QString iinBinMessage() const;
    void updateOk();

    const Faces &faces_;
    int editing_;
    Face previous_;
    QComboBox *type_;
    QFormLayout *form_;
    QDialogButtonBox *buttons_;
    QString fieldMessage_;
    QPointer<QWidget> balloon_;
};

} // namespace formia
