#pragma once
// Reading back a field that escapeTsvField (common/text.h) wrote.
#include <QString>

namespace formia {

// "\\", "\t", "\r", "\n" and "\xHH" turned back into their characters. False (with as much as
// could be read in *out) when the text holds an escape that escapeTsvField never writes.
bool unescapeTsvField(const QString &field, QString *out);

} // namespace formia
