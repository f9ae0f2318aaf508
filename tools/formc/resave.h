#pragma once
// The second pass of formc: the files of one year are loaded through the catalogue's loaders
// and written back through its writers, so the program folder holds exactly what the system
// itself writes. Loader warnings and records lost on the way are problems.
#include <QMap>
#include <QString>
#include <QStringList>

namespace formia::formc {

// sourceCounts: records per written file (path relative to the year folder -> count).
void resaveYear(const QString &dist, int year, const QMap<QString, int> &sourceCounts, QStringList *problems);

} // namespace formia::formc
