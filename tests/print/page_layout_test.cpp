// Where the values of a page go: number cells, dates, wrapping, table rows, offsets.
#include "print/page_layout.h"
#include "print_fixture.h"

using namespace formia;
using formia::test::PrintFixture;
using formia::test::valueOf;

namespace {

// Each row gives a field length, its decimals, the input text, the expected cell characters and
// the expected marks, where '|' stands for a cell whose mark flag is set.
struct CellCase {
    int length, decimals;
    const char *text, *chars, *marks;
};

TEST(NumberCells, DecimalAndIntegerCells)
{
    // Digits fill the cells from the right, and group spaces and the comma are dropped. A minus
    // takes the first cell, so "-1234,50" in 10 cells gives "-   123450". Empty text and "0" both
    // leave every cell blank. Marks fall on the cell just before the two decimals and then on
    // every third cell to the left: length 10 marks cells 1, 4 and 7 counting from 0, and length 6
    // marks cells 3 and 0.
    const CellCase cases[] = {
        // The worked example: minus in cell 1, 1234 in cells 5-8, marks after 2, 5 and 8.
        {10, 2, "-1234,50", "-   123450", " |  |  |  "},
        {7, 2, "12,50", "   1250", " |  |  "},
        {7, 2, "1 234,50", " 123450", " |  |  "},
        {6, 2, "", "      ", "|  |  "},
        {6, 2, "0", "      ", "|  |  "},
        {7, 2, "-5,00", "-   500", " |  |  "},
    };
    for (const CellCase &c : cases) {
        const CellRun r = decimalCells(c.length, c.decimals, QString::fromUtf8(c.text));
        EXPECT_EQ(r.chars, QString::fromUtf8(c.chars)) << c.text;
        EXPECT_EQ(r.marks, QString::fromUtf8(c.marks)) << c.text;
    }
    // Integer cells keep a single mark at length − 4, on the cell just before the last three
    // digits: cell 2 of 6 and cell 0 of 4. The minus again sits in cell 0, with the digits
    // right-aligned.
    const CellCase ints[] = {
        {6, 0, "123456", "123456", "  |   "},
        {6, 0, "-1234", "- 1234", "  |   "},
        {6, 0, "42", "    42", "  |   "},
        {4, 0, "", "    ", "|   "},
    };
    for (const CellCase &c : ints) {
        const CellRun r = integerCells(c.length, QString::fromUtf8(c.text));
        EXPECT_EQ(r.chars, QString::fromUtf8(c.chars)) << c.text;
        EXPECT_EQ(r.marks, QString::fromUtf8(c.marks)) << c.text;
    }
}

TEST(NumberCells, DayNumbersAndShortDates)
{
    // A plain number is read as a day count and printed as a full date in 10 cells. A value with
    // any non-digit gives an empty string, and a 6-cell field keeps only the last two digits of
    // the year.
    EXPECT_EQ(dateCellText(QStringLiteral("45366"), 10), QStringLiteral("15.03.2024"));
    EXPECT_EQ(dateCellText(QStringLiteral("4536x"), 10), QString());
    EXPECT_EQ(dateCellText(QStringLiteral("15.03.2024"), 6), QStringLiteral("15.03.24"));
    // pageListNumber reads element n of a slash-separated list with decimal commas. A list without
    // slashes is element 0, and an index past the end gives 0.
    EXPECT_EQ(pageListNumber(QStringLiteral("8,5"), 0), 8.5);
    EXPECT_EQ(pageListNumber(QStringLiteral("1/2,5/"), 1), 2.5);
    EXPECT_EQ(pageListNumber(QStringLiteral("1/2,5/"), 5), 0.0);
}

// Concatenates the text of one field's Cell items in layout order, so a field's cells read as one
// string and its box items are skipped.
QString cellsText(const PageLayout &l, int field)
{
    QString s;
    for (const PageItem &it : l.items)
        if (it.field == field && it.kind == PageItem::Cell)
            s += it.text;
    return s;
}

// Walks the items in the same way as cellsText, giving '|' for each cell whose mark is set and a
// space otherwise, so the result lines up with the cell string.
QString cellMarks(const PageLayout &l, int field)
{
    QString s;
    for (const PageItem &it : l.items)
        if (it.field == field && it.kind == PageItem::Cell)
            s += it.mark ? QLatin1Char('|') : QLatin1Char(' ');
    return s;
}

using PageLayoutTest = PrintFixture;

TEST_F(PageLayoutTest, ValuesInCellsByTypeAndAlignment)
{
    add("N", 10, 20, 30, QStringLiteral("-1234,5")).alignment = QStringLiteral("R");
    // back() is the field add just appended, so this gives field 0 two decimals and "-1234,5" is
    // padded out to "123450".
    cat->fieldDefs(FormKind::Page, 100, 1).back().decimals = 2;
    add("N", 6, 20, 40, QStringLiteral("-1234")).alignment = QStringLiteral("R");
    add("N", 5, 20, 50, QStringLiteral("12,3")).alignment = QStringLiteral("L");
    add("D", 8, 20, 60, QStringLiteral("15.03.2024"));
    add("D", 6, 20, 70, QStringLiteral("15.03.2024"));
    add("T", 4, 20, 80, QStringLiteral("абвгд"));
    add("C", 1, 20, 90, QStringLiteral("-1"));
    add("C", 1, 30, 90, QString());
    add("N", 5, 20, 100, QStringLiteral("0")).alignment = QStringLiteral("R");
    cat->fieldDefs(FormKind::Page, 100, 1).back().decimals = 2;
    const PageLayout l = layOutPage(context, req, settings);
    EXPECT_TRUE(l.hasCoordinates);
    EXPECT_EQ(cellsText(l, 0), QStringLiteral("-   123450"));
    EXPECT_EQ(cellMarks(l, 0), QStringLiteral(" |  |  |  "));
    EXPECT_EQ(cellsText(l, 1), QStringLiteral("- 1234"));
    EXPECT_EQ(cellsText(l, 2), QStringLiteral("123  ")); // commas removed, padded on the right
    EXPECT_EQ(cellsText(l, 3), QStringLiteral("15032024"));
    EXPECT_EQ(cellMarks(l, 3), QStringLiteral(" | |    ")); // 1 5 | 0 3 | 2 0 2 4
    EXPECT_EQ(cellsText(l, 4), QStringLiteral("150324"));
    // Text is upper-cased and cut to the field's four cells, so the fifth letter is lost.
    EXPECT_EQ(cellsText(l, 5), QStringLiteral("АБВГ"));
    // A check field prints X for "-1" and one blank cell when its value is empty.
    EXPECT_EQ(cellsText(l, 6), QStringLiteral("X"));
    EXPECT_EQ(cellsText(l, 7), QStringLiteral(" "));
    EXPECT_EQ(cellsText(l, 8), QStringLiteral("     ")); // zero prints nothing
    // Cells advance by the step from БумX; blank mode has no margins.
    for (const PageItem &it : l.items)
        if (it.field == 0) {
            EXPECT_DOUBLE_EQ(it.rect.top(), 30);
            EXPECT_DOUBLE_EQ(it.rect.width(), 4);
        }
    // items[1] is field 0's second cell: 20 + 5 = 25, while each cell is only 4 wide.
    EXPECT_DOUBLE_EQ(l.items[1].rect.left(), 25);
}

TEST_F(PageLayoutTest, WrappingPiecesMoveByCellsAndMillimetres)
{
    FieldDef &f = add("T", 7, 20, 30, QStringLiteral("ABCDEFG"));
    f.wrapSpec = QStringLiteral("3/2/6/2/0/4");
    const PageLayout l = layOutPage(context, req, settings);
    ASSERT_EQ(cellsText(l, 0), QStringLiteral("ABCDEFG"));
    // Traced from the expected points: three cells on row 30 at x 20, 25 and 30, then two on row
    // 36 and two on row 40. Each of those pairs starts at x 30 and steps 5 mm.
    const QPointF expected[] = {{20, 30}, {25, 30}, {30, 30}, {30, 36}, {35, 36}, {30, 40}, {35, 40}};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(l.items[i].rect.topLeft(), expected[i]) << i;
}

TEST_F(PageLayoutTest, TableRowsTotalsAndNumbering)
{
    // Sheet 2 of a column with totals: total first, then lines 4-6 at the row spacing.
    FieldDef &sum = add("N", 3, 50, 100);
    sum.alignment = QStringLiteral("L");
    sum.isColumn = sum.perSheet = sum.hasTotal = true;
    valueOf(context, sum).values = {QStringLiteral("99"), "1", "2", "3", "4", "5", "6"};
    FieldDef &no = add("N", 2, 10, 100);
    no.label = QStringLiteral("№");
    no.alignment = QStringLiteral("L");
    no.isColumn = no.perSheet = true;
    valueOf(context, no).values = {QStringLiteral("5")};
    req.sheet = 2;
    PageLayout l = layOutPage(context, req, settings);
    EXPECT_EQ(cellsText(l, 0), QStringLiteral("99 4  5  6  "));
    QList<double> ys;
    for (const PageItem &it : l.items)
        if (it.field == 0 && !ys.contains(it.rect.top()))
            ys << it.rect.top();
    // The total row sits at y 100, and each table line falls 8 mm lower than the one before.
    EXPECT_EQ(ys, (QList<double>{100, 108, 116, 124}));
    // Lines are numbered up to the count of used lines (5): 04, 05, then empty.
    EXPECT_EQ(cellsText(l, 1), QStringLiteral("0405  "));

    cat->fieldDefs(FormKind::Page, 100, 1)[0].st = 3; // no total on later sheets
    l = layOutPage(context, req, settings);
    EXPECT_EQ(cellsText(l, 0), QStringLiteral("   4  5  6  "));
}

TEST_F(PageLayoutTest, OffsetsMarginsAndPagesWithoutCoordinates)
{
    add("N", 1, 20, 30, QStringLiteral("7"));
    // Offsets are slash lists indexed by page: 20 + 1.5 = 21.5 and 30 − 2 = 28.
    pril().copyDx = QStringLiteral("0/1,5/");
    pril().copyDy = QStringLiteral("0/-2/");
    pril().blankDx = QStringLiteral("10/");
    pril().blankDy = QStringLiteral("12/");
    PageLayout l = layOutPage(context, req, settings);
    EXPECT_EQ(l.items.at(0).rect.topLeft(), QPointF(21.5, 28)); // data offset of page 1 = element 1

    // Outside blank mode the copy offsets no longer show: x = 20 + 10 + 1 = 31 and y = 30 + 12 +
    // 0.5 = 42.5. These come from the margin lists' first element and the paper offset.
    req.blankMode = false;
    settings.portraitDX = 1;
    settings.portraitDY = 0.5;
    l = layOutPage(context, req, settings);
    EXPECT_EQ(l.items.at(0).rect.topLeft(), QPointF(31, 42.5)); // margins of page 1 and the paper offset

    // Page 2 has no fields, so its layout reports no coordinates and holds no items.
    req.page = 2;
    l = layOutPage(context, req, settings);
    EXPECT_FALSE(l.hasCoordinates);
    EXPECT_TRUE(l.items.empty());
    req.page = 1;
    // A field at paper position 0,0 also counts as having no coordinates.
    cat->fieldDefs(FormKind::Page, 100, 1).front().paperX = 0;
    cat->fieldDefs(FormKind::Page, 100, 1).front().paperY = 0;
    EXPECT_FALSE(layOutPage(context, req, settings).hasCoordinates);
}

TEST_F(PageLayoutTest, BoxesAndPrePrintedValues)
{
    FieldDef &name = add("T", 20, 20, 30, QStringLiteral("Иванов"));
    // printInCells false turns the field into a single box item whose width is paperLength.
    name.printInCells = false;
    name.paperLength = 50;
    FieldDef &sum = add("N", 12, 100, 30, QStringLiteral("1234567,5"));
    sum.printInCells = false;
    sum.alignment = QStringLiteral("R");
    sum.decimals = 2;
    // The predefined field's three cells bring the count to five: two boxes plus three cells.
    add("N", 3, 20, 40, QStringLiteral("5")).predefined = QStringLiteral("5");
    PageLayout l = layOutPage(context, req, settings);
    ASSERT_EQ(l.items.size(), 5u);
    EXPECT_EQ(l.items[0].kind, PageItem::Box);
    EXPECT_EQ(l.items[0].text, QStringLiteral("ИВАНОВ"));
    // The box starts 1 mm right of the field's x and is 5 mm high. The right-aligned box shows the
    // same 1 mm on its right edge, 100 + 1.
    EXPECT_EQ(l.items[0].rect, QRectF(21, 30, 50, 5));
    EXPECT_TRUE(l.items[1].rightAlign);
    EXPECT_TRUE(l.items[1].group);
    EXPECT_EQ(l.items[1].text.trimmed(), QStringLiteral("1234567,50"));
    EXPECT_DOUBLE_EQ(l.items[1].rect.right(), 101);
    req.toPrinter = true; // a paper blank already carries the pre-printed value
    req.blankMode = false;
    l = layOutPage(context, req, settings);
    // Only the two boxes remain once the predefined field is left out.
    EXPECT_EQ(l.items.size(), 2u);
}

} // namespace

#include "print/print_adjustments.h"

namespace {

TEST(PrintAdjustments, OffsetsAndMarginsKeepEveryPage)
{
    // The step is 0.5 by default, 5 with the first flag and 0.1 with both.
    EXPECT_EQ(offsetStep(false, false), 0.5);
    EXPECT_EQ(offsetStep(true, false), 5.0);
    EXPECT_EQ(offsetStep(true, true), 0.1);
    // shiftPageOffset adds the delta to the given page's element of a slash list and writes
    // decimal commas. An empty list gets an empty element 0, a later page appends an element, and
    // a result of zero is written as 0.
    EXPECT_EQ(shiftPageOffset(QString(), 1, 0.5), QStringLiteral("/0,5/"));
    EXPECT_EQ(shiftPageOffset(QStringLiteral("/0,5/"), 1, -0.1), QStringLiteral("/0,4/"));
    EXPECT_EQ(shiftPageOffset(QStringLiteral("/0,5/"), 2, -5), QStringLiteral("/0,5/-5/"));
    EXPECT_EQ(shiftPageOffset(QStringLiteral("/0,5/"), 1, -0.5), QStringLiteral("/0/"));
    // The margins of the last page survive the round trip.
    const QString list = pageMarginsList({10, 12.5, 7});
    EXPECT_EQ(list, QStringLiteral("10/12,5/7/"));
    // pageMargins pads with 0 for pages past the end of the list.
    EXPECT_EQ(pageMargins(list, 4), (std::vector<double>{10, 12.5, 7, 0}));
}

TEST(PrintAdjustments, OffsetBoxesOfTheDialog)
{
    // A negative offset lands in the left or up box and a positive one in the right or down box,
    // each as a positive value.
    const OffsetBoxes b = offsetBoxesOf(-1.5, 2);
    EXPECT_EQ(b.left, 1.5);
    EXPECT_EQ(b.right, 0);
    EXPECT_EQ(b.up, 0);
    EXPECT_EQ(b.down, 2);
    const struct {
        double current, box, opposite;
        bool negative;
        double offset;
    } leaving[] = {
        {0, 2, 0, false, 2},         // "Правее" 2
        {0, 2, 0, true, -2},         // "Левее" 2
        {-1.5, 0, 1.5, false, -1.5}, // clearing "Правее" while "Левее" holds a value keeps it
        {1.5, 0, 0, true, 0},        // both boxes 0: no offset
        {1.5, 3, 1.5, true, -3},     // the box left last wins
    };
    // Each row gives the current offset, the box just left, the opposite box and whether the box
    // just left is the negative one.
    for (const auto &c : leaving)
        EXPECT_EQ(offsetFromBox(c.current, c.box, c.opposite, c.negative), c.offset) << c.box << " " << c.opposite;
    const struct {
        char16_t typed;
        bool minus;
        char16_t becomes;
    } keys[] = {{u'7', false, u'7'}, {u'.', false, u','}, {u'/', false, u','}, {u'б', false, u','}, {u'Ю', false, u','},
                {u'?', false, u','}, {u'-', false, 0},    {u'-', true, u'-'},  {u'a', true, 0},     {u' ', false, 0}};
    // Digits pass unchanged, and the listed punctuation and letters become the decimal comma. A
    // minus is kept only when allowed, and any other key gives the null character.
    for (const auto &k : keys)
        EXPECT_EQ(printBoxKey(QChar(k.typed), k.minus), QChar(k.becomes)) << int(k.typed);
    // Values are written with two decimals and a comma, so 12.345 becomes 12,35. Empty text reads
    // as 0.
    EXPECT_EQ(millimetreText(0), QStringLiteral("0,00"));
    EXPECT_EQ(millimetreText(12.345), QStringLiteral("12,35"));
    EXPECT_EQ(millimetreValue(QStringLiteral("12,5")), 12.5);
    EXPECT_EQ(millimetreValue(QString()), 0);
}

using AdjustmentRecords = PrintFixture;

// The offsets and margins belong to the form's record and are written with its list.
TEST_F(AdjustmentRecords, EditedListsAreSavedWithTheAppendixList)
{
    // The catalogue holds appendix 1 of form 100 but no appendix 7.
    FormAdjustments a = adjustmentsOf(*cat, 100, 1, {});
    ASSERT_TRUE(a.found());
    EXPECT_FALSE(adjustmentsOf(*cat, 100, 7, {}).found());
    *a.copyDX = shiftPageOffset(*a.copyDX, 2, -0.5);
    *a.blankDY = pageMarginsList({10, 12.5});
    ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/Data/Forms/2015/100_2015")));
    ASSERT_TRUE(saveAdjustments(*cat, 100, 2015, {}));
    // The edits go through the record's pointers; clearing and reloading the appendices shows they
    // come back from the saved file.
    cat->appendices(100).clear();
    ASSERT_TRUE(cat->loadAppendices(100, 2015));
    ASSERT_EQ(cat->appendices(100).size(), 1u);
    // Shifting an empty list at page 2 by −0.5 yields two empty elements before -0,5.
    EXPECT_EQ(cat->appendices(100)[0].copyDx, QStringLiteral("//-0,5/"));
    EXPECT_EQ(pageMargins(cat->appendices(100)[0].blankDy, 2), (std::vector<double>{10, 12.5}));
}

using MonthLayout = PrintFixture;

// Additional forms kept by month print the month's part of the stored total.
TEST_F(MonthLayout, TotalOfTheSheetsMonth)
{
    AdditionalForm d;
    d.appendix = 1;
    d.pageCount = 1;
    d.lineList = QStringLiteral("001/");
    d.tableLines = 2;
    d.firstLineNo = 2;
    d.printLineSpacing = QStringLiteral("7/");
    d.monthLineNo = QStringLiteral("01");
    cat->additionalForms(100).push_back(d);
    auto &fields = cat->fieldDefs(FormKind::Additional, 100, 1);
    FieldDef month;
    month.lineKey = QStringLiteral("001");
    month.page = 1;
    month.lineNo = QStringLiteral("01");
    fields.push_back(month);
    // Check fields A, B and C follow the month line field, each holding one empty value per sheet
    // slot, 0 to 2.
    for (const char *bs : {"A", "B", "C"}) {
        FieldDef c = month;
        c.letter = QString::fromLatin1(bs);
        c.fieldKind = FieldKind::Check;
        c.perSheet = true;
        fields.push_back(c);
        valueOf(context, fields.back()).values = {QString(), QString(), QString()};
    }
    valueOf(context, fields[2]).values[2] = QStringLiteral("-1"); // sheet 2 is the second month
    FieldDef sum;
    sum.lineKey = QStringLiteral("001");
    sum.page = 1;
    sum.fieldKind = FieldKind::Number;
    sum.alignment = QStringLiteral("L");
    sum.printInCells = true;
    sum.length = 2;
    sum.paperX = 10;
    sum.paperY = 50;
    sum.isColumn = sum.perSheet = sum.hasTotal = true;
    const QStringList sums = {QStringLiteral("10|20|30"), "1", "2", "3", "4"};
    fields.push_back(sum);
    valueOf(context, fields.back()).values = sums;
    FieldDef other = sum; // a field of another line key is not drawn
    other.lineKey = QStringLiteral("002");
    fields.push_back(other);
    valueOf(context, fields.back()).values = sums;
    req.lineKey = QStringLiteral("001");
    req.sheet = 2;
    const PageLayout l = layOutPage(context, req, settings);
    QString text;
    for (const PageItem &it : l.items)
        text += it.text;
    EXPECT_EQ(text, QStringLiteral("203 4 "));
}

} // namespace
