#pragma once
// Starting other programs: detached, never waited for.
#include <QString>
#include <QStringList>

namespace formia {

bool startDetached(const QString &program, const QStringList &arguments = {});
// "up/fm_up_checker" of the program folder, in its own folder; without arguments, or told the
// folder of its "up_dates.txt" when that is another one (a read-only program folder). A missing
// program is no error for the caller: false.
bool startUpdateChecker(const QString &programFolder, const QString &datesFolder = {});

} // namespace formia
