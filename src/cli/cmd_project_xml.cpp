// formia-cli project xml PROJECT --dialect efno|sono|kabinet --out DIR [FORM ...]: the XML export.
#include "catalogue/catalogue.h"
#include "cli/cli.h"
#include "cli/project_session.h"
#include "cli/signing_options.h"
#include "cli/xml_options.h"
#include "project/check_project_forms.h"
#include "project/project_tree.h"
#include "project/signing.h"
#include "project/xml_export.h"
#include "taxpayers/face.h"

#include <QDir>
#include <QUuid>

#include <memory>
#include <optional>

namespace formia::cli {

// From cmd_project_check.cpp.
std::optional<FormRef> findProjectForm(const ProjectForms &forms, const QString &address);

// The options of the XML export and of signing, taken out of the arguments.
int takeXmlOptions(Context &ctx, Args &a, XmlExportOptions *o, XmlSigning *signing)
{
    // Every option and flag is read from the arguments first and checked only afterwards. The
    // caller treats any nonzero return as the exit code of the command; on ExitOk, o and signing
    // hold the parsed settings.
    const std::optional<QString> dialect = a.option(QStringLiteral("--dialect"));
    o->addYear = a.flag(QStringLiteral("--add-year"));
    o->addName = a.flag(QStringLiteral("--add-name"));
    o->addDate = a.flag(QStringLiteral("--add-date"));
    o->foldersByYear = a.flag(QStringLiteral("--folders-by-year"));
    o->foldersByName = a.flag(QStringLiteral("--folders-by-name"));
    o->grafsOnePage = a.flag(QStringLiteral("--one-page"));
    o->dotDecimal = a.flag(QStringLiteral("--xml-dot"));
    const std::optional<QString> maxPril = a.option(QStringLiteral("--max-pril"));
    o->sheetLimit = a.option(QStringLiteral("--sheets")).value_or(QString());
    o->guid = a.option(QStringLiteral("--guid")).value_or(QString());
    signing->sign = a.flag(QStringLiteral("--sign"));
    const std::optional<QString> keyFile = a.option(QStringLiteral("--key-file"));
    const std::optional<QString> passwordFile = a.option(QStringLiteral("--password-file"));
    const QString usageText = QStringLiteral("--dialect efno|sono|kabinet is needed");
    // A missing --dialect and a name other than the three below both stop the command with the
    // same usage text.
    if (!dialect)
        return usage(ctx, usageText);
    if (*dialect == u"efno")
        o->dialect = XmlDialect::Efno;
    else if (*dialect == u"sono")
        o->dialect = XmlDialect::Sono;
    else if (*dialect == u"kabinet")
        o->dialect = XmlDialect::Kabinet;
    else
        return usage(ctx, usageText);
    // Without --max-pril, o->maxPril keeps the value XmlExportOptions gives it. When it is given
    // it must be a whole number from 0, so "3" gives 3, while "-1" or "x" ends in a usage error.
    if (maxPril) {
        bool ok = false;
        o->maxPril = maxPril->toInt(&ok);
        if (!ok || o->maxPril < 0)
            return usage(ctx, QStringLiteral("--max-pril N"));
    }
    // The key file and password file are required only with --sign. Without --sign they are still
    // stored when given, but prepare does not read them.
    if (signing->sign && (!keyFile || !passwordFile))
        return usage(ctx, QStringLiteral("--sign --key-file F --password-file F|-"));
    // The GUID goes into the document as it is: only a GUID may.
    if (!o->guid.isEmpty() && QUuid::fromString(o->guid).isNull())
        return usage(ctx, QStringLiteral("--guid {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"));
    signing->keyFile = keyFile.value_or(QString());
    signing->passwordFile = passwordFile.value_or(QString());
    return ExitOk;
}

// Does nothing unless --sign was given. Otherwise it reads the password and sets up the signing
// provider from the Certs folder; a password that cannot be read ends the command with a data
// error before any file is exported. This path passes true to setupSigningProvider, whereas xml
// sign and verify pass false.
int XmlSigning::prepare(Context &ctx)
{
    if (!sign)
        return ExitOk;
    QString error;
    if (!readPassword(passwordFile, &password, &error))
        return dataError(ctx, error);
    setupSigningProvider(certsFolder(ctx), true);
    return ExitOk;
}

namespace {

// Parses the options and loads the project named first. It then chooses the forms, prepares
// signing and exports them under --out, printing each written path relative to that folder.
int runXml(Context &ctx)
{
    Args a(ctx.args);
    XmlExportOptions o;
    XmlSigning signing;
    // --out is taken here, beside the options that takeXmlOptions reads, and before checkOptions
    // runs.
    const std::optional<QString> out = a.option(QStringLiteral("--out"));
    if (int rc = takeXmlOptions(ctx, a, &o, &signing))
        return rc;
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList p = a.positional();
    if (p.isEmpty() || !out)
        return usage(ctx, QStringLiteral("project xml PROJECT --dialect efno|sono|kabinet --out DIR [FORM ...]"));
    o.folder = *out;

    ProjectSession s(ctx);
    if (int rc = s.load(p[0], false); rc != ExitOk)
        return rc;
    // The short name of the current taxpayer, when there is one, goes into o.taxpayerName; with no
    // current taxpayer the field keeps its default.
    if (const Face *face = s.project().currentFace())
        o.taxpayerName = face->shortName;
    const ProjectForms forms = projectFormsOf(s.project());
    std::vector<FormRef> items;
    // With only PROJECT given, the export takes the forms that xmlExportItems picks from the
    // catalogue. With FORM addresses, each one must be found in the project, and the first unknown
    // address stops the command before anything is written.
    if (p.size() == 1) {
        items = xmlExportItems(s.project().cat(), forms);
    } else {
        for (const QString &address : p.mid(1)) {
            const std::optional<FormRef> form = findProjectForm(forms, address);
            if (!form)
                return dataError(ctx, QStringLiteral("form %1 is not in the project").arg(address));
            items.push_back(*form);
        }
    }
    // The signer is declared here and lives to the end of the function, so the raw pointer stored
    // in o.signer stays valid through exportXml.
    std::unique_ptr<XmlSigner> signer;
    if (int rc = signing.prepare(ctx))
        return rc;
    if (signing.sign) {
        // The password that prepare read is handed to the signer together with the key file.
        signer = std::make_unique<XmlSigner>(*signingProvider(), signing.keyFile, std::move(signing.password));
        o.signer = signer.get();
    }
    int failed = 0;
    // exportXml returns the paths of the files it wrote and reports, through failed, the number of
    // forms it could not export.
    const QStringList files = exportXml(s.project().context(), forms, items, o, &failed);
    const QDir base(*out);
    for (const QString &file : files)
        ctx.out->line({QStringLiteral("file")}, {base.relativeFilePath(file)});
    // A form whose file could not be written or signed fails the command (its message says why),
    // and so does an export that wrote no file at all: a script must not take it for done.
    if (files.isEmpty() && failed == 0)
        return dataError(ctx, QStringLiteral("no XML file was written: no form of the export has a template in "
                                             "that dialect"));
    // Signing failures are counted in the signer, apart from failed. So even with failed at 0, a
    // single signing failure gives ExitData.
    return failed > 0 || (signer && signer->failures() > 0) ? ExitData : ExitOk;
}

// This static object registers the command as "project xml" when it is constructed.
SubRegistrar reg("project", "xml", runXml,
                 "PROJECT --dialect efno|sono|kabinet --out DIR [FORM ...] [options]: XML files of the forms");

} // namespace

} // namespace formia::cli
