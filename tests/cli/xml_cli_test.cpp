// formia-cli project xml on the demo project: the exit code says whether every form with a
// template was written, and the document GUID must be a GUID.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

int run(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(FORMIA_DIST "/formia-cli"), args);
    return p.waitForFinished(120000) ? p.exitCode() : -1;
}

TEST(XmlCli, ExitCodeTellsWhetherTheFilesWereWritten)
{
    const QStringList projects = QDir(QStringLiteral(FORMIA_DIST "/Save")).entryList({QStringLiteral("*.tax6")});
    if (!QFileInfo(QStringLiteral(FORMIA_DIST "/formia-cli")).isExecutable() || projects.isEmpty())
        GTEST_SKIP() << "needs the program folder with its demo project";
    const QString project = QStringLiteral(FORMIA_DIST "/Save/") + projects.front();
    QTemporaryDir tmp;
    const auto xml = [&](const QString &out, const QStringList &more = {}) {
        return run(QStringList{QStringLiteral("project"), QStringLiteral("xml"), project, QStringLiteral("--dialect"),
                               QStringLiteral("sono"), QStringLiteral("--out"), out} +
                   more);
    };
    EXPECT_EQ(xml(tmp.filePath(QStringLiteral("ok"))), 0);
    EXPECT_FALSE(QDir(tmp.filePath(QStringLiteral("ok"))).entryList(QDir::Files).isEmpty());
    // A folder that cannot be made: nothing written, exit 2.
    const QString blocker = tmp.filePath(QStringLiteral("file"));
    QFile(blocker).open(QIODevice::WriteOnly);
    EXPECT_EQ(xml(blocker + QStringLiteral("/out")), 2);
    // A quote in the GUID would make the document refused: only a GUID is taken.
    EXPECT_EQ(xml(tmp.filePath(QStringLiteral("g")), {QStringLiteral("--guid"), QStringLiteral("{ab\"c}")}), 1);
    EXPECT_EQ(xml(tmp.filePath(QStringLiteral("g")),
                  {QStringLiteral("--guid"), QStringLiteral("{11111111-2222-3333-4444-555555555555}")}),
              0);
}

} // namespace
