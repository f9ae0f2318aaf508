#pragma once
// Control-digit checks of the 12-digit taxpayer numbers. Empty text counts as valid (nothing
// to check); on failure the reason is given and also kept as the last failure.
#include <QString>

namespace formia {

// IIN/BIN: surrounding blanks are ignored.
bool checkIinBin(const QString &text, QString *reason = nullptr);
// RNN: exactly 12 digits as given (callers that hold shorter numbers pad them first).
bool checkRnn(const QString &text, QString *reason = nullptr);

// The reason of the last failed check of this thread (empty after a valid one).
QString lastIdCheckFailure();

} // namespace formia
