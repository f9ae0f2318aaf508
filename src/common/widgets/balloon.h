#pragma once
// Balloon hints pointing at a control; shown only while "Дополнительные подсказки" is on.
#include <QString>

class QWidget;

namespace formia {

void setBalloonHintsEnabled(bool on);
bool balloonHintsEnabled();
// Points at the control's centre (2 pixels lower); false when nothing was shown.
bool showControlMessage(QWidget *control, const QString &text);
void hideControlMessage();
bool controlMessageVisible();

} // namespace formia
