/*
 * Turns SIGTERM and SIGINT into a call of `close` on the event loop through a self-pipe: the
 * handler writes one byte, and a socket notifier on the read end drains it and calls close.
 */
#include "platform/termination.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace formia {

namespace {
int wakeFds[2] = {-1, -1};

void onSignal(int)
{
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFds[1], &b, 1); // async-signal-safe
}
} // namespace

void closeOnTermination(std::function<void()> close)
{
    // A second call, or a failed pipe, installs nothing.
    if (wakeFds[0] >= 0 || ::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [close = std::move(close)] {
        char buf[16];
        while (::read(wakeFds[0], buf, sizeof buf) > 0) {
        }
        close();
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART keeps system calls interrupted by the signal from failing with EINTR.
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

void reportFileSizeLimitAsWriteError()
{
    ::signal(SIGXFSZ, SIG_IGN);
}

} // namespace formia
