#pragma once
// The key password kept for the user in the desktop's secret store (Secret Service, KWallet),
// never in a file of ours. Without a reachable secret store (a headless session, a build without
// QtKeychain) nothing is kept and the password is typed for each export.
#include <QString>

namespace formia {

// The remembered password of that key file, or empty.
QString readRememberedPassword(const QString &keyFile);
// False when the secret store could not take it.
bool rememberPassword(const QString &keyFile, const QString &password);
void forgetPassword(const QString &keyFile);

} // namespace formia
