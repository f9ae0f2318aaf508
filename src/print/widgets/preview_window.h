#pragma once
// The preview window TPrev_f "Предварительный просмотр": one form page by page and sheet by
// sheet as it will be printed, printed through the system's print dialog or saved as PDF.
#include "print/page_layout.h"

#include <QDialog>

#include <functional>

class QLabel;
class QScrollArea;

namespace formia {

class TPrev_f : public QDialog {
    Q_OBJECT
public:
    // `form` names the form (page 1, sheet 1 and its sheet count).
    explicit TPrev_f(const PageRequest &form, QWidget *parent = nullptr);

    // MarkThisFormAsPrinted: called once a print job has started.
    std::function<void()> printed;

    const PageRequest &request() const { return request_; }
    bool blankMode() const { return request_.blankMode; }

    void NextPageCmd();
    void PrevPageCmd();
    void NextListCmd(int step = 1);
    void PrevListCmd(int step = 1);
    void CopyCmd(); // "Бланк": over the blank image, or over the coloured form area
    bool PrintCmd();
    bool SavePdfCmd(const QString &path = {});

private:
    void redraw();

    PageRequest request_;
    int pageCount_ = 1;
    QScrollArea *area_;
    QLabel *page_;
    QLabel *counters_;
};

} // namespace formia
