#pragma once
// Sinks of one thread: a worker that runs a project of its own (a batch) keeps that project's
// messages and progress apart from the process-wide sinks and from the other workers.
namespace formia {

class Messages;
class Progress;

// While it lives, messages() of this thread go to `sink` (not owned).
class ThreadMessages {
public:
    explicit ThreadMessages(Messages *sink);
    ~ThreadMessages();
    ThreadMessages(const ThreadMessages &) = delete;
    ThreadMessages &operator=(const ThreadMessages &) = delete;

private:
    Messages *previous_;
};

// While it lives, progress() of this thread goes to `sink` (not owned).
class ThreadProgress {
public:
    explicit ThreadProgress(Progress *sink);
    ~ThreadProgress();
    ThreadProgress(const ThreadProgress &) = delete;
    ThreadProgress &operator=(const ThreadProgress &) = delete;

private:
    Progress *previous_;
};

} // namespace formia
