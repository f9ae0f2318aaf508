// The field editor's grid: cell texts, the rules of Enter, row operations, saving into the
// page's own positions, and the column commands.
#include "authoring/field_grid.h"
#include "catalogue/catalogue.h"
#include "catalogue/codec.h"
#include "catalogue/codec_key.h"
#include "common/messages.h"
#include "support/files.h"
#include "support/qt_print.h"
#include "support/records.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace formia;
using namespace formia::test;

namespace {

// Builds a field definition on the given page with fixed coordinates (label X 10, input X 120,
// paper Y 30). This makes the grid texts predictable, for example "120" in the input X cell and
// "30,00" in the paper Y cell. The key defaults to empty, which is what page-kind definitions use.
FieldDef at(int page, const char *lineNo, const char *key = "")
{
    FieldDef f = makeField(lineNo, "A", "N");
    // The page member is a 16-bit integer, so the int argument is narrowed explicitly.
    f.page = static_cast<std::int16_t>(page);
    f.lineKey = QString::fromUtf8(key);
    f.labelX = 10;
    f.inputX = 120;
    f.paperY = 30;
    return f;
}

// Every definition of a kind as the writer writes it: what a save may and may not touch.
QStringList allLines(const Catalogue &c, FormKind kind, int n)
{
    QStringList out;
    // Walks every appendix slot, not just the one being edited, so a save that touches another
    // appendix's list also shows up as a difference.
    for (int a = 0; a < kAppendixSlots; ++a)
        for (const FieldDef &f : c.fieldDefs(kind, n, a))
            out << fieldDefLine(kind, a, f);
    return out;
}

// Each test gets a fresh catalogue in a temporary folder for declaration 100 of 2015. It has one
// page-kind definition in appendix 0, five in appendix 1 (pages 1, 2, 2, 2, 3) and four
// additional-form definitions in appendix 1.
class FieldGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Key material and codec seed are fixed before anything is written, so files written
        // during the test are repeatable.
        setKeyMaterial(defaultKeyMaterial());
        setCodecSeed(7);
        root = dir.path();
        // The year folder must exist before a save can create the form folder beneath it; the
        // failed-write test relies on blocking exactly that form folder.
        QDir(root).mkpath(QStringLiteral("Data/Forms/2015"));
        cat.setRoot(root);
        cat.setTaxYear(2015);
        cat.declarations() = {makeDeclaration(100, 2015)};
        cat.appendices(100) = {makeAppendix(0, 1), makeAppendix(1, 3)};
        AdditionalForm dop;
        dop.appendix = 1;
        dop.pageCount = 2;
        dop.lineList = QStringLiteral("005/006");
        cat.additionalForms(100) = {dop};
        cat.fieldDefs(FormKind::Page, 100, 0) = {at(1, "001")};
        // Page 1, then page 2 (three rows), then page 3 of appendix 1.
        cat.fieldDefs(FormKind::Page, 100, 1) = {at(1, "001"), at(2, "010"), at(2, "011"), at(2, "012"), at(3, "020")};
        // Position 0 has the key "005" and positions 1 to 3 have "005/006" (two on page 1, one on
        // page 2). This lets the fill and save tests tell an exact key match from a partial one.
        cat.fieldDefs(FormKind::Additional, 100, 1) = {at(1, "g", "005"), at(1, "g", "005/006"), at(1, "g", "005/006"),
                                                       at(2, "g", "005/006")};
    }

    // The temporary folder and everything under it is removed when the fixture is destroyed.
    QTemporaryDir dir;
    QString root;
    Catalogue cat;
    RecordingMessages rec;
    // Routes shown messages into rec for the test's lifetime; it is declared after rec, so it is
    // destroyed first and never outlives the recorder it points to.
    ScopedMessages scope{&rec};
};

} // namespace

TEST_F(FieldGridTest, CellTextsAndTheirRoundTrip)
{
    FieldDef f = at(1, "001");
    // A label with a CR/LF pair checks that line breaks survive the trip through a cell text and
    // back.
    f.label = QStringLiteral("Две\r\nстроки");
    f.paperX = 12.5;
    f.groupDigits = true;
    f.decimals = 0;
    f.tag = FieldTag::Year;
    const QStringList t = fieldRowTexts(f);
    // There is exactly one text per grid column; the indexes below rely on this.
    ASSERT_EQ(t.size(), kGridColumns);
    // Fractional coordinates are shown with two decimals and a comma separator: 12.5 becomes
    // "12,50".
    EXPECT_EQ(t[ColPaperX], QStringLiteral("12,50"));
    EXPECT_EQ(t[ColPaperY], QStringLiteral("30,00"));
    EXPECT_EQ(t[ColGroupDigits], QStringLiteral("+"));
    EXPECT_EQ(t[9], QString());                   // "Дроб" 0 is empty
    EXPECT_EQ(t[13], QStringLiteral("2"));        // TAG
    EXPECT_EQ(t[ColLabelY], QStringLiteral("0")); // "М.Y" 0 is "0"
    FieldDef back = at(1, "001");
    // Texts are applied onto a fresh definition and compared through the writer's line, so every
    // member the writer writes must survive the round trip.
    applyFieldRowTexts(t, back);
    EXPECT_EQ(fieldDefLine(FormKind::Page, 1, back), fieldDefLine(FormKind::Page, 1, f));

    // Saving cuts, upper-cases and reads what does not parse as 0.
    QStringList typed = t;
    // Worked cases follow. "0012" keeps its first three characters, "001". Cyrillic "аб" is
    // upper-cased to "АБ". Kind "nx" reads as Number and alignment "rl" keeps "R". "abc" is read
    // as length 0. A dot decimal "7.5" is accepted as well as a comma.
    typed[ColLineNo] = QStringLiteral("0012");
    typed[ColLetter] = QStringLiteral("аб");
    typed[ColKind] = QStringLiteral("nx");
    typed[ColAlignment] = QStringLiteral("rl");
    typed[ColLength] = QStringLiteral("abc");
    typed[ColPaperX] = QStringLiteral("7.5");
    applyFieldRowTexts(typed, back);
    EXPECT_EQ(back.lineNo, QStringLiteral("001"));
    EXPECT_EQ(back.letter, QStringLiteral("АБ"));
    EXPECT_EQ(back.fieldKind, FieldKind::Number);
    EXPECT_EQ(back.alignment, QStringLiteral("R"));
    EXPECT_EQ(back.length, 0);
    EXPECT_DOUBLE_EQ(back.paperX, 7.5);
}

TEST_F(FieldGridTest, FillTakesThePageRunAndKey)
{
    // The arguments are the catalogue, the definition kind, declaration 100, year 2015 and
    // appendix 1.
    FieldGrid g(cat, FormKind::Page, 100, 2015, 1);
    // Page 2 of appendix 1 is list positions 1 to 3, so firstPosition() is 1 and row 2 is "012".
    // The page count 3 follows the highest page in the list.
    g.fill(2);
    EXPECT_EQ(g.firstPosition(), 1);
    ASSERT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.text(2, ColLineNo), QStringLiteral("012"));
    EXPECT_EQ(g.pageCount(), 3);

    // Additional forms: the exact key, not one that merely contains it.
    FieldGrid d(cat, FormKind::Additional, 100, 2015, 1, QStringLiteral("005/006"));
    // Page 1 for the key "005/006" is positions 1 and 2; position 0, keyed "005", is left out, so
    // firstPosition() is 1.
    d.fill(1);
    EXPECT_EQ(d.firstPosition(), 1);
    EXPECT_EQ(d.rowCount(), 2);
    EXPECT_EQ(d.pageCount(), 2);
}

TEST_F(FieldGridTest, EnterRules)
{
    // For each case, the column, the raw text placed first, the text entered with Enter, and the
    // cell text expected afterwards.
    struct Case {
        int col;
        const char *before;
        const char *typed;
        const char *after;
    } cases[] = {
        {ColInputX, "120", "+5", "125"},       {ColInputX, "120", "-20", "100"},
        {ColPaperY, "30,00", "-0,5", "29,50"}, {ColPaperY, "30,00", "+1.25", "31,25"},
        {ColInputX, "120", "+x", "120"}, // an amount that does not parse does nothing
        {ColInputX, "120", "5", "5"},          {ColInputX, "120", "-", "-"}, // one character is a plain text
        {ColLabel, "abc", "+5", "+5"},                                       // texts are never amounts
        {ColFormula, "", "-1", "-1"},          {9, "", "+2", "2"},           // "Дроб" empty counts as 0
        {ColGroupDigits, "", " ", "+"},                                      // a blank in a yes/no column
        {ColColumnDy, "", " ", "+"},           {ColLabel, "", " ", " "},
    };
    for (const Case &c : cases) {
        // A fresh grid for each case keeps one case's edit from leaking into the next.
        FieldGrid g(cat, FormKind::Page, 100, 2015, 1);
        g.fill(2);
        // setText places text without the Enter rules; enterText is what applies them.
        ASSERT_TRUE(g.setText(0, c.col, QString::fromUtf8(c.before)));
        ASSERT_TRUE(g.enterText(0, c.col, QString::fromUtf8(c.typed)));
        EXPECT_EQ(g.text(0, c.col), QString::fromUtf8(c.after)) << c.col << " " << c.typed;
    }
}

TEST_F(FieldGridTest, SeparatorsAreRefusedEverywhere)
{
    FieldGrid g(cat, FormKind::Page, 100, 2015, 1);
    g.fill(2);
    // Each refused text is tried through all three entry paths: Enter, which also fills in a
    // reason, column fill and find-and-replace.
    for (const char *bad : {"a|b", "x@y"}) {
        QString why;
        EXPECT_FALSE(g.enterText(0, ColLabel, QString::fromUtf8(bad), &why));
        EXPECT_FALSE(why.isEmpty());
        EXPECT_FALSE(g.fillColumn(ColXml, {0, 1}, QString::fromUtf8(bad)));
        EXPECT_TRUE(g.findReplace(ColLineNo, {}, QStringLiteral("01"), QString::fromUtf8(bad)).error);
    }
    // Refused input must not mark any row as changed.
    EXPECT_FALSE(g.anyChanged());
}

TEST_F(FieldGridTest, LabelCoordinatesAreCopiedToTheInput)
{
    struct Case {
        const char *input;
        const char *typed;
        const char *inputAfter;
    } cases[] = {
        {"12", "125", "125"},                      // fewer characters: copied
        {"300", "125", "300"}, {"0", "125", "0"},  // "0" is never overwritten
        {"", "7", "7"},        {"12", "+5", "12"}, // an amount moves the label only
    };
    for (const Case &c : cases) {
        FieldGrid g(cat, FormKind::Page, 100, 2015, 1);
        g.fill(2);
        // The input Y text is placed raw first so that only the Enter on label Y can change it.
        g.setText(0, ColInputY, QString::fromUtf8(c.input));
        g.enterText(0, ColLabelY, QString::fromUtf8(c.typed));
        EXPECT_EQ(g.text(0, ColInputY), QString::fromUtf8(c.inputAfter)) << c.input << " " << c.typed;
    }
}

TEST_F(FieldGridTest, AppendInsertClearAndTheRowBuffer)
{
    FieldGrid g(cat, FormKind::Page, 100, 2015, 1);
    g.fill(2);
    // Row 2 is the last of the three rows, so appendRow copies from it: these settings should
    // appear in the new row, while the label should not.
    g.setText(2, ColLength, QStringLiteral("9"));
    g.setText(2, ColAlignment, QStringLiteral("R"));
    g.setText(2, ColPrintInCells, QStringLiteral("+"));
    g.setText(2, ColLabel, QStringLiteral("не копируется"));
    g.appendRow();
    ASSERT_EQ(g.rowCount(), 4);
    // These columns are carried into the new row; the label and paper Y cells stay empty.
    for (int c : {ColLineNo, ColLabelX, ColKind, ColInputX, ColLength, ColGroupDigits, ColAlignment, ColPrintInCells})
        EXPECT_EQ(g.text(3, c), g.text(2, c)) << c;
    EXPECT_EQ(g.text(3, ColLabel), QString());
    EXPECT_EQ(g.text(3, ColPaperY), QString());

    // With one row there is nothing to copy from.
    FieldGrid one(cat, FormKind::Page, 100, 2015, 0);
    one.fill(1);
    one.appendRow();
    EXPECT_EQ(one.text(1, ColLineNo), QString());

    // A blank row goes in at index 1 and pushes "011" down to 2. The row appended earlier, now at
    // index 4, keeps its changed mark.
    g.insertRow(1);
    EXPECT_EQ(g.rowCount(), 5);
    EXPECT_EQ(g.text(1, ColLineNo), QString());
    EXPECT_EQ(g.text(2, ColLineNo), QStringLiteral("011"));
    EXPECT_TRUE(g.rowChanged(4));

    // Clearing row 0 from the kind column empties the kind and input X cells. The line number
    // "010" and label Y "0" stay.
    g.clearRow(0, ColKind);
    EXPECT_EQ(g.text(0, ColLineNo), QStringLiteral("010"));
    EXPECT_EQ(g.text(0, ColLabelY), QStringLiteral("0"));
    EXPECT_EQ(g.text(0, ColKind), QString());
    EXPECT_EQ(g.text(0, ColInputX), QString());

    // The buffer is shared by every grid and emptied by pasting; pasting adds rows at the end.
    FieldGrid other(cat, FormKind::Page, 100, 2015, 1);
    other.fill(3);
    // Rows 2 and 3 of g hold "011" and "012". The one-row grid of page 3 ("020") receives them
    // from row 0: "011" takes row 0 and "012" becomes a new row 1, giving two rows.
    g.copyRows({2, 3});
    EXPECT_TRUE(other.pasteRows(0));
    ASSERT_EQ(other.rowCount(), 2);
    EXPECT_EQ(other.text(0, ColLineNo), QStringLiteral("011"));
    EXPECT_TRUE(fieldRowBuffer().empty());
    // The buffer was emptied by the first paste, so a second paste has nothing to add and reports
    // false.
    EXPECT_FALSE(other.pasteRows(0));
}

TEST_F(FieldGridTest, SaveTouchesOnlyThePageRun)
{
    const QStringList additionalBefore = allLines(cat, FormKind::Additional, 100);
    QStringList pageBefore = allLines(cat, FormKind::Page, 100);
    FieldGrid g(cat, FormKind::Page, 100, 2015, 1);
    std::vector<std::pair<int, int>> moved;
    // Records each (position, shift) reported when definitions after the page run move in the
    // list.
    g.positionsMoved = [&](int p, int d) { moved.emplace_back(p, d); };
    g.fill(2);
    g.enterText(1, ColLabel, QStringLiteral("Новая метка"));
    g.appendRow();
    g.appendRow();
    g.enterText(4, ColLetter, QStringLiteral("б"));
    // Page 2 grew from three rows to five, so the page-3 definition at position 4 shifts by +2;
    // that is the single move reported.
    ASSERT_TRUE(g.save());
    EXPECT_FALSE(g.anyChanged());
    EXPECT_EQ(g.rowCount(), 5);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0], std::make_pair(4, 2));

    // The page run starts at position 1, so grid row k is list position k+1. Row 1's new label is
    // at 2, the appended rows at 4 and 5, and "020" at 6.
    const auto &l = cat.fieldDefs(FormKind::Page, 100, 1);
    ASSERT_EQ(l.size(), 7u);
    EXPECT_EQ(l[2].label, QStringLiteral("Новая метка"));
    EXPECT_EQ(l[4].page, 2);
    EXPECT_EQ(l[4].lineNo, QStringLiteral("012")); // copied from the row above
    EXPECT_EQ(l[5].letter, QStringLiteral("Б"));
    EXPECT_EQ(l[6].lineNo, QStringLiteral("020")); // the next page moved down, unchanged

    QStringList pageAfter = allLines(cat, FormKind::Page, 100);
    // allLines puts appendix 0's single line first, so list position k of appendix 1 is at index
    // k+1. Indices 5 and 6 are the new rows and index 3 the relabelled row. Once those are
    // dropped, every other line must be byte-identical.
    pageAfter.removeAt(5);
    pageAfter.removeAt(5);
    pageAfter.removeAt(3);
    pageBefore.removeAt(3);
    EXPECT_EQ(pageAfter, pageBefore);
    EXPECT_EQ(allLines(cat, FormKind::Additional, 100), additionalBefore);

    // What was written reads back the same.
    Catalogue back;
    back.setRoot(root);
    back.setTaxYear(2015);
    back.declarations() = cat.declarations();
    back.loadFieldDefs(100, 2015);
    EXPECT_EQ(allLines(back, FormKind::Page, 100), allLines(cat, FormKind::Page, 100));
}

TEST_F(FieldGridTest, AnEmptyPageGetsItsFirstRowsInPageOrder)
{
    // Erases positions 1 to 3, the whole of page 2, leaving "001" on page 1 and "020" on page 3.
    cat.fieldDefs(FormKind::Page, 100, 1)
        .erase(cat.fieldDefs(FormKind::Page, 100, 1).begin() + 1, cat.fieldDefs(FormKind::Page, 100, 1).begin() + 4);
    FieldGrid g(cat, FormKind::Page, 100, 2015, 1);
    g.fill(2);
    EXPECT_EQ(g.rowCount(), 0);
    // With no rows there is no row 0 to enter into, so Enter fails.
    EXPECT_FALSE(g.enterText(0, ColLabel, QStringLiteral("x")));
    g.appendRow();
    g.enterText(0, ColLineNo, QStringLiteral("015"));
    // The new row lands between pages 1 and 3, at position 1, and takes page 2 from the grid.
    ASSERT_TRUE(g.save());
    const auto &l = cat.fieldDefs(FormKind::Page, 100, 1);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[1].lineNo, QStringLiteral("015"));
    EXPECT_EQ(l[1].page, 2);
    EXPECT_EQ(g.firstPosition(), 1);

    // A new additional-form page keeps to its key.
    FieldGrid d(cat, FormKind::Additional, 100, 2015, 1, QStringLiteral("005"));
    d.fill(2);
    d.appendRow();
    d.enterText(0, ColLetter, QStringLiteral("Z"));
    ASSERT_TRUE(d.save());
    EXPECT_EQ(cat.fieldDefs(FormKind::Additional, 100, 1)[1].lineKey, QStringLiteral("005"));
    EXPECT_EQ(cat.fieldDefs(FormKind::Additional, 100, 1)[1].letter, QStringLiteral("Z"));
}

TEST_F(FieldGridTest, AFailedWriteKeepsTheRowsAndTheList)
{
    const QStringList before = allLines(cat, FormKind::Page, 100);
    // A file where the form folder should be: the folder cannot be made.
    ASSERT_TRUE(writeFile(root + QStringLiteral("/Data/Forms/2015/100_2015"), "x"));
    FieldGrid g(cat, FormKind::Page, 100, 2015, 1);
    g.fill(2);
    g.enterText(0, ColLabel, QStringLiteral("не потеряется"));
    g.appendRow();
    // After the failure the grid keeps its rows and changed marks, the catalogue list is
    // untouched, and a message is shown.
    EXPECT_FALSE(g.save());
    EXPECT_TRUE(g.rowChanged(0));
    EXPECT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.text(0, ColLabel), QStringLiteral("не потеряется"));
    EXPECT_EQ(allLines(cat, FormKind::Page, 100), before);
    EXPECT_FALSE(rec.shown.empty());
    // Once the folder can be made, the same rows are saved once.
    QFile::remove(root + QStringLiteral("/Data/Forms/2015/100_2015"));
    ASSERT_TRUE(g.save());
    // Five definitions plus the one appended row gives six, so the failed attempt left nothing
    // half-inserted.
    EXPECT_EQ(cat.fieldDefs(FormKind::Page, 100, 1).size(), 6u);
}

TEST_F(FieldGridTest, DeleteDefinitionClosesTheList)
{
    FieldGrid g(cat, FormKind::Page, 100, 2015, 1);
    std::vector<std::pair<int, int>> moved;
    g.positionsMoved = [&](int p, int d) { moved.emplace_back(p, d); };
    g.fill(2);
    g.enterText(0, ColLabel, QStringLiteral("x"));
    // deleteDefinition refuses while any row has unsaved edits.
    EXPECT_FALSE(g.deleteDefinition(1)); // not while a row is changed
    // Refilling re-reads the page from the catalogue and drops the edit, which allows the delete.
    g.fill(2);
    // Grid row 1 is list position 2 ("011"). After it is removed, "012" and "020" move up one
    // place; the callback reports position 2 with a shift of -1.
    ASSERT_TRUE(g.deleteDefinition(1));
    const auto &l = cat.fieldDefs(FormKind::Page, 100, 1);
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[2].lineNo, QStringLiteral("012"));
    EXPECT_EQ(l[3].lineNo, QStringLiteral("020"));
    EXPECT_EQ(g.rowCount(), 2);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0], std::make_pair(2, -1));
}

TEST_F(FieldGridTest, Coordinates)
{
    // Label X holds 5 in every row before the change and is watched as the input X column's paired
    // column.
    struct Case {
        int col;
        const char *amount;
        std::vector<int> rows;
        QStringList values; // of col for rows 0..2 before
        QStringList expected;
        QStringList pairExpected; // the paired column (holding 5 before) after
    } cases[] = {
        {ColInputX, "_2", {0, 1, 2}, {"10", "10", "10"}, {"12", "14", "16"}, {"5", "5", "5"}},
        {ColInputX, "3", {0, 2}, {"10", "0", "10"}, {"13", "0", "13"}, {"5", "5", "5"}},
        {ColInputX, "++3", {0, 1}, {"10", "10", "10"}, {"13", "13", "10"}, {"8", "8", "5"}},
        {ColInputX, "--3", {0}, {"10", "10", "10"}, {"7", "10", "10"}, {"2", "5", "5"}},
        {ColInputX, "_4", {1}, {"10", "10", "10"}, {"10", "14", "10"}, {"5", "9", "5"}},
        {ColInputX, "1,6", {0}, {"10", "10", "10"}, {"12", "10", "10"}, {"5", "5", "5"}}, // rounded
        {ColPaperY, "_0,5", {0, 1}, {"1,00", "1,00", "1,00"}, {"1,50", "2,00", "1,00"}, {}},
        {ColInputX, "0", {0}, {"10", "10", "10"}, {"10", "10", "10"}, {"5", "5", "5"}},
        {ColInputX, "x", {0}, {"10", "10", "10"}, {"10", "10", "10"}, {"5", "5", "5"}},
    };
    for (const Case &c : cases) {
        FieldGrid g(cat, FormKind::Page, 100, 2015, 1);
        g.fill(2);
        for (int r = 0; r < 3; ++r) {
            g.setText(r, c.col, c.values[r]);
            // Sets label X in every row so that changes to the paired column can be seen.
            g.setText(r, ColLabelX, QStringLiteral("5"));
        }
        g.changeCoordinates(c.col, c.rows, QString::fromUtf8(c.amount));
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(g.text(r, c.col), c.expected[r]) << c.amount << " row " << r;
            // The paper Y case has no expected pair, so only its own column is checked.
            if (!c.pairExpected.isEmpty()) {
                EXPECT_EQ(g.text(r, ColLabelX), c.pairExpected[r]) << c.amount << " pair row " << r;
            }
        }
    }
    FieldGrid g(cat, FormKind::Page, 100, 2015, 1);
    g.fill(2);
    // A text column has no coordinates to change, so the call is refused.
    EXPECT_FALSE(g.changeCoordinates(ColLabel, {0}, QStringLiteral("5")));
}

TEST_F(FieldGridTest, FindAndReplace)
{
    FieldGrid g(cat, FormKind::Page, 100, 2015, 1);
    g.fill(2);
    // The search text inside the replacement, or an empty one: nothing at all.
    for (auto [find, repl] : {std::pair{"001", "0012"}, std::pair{"", "x"}}) {
        const GridOutcome o = g.findReplace(ColLineNo, {}, QString::fromUtf8(find), QString::fromUtf8(repl));
        EXPECT_FALSE(o.done);
        EXPECT_TRUE(o.text.isEmpty());
    }
    g.setText(0, ColXml, QStringLiteral("a_a"));
    g.setText(2, ColXml, QStringLiteral("a"));
    // Row 0 "a_a" gives two replacements and row 2 "a" one, so three replacements in two rows.
    GridOutcome o = g.findReplace(ColXml, {0}, QStringLiteral("a"), QStringLiteral("b")); // one row: all rows
    EXPECT_TRUE(o.done);
    EXPECT_EQ(o.caption, QStringLiteral("Поиск и замена"));
    EXPECT_EQ(o.text, QStringLiteral("Произведено 3 замен в 2 строках."));
    EXPECT_EQ(g.text(0, ColXml), QStringLiteral("b_b"));
    // With two rows selected, only rows 0 and 1 are searched, so row 2 keeps "b".
    o = g.findReplace(ColXml, {0, 1}, QStringLiteral("b"), QStringLiteral("c")); // only the selection
    EXPECT_EQ(g.text(2, ColXml), QStringLiteral("b"));
    o = g.findReplace(ColXml, {}, QStringLiteral("zz"), QStringLiteral("y"));
    EXPECT_TRUE(o.error);
    EXPECT_EQ(o.text, QStringLiteral("Подстрока \"zz\" не найдена"));
}

TEST_F(FieldGridTest, FillAColumn)
{
    FieldGrid g(cat, FormKind::Page, 100, 2015, 1);
    g.fill(2);
    g.setText(0, ColInputY, QStringLiteral("5"));
    g.setText(2, ColInputY, QStringLiteral("5"));
    // "100 20" is a start and a step counted by row index: row 0 gets 100 and row 2 gets
    // 100+2*20=140. Row 1 holds 0 and keeps it.
    EXPECT_TRUE(g.fillColumn(ColInputY, {0, 1, 2}, QStringLiteral("100 20")));
    EXPECT_EQ(g.text(0, ColInputY), QStringLiteral("100"));
    EXPECT_EQ(g.text(1, ColInputY), QStringLiteral("0")); // zero cells stay
    EXPECT_EQ(g.text(2, ColInputY), QStringLiteral("140"));
    // A single selected row fills from there to the last row: row 1 gets 10 and row 2 gets 10.5.
    // Row 0 is untouched.
    EXPECT_TRUE(g.fillColumn(ColPaperY, {1}, QStringLiteral("10 0,5"))); // one row: to the end
    EXPECT_EQ(g.text(0, ColPaperY), QStringLiteral("30,00"));
    EXPECT_EQ(g.text(2, ColPaperY), QStringLiteral("10,50"));
    // In a text column the whole text goes into the selected rows only.
    EXPECT_TRUE(g.fillColumn(ColXml, {0, 2}, QStringLiteral("tag one")));
    EXPECT_EQ(g.text(0, ColXml), QStringLiteral("tag one"));
    EXPECT_EQ(g.text(1, ColXml), QString());
    // A number column needs both a start and a step, and the label column is refused.
    EXPECT_FALSE(g.fillColumn(ColInputY, {0}, QStringLiteral("100")));
    EXPECT_FALSE(g.fillColumn(ColLabel, {0}, QStringLiteral("1 1")));
}

TEST_F(FieldGridTest, NextBlockAndPaperMoves)
{
    Declaration d001 = makeDeclaration(1, 2015);
    cat.declarations().push_back(d001);
    cat.appendices(1) = {makeAppendix(0, 1)};
    std::vector<FieldDef> rows;
    rows.push_back(at(1, "g"));
    rows.back().label = QStringLiteral("Строка 09");
    for (int i = 0; i < 2; ++i)
        rows.push_back(at(1, "g"));
    // Six numbered rows with line numbers 005 to 010 (5+i padded to three digits), input Y 200,
    // paper Y 100. Label Y is 50 in all nine rows.
    for (int i = 0; i < 6; ++i) {
        FieldDef f = at(1, "");
        f.lineNo = QStringLiteral("%1").arg(5 + i, 3, 10, QLatin1Char('0'));
        f.inputY = 200;
        f.paperY = 100;
        rows.push_back(f);
    }
    for (auto &f : rows)
        f.labelY = 50;
    cat.fieldDefs(FormKind::Page, 1, 0) = rows;
    FieldGrid g(cat, FormKind::Page, 1, 2015, 0);
    g.fill(1);
    ASSERT_TRUE(g.nextBlockEnabled());
    // One step moves the line numbers and the label "Строка 09" to the next block. Row 2's label Y
    // goes from 50 to 70, row 3's stays 50, and row 8's input and paper Y move down.
    ASSERT_TRUE(g.nextBlock(false));
    EXPECT_EQ(g.text(0, ColLabel), QStringLiteral("Строка 10"));
    EXPECT_EQ(g.text(2, ColLabelY), QStringLiteral("70"));
    EXPECT_EQ(g.text(3, ColLabelY), QStringLiteral("50"));
    EXPECT_EQ(g.text(3, ColLineNo), QStringLiteral("006"));
    EXPECT_EQ(g.text(8, ColInputY), QStringLiteral("220"));
    EXPECT_EQ(g.text(8, ColPaperY), QStringLiteral("104,77"));
    EXPECT_FALSE(g.nextBlockEnabled()); // once until the next save
    ASSERT_TRUE(g.save());
    // Once saved, a step with true is allowed again and moves the same rows further.
    ASSERT_TRUE(g.nextBlock(true));
    EXPECT_EQ(g.text(8, ColPaperY), QStringLiteral("112,54"));
    EXPECT_EQ(g.text(8, ColInputY), QStringLiteral("247"));

    // Only declaration 001 has such blocks.
    FieldGrid other(cat, FormKind::Page, 100, 2015, 1);
    other.fill(2);
    EXPECT_FALSE(other.nextBlock(false));

    g.setText(0, ColPaperX, QStringLiteral("0,00"));
    g.setText(1, ColPaperX, QStringLiteral("10,00"));
    // Only non-zero paper X cells move: 0,00 stays, 10,00 becomes 10,20. A negative dy then takes
    // row 1's paper Y from 30,00 to 29,80.
    EXPECT_TRUE(g.movePaper({0, 1}, 0.2, 0));
    EXPECT_EQ(g.text(0, ColPaperX), QStringLiteral("0,00"));
    EXPECT_EQ(g.text(1, ColPaperX), QStringLiteral("10,20"));
    EXPECT_TRUE(g.movePaper({1}, 0, -0.2));
    EXPECT_EQ(g.text(1, ColPaperY), QStringLiteral("29,80"));
}

// Every page of the demo forms saved unchanged from the grid writes the same bytes as the
// catalogue's own writer.
TEST(FieldGridDemo, SavingEveryPageUnchangedWritesTheSameBytes)
{
    // Uses the distribution's real key material so that the copied files can be read.
    setKeyMaterial(loadKeyMaterial(QStringLiteral(FORMIA_DIST)));
    QTemporaryDir dir;
    const QString root = dir.path();
    // The data is copied so that the saves write into the temporary folder only.
    ASSERT_TRUE(copyTree(QStringLiteral(FORMIA_DIST "/Data"), root + QStringLiteral("/Data")));
    RecordingMessages rec;
    ScopedMessages scope(&rec);
    int pages = 0;
    for (const QString &yearName :
         QDir(root + QStringLiteral("/Data/Forms")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        Catalogue c;
        c.setRoot(root);
        c.loadYear(yearName.toInt());
        for (const Declaration &d : c.declarations()) {
            c.ensureLoaded(d.number, d.version);
            // Reads the written definition file for the kind: Fields.dat for pages, DFields.dat
            // for additional forms.
            auto fileBytes = [&](FormKind kind) {
                return readFile(c.fullPath(c.formFolder(d.number, d.version) + (kind == FormKind::Page
                                                                                    ? QStringLiteral("Fields.dat")
                                                                                    : QStringLiteral("DFields.dat"))));
            };
            for (FormKind kind : kFormKinds) {
                // The catalogue's own save at seed 11 gives the reference bytes; every grid save
                // below uses the same seed.
                setCodecSeed(11);
                ASSERT_TRUE(c.saveFieldDefs(kind, d.number, d.version));
                const QByteArray expected = fileBytes(kind);
                const QStringList linesBefore = allLines(c, kind, d.number);
                for (int a = 0; a < kAppendixSlots; ++a) {
                    // Page-kind definitions are filled with one empty key; additional forms get
                    // one grid per distinct key in the appendix.
                    QStringList keys{QString()};
                    if (kind == FormKind::Additional) {
                        keys.clear();
                        for (const FieldDef &f : c.fieldDefs(kind, d.number, a))
                            if (!keys.contains(f.lineKey))
                                keys << f.lineKey;
                    }
                    QList<int> pagesHere;
                    for (const FieldDef &f : c.fieldDefs(kind, d.number, a))
                        if (!pagesHere.contains(f.page))
                            pagesHere << f.page;
                    for (const QString &key : keys)
                        for (int p : pagesHere) {
                            FieldGrid g(c, kind, d.number, d.version, a, key);
                            g.fill(p);
                            // A key and page pair with no definitions has nothing to save.
                            if (g.rowCount() == 0)
                                continue;
                            setCodecSeed(11);
                            ASSERT_TRUE(g.save());
                            EXPECT_EQ(fileBytes(kind), expected) << d.number << " " << a << " page " << p;
                            ++pages;
                        }
                }
                // After all the grid saves, the definitions in memory still match those before.
                EXPECT_EQ(allLines(c, kind, d.number), linesBefore);
            }
        }
    }
    // Guards against a data set so small that the loop checks almost nothing.
    EXPECT_GT(pages, 5);
    EXPECT_TRUE(rec.shown.empty());
}
