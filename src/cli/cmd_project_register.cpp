// formia-cli project register-328 PROJECT --out FILE.pdf|FILE.html: the register of form 328.
#include "cli/cli.h"
#include "cli/project_session.h"
#include "common/save_file.h"
#include "print/register_document.h"
#include "project/register_328.h"

namespace formia::cli {

namespace {

// Writes the register of declaration 328 to a file whose --out extension, compared without case,
// picks the format. A name ending in .html is saved as UTF-8 bytes, a name ending in .pdf goes
// through writeRegisterPdf, and any other --out is a usage error. The project is loaded read-only
// and must hold declaration 328; the written path is printed as the only output line.
int runRegister(Context &ctx)
{
    Args a(ctx.args);
    const std::optional<QString> out = a.option(QStringLiteral("--out"));
    if (int rc = checkOptions(ctx, a))
        return rc;
    const QStringList p = a.positional();
    const bool html = out && out->endsWith(QStringLiteral(".html"), Qt::CaseInsensitive);
    if (p.size() != 1 || !out || (!html && !out->endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)))
        return usage(ctx, QStringLiteral("project register-328 PROJECT --out FILE.pdf|FILE.html"));
    ProjectSession s(ctx);
    if (int rc = s.load(p[0], false); rc != ExitOk)
        return rc;
    EngineContext &context = s.project().context();
    if (!context.isOpen(328))
        return dataError(ctx, QStringLiteral("declaration 328 is not in the project"));
    QString text;
    // A failed build returns ExitData with no message added here.
    if (!buildRegister328(context, register328TableText(context), &text))
        return ExitData;
    QString error;
    const bool written = html ? saveFileBytes(*out, text.toUtf8(), &error) : writeRegisterPdf(text, *out, &error);
    if (!written)
        return dataError(ctx, error + QStringLiteral(": ") + *out);
    ctx.out->line({QStringLiteral("file")}, {*out});
    return ExitOk;
}

SubRegistrar reg("project", "register-328", runRegister, "PROJECT --out FILE.pdf|FILE.html: the register of form 328");

} // namespace

} // namespace formia::cli
