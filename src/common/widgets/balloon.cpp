/*
 * Shows short messages beside a widget. showControlMessage and hideControlMessage use the shared
 * tooltip and track whether they showed it, and setBalloonHintsEnabled turns both off
 * process-wide. makeBalloon instead creates a separate pale-yellow tooltip-style label parented to
 * owner, which nothing here hides again.
 */
#include "common/widgets/balloon.h"

#include <QApplication>
#include <QLabel>
#include <QToolTip>
#include <QWidget>

namespace formia {

namespace {
bool enabled = true;
// Keeps hideControlMessage from hiding a tooltip that this code did not show.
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
    // Anchored at the control's centre, 2 pixels lower, and kept for 10000 ms.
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
    // The tooltip can close on its own timeout, so the flag alone is not enough to report
    // visibility.
    return shown && QToolTip::isVisible();
}

QLabel *makeBalloon(QWidget *owner, QWidget *at, const QString &text, bool alarm)
{
    // CR LF and lone CR become LF so that the label breaks lines where the text did.
    auto *b = new QLabel(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n'),
                         owner, Qt::ToolTip);
    b->setObjectName(QStringLiteral("balloon"));
    b->setFrameShape(QFrame::Box);
    b->setMargin(4);
    QPalette pal = b->palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE1));
    pal.setColor(QPalette::WindowText, alarm ? QColor(Qt::red) : QColor(Qt::black));
    b->setPalette(pal);
    b->setAutoFillBackground(true);
    b->adjustSize();
    // Placed at the horizontal centre of the anchor widget, along its bottom edge.
    b->move(at->mapToGlobal(QPoint(at->width() / 2, at->height())));
    b->show();
    return b;
}

} // namespace formia
