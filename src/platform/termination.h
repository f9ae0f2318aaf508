#pragma once
// A polite end on SIGTERM or SIGINT (session end, `kill`): the handler only wakes the event loop,
// which then runs `close` as if the user had closed the main window, so the settings are saved.
#include <functional>

namespace formia {

void closeOnTermination(std::function<void()> close);

} // namespace formia
