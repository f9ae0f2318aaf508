#pragma once
// The goods name of a customs code (ТН ВЭД) from the reference table "03_TNVed.dbf", as the
// table import looks it up for declarations below 10.
#include <QString>

#include <functional>

namespace formia {

// Reads the table once; the function answers the NAME of the first record whose N1 is the
// code, empty when none is or the table cannot be read.
std::function<QString(const QString &code)> customsCodeLookup(const QString &root);

} // namespace formia
