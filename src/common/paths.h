#pragma once
// Data files are addressed by their exact names; a name not found as written is looked up once
// more without regard to case, component by component.
#include <QString>

namespace formia {

// The existing path that matches `path` (exactly, else case-insensitively); `path` itself when
// nothing matches, so that writing creates the name as written.
QString resolvePath(const QString &path);
bool pathExists(const QString &path);

// Joins with "/" and no doubled separators.
QString joinPath(const QString &a, const QString &b);

} // namespace formia
