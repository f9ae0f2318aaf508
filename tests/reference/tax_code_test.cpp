// The tax code as the viewer reads it, on a small code of the test: sections 01 (articles 1-50),
// 02 (51-120), 03 in chapter form (3-24 … 3-30) and 05.
#include "reference/tax_code.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace formia;

namespace {

// Makes the parent folder (every path part but the last) and then writes the text as UTF-8. A
// failed ASSERT_TRUE returns only from this helper, so SetUp still goes on to load the code.
void write(const QString &path, const QString &text)
{
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

// Each test gets a fresh temporary folder holding a small code under Data/NKodeks/2025/, and a
// TaxCode loaded from it in SetUp.
class TaxCodeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The trailing slash is needed because the file names are appended directly to this
        // string.
        const QString dir = tmp.path() + QStringLiteral("/Data/NKodeks/2025/");
        // The first line is the title, and each later line is number|first|last|name with CRLF
        // endings. The line without bars must be dropped, which the section count in the first
        // test checks. Section 03 gives its bounds in chapter form.
        write(dir + QStringLiteral("Kodeks.ini"), QStringLiteral("Налоговый кодекс (демонстрационный отрывок)\r\n"
                                                                 "01|1|50|Общие положения\r\n"
                                                                 "02|51|120|Налоговое обязательство\r\n"
                                                                 "03|3-24|3-30|Глава третья\r\n"
                                                                 "кривая строка\r\n"
                                                                 "05|300|320|Налог на добавленную стоимость\r\n"));
        // The bold word appears only in 01. The search test uses it to show that tags are dropped
        // and that a search started at 02 does not go back to 01.
        write(dir + QStringLiteral("01.htm"), QStringLiteral("<p class=h>Статья 1.</p><p>Только в первом: "
                                                             "<b>редкое</b> слово.</p><p class=h>Статья 12.</p>"
                                                             "<p class=h>Статья 12-1.</p>"));
        // The quote marks are written as entities, so a search for «16» only matches if entities
        // are decoded.
        write(dir + QStringLiteral("02.htm"),
              QStringLiteral("<p class=h>Статья 57.</p><p>Ставка &laquo;16&raquo; %</p>"));
        write(dir + QStringLiteral("03.htm"), QStringLiteral("<p class=h>Статья 3-26.</p>"));
        // &amp; must decode to & for the mixed-case search to match. The italic word has no space
        // after its closing tag.
        write(dir + QStringLiteral("05.htm"), QStringLiteral("<p class=h>Статья 300.</p><p>Зачёт НДС &amp; "
                                                             "возврат</p><p>Слово <i>внутри</i>разметки</p>"));
        // The root folder and the relative data folder are passed separately.
        code.load(tmp.path(), QStringLiteral("Data/NKodeks/2025/"));
    }

    QTemporaryDir tmp;
    TaxCode code;
};

} // namespace

TEST_F(TaxCodeFixture, SectionsArticlesAndFindingAHeading)
{
    EXPECT_EQ(code.title(), QStringLiteral("Налоговый кодекс (демонстрационный отрывок)"));
    ASSERT_EQ(code.sections().size(), 4u); // the malformed line is skipped
    // A chapter-form section expands to each number from 24 to 30, and every name keeps its 3-
    // prefix.
    EXPECT_EQ(taxCodeArticles(code.sections()[2]),
              (QStringList{"3-24", "3-25", "3-26", "3-27", "3-28", "3-29", "3-30"}));
    // The plain range 1–50 is inclusive and gives 50 names.
    EXPECT_EQ(taxCodeArticles(code.sections()[0]).size(), 50);
    const struct {
        const char *article;
        const char *section; // empty: none
        const char *heading;
    } cases[] = {
        {"57", "02", "Статья 57."},     {"007", "01", "Статья 7."},
        {"12-1", "01", "Статья 12-1."}, {"3-26", "03", "Статья 3-26."}, // chapter form: compared by chapter and number
        {"3-31", "01", "Статья 3-31."}, // not in chapter 3: its key 3 lies in 01, shown without the heading   {"200", "", "Статья 200."}, {"abc", "", "Статья 0."},
    };
    for (const auto &c : cases) {
        QString heading;
        // Returns an index into sections(), or a negative value for none. The heading is written
        // through the pointer, and "007" yields "Статья 7.", so leading zeros are dropped.
        const int i = code.findArticle(QString::fromUtf8(c.article), &heading);
        // A negative index maps to an empty string, to match the empty section column.
        EXPECT_EQ(i < 0 ? QString() : code.sections()[size_t(i)].number, QString::fromUtf8(c.section)) << c.article;
        EXPECT_EQ(heading, QString::fromUtf8(c.heading)) << c.article;
    }
}

TEST_F(TaxCodeFixture, NextAndPreviousArticleRunAcrossSections)
{
    int section = -1;
    QString article;
    // 50 is the last article of 01, so the next one is the first of the following section: section
    // 1, article 51.
    ASSERT_TRUE(code.adjacentArticle(0, QStringLiteral("50"), true, &section, &article));
    EXPECT_EQ(section, 1);
    EXPECT_EQ(article, QStringLiteral("51"));
    ASSERT_TRUE(code.adjacentArticle(1, QStringLiteral("51"), false, &section, &article));
    EXPECT_EQ(section, 0);
    EXPECT_EQ(article, QStringLiteral("50"));
    // An article that is not in the section's list steps forward to the section's first article.
    ASSERT_TRUE(code.adjacentArticle(0, QStringLiteral("not listed"), true, &section, &article));
    EXPECT_EQ(article, QStringLiteral("1"));
    // There is nothing before article 1 of the first section, and nothing after 320 of the last
    // section (index 3).
    EXPECT_FALSE(code.adjacentArticle(0, QStringLiteral("1"), false, &section, &article));
    EXPECT_FALSE(code.adjacentArticle(3, QStringLiteral("320"), true, &section, &article));
}

TEST_F(TaxCodeFixture, SearchGoesOnlyForwardThroughThePlainText)
{
    // Returns the index of the first section, from the given one onward, whose plain text contains
    // the query ignoring case. It returns -1 when none does.
    EXPECT_EQ(code.searchFrom(1, QStringLiteral("зачёт ндс & ВОЗВРАТ")), 3); // only in 05, entities decoded
    EXPECT_EQ(code.searchFrom(1, QStringLiteral("редкое")), -1);             // only in 01, before 02
    EXPECT_EQ(code.searchFrom(0, QStringLiteral("редкое слово")), 0);        // tags dropped
    EXPECT_EQ(code.searchFrom(1, QStringLiteral("class")), -1);              // markup is not text
    EXPECT_EQ(code.searchFrom(1, QStringLiteral("«16»")), 1);
}

// Parses the visible link text into a kind and a target. A section number is padded to two digits
// ("3" gives "03"). A three-digit hyphen part is dropped ("12-100" gives "12"), while a two-digit
// one is kept. Text after the number is ignored, and a bare word gives None.
TEST(TaxCodeLinks, TheVisibleTextNamesTheTarget)
{
    const struct {
        const char *text;
        TaxCodeLink::Kind kind;
        const char *target;
    } cases[] = {
        {"статьи 12-1", TaxCodeLink::Kind::Article, "12-1"},      {"статья 12", TaxCodeLink::Kind::Article, "12"},
        {"раздел 3", TaxCodeLink::Kind::Section, "03"},           {"Раздел 12", TaxCodeLink::Kind::Section, "12"},
        {"статьи 12-100", TaxCodeLink::Kind::Article, "12"},      {"статьи 12-10", TaxCodeLink::Kind::Article, "12-10"},
        {"статья 57, пункт 2", TaxCodeLink::Kind::Article, "57"}, {"статья", TaxCodeLink::Kind::None, ""},
    };
    for (const auto &c : cases) {
        const TaxCodeLink link = taxCodeLinkTarget(QString::fromUtf8(c.text));
        EXPECT_EQ(link.kind, c.kind) << c.text;
        EXPECT_EQ(link.target, QString::fromUtf8(c.target)) << c.text;
    }
}

TEST(TaxCodeHistory, BackAndForwardExchangeStatesAndKeepTen)
{
    TaxCodeHistory h;
    const auto state = [](const char *section) { return TaxCodeHistory::State{QString::fromLatin1(section), {}, 0}; };
    // 03 then 05 chosen: 03 was recorded when 05 came.
    h.append(true, state("03"));
    TaxCodeHistory::State target;
    // Going back hands over the last recorded state and moves the current one (05) onto the
    // forward list. Entries are listed as section|…|number.
    ASSERT_TRUE(h.goBack(0, state("05"), &target));
    EXPECT_EQ(target.section, QStringLiteral("03"));
    EXPECT_EQ(h.forwardList(), QStringList{QStringLiteral("05||0")});
    EXPECT_TRUE(h.backList().isEmpty());
    ASSERT_TRUE(h.goForward(0, state("03"), &target));
    EXPECT_EQ(target.section, QStringLiteral("05"));
    EXPECT_EQ(h.backList(), QStringList{QStringLiteral("03||0")});

    // An entry already listed leaves the list and nothing is added; the 11th drops the oldest.
    h.append(true, state("03"));
    EXPECT_TRUE(h.backList().isEmpty());
    // Eleven appends leave ten entries, newest first. "01" is the one dropped, so "02||2" is last.
    for (int i = 1; i <= 11; ++i)
        h.append(true, TaxCodeHistory::State{QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), {}, i});
    EXPECT_EQ(h.backList().size(), 10);
    EXPECT_EQ(h.backList().first(), QStringLiteral("11||11"));
    EXPECT_EQ(h.backList().last(), QStringLiteral("02||2"));
    // An empty state is also recorded as an entry, and the list stays capped at ten.
    h.append(true, TaxCodeHistory::State{});
    EXPECT_EQ(h.backList().size(), 10);
}
