// The cell menu's changes of a definition: properties, print coordinates, notes, list binding,
// and the earlier quarters of a cell; the carry period of a calculated value.
#include "engine/cell_properties.h"
#include "engine/earlier_quarters.h"
#include "engine/last_data_period.h"
#include "engine_fixture.h"
#include "support/qt_print.h"

#include <QFile>
#include <QTemporaryDir>

namespace formia::test {
namespace {

TEST(CellDesignation, FourKinds)
{
    // Four designations are checked: a column and a line of an additional form, whose line list
    // "005/006" is written "005, 006", and a column and a line of a plain form.
    FieldDef column = makeColumn("C", "N", false);
    FieldDef line = makeField("001", "A", "N");
    FieldDef dopColumn = makeColumn("B", "N", false);
    FieldDef dopLine = makeField("01", "A", "C");
    const FormId dop = FormId::of(100, 2, QStringLiteral("005/006"));
    EXPECT_EQ(cellDesignation(dop, dopColumn), QStringLiteral("графы B доп. формы к строке 100.02.005, 006"));
    EXPECT_EQ(cellDesignation(dop, dopLine), QStringLiteral("строки 01A доп. формы 100.02.005, 006"));
    // A plain form's designation joins the declaration, the two-digit appendix and the column
    // letter, or the line number followed by its letter ("001" and "A" give "001A").
    EXPECT_EQ(cellDesignation(FormId::of(100, 1, {}), column), QStringLiteral("графы 100.01.C"));
    EXPECT_EQ(cellDesignation(FormId::of(1001, 0, {}), line), QStringLiteral("строки 1001.00.001A"));
}

TEST(CellProperties, RulesOfOk)
{
    FieldDef f = makeField("010", "", "N");
    f.st = 3;
    f.formula = QStringLiteral("=100.00.001");
    // The stored leading "=" is dropped from the properties' formula. With a formula present, the
    // "not negative" box comes back unchecked even though "Ст?" holds 3.
    CellProperties p = cellPropertiesOf(f);
    EXPECT_EQ(p.formula, QStringLiteral("100.00.001"));
    EXPECT_TRUE(p.editable);
    EXPECT_FALSE(p.notNegative); // a formula: the box is disabled and unchecked

    // Typed with its own "=" and "Разрешить изменение значения вручную": one "=" is stored.
    p.formula = QStringLiteral("  =100.00.010 ");
    p.editable = true;
    EXPECT_TRUE(applyCellProperties(p, f));
    EXPECT_EQ(f.formula, QStringLiteral("=100.00.010"));
    // With manual editing off no leading "=" is added, and the doubled "==" inside the text is
    // stored as a single "=".
    p.formula = QStringLiteral("100.00.010==1");
    p.editable = false;
    applyCellProperties(p, f);
    EXPECT_EQ(f.formula, QStringLiteral("100.00.010=1"));
    // A TAG 10 cell never gets the "=".
    p.formula = QStringLiteral("100.00.010");
    p.editable = true;
    p.tag = QStringLiteral("10");
    applyCellProperties(p, f);
    EXPECT_EQ(f.formula, QStringLiteral("100.00.010"));

    // Unchecking "not negative" clears "Ст?" whatever it held; checking sets 1 only when it applies.
    struct Case {
        int st;
        const char *formula;
        bool checked;
        int expected;
    } cases[] = {{3, "", false, 0}, {1, "", false, 0}, {0, "", true, 1}, {0, "100.00.001", true, 0}};
    for (const Case &c : cases) {
        FieldDef g = makeField("010", "", "N");
        g.st = c.st;
        CellProperties q = cellPropertiesOf(g);
        q.formula = QString::fromUtf8(c.formula);
        q.notNegative = c.checked;
        applyCellProperties(q, g);
        EXPECT_EQ(g.st, c.expected) << c.st << c.formula << c.checked;
    }

    // Numbers that do not parse read 0; "1C" keeps 4 characters; "@" and "|" never reach the record.
    p = cellPropertiesOf(f);
    p.labelX = QStringLiteral("12x");
    p.length = QStringLiteral("");
    p.tag = QStringLiteral("abc");
    p.reference = QStringLiteral("02/1/-1");
    p.label = QStringLiteral("a@b|c");
    p.xml = QStringLiteral("  tag|x ");
    p.column = true;
    p.total = true;
    applyCellProperties(p, f);
    EXPECT_EQ(f.labelX, 0);
    EXPECT_EQ(f.length, 0);
    EXPECT_EQ(f.tag, FieldTag::None);
    // "02/1/-1" keeps only its first four characters, "02/1", as the comment above says of "1C".
    EXPECT_EQ(f.referenceBinding, QStringLiteral("02/1"));
    EXPECT_EQ(f.label, QStringLiteral("abc"));
    // The XML tags are trimmed and lose their "|", so "  tag|x " becomes "tagx".
    EXPECT_EQ(f.xmlTags, QStringLiteral("tagx"));
    EXPECT_TRUE(f.hasTotal);

    // A longer binding already stored survives the dialog's OK.
    FieldDef picker = makeField("14", "B", "T");
    // A four-part binding comes back from cellPropertiesOf unchanged, so OK with nothing edited
    // must not cut it to four characters.
    picker.referenceBinding = QStringLiteral("01/0/-1/3");
    applyCellProperties(cellPropertiesOf(picker), picker);
    EXPECT_EQ(picker.referenceBinding, QStringLiteral("01/0/-1/3"));
}

TEST(CellProperties, TypingFilters)
{
    // In this example the ";", the lowercase "b" and "z", the Cyrillic letter and the "|" are
    // dropped. Uppercase letters, digits, ".", operators, "(", ")", "_" and braces stay.
    EXPECT_EQ(formulaTyped(QStringLiteral("IF(100.00.001A>0;1)+b_Щ{z}|")), QStringLiteral("IF(100.00.001A>01)+_{}"));
    // What the formulas of earlier quarters and list entries need stays.
    EXPECT_EQ(formulaTyped(QStringLiteral("[300.00.009,sy]+d300.00.006E@1")),
              QStringLiteral("[300.00.009,sy]+d300.00.006E@1"));
    EXPECT_EQ(cleanNote(QStringLiteral("  a@b|c  ")), QStringLiteral("abc"));
    // A note of 20000 characters is cut to exactly kNoteLimit.
    EXPECT_EQ(cleanNote(QString(20000, QLatin1Char('x'))).size(), kNoteLimit);
    EXPECT_EQ(notePanelText(QStringLiteral("x")), QStringLiteral("~Примечание:~\r\nx"));
}

TEST(PrintCoordinates, KeptWithinThePaper)
{
    struct Case {
        const char *typed;
        double mm;
    } cases[] = {{"12,345", 12.35}, {"12.5", 12.5}, {"1000", 999}, {"-5", 0}, {"abc", 0}, {"", 0}, {"nan", 0}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(paperMillimetres(QString::fromUtf8(c.typed)), c.mm) << c.typed;
}

TEST(ListBinding, OnlyAnotherListOfTheRange)
{
    struct Case {
        int tag, id;
        bool changes;
    } cases[] = {{0, 650, false}, {0, 800, false}, {705, 705, false}, {0, 701, true}, {705, 799, true}};
    for (const Case &c : cases) {
        FieldDef f = makeField("001", "", "T");
        f.tag = fieldTag(c.tag);
        EXPECT_EQ(bindListTag(f, c.id), c.changes) << c.tag << " " << c.id;
        // A refused binding leaves the earlier tag, 0 or 705, in place.
        EXPECT_EQ(tagNumber(f.tag), c.changes ? c.id : c.tag);
    }
    FieldDef requisite = makeField("01", "", "T");
    requisite.tag = fieldTag(801);
    // Tag 801 is outside the list range, so unbinding refuses and keeps it.
    EXPECT_FALSE(unbindListTag(requisite));
    EXPECT_EQ(tagNumber(requisite.tag), 801);
}

class CellCommands : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        ASSERT_TRUE(root.isValid());
        // A root below a plain file: every write of the field file fails.
        QFile blocker(root.filePath(QStringLiteral("file")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        // "file" is a regular file, so the directory "file/root" can never be created and every
        // save of the field file fails.
        cat.setRoot(root.filePath(QStringLiteral("file/root")));
        addPril(0);
        FieldDef q = numberField("03", "", "", 0, 1);
        q.tag = FieldTag::Quarter;
        FieldDef y = numberField("03", "A", "", 0, 4);
        y.tag = FieldTag::Year;
        fields(0) = {q, y, numberField("001", "", ""), numberField("002", "", "100.00.001*2"),
                     numberField("010", "", "[100.00.010]+100.00.001")};
    }
    QTemporaryDir root;
};

TEST_F(CellCommands, NewFormulaTakesEffectAndAFailedWriteKeepsTheChange)
{
    FormState &form = open(0);
    commitInput(form, form.inputOf(2), QStringLiteral("5"));
    EXPECT_EQ(values(0)[3].value, QStringLiteral("10"));
    CellProperties p = cellPropertiesOf(fields(0)[3]);
    p.formula = QStringLiteral("100.00.001*3");
    p.editable = true;
    bool changed = false;
    // The save fails, yet the change still counts: "changed" is set and the cell is recalculated
    // with the new formula, 5*3 = 15.
    EXPECT_EQ(confirmCellProperties(context, FieldId{form.id, 3}, 0, p, &form, &changed), SaveOutcome::SaveFailed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(values(0)[3].value, QStringLiteral("15"));
    EXPECT_EQ(fields(0)[3].formula, QStringLiteral("=100.00.001*3"));
    // The "=" stored for "editable" leaves the calculated cell open to typing.
    EXPECT_FALSE(form.inputs[form.inputOf(3)].readOnly);
    ASSERT_EQ(context.unsavedFieldFiles.size(), 1u);
    // The next change of the cell is announced through the new formula.
    commitInput(form, form.inputOf(2), QStringLiteral("2"));
    EXPECT_EQ(values(0)[3].value, QStringLiteral("6"));
    EXPECT_FALSE(rec.shown.empty()); // the failed write was reported
}

TEST_F(CellCommands, CycleStopsAtTheGuardAndKeepsValues)
{
    FormState &form = open(0);
    commitInput(form, form.inputOf(2), QStringLiteral("5"));
    CellProperties p = cellPropertiesOf(fields(0)[2]);
    // Giving 001 the formula 002+1 closes a loop with 002 = 001*2. Exactly two messages are
    // expected, the last naming the cycle, and both cells keep a value.
    p.formula = QStringLiteral("100.00.002+1");
    p.editable = true;
    rec.shown.clear();
    confirmCellProperties(context, FieldId{form.id, 2}, 0, p, &form);
    const QStringList said = rec.texts();
    EXPECT_TRUE(said.size() == 2 && said.last().contains(QStringLiteral("циклическая")))
        << said.join(u'|').toStdString();
    EXPECT_FALSE(values(0)[2].value.isEmpty());
    EXPECT_FALSE(values(0)[3].value.isEmpty());
}

TEST_F(CellCommands, EarlierQuartersEditableBelowTheCurrentQuarter)
{
    FormState &form = open(0);
    const int input = form.inputOf(4);
    // Position 3's formula has no "[", so no earlier-quarters data exists. Position 4 has it, but
    // no period until quarter and year are typed.
    EXPECT_FALSE(earlierQuartersOf(form, form.inputOf(3))); // no "[" in its formula
    auto none = earlierQuartersOf(form, input);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->hasPeriod);
    commitInput(form, form.inputOf(1), QStringLiteral("2026"));
    struct Case {
        const char *quarter;
        std::array<bool, 4> editable;
    } cases[] = {{"1", {false, false, false, false}}, {"3", {true, true, false, false}}};
    for (const Case &c : cases) {
        commitInput(form, form.inputOf(0), QString::fromUtf8(c.quarter));
        const auto q = earlierQuartersOf(form, input);
        ASSERT_TRUE(q && q->hasPeriod);
        EXPECT_EQ(q->editable, c.editable) << c.quarter;
        EXPECT_EQ(q->sourceName, QStringLiteral("100.00.010"));
        EXPECT_EQ(q->currentName, QStringLiteral("100.00.010"));
    }
    auto q = *earlierQuartersOf(form, input);
    q.values[0] = QStringLiteral("100");
    q.values[1] = QStringLiteral("20");
    // The two values are stored as two entries, and the cell becomes 100 + 20 plus an empty 001,
    // which is 120.
    saveEarlierQuarters(form, input, q);
    EXPECT_EQ(context.lastData.stored().size(), 2);
    EXPECT_EQ(values(0)[4].value, QStringLiteral("120"));
    EXPECT_EQ(earlierQuartersOf(form, input)->values[1], QStringLiteral("20"));
}

// A value carried while another form's change is calculated is filed under the period of the
// form the cell belongs to; a form without a period carries nothing.
TEST_F(CellCommands, CarriedUnderTheCellsOwnForm)
{
    addPril(1);
    FieldDef q = numberField("03", "", "", 0, 1);
    q.tag = FieldTag::Quarter;
    FieldDef y = numberField("03", "A", "", 0, 4);
    y.tag = FieldTag::Year;
    FieldDef source = numberField("001", "", "");
    fields(1) = {source, q, y};
    FieldDef carried = numberField("020", "", "100.01.001");
    carried.columnDy = QStringLiteral("+");
    fields(0).push_back(carried);
    FormState &main = open(0);
    FormState &other = open(1);
    commitInput(main, main.inputOf(0), QStringLiteral("2"));
    commitInput(main, main.inputOf(1), QStringLiteral("2026"));
    // The other form is set to quarter 4 of 2025 so that its period differs from the main page's
    // quarter 2 of 2026.
    commitInput(other, other.inputOf(1), QStringLiteral("4"));
    commitInput(other, other.inputOf(2), QStringLiteral("2025"));
    commitInput(other, other.inputOf(0), QStringLiteral("7"));
    ASSERT_EQ(context.lastData.current().size(), 1);
    // The carried 7 is filed under quarter 2 of 2026, the main page's period, although the change
    // came from the other form.
    EXPECT_EQ(context.lastData.current()[0].quarter, 2);
    EXPECT_EQ(context.lastData.current()[0].year, 2026);
    EXPECT_EQ(context.lastData.current()[0].value, QStringLiteral("7"));
}

} // namespace
} // namespace formia::test
