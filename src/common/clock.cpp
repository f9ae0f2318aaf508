/*
 * Returns a pinned date when one is set, else the system date.
 */
#include "common/clock.h"

namespace formia {

namespace {
QDate fixedToday;
}

QDate currentDate()
{
    return fixedToday.isValid() ? fixedToday : QDate::currentDate();
}

void setCurrentDate(const QDate &date)
{
    fixedToday = date;
}

} // namespace formia
