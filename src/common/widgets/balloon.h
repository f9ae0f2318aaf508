#pragma once
// Balloon hints pointing at a control; shown only while "Дополнительные подсказки" is on.
#include <QString>

class QWidget;

namespace formia {

void SetBalloonHintsEnabled(bool on);
bool BalloonHintsEnabled();
// Points at the control's centre (2 pixels lower); false when nothing was shown.
bool ShowControlMessage(QWidget *control, const QString &text);
void HideControlMessage();
bool ControlMessageVisible();

} // namespace formia
