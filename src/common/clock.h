#pragma once
// The one clock of the core: everything date-dependent asks it for "today".
#include <QDate>

namespace formia {

QDate Today();
// An invalid date returns to the system date.
void SetToday(const QDate &date);

} // namespace formia
