// "1C" bindings of fields to reference tables, and a chosen record returned into an open form.
#include "common/clock.h"
#include "engine/engine_fixture.h"
#include "reference/reference_binding.h"
#include "reference/reference_tables.h"
#include "support/qt_print.h"

#include <QTemporaryDir>

using namespace formia;
using namespace formia::test;

// Two forms are accepted, "TT/F" or "TT/F/R/Z", with spaces allowed around the parts. T must name
// a table from 1 to 11, and F and Z must be fields of that table. R must be -1 or 1. The short
// form gives direction 0 and otherField -1. A missing part or an extra slash refuses the text.
TEST(ReferenceBindingText, ParsesTheTwoFormsAndRefusesTheRest)
{
    const struct {
        const char *text;
        int table, field, direction, other; // table 0: no binding
    } cases[] = {
        {"01/3", 1, 3, 0, -1},      {"02/1", 2, 1, 0, -1},    {"1/0", 1, 0, 0, -1},
        {"01/0/-1/3", 1, 0, -1, 3}, {"03/0/1/1", 3, 0, 1, 1}, {" 11 / 2 ", 11, 2, 0, -1},
        {"", 0, 0, 0, 0},           {"01", 0, 0, 0, 0},       {"12/0", 0, 0, 0, 0},  // no table 12
        {"00/0", 0, 0, 0, 0},       {"02/3", 0, 0, 0, 0},     {"01/-1", 0, 0, 0, 0}, // no such field
        {"01/0/-1", 0, 0, 0, 0},    {"01/0/2/3", 0, 0, 0, 0}, {"01/0/-1/4", 0, 0, 0, 0},
        {"01/0/1/3/", 0, 0, 0, 0},  {"ab/c", 0, 0, 0, 0},     {"01/0/0/3", 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        const auto b = parseReferenceBinding(QString::fromUtf8(c.text));
        if (c.table == 0) {
            EXPECT_FALSE(b) << c.text;
            continue;
        }
        ASSERT_TRUE(b) << c.text;
        EXPECT_EQ(b->table, c.table) << c.text;
        EXPECT_EQ(b->field, c.field) << c.text;
        EXPECT_EQ(b->direction, c.direction) << c.text;
        EXPECT_EQ(b->otherField, c.other) << c.text;
    }

    // A currency-tagged field with no binding text falls back to table 02, field 1. An untagged
    // field without text has no binding at all.
    FieldDef currency = makeField("06", "", "T", 3);
    currency.tag = FieldTag::Currency;
    const auto b = referenceBindingOf(currency);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->table, 2);
    EXPECT_EQ(b->field, 1);
    currency.referenceBinding = QStringLiteral("02/0");
    EXPECT_EQ(referenceBindingOf(currency)->field, 0); // its own binding wins
    EXPECT_FALSE(referenceBindingOf(makeField("01", "", "T", 3)));
}

namespace {

class Pick : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        addPril(0);
        FieldDef name = makeField("01", "A", "T", 59);
        FieldDef code = makeField("01", "B", "T", 3);
        code.referenceBinding = QStringLiteral("01/0/-1/3");
        FieldDef alpha = makeField("02", "A", "T", 3);
        alpha.referenceBinding = QStringLiteral("01/1/1/2");
        FieldDef alpha2 = makeField("02", "B", "T", 2);
        FieldDef commodity = makeField("03", "", "T", 10);
        commodity.referenceBinding = QStringLiteral("03/0");
        FieldDef lonely = makeField("04", "", "T", 3); // nothing before it on its line
        lonely.referenceBinding = QStringLiteral("01/0/-1/3");
        fields(0) = {name, code, alpha, alpha2, commodity, lonely};
        values(0).resize(6);
        QString error;
        ASSERT_TRUE(ReferenceTable::write(*referenceTableDef(1), dir.filePath(QStringLiteral("01.dbf")),
                                          {{"398", "KAZ", "KZ", QStringLiteral("Казахстан")}}, &error));
        ASSERT_TRUE(ReferenceTable::write(*referenceTableDef(3), dir.filePath(QStringLiteral("03.dbf")),
                                          {{"8517120000", QStringLiteral("Телефоны"), "01.01.2017", "31.12.2021"}},
                                          &error));
        ASSERT_TRUE(countries.openFile(dir.filePath(QStringLiteral("01.dbf"))));
        ASSERT_TRUE(commodities.openFile(dir.filePath(QStringLiteral("03.dbf"))));
        // With the clock fixed at 15.07.2026, the commodity whose validity ended 31.12.2021 is
        // expired whatever day the tests run. TearDown clears the clock with a null date.
        setCurrentDate(QDate(2026, 7, 15));
    }
    void TearDown() override
    {
        setCurrentDate(QDate());
        EngineFixture::TearDown();
    }
    // Maps a field position to its input index, which must exist, and picks through the field's
    // own binding.
    PickResult pick(FormState &form, int pos, const ReferenceTable &table)
    {
        const int input = form.inputOf(pos);
        EXPECT_GE(input, 0);
        return pickReference(form, input, *referenceBindingOf(form.fields()[pos]), table, 0);
    }

    QTemporaryDir dir;
    ReferenceTable countries{*referenceTableDef(1)};
    ReferenceTable commodities{*referenceTableDef(3)};
};

} // namespace

TEST_F(Pick, FieldYGoesIntoTheCellAndFieldZIntoTheNeighbourGivenByR)
{
    FormState &form = open(0);
    EXPECT_EQ(pick(form, 1, countries), PickResult::Done);
    EXPECT_EQ(values(0)[1].value, QStringLiteral("398"));
    EXPECT_EQ(values(0)[0].value, QStringLiteral("Казахстан")); // R = -1: the field before it on line 01

    EXPECT_EQ(pick(form, 2, countries), PickResult::Done);
    EXPECT_EQ(values(0)[2].value, QStringLiteral("KAZ"));
    EXPECT_EQ(values(0)[3].value, QStringLiteral("KZ")); // R = 1: the next cell

    EXPECT_EQ(pick(form, 5, countries), PickResult::Done); // no left neighbour on its line
    EXPECT_EQ(values(0)[5].value, QStringLiteral("398"));
    EXPECT_EQ(values(0)[4].value, QString());
}

// The scripted answers stand in for the user. No leaves the cell empty and returns Declined; Yes
// stores the code.
TEST_F(Pick, AnExpiredCommodityIsChosenOnlyWhenTheQuestionIsAnsweredYes)
{
    FormState &form = open(0);
    rec.answers = {Answer::No};
    EXPECT_EQ(pick(form, 4, commodities), PickResult::Declined);
    EXPECT_EQ(values(0)[4].value, QString());
    ASSERT_FALSE(rec.shown.empty());
    EXPECT_EQ(rec.shown.back().caption, QStringLiteral("Срок истёк"));
    EXPECT_EQ(rec.shown.back().text, QStringLiteral("У выбранной записи истёк срок действия.\rПродолжить?"));

    rec.answers = {Answer::Yes};
    EXPECT_EQ(pick(form, 4, commodities), PickResult::Done);
    EXPECT_EQ(values(0)[4].value, QStringLiteral("8517120000"));

    // The picker window has asked already: no second question.
    const size_t asked = rec.shown.size();
    const int input = form.inputOf(4);
    // The final true says the question was already asked, so pickReference goes ahead without
    // showing it again.
    EXPECT_EQ(pickReference(form, input, *referenceBindingOf(form.fields()[4]), commodities, 0, true),
              PickResult::Done);
    EXPECT_EQ(rec.shown.size(), asked);
}
