/*
 * Supplies the print layer's package page drawer as a function value.
 */
#include "cli/package_drawer.h"

#include "print/package_page.h"

namespace formia::cli {

PackagePageDrawer packagePageDrawer()
{
    return drawPackagePage;
}

} // namespace formia::cli
