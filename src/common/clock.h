#pragma once
// The one clock of the core: everything date-dependent asks it for "today".
#include <QDate>

namespace formia {

QDate currentDate();
// An invalid date returns to the system date.
void setCurrentDate(const QDate &date);

} // namespace formia
