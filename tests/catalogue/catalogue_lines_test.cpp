// Record lines of the catalogue files and of the field definition files.
#include "catalogue/catalogue.h"
#include "catalogue/catalogue_lines.h"
#include "catalogue/field_def.h"

#include <gtest/gtest.h>

using namespace formia;

TEST(CatalogueLines, DeclarationLineWithTwoLineInfo)
{
    // The line has eleven bar-separated columns; column 4 (16777215) reads as 0xFFFFFF and column
    // 5 (12632256) as 0xC0C0C0. The '@' in column 9 becomes CR LF in info, and writing turns it
    // back to '@', so the written line matches the input exactly.
    const Declaration d = parseDeclarationLine(
        QStringLiteral("1|100|0|16777215|12632256|3|0|ФНО 100|Первая строка@Вторая строка|0|2015"));
    EXPECT_EQ(d.groupNumber, 1);
    EXPECT_EQ(d.number, 100);
    EXPECT_EQ(d.lightColour, 0xFFFFFFu);
    EXPECT_EQ(d.selectionColour, 0xC0C0C0u);
    EXPECT_EQ(d.appendixCount, 3);
    EXPECT_EQ(d.info, QStringLiteral("Первая строка\r\nВторая строка"));
    EXPECT_EQ(d.version, 2015);
    EXPECT_EQ(declarationLine(d),
              QStringLiteral("1|100|0|16777215|12632256|3|0|ФНО 100|Первая строка@Вторая строка|0|2015"));

    // Unparsable numbers and a short line take the defaults.
    const Declaration s = parseDeclarationLine(QStringLiteral("x|200|?|zz"));
    // "x|200|?|zz" gives: "x" reads as group 0, and 200 is kept. "?" reads as dark colour 0, and
    // "zz" falls back to light colour 0xFFFFFF. The absent columns take the defaults: selection
    // colour 0xC0C0C0, an empty name and version 0.
    EXPECT_EQ(s.groupNumber, 0);
    EXPECT_EQ(s.number, 200);
    EXPECT_EQ(s.darkColour, 0u);
    EXPECT_EQ(s.lightColour, 0xFFFFFFu);
    EXPECT_EQ(s.selectionColour, 0xC0C0C0u);
    EXPECT_TRUE(s.name.isEmpty());
    EXPECT_EQ(s.version, 0);
}

TEST(CatalogueLines, AppendixLinesColumn4AndInvertedColumn11)
{
    // Each case pairs a column 4 text with the two table line counts it should give and the text
    // written back for them.
    struct {
        const char *column4;
        int first, second;
        const char *written;
    } cases[] = {{"10/20", 10, 20, "10/20"}, {"10", 10, 10, "10"}, {"10/10", 10, 10, "10"},
                 {"7/", 7, 7, "7"},          {"", 0, 0, "0"},      {"x/5", 0, 5, "0/5"}};
    // Column 4 holds "first/second". An empty or missing second number copies the first ("7/"
    // gives 7 and 7). A non-number reads as 0 ("x/5" gives 0 and 5). On writing, equal counts
    // collapse to one number ("10/10" becomes "10"), so an empty column comes back as "0".
    for (const auto &c : cases) {
        const Appendix p = parseAppendixLine(QStringLiteral("1|2|0|") + QString::fromUtf8(c.column4));
        EXPECT_EQ(p.tableLines, c.first) << c.column4;
        EXPECT_EQ(p.tableLinesNext, c.second) << c.column4;
        // section(…, 3, 3) is the fourth column, counted from 0.
        EXPECT_EQ(appendixLine(p).section(QLatin1Char('|'), 3, 3), QString::fromUtf8(c.written)) << c.column4;
    }

    Appendix p;
    p.enableColumnDy = false;
    // Column 11 is inverted: a false enableColumnDy is written as "+", and a true one leaves the
    // column empty.
    EXPECT_EQ(appendixLine(p).section(QLatin1Char('|'), 10, 10), QStringLiteral("+"));
    EXPECT_EQ(appendixLine(p).count(QLatin1Char('|')), 23); // 24 columns
    // Reading the "+" back gives false again, so the inversion holds both ways.
    EXPECT_FALSE(parseAppendixLine(appendixLine(p)).enableColumnDy);
    p.enableColumnDy = true;
    EXPECT_EQ(appendixLine(p).section(QLatin1Char('|'), 10, 10), QString());
    // A short line: a missing column 11 means the distance is free.
    EXPECT_TRUE(parseAppendixLine(QStringLiteral("3|1")).enableColumnDy);
}

TEST(CatalogueLines, FullRecordsRoundTrip)
{
    Appendix p;
    p.appendix = 2;
    p.pageCount = 3;
    p.orientation = 1;
    p.tableLines = 12;
    p.tableLinesNext = 30;
    p.printLineSpacing = QStringLiteral("8,5/9/");
    p.fitColumns = true;
    p.name = QStringLiteral("Приложение\r\nк декларации");
    p.checkIf = QStringLiteral("100.02.001A>0/");
    p.checkElse = QStringLiteral("Ошибка\r\nв строке/");
    p.formId = QStringLiteral("form_100_02");
    p.notReady = true;
    p.sourceForm = QStringLiteral("100.01");
    p.notTableForm = true;
    const QString pl = appendixLine(p);
    // Writing, reading and writing again gives the same text, so every field set above survives
    // the round trip. That includes the CR LF inside name and checkElse and the trailing slashes
    // of the list columns.
    EXPECT_EQ(appendixLine(parseAppendixLine(pl)), pl);

    AdditionalForm d;
    d.appendix = 2;
    d.lineList = QStringLiteral("005/006");
    d.enableColumnDy = true;
    d.tableLines = 20;
    d.firstLineNo = 5;
    d.checkElse = QStringLiteral("a\r\nb");
    d.pageIds = QStringLiteral("p1/p2/");
    d.monthLineNo = QStringLiteral("001");
    d.titledAsAppendix = true;
    const QString dl = additionalFormLine(d);
    // The same round trip for an additional form, whose line has 22 columns.
    EXPECT_EQ(dl.count(QLatin1Char('|')), 21); // 22 columns
    EXPECT_EQ(additionalFormLine(parseAdditionalFormLine(dl)), dl);
    // Column 5 is true for any text, column 9 only for "+".
    EXPECT_TRUE(parseAdditionalFormLine(QStringLiteral("1|1|0|001|x|0|0||y")).enableColumnDy);
    EXPECT_FALSE(parseAdditionalFormLine(QStringLiteral("1|1|0|001|x|0|0||y")).fitColumns);

    DeclarationGroup g{7, QStringLiteral(" Налоговые | заявления "), QStringLiteral("a@b\r\nc")};
    // For the group, the name is trimmed and its bar is dropped, which leaves two spaces in the
    // middle. In the info, the existing '@' is dropped and CR LF then becomes '@': "a@b\r\nc" is
    // written as "ab@c".
    EXPECT_EQ(groupLine(g), QStringLiteral("7|Налоговые  заявления|ab@c"));
}

TEST(CatalogueLines, ItemInfoKeepsBars)
{
    int pril = -1;
    // Column 1 goes out through the pointer as the appendix. Everything after the fourth bar is
    // kept as info, bars included, so "Сумма | без НДС" stays whole; only its '@' turns into CR
    // LF.
    const Item p = parseItemLine(QStringLiteral("3|005/006|001|Доход|Сумма | без НДС@вторая"), &pril);
    EXPECT_EQ(pril, 3);
    EXPECT_EQ(p.ownerKey, QStringLiteral("005/006"));
    EXPECT_EQ(p.lineNo, QStringLiteral("001"));
    EXPECT_EQ(p.info, QStringLiteral("Сумма | без НДС\r\nвторая"));
    EXPECT_EQ(itemLine(pril, p), QStringLiteral("3|005/006|001|Доход|Сумма | без НДС@вторая"));
    // A column 1 that is not a number sets the appendix to 0.
    parseItemLine(QStringLiteral("x"), &pril);
    EXPECT_EQ(pril, 0);
}

TEST(CatalogueLines, LineBreaksOfAnyKindStayInsideTheRecord)
{
    // CR LF, a lone LF and a lone CR each become one '@', so "a\r\nb\nc\rd" is written as four
    // '@'-joined parts.
    EXPECT_EQ(oneLineText(QStringLiteral("a\r\nb\nc\rd")), QStringLiteral("a@b@c@d"));
    Item p;
    p.info = QStringLiteral("one\ntwo");
    // The item writer flattens line breaks in the info too, so a lone LF cannot split a record
    // into two lines.
    EXPECT_FALSE(itemLine(0, p).contains(QLatin1Char('\n')));
}

TEST(FieldLines, Encodings)
{
    FieldDef f;
    f.page = 1;
    f.lineNo = QStringLiteral("001");
    f.letter = QStringLiteral("A");
    f.label = QStringLiteral("Первая|@ строка\r\nвторая");
    f.fieldKind = FieldKind::Number;
    f.length = 15;
    f.decimals = 2;
    f.groupDigits = true;
    f.paperX = 12.5;
    f.paperY = 0;
    f.formula = QStringLiteral("  100.00.002A+1 ");
    f.predefined = QStringLiteral("x\r\ny");
    f.st = 70000;
    f.xmlTags = QStringLiteral("field_#");
    f.referenceBinding = QStringLiteral("01/2");
    const QString line = fieldDefLine(FormKind::Page, 3, f);
    const QStringList cols = line.split(QLatin1Char('|'));
    // The written line has 35 columns. Column 0 is the appendix slot passed in (3), not a field of
    // the definition.
    ASSERT_EQ(cols.size(), 35);
    EXPECT_EQ(cols[0], QStringLiteral("3"));
    // The label loses its bar and its '@', and CR LF becomes '@', so "Первая|@ строка\r\nвторая"
    // is written as "Первая строка@вторая".
    EXPECT_EQ(cols[5], QStringLiteral("Первая строка@вторая"));
    EXPECT_EQ(cols[13], QStringLiteral("+"));
    // Paper coordinates are written with two decimals and a decimal comma: 12.5 becomes "12,50"
    // and 0 becomes "0,00".
    EXPECT_EQ(cols[17], QStringLiteral("12,50"));
    EXPECT_EQ(cols[18], QStringLiteral("0,00"));
    // The formula is written with its surrounding spaces trimmed.
    EXPECT_EQ(cols[22], QStringLiteral("100.00.002A+1"));
    EXPECT_EQ(cols[27], QStringLiteral("x@y"));

    // The parser takes the line without its slot column, so mid(2) skips "3|". Writing the parsed
    // definition again reproduces the line, including st at 70000.
    const FieldDef r = parseFieldDef(QStringView(line).mid(2));
    EXPECT_DOUBLE_EQ(r.paperX, 12.5);
    EXPECT_EQ(r.label, QStringLiteral("Первая строка\r\nвторая"));
    EXPECT_EQ(r.predefined, QStringLiteral("x\r\ny"));
    EXPECT_EQ(r.st, 70000);
    EXPECT_EQ(fieldDefLine(FormKind::Page, 3, r), line);

    // Kind 0 writes no key; kind 1 does.
    f.lineKey = QStringLiteral("005/006");
    // With FormKind::Page, the key column stays empty even though lineKey is set;
    // FormKind::Additional writes it.
    EXPECT_EQ(fieldDefLine(FormKind::Page, 3, f).section(QLatin1Char('|'), 1, 1), QString());
    EXPECT_EQ(fieldDefLine(FormKind::Additional, 3, f).section(QLatin1Char('|'), 1, 1), QStringLiteral("005/006"));
}

TEST(FieldLines, ReadingRules)
{
    struct {
        const char *text;
        double x;
    } reals[] = {{"12,50", 12.5}, {"12,5", 12.5}, {"12.5", 0}, {"abc", 0}, {"-3,25", -3.25}, {"", 0}};
    for (const auto &c : reals) {
        // The prefix places the text in the paperX column. Only a decimal comma is read, so "12.5"
        // with a point reads as 0, as do letters and an empty column.
        const FieldDef f = parseFieldDef(QStringLiteral("|1|||||||||||||||") + QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(f.paperX, c.x) << c.text;
    }
    // A short line: everything after the page takes its default.
    const FieldDef s = parseFieldDef(QStringLiteral("005|2"));
    EXPECT_EQ(s.lineKey, QStringLiteral("005"));
    EXPECT_EQ(s.page, 2);
    EXPECT_TRUE(s.lineNo.isEmpty());
    EXPECT_EQ(s.length, 0);
    EXPECT_FALSE(s.isColumn);
    // Cut lengths, yes only for "+", non-numbers as 0.
    const FieldDef c = parseFieldDef(QStringLiteral("|1|0012|a|t|1|2|NT|3|4|x|2|yes|LR|+"));
    EXPECT_EQ(c.lineNo, QStringLiteral("001"));
    EXPECT_EQ(c.fieldKind, FieldKind::Number);
    EXPECT_EQ(c.alignment, QStringLiteral("L"));
    EXPECT_EQ(c.length, 0);
    EXPECT_FALSE(c.groupDigits);
    EXPECT_TRUE(c.percent);
}

TEST(FieldLines, DefaultDefinitionsAreRecognised)
{
    // The default tail is 51 long.
    EXPECT_EQ(defaultFieldDefTail().size(), 51);
    FieldDef f;
    f.lineKey = QStringLiteral("005/006");
    f.page = 2;
    // A definition with only its key and page set counts as a default line. Setting any further
    // flag, here bold, makes it a real definition.
    EXPECT_TRUE(isDefaultFieldDefLine(fieldDefLine(FormKind::Additional, 4, f)));
    f.bold = true;
    EXPECT_FALSE(isDefaultFieldDefLine(fieldDefLine(FormKind::Additional, 4, f)));
}

TEST(FieldLines, CellIdentifiers)
{
    FieldDef f;
    f.lineNo = QStringLiteral("001");
    f.letter = QStringLiteral("A");
    // The identifier is built as number, two-digit appendix, line number, '_' and letter. With the
    // letter empty, the underscore still ends it.
    EXPECT_EQ(cellIdentifier(FormKind::Page, 100, 0, f), QStringLiteral("100.00.001_A"));
    f.letter.clear();
    EXPECT_EQ(cellIdentifier(FormKind::Page, 100, 0, f), QStringLiteral("100.00.001_"));
    f.lineNo.clear();
    f.tag = FieldTag::RequisiteRnn;
    f.page = 1;
    // With no line number and a tag set, the tag's text takes the line number's place.
    EXPECT_EQ(cellIdentifier(FormKind::Page, 100, 1, f), QStringLiteral("100.01.t801_1"));
    f.lineKey = QStringLiteral("005/006");
    f.lineNo = QStringLiteral("g");
    f.letter = QStringLiteral("C");
    // An additional form's identifier starts with 'd' and puts the line key before the line
    // number: "d100.02.005/006g_C".
    EXPECT_EQ(cellIdentifier(FormKind::Additional, 100, 2, f), QStringLiteral("d100.02.005/006g_C"));
}

TEST(CatalogueLookups, ExDefCountsFromOne)
{
    // The index counts from 1 over the '/'-separated list. A trailing empty element, an index past
    // the end and index 0 all give an empty string.
    EXPECT_EQ(Catalogue::listElementFromOne(QStringLiteral("5"), 1), QStringLiteral("5"));
    EXPECT_EQ(Catalogue::listElementFromOne(QStringLiteral("5/6/7"), 2), QStringLiteral("6"));
    EXPECT_EQ(Catalogue::listElementFromOne(QStringLiteral("5/6/7"), 3), QStringLiteral("7"));
    EXPECT_EQ(Catalogue::listElementFromOne(QStringLiteral("5/6/"), 3), QString());
    EXPECT_EQ(Catalogue::listElementFromOne(QStringLiteral("5/6"), 4), QString());
    EXPECT_EQ(Catalogue::listElementFromOne(QStringLiteral("5/6"), 0), QString());
}
