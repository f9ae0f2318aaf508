#pragma once
// The update notice TUpView_f "Обновление": a newer release was published; go to the download
// page, be reminded later, or skip that release.
#include "reference/update_notice.h"

#include <QDialog>

class QPushButton;

namespace formia {

class UpdateDialog : public QDialog {
    Q_OBJECT
public:
    explicit UpdateDialog(const QString &date, QWidget *parent = nullptr);
    // Closing the dialog otherwise counts as "Напомнить позже".
    UpdateAnswer answer() const { return answer_; }
    QPushButton *button(UpdateAnswer answer) const;
    // No page to go to: "Перейти на страницу загрузки" is greyed with `why` as its hint.
    void disableDownload(const QString &why);

private:
    UpdateAnswer answer_ = UpdateAnswer::Later;
    QPushButton *go_ = nullptr;
    QPushButton *later_ = nullptr;
    QPushButton *skip_ = nullptr;
};

} // namespace formia
