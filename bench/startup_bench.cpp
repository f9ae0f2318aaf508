// Warm start of the program: from launching Formia to its main window shown on the X server,
// on a copy of the program folder whose user has chosen the year and has a current taxpayer
// (no question on the way). The figure is the wall time per start (manual time).
// Run under an X server: source tools/start_xvfb.sh; build/bench/startup_bench
#include "settings/config.h"
#include "support/files.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

using namespace formia;

namespace {

// True once a viewable top-level window whose name contains `title` is on the screen.
bool windowShown(const QString &title)
{
    QProcess p;
    p.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    if (!p.waitForFinished(5000))
        return false;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpression line(QStringLiteral("^\\s*(0x[0-9a-f]+) \"([^\"]*)\""), QRegularExpression::MultilineOption);
    for (auto m = line.globalMatch(out); m.hasNext();) {
        const auto match = m.next();
        if (!match.captured(2).contains(title))
            continue;
        QProcess info;
        info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), match.captured(1)});
        if (info.waitForFinished(5000) && info.readAllStandardOutput().contains("IsViewable"))
            return true;
    }
    return false;
}

struct Folder {
    QTemporaryDir root;
    QString program = root.filePath(QStringLiteral("Formia"));
    bool ready = false;

    Folder()
    {
        if (!test::copyTree(QStringLiteral(FORMIA_DIST), program))
            return;
        const QString settings = program + QStringLiteral("/Data/Nalog.ini");
        Config config = defaultConfig({program + u'/', root.filePath(QStringLiteral("docs/")), QDate(2026, 1, 1)});
        config.taxYear = 2026;
        ready = saveConfigFile(settings, config);
    }
};

void BM_LaunchToMainWindow(benchmark::State &state)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("needs an X server (source tools/start_xvfb.sh)");
        return;
    }
    static Folder folder;
    if (!folder.ready) {
        state.SkipWithError("the program folder could not be prepared");
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), folder.root.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.root.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (auto _ : state) {
        QProcess formia;
        formia.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        formia.start(folder.program + QStringLiteral("/Formia"), {});
        bool shown = false;
        while (!shown && clock.elapsed() < 30000 && formia.state() != QProcess::NotRunning) {
            shown = windowShown(QStringLiteral("Formia 25"));
            if (!shown)
                QThread::msleep(10);
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        ::kill(pid_t(formia.processId()), SIGTERM);
        if (!formia.waitForFinished(15000))
            formia.kill();
        formia.waitForFinished(5000);
        if (!shown) {
            state.SkipWithError("the main window did not appear");
            return;
        }
    }
}
BENCHMARK(BM_LaunchToMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
