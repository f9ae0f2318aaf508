#pragma once
// The blank drawer that "catalogue import-package" hands to the import: the print layer's
// drawing of a package page, or none (then no page images are drawn).
#include "authoring/package_import.h"

namespace formia::cli {

PackagePageDrawer packagePageDrawer();

} // namespace formia::cli
