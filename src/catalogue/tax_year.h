#pragma once
// The reporting year and the folders it selects.
#include <QString>

namespace formia {

// The newest year with installed forms (a folder Data/Forms/<year> holding a declarations
// file); 0 when there is none.
int LatestYear(const QString &root);

} // namespace formia
