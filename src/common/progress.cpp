/*
 * Routes progress reports to the thread's sink if set, else to the process-wide one, else to a
 * silent default. A run is opened by prepareProgress, advanced by stepProgress and noteProgress,
 * and ended by closeProgress. Its position, open flag and cancellability are kept per thread, and
 * steps and notes reach the sink only while it is open. setProgressEnabled mutes all reporting for
 * the whole process.
 */
#include "common/progress.h"

#include "common/thread_sinks.h"

namespace formia {

namespace {
Progress silent;
Progress *processSink = &silent;
thread_local Progress *threadSink = nullptr;
// Process-wide, not per thread: disabling progress in one thread mutes every thread.
bool enabled = true;
// The run being reported belongs to the thread that runs it: two projects calculated in two
// threads each count their own steps.
thread_local bool cancellable = false;
thread_local int position = 0;
thread_local bool open = false;
} // namespace

Progress &progress()
{
    return threadSink ? *threadSink : *processSink;
}

void setProgress(Progress *sink)
{
    processSink = sink ? sink : &silent;
}

ThreadProgress::ThreadProgress(Progress *sink) : previous_(threadSink)
{
    threadSink = sink;
}

ThreadProgress::~ThreadProgress()
{
    threadSink = previous_;
}

// The run is opened and its state reset even while reporting is disabled, so progressCancellable
// and the position follow the run either way.
void prepareProgress(int maximum, const QString &text, bool canCancel)
{
    cancellable = canCancel;
    position = 0;
    open = true;
    if (enabled)
        progress().prepare(maximum, text);
}

void stepProgress(int pos)
{
    // For example, after stepProgress(5), a call to stepProgress() reports 6.
    position = pos < 0 ? position + 1 : pos;
    if (enabled && open)
        progress().step(position);
}

void closeProgress()
{
    if (enabled && open)
        progress().close();
    open = false;
    cancellable = false;
}

void noteProgress(const QString &text)
{
    if (enabled && open)
        progress().note(text);
}

bool progressCancellable()
{
    return cancellable;
}

bool progressCancelled()
{
    // A run not prepared as cancellable never polls the sink.
    return cancellable && progress().cancelled();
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
