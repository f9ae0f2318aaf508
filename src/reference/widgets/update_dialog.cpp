/*
 * Shows the update notice with the release date and three buttons. Each button stores its
 * UpdateAnswer in answer_ and closes the dialog: Later by reject, Go and Skip by accept. A caller
 * can therefore read either the exec result or answer().
 */
#include "reference/widgets/update_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace formia {

UpdateDialog::UpdateDialog(const QString &date, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TUpView_f"));
    setWindowTitle(QStringLiteral("Обновление"));
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    auto *text = new QLabel(QStringLiteral("Обнаружено обновление Formia от ") + date, this);
    text->setObjectName(QStringLiteral("l_Text"));
    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(8);
    top->addWidget(text, 1);

    go_ = new QPushButton(QStringLiteral("Перейти на страницу загрузки"), this);
    later_ = new QPushButton(QStringLiteral("Напомнить позже"), this);
    skip_ = new QPushButton(QStringLiteral("Пропустить"), this);
    skip_->setToolTip(QStringLiteral("Больше не напоминать об этом обновлении"));
    go_->setDefault(true);
    go_->setAutoDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(go_);
    buttons->addWidget(later_);
    buttons->addWidget(skip_);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    // The dialog takes its layout's size and can't be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto answerWith = [this](UpdateAnswer a) {
        answer_ = a;
        // Later rejects, so closing the dialog any other way gives the same result code, and
        // answer_ keeps its Later default.
        a == UpdateAnswer::Later ? reject() : accept();
    };
    connect(go_, &QPushButton::clicked, this, [answerWith] { answerWith(UpdateAnswer::Go); });
    connect(later_, &QPushButton::clicked, this, [answerWith] { answerWith(UpdateAnswer::Later); });
    connect(skip_, &QPushButton::clicked, this, [answerWith] { answerWith(UpdateAnswer::Skip); });
}

void UpdateDialog::disableDownload(const QString &why)
{
    go_->setEnabled(false);
    go_->setToolTip(why);
    // With Go disabled, Enter now presses Later instead.
    later_->setDefault(true);
}

// Every value other than Go and Skip returns the Later button.
QPushButton *UpdateDialog::button(UpdateAnswer answer) const
{
    switch (answer) {
    case UpdateAnswer::Go: return go_;
    case UpdateAnswer::Skip: return skip_;
    case UpdateAnswer::Later: break;
    }
    return later_;
}

} // namespace formia
