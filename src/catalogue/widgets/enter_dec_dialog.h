#pragma once
// `EnterDeclarationDialog`: a declaration of the catalogue, new or edited (debug mode).
#include "catalogue/catalogue_records.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace formia {

class Catalogue;

class EnterDeclarationDialog : public QDialog {
    Q_OBJECT
public:
    // "Новая декларация" or "Изменение декларации" with the record's values.
    EnterDeclarationDialog(const Declaration &dec, bool editing, QWidget *parent = nullptr);

    // The record with the dialog's number, version, colours, calculation number, name and
    // explanation (names and explanations trimmed, separators removed).
    Declaration dec() const;
    bool okEnabled() const;
    QLineEdit *edit(const char *name) const;
    // The label of a colour swatch ("Цвет Lighт ($FFFFFF):").
    QString colourLabel(int which) const;
    void setColour(int which, std::uint32_t colour);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateOk();
    void updateLabels();

    Declaration dec_;
    std::uint32_t colours_[3];
    QLineEdit *number_;
    QLineEdit *ver_;
    QLineEdit *rasch_;
    QLineEdit *name_;
    QPlainTextEdit *info_;
    QLabel *labels_[3];
    QPushButton *swatches_[3];
    QPushButton *ok_;
};

// Whether another declaration of the group has this name (any case) or another declaration has
// this number and version. `except` is the index of the edited one (-1 for a new one).
bool declarationNameTaken(const Catalogue &cat, int groupN, const QString &name, int except);
bool declarationNumberTaken(const Catalogue &cat, int n, int version, int except);

} // namespace formia
