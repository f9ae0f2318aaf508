#pragma once
// GIF pictures of pages (giflib).
#include <QString>

namespace formia {

// The giflib version the program was built with, for the About box.
QString GifLibraryVersion();

} // namespace formia
