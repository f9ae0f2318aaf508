#pragma once
// The options of the XML export as `project xml` and `batch xml` take them.
#include "cli/cli.h"

#include <QByteArray>

namespace formia {
struct XmlExportOptions;
}

namespace formia::cli {

struct XmlSigning {
    bool sign = false;
    QString keyFile;
    QString passwordFile;
    QByteArray password;
    // With --sign: the password read and the signing provider set up; ExitData after a message.
    int prepare(Context &ctx);
};

// --dialect and the export options, --sign, --key-file and --password-file taken out of the
// arguments (--out stays); a usage error when one is malformed.
int takeXmlOptions(Context &ctx, Args &a, XmlExportOptions *o, XmlSigning *signing);

} // namespace formia::cli
