#pragma once
// The "OK" and "Отмена" of a dialog, captioned in the program's words whatever the desktop's
// language, and wired to accept and reject.
class QBoxLayout;
class QDialog;
class QDialogButtonBox;
class QPushButton;
class QString;

namespace formia {

QDialogButtonBox *okCancelButtons(QDialog *dialog);
// The default button "b_OK" of a window's button row, accepting the dialog.
QPushButton *addAcceptButton(QDialog *dialog, QBoxLayout *row, const QString &caption);

} // namespace formia
