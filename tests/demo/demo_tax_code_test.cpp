// The demo tax code against the demo data: every article or section that an explanation, the
// reference documents, the deadlines or the code itself link to exists, and each section holds only the
// headings its range in "Kodeks.ini" announces.
#include "reference/tax_code.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace formia;

namespace {

// An unreadable file gives an empty string, which the link check treats as a failure.
QString readUtf8(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// "статья 688", "статьи 12-1", "раздел 3" in a text, as links and explanations write them.
QStringList linkTexts(const QString &text)
{
    // Matches a word starting with "стать" or "раздел" in either case, or "ст.", then one space
    // and a number with an optional "-number" part. The whole match is kept for taxCodeLinkTarget.
    static const QRegularExpression link(QStringLiteral("(?:[Сс]тать[а-я]*|[Рр]аздел[а-я]*|ст\\.) \\d+(?:-\\d+)?"));
    QStringList out;
    for (auto it = link.globalMatch(text); it.hasNext();)
        out << it.next().captured();
    return out;
}

} // namespace

TEST(DemoTaxCode, EveryLinkOfTheDemoDataFindsItsArticleAndRangesMatchTheHeadings)
{
    const QString root = QStringLiteral(FORMIA_DIST);
    // GTEST_SKIP ends the whole test, so a year without Kodeks.ini also skips any year after it.
    for (int year : {2025, 2026}) {
        const QString dir = QStringLiteral("Data/NKodeks/%1/").arg(year);
        if (!QFile::exists(root + u'/' + dir + QStringLiteral("Kodeks.ini")))
            GTEST_SKIP() << "the demo tax code is not in the program folder";
        TaxCode code;
        code.load(root, dir);
        ASSERT_GE(code.sections().size(), 3u);
        EXPECT_TRUE(code.title().contains(QStringLiteral("демонстрационный")));

        QStringList sources;
        // Takes every Punkts.txt at any depth below the year's forms folder of the source tree.
        for (QDirIterator it(QStringLiteral(FORMIA_SOURCE "/data/forms/%1").arg(year), {QStringLiteral("Punkts.txt")},
                             QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();)
            sources << it.next();
        sources << QStringLiteral(FORMIA_SOURCE "/data/tables/11_INT.txt")
                << QStringLiteral(FORMIA_SOURCE "/data/deadlines/Sroks.txt");
        // The code's own documents are sources too, so its cross-references to other articles and
        // sections are checked as well.
        for (int i = 0; i < int(code.sections().size()); ++i)
            sources << code.documentPath(i);
        for (const ReferenceDocument &d : loadReferenceDocuments(root))
            sources << root + QStringLiteral("/Data/Docs/") + d.file;
        int links = 0;
        for (const QString &source : sources) {
            const QString text = readUtf8(source);
            ASSERT_FALSE(text.isEmpty()) << source.toStdString();
            for (const QString &t : linkTexts(text)) {
                // A section link only needs the section to exist. An article link must find a
                // section, and the heading findArticle returns must appear in that section's
                // document.
                const TaxCodeLink link = taxCodeLinkTarget(t);
                ++links;
                if (link.kind == TaxCodeLink::Kind::Section) {
                    EXPECT_GE(code.sectionIndex(link.target), 0) << year << " " << t.toStdString();
                    continue;
                }
                QString heading;
                const int s = code.findArticle(link.target, &heading);
                // ASSERT stops the test at the first article that no section holds.
                ASSERT_GE(s, 0) << year << " " << t.toStdString() << " in " << source.toStdString();
                EXPECT_TRUE(readUtf8(code.documentPath(s)).contains(heading)) << year << " " << heading.toStdString();
            }
        }
        // More than ten links over all sources must have been checked, so empty sources cannot
        // pass.
        EXPECT_GT(links, 10);

        // Each heading lies in the range of the section whose document holds it.
        static const QRegularExpression headingRe(QStringLiteral("Статья (\\d+(?:-\\d+)?)\\."));
        // The heading pattern takes "Статья 12-1." as article "12-1"; each such heading of section
        // i is checked.
        for (int i = 0; i < int(code.sections().size()); ++i)
            for (auto it = headingRe.globalMatch(readUtf8(code.documentPath(i))); it.hasNext();) {
                const QString article = it.next().captured(1);
                // Section i, whose document holds the heading, must be among the sections whose
                // range covers the article.
                const std::vector<int> holding = code.sectionsHolding(article);
                EXPECT_NE(std::find(holding.begin(), holding.end(), i), holding.end())
                    << year << " " << code.sections()[size_t(i)].number.toStdString() << " " << article.toStdString();
            }
    }
}
