/*
 * Builds the accept and cancel controls of a dialog with fixed captions and connects them to the
 * dialog's accept and reject slots. okCancelButtons returns a standard button box owned by the
 * dialog, and addAcceptButton adds a single default button to a row the caller supplies.
 */
#include "common/widgets/dialog_buttons.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace formia {

QDialogButtonBox *okCancelButtons(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QPushButton *addAcceptButton(QDialog *dialog, QBoxLayout *row, const QString &caption)
{
    auto *ok = new QPushButton(caption);
    ok->setObjectName(QStringLiteral("b_OK"));
    // As the default button, it is the one pressed when Enter is hit in the dialog.
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    row->addWidget(ok);
    return ok;
}

} // namespace formia
