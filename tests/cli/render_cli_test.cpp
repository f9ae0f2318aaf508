// formia-cli project render on the demo project: a PDF that a reader renders and whose values
// are text, and PNG pictures of every page.
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Ran {
    int code = -1;
    QString out;
};

Ran run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    Ran r;
    if (!p.waitForFinished(120000))
        return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    return r;
}

TEST(RenderCli, DemoDeclarationToPdfAndPictures)
{
    const QString dist = QStringLiteral(FORMIA_DIST);
    const QString cli = dist + QStringLiteral("/formia-cli");
    const QStringList projects = QDir(dist + QStringLiteral("/Save")).entryList({QStringLiteral("*.tax6")});
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (!QFileInfo(cli).isExecutable() || projects.isEmpty() || pdftotext.isEmpty() || pdftoppm.isEmpty())
        GTEST_SKIP() << "needs the program folder with its demo project and poppler-utils";
    const QString project = dist + QStringLiteral("/Save/") + projects.front();
    QTemporaryDir tmp;

    const Ran got = run(cli, {QStringLiteral("project"), QStringLiteral("get"), project, QStringLiteral("910.00.001_"),
                              QStringLiteral("910.00.02_1")});
    ASSERT_EQ(got.code, 0) << qPrintable(got.out);
    QStringList values;
    for (const QString &line : got.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        values << line.section(QLatin1Char('\t'), -1);
    ASSERT_EQ(values.size(), 2);

    const QString pdf = tmp.filePath(QStringLiteral("910.pdf"));
    Ran r = run(cli, {QStringLiteral("project"), QStringLiteral("render"), project, QStringLiteral("910.00"),
                      QStringLiteral("--pages"), QStringLiteral("all"), QStringLiteral("--out"), pdf});
    ASSERT_EQ(r.code, 0) << qPrintable(r.out);
    EXPECT_EQ(r.out.trimmed(), pdf);
    r = run(pdftotext, {pdf, QStringLiteral("-")});
    ASSERT_EQ(r.code, 0);
    QString text = r.out;
    text.remove(QLatin1Char(' '));
    for (const QString &v : values) {
        if (!v.isEmpty()) {
            EXPECT_TRUE(text.contains(v)) << qPrintable(v) << "\n" << qPrintable(r.out);
        }
    }
    r = run(pdftoppm, {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"), pdf,
                       tmp.filePath(QStringLiteral("pg"))});
    EXPECT_EQ(r.code, 0);
    EXPECT_FALSE(QImage(tmp.filePath(QStringLiteral("pg-1.png"))).isNull());

    const QString dir = tmp.filePath(QStringLiteral("pages"));
    r = run(cli, {QStringLiteral("project"), QStringLiteral("render"), project, QStringLiteral("910.00"),
                  QStringLiteral("--pages"), QStringLiteral("all"), QStringLiteral("--dpi"), QStringLiteral("50"),
                  QStringLiteral("--out"), dir});
    ASSERT_EQ(r.code, 0) << qPrintable(r.out);
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/910.00-01-bw.png")));
    const QImage one(dir + QStringLiteral("/910.00-02-bw.png"));
    EXPECT_EQ(one.width(), 413); // 210 mm at 50 dpi

    // A page that does not exist is a usage error; a form that is not in the project a data error.
    r = run(cli, {QStringLiteral("project"), QStringLiteral("render"), project, QStringLiteral("910.00"),
                  QStringLiteral("--page"), QStringLiteral("9"), QStringLiteral("--out"),
                  tmp.filePath(QStringLiteral("x.png"))});
    EXPECT_EQ(r.code, 1);
    r = run(cli, {QStringLiteral("project"), QStringLiteral("render"), project, QStringLiteral("300.00"),
                  QStringLiteral("--page"), QStringLiteral("1"), QStringLiteral("--out"),
                  tmp.filePath(QStringLiteral("x.png"))});
    EXPECT_EQ(r.code, 2);
}

// The print job of formia-cli: into a PDF printer with copies, to GIF files, the forms marked
// printed; the image check lists what a copy of the program folder lacks.
TEST(RenderCli, PrintJobMarksPrintedAndImageCheck)
{
    const QString dist = QStringLiteral(FORMIA_DIST);
    const QStringList projects = QDir(dist + QStringLiteral("/Save")).entryList({QStringLiteral("*.tax6")});
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (!QFileInfo(dist + QStringLiteral("/formia-cli")).isExecutable() || projects.isEmpty() || pdfinfo.isEmpty())
        GTEST_SKIP() << "needs the program folder with its demo project and poppler-utils";
    QTemporaryDir tmp;
    // A program folder of our own: the test removes an image from it.
    const QString root = tmp.filePath(QStringLiteral("dist"));
    ASSERT_TRUE(formia::test::copyTree(dist, root));
    const QString cli = root + QStringLiteral("/formia-cli");
    const QString project = tmp.filePath(QStringLiteral("p.tax6"));
    ASSERT_TRUE(QFile::copy(dist + QStringLiteral("/Save/") + projects.front(), project));
    auto cmd = [&](QStringList args) {
        args.prepend(root);
        args.prepend(QStringLiteral("--root"));
        return run(cli, args);
    };

    const QString pdf = tmp.filePath(QStringLiteral("job.pdf"));
    Ran r = cmd({QStringLiteral("project"), QStringLiteral("print"), project, QStringLiteral("910.00"),
                 QStringLiteral("--copies"), QStringLiteral("2"), QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(r.code, 0) << qPrintable(r.out);
    EXPECT_EQ(r.out.trimmed(), pdf + QStringLiteral("\t4")); // two pages, twice
    EXPECT_TRUE(run(pdfinfo, {pdf}).out.contains(QStringLiteral("Pages:           4")));
    r = cmd({QStringLiteral("project"), QStringLiteral("forms"), project});
    EXPECT_TRUE(r.out.contains(QStringLiteral("910.00\t3\t"))) << qPrintable(r.out); // "Напечатана"

    r = cmd({QStringLiteral("project"), QStringLiteral("print"), project, QStringLiteral("910.00"),
             QStringLiteral("--page"), QStringLiteral("2"), QStringLiteral("--to-dir"),
             tmp.filePath(QStringLiteral("gif")), QStringLiteral("--no-save")});
    ASSERT_EQ(r.code, 0) << qPrintable(r.out);
    EXPECT_EQ(r.out.trimmed(), tmp.filePath(QStringLiteral("gif/910.00-02-bw.gif")));
    EXPECT_FALSE(QImage(r.out.trimmed()).isNull());
    r = cmd({QStringLiteral("project"), QStringLiteral("print"), project, QStringLiteral("910.00"),
             QStringLiteral("--copies"), QStringLiteral("0"), QStringLiteral("--pdf"), pdf});
    EXPECT_EQ(r.code, 1);

    r = cmd({QStringLiteral("project"), QStringLiteral("check-images"), project, QStringLiteral("910")});
    ASSERT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.isEmpty()) << qPrintable(r.out);
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("/Data/FImages/2026/910_2026/00-2.gif")));
    r = cmd({QStringLiteral("project"), QStringLiteral("check-images"), project, QStringLiteral("910")});
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("910.00\t"))) << qPrintable(r.out);
    EXPECT_TRUE(r.out.trimmed().endsWith(QStringLiteral("00-2.gif"))) << qPrintable(r.out);
}

} // namespace
