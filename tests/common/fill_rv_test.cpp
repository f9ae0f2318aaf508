#include "common/fill_rv.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

using namespace formia;

TEST(fillRichView, PhrasesAreEmphasisedOnlyAtWordStartsAndOnce)
{
    EXPECT_EQ(markExplanationPhrases(QStringLiteral("Строка не заполняется.\r\nДалее")),
              QStringLiteral("Строка ~не заполняется~.@Далее"));
    EXPECT_EQ(markExplanationPhrases(QStringLiteral("за исключением")), QStringLiteral("~за исключением~"));
    // Already marked, or inside a word: unchanged.
    EXPECT_EQ(markExplanationPhrases(QStringLiteral("~не заполняется~")), QStringLiteral("~не заполняется~"));
    EXPECT_EQ(markExplanationPhrases(QStringLiteral("xне заполняется")), QStringLiteral("xне заполняется"));
    // The Latin B of "B случае" is the one marked; a Cyrillic В is ordinary text.
    EXPECT_EQ(markExplanationPhrases(QStringLiteral("B случае")), QStringLiteral("~B случае~"));
    EXPECT_EQ(markExplanationPhrases(QStringLiteral("В случае")), QStringLiteral("В случае"));
}

TEST(fillRichView, ParagraphsBoldAndEscaping)
{
    EXPECT_EQ(explanationHtml(QStringLiteral("Один@Два ~жирно~ <x> & y")),
              QStringLiteral("<p>Один</p><p>Два <b>жирно</b> &lt;x&gt; &amp; y</p>"));
    // An unclosed "~" makes the rest bold.
    EXPECT_EQ(explanationHtml(QStringLiteral("a ~b")), QStringLiteral("<p>a <b>b</b></p>"));
}

TEST(fillRichView, TaxCodeReferencesBecomeLinks)
{
    EXPECT_EQ(explanationHtml(QStringLiteral("см. статью 12.")),
              QStringLiteral("<p>см. <a href=\"formia-article:12\">статью 12</a>.</p>"));
    EXPECT_EQ(
        explanationHtml(QStringLiteral("Статьи 12 и 14")),
        QStringLiteral("<p><a href=\"formia-article:12\">Статьи 12</a> и <a href=\"formia-article:14\">14</a></p>"));
    EXPECT_EQ(explanationHtml(QStringLiteral("раздел 3")),
              QStringLiteral("<p><a href=\"formia-section:3\">раздел 3</a></p>"));
    // No digit after the blank, or the word is inside another word: plain.
    EXPECT_EQ(explanationHtml(QStringLiteral("статья закона")), QStringLiteral("<p>статья закона</p>"));
    EXPECT_EQ(explanationHtml(QStringLiteral("подраздел 3")), QStringLiteral("<p>подраздел 3</p>"));
    const RichViewLink a = parseRichViewLink(QStringLiteral("formia-article:12"));
    EXPECT_EQ(a.kind, RichViewLink::Article);
    EXPECT_EQ(a.number, 12);
    EXPECT_EQ(parseRichViewLink(QStringLiteral("formia-section:3")).kind, RichViewLink::Section);
}

TEST(fillRichView, FormReferencesExceptTheFormShown)
{
    const QString text = QStringLiteral("Из строки 100.01.001A. и 910.00");
    EXPECT_EQ(explanationHtml(text),
              QStringLiteral("<p>Из строки <a href=\"formia-form:100.01.001A\">100.01.001A</a>. и "
                             "<a href=\"formia-form:910.00\">910.00</a></p>"));
    // Shown from 100.01 its own reference is text.
    EXPECT_EQ(explanationHtml(text, 100, 1),
              QStringLiteral("<p>Из строки 100.01.001A. и <a href=\"formia-form:910.00\">910.00</a></p>"));
    // The cell part stops at characters outside "." to "9" and "A" to "Z".
    EXPECT_EQ(explanationHtml(QStringLiteral("100.01.001_A")),
              QStringLiteral("<p><a href=\"formia-form:100.01.001\">100.01.001</a>_A</p>"));
    // Form number 0 and digits inside a longer number are no references.
    EXPECT_EQ(explanationHtml(QStringLiteral("000.01 и 1234.56")), QStringLiteral("<p>000.01 и 1234.56</p>"));

    const RichViewLink f = parseRichViewLink(QStringLiteral("formia-form:100.01.001A"));
    EXPECT_EQ(f.kind, RichViewLink::Form);
    EXPECT_EQ(f.declaration, 100);
    EXPECT_EQ(f.appendix, 1);
    EXPECT_EQ(f.cell, QStringLiteral("001A"));
    EXPECT_EQ(parseRichViewLink(QStringLiteral("http://x")).kind, RichViewLink::None);
}
