#pragma once
// Starting other programs: detached, never waited for.
#include <QString>
#include <QStringList>

namespace formia {

bool startDetached(const QString &program, const QStringList &arguments = {});
// "up/fm_up_checker" of the program folder, without arguments, in its own folder.
bool startUpdateChecker(const QString &programFolder);

} // namespace formia
