#include "cli/package_drawer.h"

namespace formia::cli {

PackagePageDrawer packagePageDrawer()
{
    return {};
}

} // namespace formia::cli
