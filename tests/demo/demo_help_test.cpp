// The help page of the program folder against the program: every place the windows open is on
// the page, and every link of the page leads somewhere.
#include "platform/help_anchors.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

TEST(DemoHelp, EveryAnchorOfTheProgramIsOnThePageAndEveryLocalLinkResolves)
{
    const QString folder = QStringLiteral(FORMIA_DIST "/Help/");
    QFile page(folder + QStringLiteral("index.htm"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << "no help page in the program folder";
    const QString html = QString::fromUtf8(page.readAll());
    QSet<QString> names;
    // Collects every anchor name the page defines; for example, <a name="print"> adds "print".
    static const QRegularExpression nameRe(QStringLiteral("<a name=\"([^\"]+)\""));
    for (auto it = nameRe.globalMatch(html); it.hasNext();)
        names.insert(it.next().captured(1));
    // Each anchor the program opens must be among the names collected from the page.
    for (const std::string_view anchor : formia::help::kAll)
        EXPECT_TRUE(names.contains(QString::fromLatin1(anchor.data(), qsizetype(anchor.size())))) << anchor;

    static const QRegularExpression linkRe(QStringLiteral("(?:href|src)=\"([^\"]+)\""));
    int local = 0;
    for (auto it = linkRe.globalMatch(html); it.hasNext();) {
        const QString target = it.next().captured(1);
        // Links to the web are neither followed nor counted.
        if (target.startsWith(QLatin1String("http://")) || target.startsWith(QLatin1String("https://")))
            continue;
        ++local;
        // "page.htm#x" splits into file "page.htm" and fragment "x"; "#x" gives an empty file and
        // fragment "x".
        const QString file = target.section(QLatin1Char('#'), 0, 0);
        const QString fragment = target.section(QLatin1Char('#'), 1);
        if (!file.isEmpty()) {
            EXPECT_TRUE(QFile::exists(folder + file)) << target.toStdString();
        }
        // A fragment is checked only on links within this page; a fragment into another file is
        // not looked up.
        if (!fragment.isEmpty() && file.isEmpty()) {
            EXPECT_TRUE(names.contains(fragment)) << target.toStdString();
        }
    }
    // More than twenty local links must be found, so a truncated or empty page fails.
    EXPECT_GT(local, 20);
}
