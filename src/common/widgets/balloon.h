#pragma once
// Balloon hints pointing at a control; shown only while "Дополнительные подсказки" is on.
#include <QString>

class QLabel;
class QWidget;

namespace formia {

void setBalloonHintsEnabled(bool on);
bool balloonHintsEnabled();
// Points at the control's centre (2 pixels lower); false when nothing was shown.
bool showControlMessage(QWidget *control, const QString &text);
void hideControlMessage();
bool controlMessageVisible();

// A yellow balloon under the centre of `at`, owned by `owner`, shown at once; red text when
// `alarm`. It stays until its owner deletes it (a tool tip would go with the next focus change).
QLabel *makeBalloon(QWidget *owner, QWidget *at, const QString &text, bool alarm = false);

} // namespace formia
