#include "cli/project_session.h"

#include "catalogue/catalogue.h"
#include "project/project_file.h"

#include <QFileInfo>

namespace formia::cli {

ProjectSession::ProjectSession(Context &ctx) : ctx_(ctx), project_(std::make_unique<Project>(*ctx.cat)) {}

ProjectSession::~ProjectSession() = default;

void ProjectSession::takeSaveOptions(Args &args)
{
    out_ = args.option(QStringLiteral("--out")).value_or(QString());
    noSave_ = args.flag(QStringLiteral("--no-save"));
    force_ = args.flag(QStringLiteral("--force"));
}

void ProjectSession::prepare()
{
    if (prepared_)
        return;
    prepared_ = true;
    Catalogue &cat = *ctx_.cat;
    cat.releaseAll();
    cat.setRoot(ctx_.root);
    cat.setEnglish(ctx_.lang == QLatin1String("eng"));
    cat.setTaxYear(ctx_.year);
    cat.loadGroups();
    cat.loadDeclarations();
    // No taxpayer list is no error here: the project just gets no requisites.
    if (QFileInfo::exists(Faces::fileName(ctx_.root)))
        faces_.load(ctx_.root);
    project_->setFaces(&faces_);
}

int ProjectSession::lock(const QString &file)
{
    // Another command on the same project waits a little, then gives up: its save would
    // overwrite the other's, or the other's would overwrite it.
    QString who;
    if (project_->lockFile(file, 10000, &who))
        return ExitOk;
    return dataError(ctx_, QStringLiteral("the project is in use") +
                               (who.isEmpty() ? QString() : QStringLiteral(" (") + who + QLatin1Char(')')) +
                               QStringLiteral(": ") + file);
}

QString ProjectSession::storeKey() const
{
    return ctx_.rnn.isEmpty() ? faces_.currentRnn() : ctx_.rnn;
}

int ProjectSession::load(const QString &file, bool writing)
{
    prepare();
    file_ = file;
    if (!QFileInfo::exists(file))
        return dataError(ctx_, QStringLiteral("no such project: ") + file);
    // A command that only reads does not wait for a writer (the program may hold the project
    // open for hours); it reads the file as it is and never saves.
    if (!writing)
        project_->readOnly = !project_->lockFile(file, 0);
    else if (int rc = lock(file))
        return rc;
    if (!doLoadProject(*project_, file))
        return ExitData;
    // --rnn, or the current taxpayer, names the store whatever the project's own requisites say.
    if (project_->storeKey != storeKey())
        project_->useStoreOf(storeKey());
    return ExitOk;
}

void ProjectSession::create(const QString &file)
{
    prepare();
    file_ = file;
    lock(file);
    project_->useStoreOf(storeKey());
    project_->open = true;
}

int ProjectSession::save()
{
    if (noSave_)
        return ExitOk;
    if (project_->incomplete && out_.isEmpty() && !force_)
        return dataError(ctx_, QStringLiteral("the project was loaded with forms left out; saving it over ") + file_ +
                                   QStringLiteral(" would lose them (use --out P2, or --force)"));
    const QString target = out_.isEmpty() ? file_ : out_;
    return doSaveProject(*project_, target) ? ExitOk : ExitData;
}

int ProjectSession::findDeclaration(const Catalogue &cat, const QString &spec)
{
    const qsizetype colon = spec.indexOf(QLatin1Char(':'));
    bool ok = false;
    const int n = spec.left(colon < 0 ? spec.size() : colon).toInt(&ok);
    if (!ok)
        return -1;
    if (colon >= 0) {
        bool okV = false;
        const int v = spec.mid(colon + 1).toInt(&okV);
        return okV ? cat.declarationIndex(n, v) : -1;
    }
    int best = -1;
    for (size_t i = 0; i < cat.declarations().size(); ++i)
        if (cat.declarations()[i].number == n &&
            (best < 0 ||
             normalVersion(cat.declarations()[i].version) > normalVersion(cat.declarations()[size_t(best)].version)))
            best = int(i);
    return best;
}

} // namespace formia::cli
