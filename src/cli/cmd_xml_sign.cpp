// formia-cli xml sign | verify: signed copies of exported XML files and their check.
#include "cli/cli.h"
#include "cli/signing_options.h"
#include "project/signing.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace formia::cli {

// The Certs folder under ctx.root. The project export and xml sign and verify set up the signing
// provider from it.
QString certsFolder(const Context &ctx)
{
    return QDir(ctx.root).filePath(QStringLiteral("Certs"));
}

// Reads one line as the password: from standard input when source is "-", otherwise from the named
// file. Trailing CR and LF are cut, so "secret\r\n" gives "secret". On failure, error names the
// source that could not be read and password is left as it was.
bool readPassword(const QString &source, QByteArray *password, QString *error)
{
    QByteArray bytes;
    if (source == u"-") {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            *error = QStringLiteral("standard input cannot be read");
            return false;
        }
        bytes = in.readLine();
    } else {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("the password file cannot be read: ") + source;
            return false;
        }
        bytes = in.readLine();
    }
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    *password = bytes;
    bytes.fill('\0');
    return true;
}

namespace {

int runSign(Context &ctx)
{
    Args a(ctx.args);
    const std::optional<QString> keyFile = a.option(QStringLiteral("--key-file"));
    const std::optional<QString> passwordFile = a.option(QStringLiteral("--password-file"));
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList files = a.positional();
    if (files.isEmpty() || !keyFile || !passwordFile)
        return usage(ctx, QStringLiteral("xml sign FILE ... --key-file F --password-file F|-"));
    QByteArray password;
    QString error;
    if (!readPassword(*passwordFile, &password, &error))
        return dataError(ctx, error);
    setupSigningProvider(certsFolder(ctx), false);
    XmlSigner signer(*signingProvider(), *keyFile, std::move(password));
    for (const QString &file : files) {
        // An empty path means this file failed. The signer counts the failure and the loop goes on
        // with the next file.
        const QString copy = signer.signFile(file);
        if (!copy.isEmpty())
            ctx.out->line({QStringLiteral("file")}, {copy});
    }
    // Every file is tried first; if any of them failed, the whole command ends with ExitData.
    return signer.failures() > 0 ? ExitData : ExitOk;
}

int runVerify(Context &ctx)
{
    Args a(ctx.args);
    // --ca may be given several times, and all the values are passed to each check.
    const QStringList ca = a.options(QStringLiteral("--ca"));
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList files = a.positional();
    if (files.isEmpty())
        return usage(ctx, QStringLiteral("xml verify FILE ... [--ca FILE ...]"));
    setupSigningProvider(certsFolder(ctx), false);
    bool allValid = true;
    for (const QString &file : files) {
        const VerifyResult r = verifyXmlFile(*signingProvider(), file, ca);
        // Every file is checked and printed, even after one is found invalid.
        allValid = allValid && r.valid;
        QString detail = r.valid ? r.signer : r.reason;
        // Tabs and newlines become spaces, so each file's result stays on one output line.
        detail.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        ctx.out->line({QStringLiteral("file"), QStringLiteral("result"), QStringLiteral("detail")},
                      {file, r.valid ? QStringLiteral("valid") : QStringLiteral("invalid"), detail});
    }
    return allValid ? ExitOk : ExitData;
}

int runXmlGroup(Context &ctx)
{
    // Dispatches to the subcommands registered under "xml", which are sign and verify below.
    return runSubcommand("xml", ctx);
}

Registrar reg("xml", runXmlGroup, "sign, verify: signed copies of exported XML files");
SubRegistrar regSign("xml", "sign", runSign, "FILE ... --key-file F --password-file F|-: write the signed copies");
SubRegistrar regVerify("xml", "verify", runVerify, "FILE ... [--ca FILE ...]: check the signatures");

} // namespace

} // namespace formia::cli
