#include "project/widgets/password_store.h"

#ifdef FORMIA_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>
#endif

namespace formia {

#ifdef FORMIA_HAVE_KEYCHAIN
namespace {

const QString kService = QStringLiteral("Formia XML signing");
// A secret store that does not answer must not hang the dialog.
constexpr int kTimeoutMs = 3000;

// Runs a job to its end or the time-out; false when it did not succeed.
bool finish(QKeychain::Job *job)
{
    // Only the secret store: never the plain-text fallback file of the library.
    job->setInsecureFallback(false);
    job->setAutoDelete(false);
    QEventLoop loop;
    bool done = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    const bool ok = done && job->error() == QKeychain::NoError;
    if (done)
        delete job;
    else {
        // It deletes itself when the store answers at last, and then tells nobody.
        QObject::disconnect(job, &QKeychain::Job::finished, nullptr, nullptr);
        job->setAutoDelete(true);
    }
    return ok;
}

} // namespace

QString readRememberedPassword(const QString &keyFile)
{
    auto *job = new QKeychain::ReadPasswordJob(kService);
    job->setKey(keyFile);
    QString password;
    QObject::connect(job, &QKeychain::Job::finished, job, [&password, job] {
        if (job->error() == QKeychain::NoError)
            password = job->textData();
    });
    finish(job);
    return password;
}

bool rememberPassword(const QString &keyFile, const QString &password)
{
    auto *job = new QKeychain::WritePasswordJob(kService);
    job->setKey(keyFile);
    job->setTextData(password);
    return finish(job);
}

void forgetPassword(const QString &keyFile)
{
    auto *job = new QKeychain::DeletePasswordJob(kService);
    job->setKey(keyFile);
    finish(job);
}
#else
QString readRememberedPassword(const QString &)
{
    return {};
}

bool rememberPassword(const QString &, const QString &)
{
    return false;
}

void forgetPassword(const QString &) {}
#endif

} // namespace formia
