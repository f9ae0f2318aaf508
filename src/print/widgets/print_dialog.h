#pragma once
// The print dialog PrintDialog "Печать": copies, pages, sheets, the filing date, the general offsets
// of the page's orientation and the paper margins of every page of the form.
#include "print/print_job.h"

#include <QDialog>

#include <vector>

class QAbstractButton;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class QTimer;
class QToolButton;

namespace formia {

struct PrintDialogInput {
    int formN = 0, appendix = 0;
    QString lineKey;
    int page = 1, pageCount = 1;
    int sheet = 1, sheetCount = 1;
    bool hasSheets = false;
    bool blankMode = true;
    double dx = 0, dy = 0; // the general offset of the current page's orientation
    bool printDate = false;
    QString filingDate;
    std::vector<double> marginsLeft, marginsTop; // per page
};

struct PrintDialogResult {
    PrintRange range;
    bool toFile = false;
    bool printDate = false;
    QString filingDate;
    double dx = 0, dy = 0;
    bool marginsChanged = false;
    std::vector<double> marginsLeft, marginsTop;
};

class PrintDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrintDialog(const PrintDialogInput &in, QWidget *parent = nullptr);

    PrintDialogResult result() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QDoubleSpinBox *offsetBox(const char *name);
    void offsetLeft(QDoubleSpinBox *box);
    void showOffsets();

    PrintDialogInput in_;
    bool toFile_ = false;
    bool marginsChanged_ = false;
    double dx_ = 0, dy_ = 0;
    QSpinBox *copies_;
    QRadioButton *allPages_, *curPage_, *allSheets_, *curSheet_;
    QToolButton *dateButton_;
    QLabel *dateLabel_;
    QLineEdit *date_;
    QDoubleSpinBox *left_, *right_, *up_, *down_;
    QTableWidget *margins_;
    QLabel *warning_;
    QTimer *blink_;
};

} // namespace formia
