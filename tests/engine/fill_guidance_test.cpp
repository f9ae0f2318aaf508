// The fill-in guidance: items of a cell's line, its explanation with the emphasis of its line or
// column, section buttons and the targets of open-form buttons.
#include "engine/fill_guidance.h"
#include "engine_fixture.h"
#include "support/qt_print.h"
#include "support/records.h"

#include <gtest/gtest.h>

namespace formia::test {
namespace {

Item item(const char *owner, const char *code, const char *name, const char *info)
{
    return Item{QString::fromUtf8(owner), QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(info)};
}

GuidanceForm appendixForm(int first = 0)
{
    GuidanceForm g;
    g.declaration = 910;
    g.appendix = 0;
    g.firstItem = first;
    return g;
}

TEST(FillGuidance, ItemLookupStaysInItsOwnersRun)
{
    const std::vector<Item> items = {item("", "001", "", ""), item("", "002", "", ""), item("005", "001", "", ""),
                                     item("006", "g", "", "")};
    EXPECT_EQ(itemIndexFrom(items, 0, QStringLiteral("002"), {}), 1);
    EXPECT_EQ(itemIndexFrom(items, 0, QStringLiteral("g"), {}), -1); // the run of "" ends first
    EXPECT_EQ(itemIndexFrom(items, 2, QStringLiteral("g"), QStringLiteral("005")), -1);
    EXPECT_EQ(itemIndexFrom(items, 3, QStringLiteral("g"), QStringLiteral("006")), 3);
    EXPECT_EQ(itemIndexFrom(items, -1, QStringLiteral("001"), {}), -1);
    EXPECT_EQ(itemIndexFrom(items, 9, QStringLiteral("001"), {}), -1);
}

TEST(FillGuidance, LinesOfAnAppendix)
{
    const std::vector<Item> withA = {item("", "001", "Доход", "Общий доход."), item("", "001A", "", "Доход A.")};
    const std::vector<Item> without = {item("", "001", "Доход", "Общий доход.")};
    FieldDef f = makeField("001", "A", "N");
    // e_001_A: item 001A, or 001 when there is none.
    EXPECT_EQ(explainCell(withA, appendixForm(), f, QStringLiteral("e_001_A")).text, QStringLiteral("Доход A."));
    const CellExplanation e = explainCell(without, appendixForm(), f, QStringLiteral("e_001_A"));
    EXPECT_EQ(e.item, 0);
    EXPECT_EQ(e.text, QStringLiteral("Общий доход."));
    // A two-character line shows the item's name in bold above its text.
    const std::vector<Item> heading = {item("", "05", "Вид", "Отмечается одна ячейка.")};
    EXPECT_EQ(explainCell(heading, appendixForm(), makeField("05", "", "C"), QStringLiteral("c_05_")).text,
              QStringLiteral("~Вид~\r\nОтмечается одна ячейка."));
    // An input whose name holds no line shows nothing.
    EXPECT_FALSE(explainCell(withA, appendixForm(), f, QStringLiteral("e_001")).shown);

    // "_" + a code: the other item's text.
    const std::vector<Item> redirected = {item("", "002", "", "_004"), item("", "004", "Налог", "Строка 004.")};
    FieldDef g = makeField("002", "", "N");
    const CellExplanation r = explainCell(redirected, appendixForm(), g, QStringLiteral("e_002_"));
    EXPECT_EQ(r.item, 1);
    EXPECT_EQ(r.text, QStringLiteral("Строка 004."));

    // A reference-table cell without an item: only the hint, in bold.
    FieldDef picker = makeField("07", "", "T");
    picker.referenceBinding = QStringLiteral("02/1");
    const CellExplanation h = explainCell(without, appendixForm(), picker, QStringLiteral("e_07_"));
    EXPECT_EQ(h.text, QStringLiteral("~Открыть справочник (F2, двойной щелчок)~"));
    EXPECT_TRUE(h.noInfo == false && h.item == -1);
    EXPECT_TRUE(explainCell(without, appendixForm(), g, QStringLiteral("e_1_")).scrollToTop);
}

TEST(FillGuidance, TheLineNameInBold)
{
    struct Case {
        const char *info;
        const char *bold;
    } cases[] = {
        // In the middle of the text the "~" goes before the character in front of the name, and
        // after the name with the capital letters that follow it.
        {"Равна строке 910.00.004 и строке 910.00.004B.", "Равна строке~ 910.00.004~ и строке~ 910.00.004B~."},
        // A stem near the start: the word is bold from its first letter.
        {"Строке 910.00.004 равна.", "~Строке 910.00.004~ равна."},
        // A bare name at the start is measured as if a stem preceded it: six characters more.
        {"910.00.004 равна строке.", "~910.00.004 равна~ строке."},
        {"Без упоминания.", "Без упоминания."},
    };
    FieldDef f = makeField("004", "", "N");
    for (const Case &c : cases) {
        const std::vector<Item> items = {item("", "004", "", c.info)};
        EXPECT_EQ(explainCell(items, appendixForm(), f, QStringLiteral("e_004_")).text, QString::fromUtf8(c.bold))
            << c.info;
    }
    // Three-character code: the letter of the cell belongs to the line name when the text has it.
    FieldDef a = makeField("004", "A", "N");
    const std::vector<Item> items = {item("", "004", "", "См. 910.00.004A и 910.00.004.")};
    EXPECT_EQ(explainCell(items, appendixForm(), a, QStringLiteral("e_004_A")).text,
              QStringLiteral("См.~ 910.00.004A~ и 910.00.004."));
}

TEST(FillGuidance, ColumnsOfAnAdditionalForm)
{
    GuidanceForm dop;
    dop.declaration = 300;
    dop.additional = true;
    dop.ownerKey = QStringLiteral("006");
    dop.firstItem = 1;
    const std::vector<Item> items = {item("", "g", "", "чужой пункт"), item("006", "g", "Таблица", "Общее."),
                                     item("006", "gA", "", "Номер по порядку; см. также графы A и графу B."),
                                     item("006", "gB", "", "Не больше графы A. ")};
    const FieldDef a = makeColumn("A", "N", false);
    const FieldDef b = makeColumn("B", "N", false);
    const FieldDef c = makeColumn("C", "N", false);
    EXPECT_EQ(explainCell(items, dop, a, QStringLiteral("e_g_A_1_1")).text,
              QStringLiteral("Номер по порядку; см. также ~графы A~ и графу B."));
    EXPECT_EQ(explainCell(items, dop, b, QStringLiteral("e_g_B_1_1")).text, QStringLiteral("Не больше графы A."));
    // No item of the column: the table's own item, as it stands.
    const CellExplanation e = explainCell(items, dop, c, QStringLiteral("e_g_C_1_1"));
    EXPECT_EQ(e.item, 1);
    EXPECT_EQ(e.text, QStringLiteral("Общее."));
}

TEST(FillGuidance, SectionButton)
{
    const std::vector<Item> items = {item("", "_A", "Раздел ~A~", "Текст ~важно~."), item("", "_B", "", "Без имени.")};
    FieldDef f = makeField("", "A", "");
    SectionText s = sectionButtonText(items, appendixForm(), f);
    EXPECT_EQ(s.panelText, QStringLiteral("~Раздел ~A~~\r\nТекст ~важно~."));
    EXPECT_EQ(s.boxCaption, QStringLiteral("Раздел A"));
    EXPECT_EQ(s.boxText, QStringLiteral("Текст важно."));
    f.letter = QStringLiteral("B");
    s = sectionButtonText(items, appendixForm(), f);
    EXPECT_EQ(s.boxCaption, QStringLiteral("Дополнительная информация"));
    f.letter = QStringLiteral("C");
    EXPECT_FALSE(sectionButtonText(items, appendixForm(), f).found);
}

TEST(FillGuidance, OpenFormTargets)
{
    using T = OpenFormTarget;
    struct Case {
        const char *formula;
        bool shift;
        std::optional<T> target;
    } cases[] = {
        {"=300.01.005A+1", false, T{300, 1, false, {}, QStringLiteral("005A")}},
        {"300.00.001+300.01.gA", false, T{300, 1, false, {}, {}}}, // own line skipped, "gA" dropped
        {"1001.02.003", false, T{1001, 2, false, {}, QStringLiteral("003")}},
        {"300.00.001", false, std::nullopt}, // the window's own form
        {"300.01.01", false, std::nullopt},  // a plain item number
        {"300.01.01A", false, std::nullopt}, // an item code ending in a letter
        {"d300.00.006E", false, T{300, 0, true, QStringLiteral("006"), {}}},
        {"d300.00.006E", true, T{300, 0, true, QStringLiteral("006"), QStringLiteral("E")}},
        {"d300.00.0061A", false, T{300, 0, true, QStringLiteral("0061"), {}}},
        {"d300.00.006_E", false, T{300, 0, true, QStringLiteral("006"), {}}},
        {"300.0", false, std::nullopt}, // short formulas are never read past their end
        {"300.01.", false, T{300, 1, false, {}, {}}},
        {"", false, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(openFormTarget(QString::fromUtf8(c.formula), 300, 0, c.shift), c.target) << c.formula;

    EXPECT_EQ(menuTarget(QStringLiteral("Ф. 300.01.005A")), (T{300, 1, false, {}, QStringLiteral("005A")}));
    EXPECT_EQ(menuTarget(QStringLiteral("Д. 1001.02.005")), (T{1001, 2, true, QStringLiteral("005"), {}}));
    EXPECT_EQ(menuTarget(QStringLiteral("Ф. 300")), std::nullopt);
}

TEST(FillGuidance, InfoPanelNeedsItemsAndTheSetting)
{
    struct Case {
        int firstItem;
        bool setting;
        bool shown;
    } cases[] = {{0, true, true}, {5, true, true}, {-1, true, false}, {0, false, false}, {-1, false, false}};
    for (const Case &c : cases)
        EXPECT_EQ(infoPanelShown(appendixForm(c.firstItem), c.setting), c.shown) << c.firstItem << c.setting;
}

class FillGuidanceForms : public EngineFixture {};

// The status bar of debug mode names the input and shows the formula with the size of the
// field's list of values: none for a plain field, one per line for a column.
TEST_F(FillGuidanceForms, DebugStatusOfACell)
{
    addPril(0);
    fields(0) = {numberField("001", "", "=002+003"), numberField("002", "")};
    addPril(1, 3);
    fields(1) = {columnField("A", true)};
    FormState &page = open(0);
    const CellDebugStatus s = cellDebugStatus(page, page.inputIndex(QStringLiteral("e_001_")));
    EXPECT_EQ(s.input, QStringLiteral("e_001_"));
    EXPECT_EQ(s.formula, QStringLiteral("=002+003      (Length(ValueS)=0)"));
    EXPECT_EQ(cellDebugStatus(page, page.inputIndex(QStringLiteral("e_002_"))).formula,
              QStringLiteral("      (Length(ValueS)=0)"));
    EXPECT_EQ(cellDebugStatus(page, -1).input, QString());
    EXPECT_EQ(cellDebugStatus(page, int(page.inputs.size())).input, QString());

    FormState &table = open(1);
    ASSERT_FALSE(table.inputs.empty());
    values(1)[0].values = QStringList{QString(), QStringLiteral("5"), QStringLiteral("6")};
    EXPECT_TRUE(cellDebugStatus(table, 0).formula.endsWith(QStringLiteral("(Length(ValueS)=3)")))
        << cellDebugStatus(table, 0).formula.toStdString();
}

// A button's target in the window's own declaration opens in the window's version, another
// declaration in the version the project holds, and one the project lacks in none.
TEST_F(FillGuidanceForms, TargetVersion)
{
    cat.declarations().push_back(makeDeclaration(300, 2026, "300 Демо"));
    cat.declarations().push_back(makeDeclaration(700, 5, "700 Демо"));
    cat.setLoadedVersion(300, 26);
    context.openDeclaration(300, 2026);
    cat.setLoadedVersion(700, 5);
    context.openDeclaration(700, 5);
    struct Case {
        int target;
        int expected;
    } cases[] = {{100, 7}, {300, 2026}, {700, 5}, {910, 0}, {-1, 0}, {5000, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(targetVersion(context, c.target, 100, 7), c.expected) << c.target;
}

} // namespace
} // namespace formia::test
