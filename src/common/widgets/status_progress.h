#pragma once
// The progress indicator of the status bar. While an operation runs, user input reaches only the
// indicator (a click offers to cancel) and the operation's own modal boxes: no other command can
// start through the event loop that the steps let run.
#include "common/progress.h"

#include <QProgressBar>

namespace formia {

class StatusProgress : public QProgressBar, public Progress {
    Q_OBJECT
public:
    explicit StatusProgress(QWidget *parent = nullptr);
    ~StatusProgress() override;

    void prepare(int maximum, const QString &text) override;
    void step(int position) override;
    void close() override;
    void note(const QString &text) override { emit noted(text); }
    bool cancelled() override { return cancelled_; }

    // Shows the question and sets the cancelled flag on Yes (a click on the bar does this).
    void askToCancel();
    // Milliseconds the finished indicator stays visible.
    void setCloseDelay(int ms) { closeDelay_ = ms; }
    // Steps between two runs of the event loop.
    static constexpr int kEventsEvery = 100;

signals:
    void runningChanged(bool running);
    void noted(const QString &text);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool cancelled_ = false;
    bool running_ = false;
    int closeDelay_ = 100;
};

// True while an operation with a visible progress runs; commands refuse to start then.
bool operationRunning();

} // namespace formia
