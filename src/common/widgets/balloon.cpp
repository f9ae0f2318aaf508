#include "common/widgets/balloon.h"

#include <QApplication>
#include <QToolTip>
#include <QWidget>

namespace formia {

namespace {
bool enabled = true;
bool shown = false;
} // namespace

void setBalloonHintsEnabled(bool on)
{
    enabled = on;
    if (!on)
        hideControlMessage();
}

bool balloonHintsEnabled()
{
    return enabled;
}

bool showControlMessage(QWidget *control, const QString &text)
{
    if (!enabled || !control)
        return false;
    const QPoint centre(control->width() / 2, control->height() / 2 + 2);
    QToolTip::showText(control->mapToGlobal(centre), text, control, QRect(), 10000);
    shown = true;
    return true;
}

void hideControlMessage()
{
    if (shown)
        QToolTip::hideText();
    shown = false;
}

bool controlMessageVisible()
{
    return shown && QToolTip::isVisible();
}

} // namespace formia
