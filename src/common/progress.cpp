#include "common/progress.h"

namespace formia {

namespace {
Progress silent;
Progress *current = &silent;
bool enabled = true;
// The run being reported belongs to the thread that runs it: two projects calculated in two
// threads each count their own steps.
thread_local bool cancellable = false;
thread_local int position = 0;
thread_local bool open = false;
} // namespace

Progress &progress()
{
    return *current;
}

void setProgress(Progress *sink)
{
    current = sink ? sink : &silent;
}

void prepareProgress(int maximum, const QString &text, bool canCancel)
{
    cancellable = canCancel;
    position = 0;
    open = true;
    if (enabled)
        current->prepare(maximum, text);
}

void stepProgress(int pos)
{
    position = pos < 0 ? position + 1 : pos;
    if (enabled && open)
        current->step(position);
}

void closeProgress()
{
    if (enabled && open)
        current->close();
    open = false;
    cancellable = false;
}

void noteProgress(const QString &text)
{
    if (enabled && open)
        current->note(text);
}

bool progressCancellable()
{
    return cancellable;
}

bool progressCancelled()
{
    return cancellable && current->cancelled();
}

bool progressEnabled()
{
    return enabled;
}

void setProgressEnabled(bool on)
{
    enabled = on;
}

} // namespace formia
