/*
 * A status-bar progress bar that also locks the program while an operation runs. prepare shows it,
 * counts it in a file-wide counter read by operationRunning, sets a wait cursor and installs an
 * application-wide event filter. step advances it and sometimes runs the event loop, and close
 * undoes everything prepare set. The filter drops user input aimed at other widgets, so only the
 * bar, whose click asks to cancel, and modal boxes opened by the operation respond. The operation
 * polls cancelled() to learn that the user answered Yes.
 */
#include "common/widgets/status_progress.h"

#include "common/messages.h"

#include <QApplication>
#include <QMouseEvent>
#include <QThread>

namespace formia {

namespace {
// How many indicators are currently between prepare and close; operationRunning is true while it
// is above zero.
int runningCount = 0;
const char *kCancelHint = "Щелчок мыши - прервать операцию";
} // namespace

bool operationRunning()
{
    return runningCount > 0;
}

StatusProgress::StatusProgress(QWidget *parent) : QProgressBar(parent)
{
    setObjectName(QStringLiteral("LProgress"));
    setFixedSize(98, 16);
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
    hide();
}

StatusProgress::~StatusProgress()
{
    // A bar destroyed while running still lowers the count and removes its filter.
    if (running_) {
        qApp->removeEventFilter(this);
        --runningCount;
    }
}

void StatusProgress::prepare(int maximum, const QString &text)
{
    // Each prepare clears an earlier cancellation, so a new operation starts uncancelled.
    cancelled_ = false;
    const QString hint = progressCancellable() ? QString::fromUtf8(kCancelHint) : QString();
    setToolTip(hint);
    setStatusTip(hint);
    // A negative maximum is raised to 0, which gives a range of 0 to 0.
    setRange(0, std::max(maximum, 0));
    setValue(0);
    setFormat(text.isEmpty() ? QStringLiteral("%p%") : text);
    show();
    // Only the first prepare of a run takes the lock. A second prepare before close only resets
    // the range, value and text.
    if (!running_) {
        running_ = true;
        ++runningCount;
        qApp->installEventFilter(this);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        emit runningChanged(true);
    }
    // The bar and its parent are repainted at once, because the operation may not return to the
    // event loop before its first processEvents.
    if (parentWidget())
        parentWidget()->repaint();
    repaint();
}

void StatusProgress::step(int position)
{
    setValue(std::min(position, maximum()));
    // Events run only for cancellable progress, and only at positions that are multiples of
    // kEventsEvery: with 100, these are 100, 200 and so on. Between those positions a click cannot
    // be seen.
    if (progressCancellable() && position > 0 && position % kEventsEvery == 0)
        QApplication::processEvents();
}

void StatusProgress::close()
{
    setToolTip(QString());
    setStatusTip(QString());
    // With a delay set, the final state is painted and the thread sleeps for that many
    // milliseconds before the bar is cleared.
    if (closeDelay_ > 0) {
        repaint();
        QThread::msleep(closeDelay_);
    }
    setFormat(QString());
    setValue(0);
    hide();
    // The lock is released only once, even if close is called twice.
    if (running_) {
        running_ = false;
        --runningCount;
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
        emit runningChanged(false);
    }
}

void StatusProgress::askToCancel()
{
    if (!progressCancellable())
        return;
    const Answer a = askWarningYesNo(
        QStringLiteral("В случае отмены операции, действия, выполненные до\r\nотмены могут повлечь нестабильность "
                       "работы программы.\r\nПосле отмены рекомендуется закрыть заполняемый проект\r\nБЕЗ "
                       "сохранения и продолжить работу после его повторной\r\nзагрузки.\r\n\r\nПрервать текущую "
                       "операцию?"),
        2, QStringLiteral("Отмена операции"));
    if (a == Answer::Yes)
        cancelled_ = true;
}

void StatusProgress::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    askToCancel();
}

bool StatusProgress::eventFilter(QObject *watched, QEvent *event)
{
    // Only input events and Close are examined; every other event passes untouched.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::Close: break;
    default: return false;
    }
    // Input reaches a native window first and its widget next: the widget decides. Swallowing
    // it at the window would also lock out the boxes the operation opens (a warning that
    // nothing dismisses freezes the program).
    if (watched->isWindowType())
        return false;
    // Boxes that the operation itself opens stay usable, and so does the indicator.
    auto *w = qobject_cast<QWidget *>(watched);
    if (w == this)
        return false;
    // A widget inside the active modal window, at any depth, passes.
    if (QWidget *modal = QApplication::activeModalWidget()) {
        if (w && (w == modal || modal->isAncestorOf(w)))
            return false;
    }
    // A Close aimed at a child widget passes; only the closing of a window is blocked.
    if (event->type() == QEvent::Close && w && !w->isWindow())
        return false;
    // The event is marked ignored and consumed, so its target never sees it.
    event->ignore();
    return true;
}

} // namespace formia
