#include "print/gif_support.h"

#include <gif_lib.h>

namespace formia {

QString GifLibraryVersion()
{
    return QStringLiteral("%1.%2.%3").arg(GIFLIB_MAJOR).arg(GIFLIB_MINOR).arg(GIFLIB_RELEASE);
}

} // namespace formia
