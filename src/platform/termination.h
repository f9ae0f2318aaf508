#pragma once
// A polite end on SIGTERM or SIGINT (session end, `kill`): the handler only wakes the event loop,
// which then runs `close` as if the user had closed the main window, so the settings are saved.
#include <functional>

namespace formia {

void closeOnTermination(std::function<void()> close);

// A file that reaches the size limit of the process fails its write like a full disk, instead
// of the signal ending the program in the middle of a save.
void reportFileSizeLimitAsWriteError();

} // namespace formia
