#pragma once
// The "OK" and "Отмена" of a dialog, captioned in the program's words whatever the desktop's
// language, and wired to accept and reject.
class QDialog;
class QDialogButtonBox;

namespace formia {

QDialogButtonBox *okCancelButtons(QDialog *dialog);

} // namespace formia
