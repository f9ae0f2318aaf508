#pragma once
// The dialogs of the cell menu: "Свойства ячейки", "Координаты печати", "Примечание к
// строке/графе" and "Суммы прошлых кварталов". Each shows a model of the core and hands the
// confirmed values back; the core applies them.
#include "engine/cell_properties.h"
#include "engine/earlier_quarters.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QFrame;

namespace formia {

class CellPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    CellPropertiesDialog(const QString &designation, const CellProperties &p, QWidget *parent = nullptr);
    CellProperties properties() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateEnabled();

    QPlainTextEdit *formula_, *label_;
    QCheckBox *editable_, *groupDigits_, *percent_, *inCells_, *column_, *total_, *notNegative_;
    QLineEdit *labelX_, *labelY_, *inputX_, *inputY_, *length_, *decimals_, *tag_, *reference_, *xml_;
    QComboBox *kind_, *alignment_;
};

// The sketch beside the coordinates: a blank whose guide line of the focused input blinks.
class PaperSketch;

class PrintCoordinatesDialog : public QDialog {
    Q_OBJECT
public:
    PrintCoordinatesDialog(const QString &designation, const PrintCoordinates &c, QWidget *parent = nullptr);
    PrintCoordinates coordinates() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QDoubleSpinBox *left_, *top_;
    QLineEdit *wrap_;
    PaperSketch *sketch_;
};

class NoteDialog : public QDialog {
    Q_OBJECT
public:
    NoteDialog(const QString &note, QWidget *parent = nullptr);
    QString note() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPlainTextEdit *memo_;
};

class EarlierQuartersDialog : public QDialog {
    Q_OBJECT
public:
    // decimals: "Дроб" of the cell (the inputs show digit groups and that many decimals).
    EarlierQuartersDialog(const QString &caption, const EarlierQuarters &q, int decimals, QWidget *parent = nullptr);
    EarlierQuarters quarters() const;

private:
    EarlierQuarters model_;
    int decimals_;
    QLineEdit *inputs_[4];
};

// The text of a stored value as the dialog shows it ("1 234,50") and back ("1234,50").
QString groupedNumber(const QString &stored, int decimals);
QString storedNumber(const QString &shown);

} // namespace formia
