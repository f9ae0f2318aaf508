#pragma once
// Long work reports here: the status bar in the GUI, a bar on stderr in the CLI.
#include <QString>

namespace formia {

class Progress {
public:
    virtual ~Progress() = default;
    virtual void prepare(int maximum, const QString &text)
    {
        (void)maximum;
        (void)text;
    }
    virtual void step(int position) { (void)position; }
    // A line about where the work is, shown beside the bar while it runs.
    virtual void note(const QString &text) { (void)text; }
    virtual void close() {}
    // Polled by the caller between steps; true once the user asked to stop.
    virtual bool cancelled() { return false; }
};

Progress &progress();
void setProgress(Progress *sink); // not owned; nullptr restores the silent one

// The main window's services by their system names. Position counts from 0 to maximum.
void prepareProgress(int maximum, const QString &text = {}, bool cancellable = false);
void stepProgress(int position = -1); // -1: one step further
void closeProgress();
void noteProgress(const QString &text);
bool progressCancellable();
bool progressCancelled();
bool progressEnabled();
void setProgressEnabled(bool enabled);

} // namespace formia
