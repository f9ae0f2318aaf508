#pragma once
// The settings dialog "Настройка": works on a copy of the settings record and of the currency
// list; the caller takes them back on OK.
#include "settings/config.h"
#include "settings/currency_list.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QWidget;

namespace formia {

class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    OptionsDialog(const Config &config, const CurrencyList &currencies, const QString &programFolder,
                  QWidget *parent = nullptr);

    const Config &config() const { return work_; }
    const CurrencyList &currencies() const { return currencies_; }
    QTabWidget *tabs() const { return tabs_; }
    // The help page of the active tab: "Help/index.htm#_OptView" ...
    QString helpAnchor() const;

    // "Добавить в список" / "Удалить из списка" with the typed code.
    bool addCurrency();
    bool removeCurrency();

    void accept() override;

private:
    QWidget *viewPage();
    QWidget *fillingPage();
    QWidget *printPage();
    QCheckBox *check(QWidget *parent, const char *name, const char *text, bool *field, bool inverted = false);
    void pickColour(QToolButton *swatch, quint32 *field);
    void updateSwatches();

    Config work_;
    CurrencyList currencies_;
    QString programFolder_;
    QTabWidget *tabs_ = nullptr;
    QComboBox *currency_ = nullptr;
    QToolButton *swatches_[3] = {};
    quint32 *swatchFields_[3] = {};
};

} // namespace formia
