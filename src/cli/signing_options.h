#pragma once
// What the signing commands share: the CA folder and the password read from a file or stdin
// (never from the command line, where other users could see it).
#include <QByteArray>
#include <QString>

namespace formia::cli {

struct Context;

// "Certs" of the program folder.
QString certsFolder(const Context &ctx);
// The first line of the file, or of standard input for "-", without its line end.
bool readPassword(const QString &source, QByteArray *password, QString *error);

} // namespace formia::cli
