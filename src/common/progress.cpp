#include "common/progress.h"

namespace formia {

namespace {
Progress silent;
Progress *current = &silent;
bool cancellable = false;
bool enabled = true;
int position = 0;
bool open = false;
} // namespace

Progress &progress()
{
    return *current;
}

void setProgress(Progress *sink)
{
    current = sink ? sink : &silent;
}

void PrepareProgress(int maximum, const QString &text, bool canCancel)
{
    cancellable = canCancel;
    position = 0;
    open = true;
    if (enabled)
        current->prepare(maximum, text);
}

void StepProgress(int pos)
{
    position = pos < 0 ? position + 1 : pos;
    if (enabled && open)
        current->step(position);
}

void CloseProgress()
{
    if (enabled && open)
        current->close();
    open = false;
    cancellable = false;
}

bool ProgressCancellable()
{
    return cancellable;
}

bool ProgressCancelled()
{
    return cancellable && current->cancelled();
}

bool ProgressEnabled()
{
    return enabled;
}

void SetProgressEnabled(bool on)
{
    enabled = on;
}

} // namespace formia
