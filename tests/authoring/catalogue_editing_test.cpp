// Editing appendix and additional-form records in their dialogs' text forms, items and the
// formatting of their explanations.
#include "authoring/catalogue_editing.h"
#include "catalogue/catalogue.h"
#include "catalogue/codec_key.h"
#include "common/messages.h"
#include "engine/value_store.h"
#include "support/files.h"
#include "support/qt_print.h"
#include "support/records.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace formia;
using namespace formia::test;

namespace {

// Declaration 100 for 2015 in a temporary root. It has appendices 0, 1 and 2; appendix 1 has two
// pages and one page definition. Appendix 1 also has an additional form on line "001", three
// additional definitions (two keyed "001", one "005"), and two items: appendix item "001" and form
// item "gA" owned by "001".
class CatalogueEditing : public ::testing::Test {
protected:
    void SetUp() override
    {
        setKeyMaterial(defaultKeyMaterial());
        root = dir.path();
        // Creates the year's forms folder under the temporary root, the same root the reload
        // checks later read from.
        QDir(root).mkpath(QStringLiteral("Data/Forms/2015"));
        cat.setRoot(root);
        cat.setTaxYear(2015);
        cat.declarations() = {makeDeclaration(100, 2015)};
        Appendix main = makeAppendix(0, 1);
        Appendix one = makeAppendix(1, 2);
        one.pageWidths = QStringLiteral("800/800");
        one.pageHeights = QStringLiteral("1100/900");
        Appendix two = makeAppendix(2, 1);
        cat.appendices(100) = {main, one, two};
        AdditionalForm dop;
        dop.appendix = 1;
        dop.pageCount = 1;
        dop.lineList = QStringLiteral("001");
        cat.additionalForms(100) = {dop};
        FieldDef f = makeField("001", "A", "N");
        cat.fieldDefs(FormKind::Page, 100, 1) = {f};
        FieldDef g = makeColumn("A", "N", false);
        g.lineKey = QStringLiteral("001");
        FieldDef other = g;
        other.lineKey = QStringLiteral("005");
        // Order matters: indices 0 and 1 are the "001" definitions and index 2 the "005" one, as
        // later tests address them by index.
        cat.fieldDefs(FormKind::Additional, 100, 1) = {g, g, other};
        // Items read owner key, number, name, info; the appendix item has an empty owner, the form
        // item the form's line list.
        cat.items(100, 1) = {{QString(), QStringLiteral("001"), QStringLiteral("Строка"), {}},
                             {QStringLiteral("001"), QStringLiteral("gA"), QStringLiteral("Графа"), {}}};
    }

    // Removed with its contents when the fixture ends, so each test starts from an empty root.
    QTemporaryDir dir;
    QString root;
    Catalogue cat;
    RecordingMessages rec;
    // Declared after rec, so it is destroyed first and never outlives it; several tests expect
    // rec.shown to stay empty through their edits.
    ScopedMessages scope{&rec};
};

} // namespace

TEST_F(CatalogueEditing, PageTablesAndLineCounts)
{
    // Two complete rows and a lone width: two pages, two elements each.
    AppendixText t = appendixText(cat.appendices(100)[1]);
    // Rows read width, height, id. The fourth row is complete yet follows the incomplete third,
    // and the count is still 2, so counting stops at the first incomplete row.
    t.pages = {{"600", "800", {}}, {"610", "810", {}}, {"620", {}, {}}, {"1", "1", {}}};
    EXPECT_EQ(t.pageCount(), 2);
    EXPECT_TRUE(t.fitColumnsEnabled());
    t.fitColumns = true;
    Appendix a;
    // Only the counted rows are stored, their widths and heights each joined with "/".
    letAppendix(t, a);
    EXPECT_EQ(a.pageCount, 2);
    EXPECT_EQ(a.pageWidths, QStringLiteral("600/610"));
    EXPECT_EQ(a.pageHeights, QStringLiteral("800/810"));
    EXPECT_TRUE(a.fitColumns);
    // Only whole numbers from 1 count; one page cannot fit its columns on one.
    for (const char *bad : {"0", "-5", "1,5", "x", ""}) {
        t.pages = {{"600", "800", {}}, {QString::fromUtf8(bad), "800", {}}};
        // The count falls to 1 at the bad second row, and fitColumns, still true in t from above,
        // is stored false.
        EXPECT_EQ(t.pageCount(), 1) << bad;
        letAppendix(t, a);
        EXPECT_FALSE(a.fitColumns);
    }
    // Twenty-five valid rows give kMaxPageRows, the cap on counted rows.
    t.pages.assign(25, PageRow{"1", "1", {}});
    EXPECT_EQ(t.pageCount(), kMaxPageRows);

    struct Lines {
        const char *text;
        int lines, next;
        const char *shown;
    } cases[] = {{"20/25", 20, 25, "20/25"},
                 {"20", 20, 20, "20"},
                 {"20/20", 20, 20, "20"},
                 {"x/5", 0, 5, "0/5"},
                 {"", 0, 0, "0"}};
    // Text is lines, optionally "/" and next lines: a lone number sets both, an unreadable part
    // reads 0, and equal values show as one number, so "20/20" shows "20".
    for (const Lines &c : cases) {
        // Starting at -1 shows both outputs are written, even for empty text.
        std::int16_t l = -1, n = -1;
        readTableLinesText(QString::fromUtf8(c.text), &l, &n);
        EXPECT_EQ(l, c.lines) << c.text;
        EXPECT_EQ(n, c.next) << c.text;
        EXPECT_EQ(tableLinesText(l, n), QString::fromUtf8(c.shown));
    }
}

TEST_F(CatalogueEditing, AppendixFieldsStoredAsTheDialogTakesThem)
{
    AppendixText t = appendixText(cat.appendices(100)[0]);
    EXPECT_EQ(t.number, QStringLiteral("00"));
    t.childAppendix = true; // "00" cannot carry "Приложение №"
    t.name = QStringLiteral("Имя|с@разделителями");
    t.info = QStringLiteral("два  пробела");
    t.tableLines = QStringLiteral("1");
    t.enableColumnDy = true; // disabled with one line: not stored
    t.notTableForm = true;
    t.formId = QStringLiteral(" form_000_11 ");
    Appendix a;
    letAppendix(t, a);
    EXPECT_FALSE(a.childAppendix);
    // "|" and "@" are dropped from the name; the doubled space in info is collapsed.
    EXPECT_EQ(a.name, QStringLiteral("Имясразделителями"));
    EXPECT_EQ(a.info, QStringLiteral("два пробела"));
    EXPECT_FALSE(a.enableColumnDy);
    EXPECT_FALSE(a.notTableForm);
    // The form id is stored trimmed.
    EXPECT_EQ(a.formId, QStringLiteral("form_000_11"));
    t.tableLines = QStringLiteral("20/25");
    letAppendix(t, a);
    // enableColumnDy is kept once the table lines read "20/25".
    EXPECT_TRUE(a.enableColumnDy);

    // Empty, "0" and unreadable text all store an empty source form; "5" stores "5".
    for (auto [meg, stored] : {std::pair{"", ""}, std::pair{"0", ""}, std::pair{"5", "5"}, std::pair{"x", ""}}) {
        t.meg = QString::fromUtf8(meg);
        letAppendix(t, a);
        EXPECT_EQ(a.sourceForm, QString::fromUtf8(stored)) << meg;
    }
}

TEST_F(CatalogueEditing, ControlTable)
{
    // Rows are condition, consequence, message; the first has only a message and the middle one is
    // empty.
    std::vector<ControlRow> rows = {
        {{}, {}, QStringLiteral("только сообщение")},
        {},
        {QStringLiteral("100.00.001>0"), QStringLiteral("100.00.002>0"), QStringLiteral("Ошибка")}};
    AppendixText t = appendixText(cat.appendices(100)[1]);
    t.control = rows;
    Appendix a;
    letAppendix(t, a);
    // Each column ends every kept row with "/", so the first row's empty condition gives the
    // leading "/" and the empty middle row leaves no trace.
    EXPECT_EQ(a.checkIf, QStringLiteral("/100.00.001>0/"));
    EXPECT_EQ(a.checkThen, QStringLiteral("/100.00.002>0/"));
    EXPECT_EQ(a.checkElse, QStringLiteral("только сообщение/Ошибка/"));
    const std::vector<ControlRow> back = controlRowsFrom(a.checkIf, a.checkThen, a.checkElse);
    ASSERT_EQ(back.size(), 2u); // the empty middle row was skipped
    EXPECT_EQ(back[1].message, QStringLiteral("Ошибка"));

    // Typing into a row whose row above is empty too is refused.
    const std::vector<ControlRow> table = {{QStringLiteral("a"), {}, {}}, {}, {}};
    EXPECT_FALSE(controlRowTypingRefused(table, 0));
    EXPECT_FALSE(controlRowTypingRefused(table, 1));
    // Row 2 is refused because row 1 above it is empty; row 1 is allowed since row 0 has text.
    EXPECT_TRUE(controlRowTypingRefused(table, 2));
    EXPECT_EQ(controlRefusalMessage(),
              QStringLiteral("При заполнении таблицы контроля нельзя оставлять пустые строки"));
    // The store's separators "/", "|" and "@" are refused while typing; operators and spaces are
    // accepted.
    for (const char *bad : {"a/b", "a|b", "a@b"})
        EXPECT_FALSE(controlTextAccepted(QString::fromUtf8(bad))) << bad;
    EXPECT_TRUE(controlTextAccepted(QStringLiteral("100.00.001 >= 0")));
    // A "/" that reaches the store anyway cannot split a row.
    t.control = {{QStringLiteral("a/b"), QStringLiteral("c"), QStringLiteral("d")}};
    letAppendix(t, a);
    EXPECT_EQ(controlRowsFrom(a.checkIf, a.checkThen, a.checkElse).size(), 1u);
}

TEST_F(CatalogueEditing, RenumberingAnAppendix)
{
    const auto before = cat.appendices(100)[1];
    AppendixText t = appendixText(before);
    t.number = QStringLiteral("02"); // taken
    EXPECT_EQ(editAppendix(cat, 100, 2015, 1, t), EditOutcome::Refused);
    t.number = QStringLiteral("x");
    EXPECT_EQ(editAppendix(cat, 100, 2015, 1, t), EditOutcome::Refused);
    // After both refusals nothing moved: appendix 1 keeps its number and its page definition.
    EXPECT_EQ(cat.appendices(100)[1].appendix, 1);
    EXPECT_EQ(cat.fieldDefs(FormKind::Page, 100, 1).size(), 1u);

    t.number = QStringLiteral("07");
    // Storing "07" moves all that is keyed by appendix 1: page and additional definitions, items
    // and the additional form; the declaration still counts 3 appendices.
    ASSERT_EQ(editAppendix(cat, 100, 2015, 1, t), EditOutcome::Stored);
    EXPECT_EQ(cat.appendices(100)[1].appendix, 7);
    EXPECT_TRUE(cat.fieldDefs(FormKind::Page, 100, 1).empty());
    EXPECT_EQ(cat.fieldDefs(FormKind::Page, 100, 7).size(), 1u);
    EXPECT_EQ(cat.fieldDefs(FormKind::Additional, 100, 7).size(), 3u);
    EXPECT_EQ(cat.items(100, 7).size(), 2u);
    EXPECT_EQ(cat.additionalForms(100)[0].appendix, 7);
    EXPECT_EQ(cat.declarations()[0].appendixCount, 3);

    // All of it was written and reads back under the new number.
    Catalogue back;
    back.setRoot(root);
    back.setTaxYear(2015);
    back.declarations() = cat.declarations();
    back.ensureLoaded(100, 2015);
    // The renumbered appendix stays at position 1 in the list.
    EXPECT_EQ(back.appendixIndex(100, 7), 1);
    EXPECT_EQ(back.fieldDefs(FormKind::Page, 100, 7).size(), 1u);
    EXPECT_EQ(back.items(100, 7).size(), 2u);
    EXPECT_EQ(back.additionalForms(100)[0].appendix, 7);
    EXPECT_TRUE(rec.shown.empty());
}

TEST_F(CatalogueEditing, AdditionalFormLineListReKeysItsFields)
{
    AdditionalFormText t = additionalFormText(cat.additionalForms(100)[0]);
    EXPECT_EQ(t.lineNumbers, QStringList{QStringLiteral("001")});
    t.lineNumbers = {QStringLiteral("001"), QStringLiteral("002"), QString(), QStringLiteral("009")};
    t.pages = {{"800", "600", QStringLiteral("p1")}, {"800", "600", {}}};
    ASSERT_EQ(editAdditionalForm(cat, 100, 2015, 0, t), EditOutcome::Stored);
    const AdditionalForm &d = cat.additionalForms(100)[0];
    // Line numbers are kept up to the first empty row, so "009" is dropped.
    EXPECT_EQ(d.lineList, QStringLiteral("001/002")); // up to the first empty row
    // One id per page joined with "/", the second page's empty id giving "p1/".
    EXPECT_EQ(d.pageIds, QStringLiteral("p1/"));
    const auto &fields = cat.fieldDefs(FormKind::Additional, 100, 1);
    EXPECT_EQ(fields[0].lineKey, QStringLiteral("001/002"));
    EXPECT_EQ(fields[1].lineKey, QStringLiteral("001/002"));
    // Only definitions keyed by the form's old list "001" are re-keyed; "005" belongs to no such
    // form and keeps its key.
    EXPECT_EQ(fields[2].lineKey, QStringLiteral("005"));
    // The form's item "gA" is re-keyed with it.
    EXPECT_EQ(cat.items(100, 1)[1].ownerKey, QStringLiteral("001/002"));

    Catalogue back;
    back.setRoot(root);
    back.setTaxYear(2015);
    back.declarations() = cat.declarations();
    back.ensureLoaded(100, 2015);
    EXPECT_EQ(back.fieldDefs(FormKind::Additional, 100, 1)[1].lineKey, QStringLiteral("001/002"));
    EXPECT_EQ(back.additionalForms(100)[0].lineList, QStringLiteral("001/002"));
}

namespace {

// Reads count slot values of declaration 100, in order.
QStringList valuesOf(ValueStore &values, FormKind kind, int appendix, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << values.get(kind, 100, appendix, i).value;
    return out;
}

void typeValues(ValueStore &values, FormKind kind, int appendix, const QStringList &typed)
{
    ValueStore::List *list = values.list(kind, 100, appendix);
    // A fatal assertion here returns from this helper only; the calling test goes on and its later
    // expectations fail instead.
    ASSERT_TRUE(list && list->size() >= static_cast<size_t>(typed.size()));
    for (int i = 0; i < typed.size(); ++i)
        (*list)[i].value = typed[i];
}

} // namespace

TEST_F(CatalogueEditing, RenumberedAppendixTakesTheOpenProjectsValuesAlong)
{
    // The store is built over cat; passing it to the edit lets the values move with their
    // definitions.
    ValueStore values(cat);
    typeValues(values, FormKind::Page, 1, {QStringLiteral("42")});
    typeValues(values, FormKind::Additional, 1, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    AppendixText t = appendixText(cat.appendices(100)[1]);
    t.number = QStringLiteral("07");
    ASSERT_EQ(editAppendix(cat, 100, 2015, 1, t, &values), EditOutcome::Stored);
    // The values follow their definitions to appendix 7 in the same order.
    EXPECT_EQ(valuesOf(values, FormKind::Page, 7, 1), QStringList{QStringLiteral("42")});
    EXPECT_EQ(valuesOf(values, FormKind::Additional, 7, 3),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // The old appendix-1 slots read empty afterwards.
    EXPECT_TRUE(values.get(FormKind::Page, 100, 1, 0).empty());
    EXPECT_TRUE(values.get(FormKind::Additional, 100, 1, 0).empty());
}

// The additional form "001" of appendix 1 (definitions 0 and 1 there, the item "gA") given
// appendix number 2, where a definition of another form already stands.
TEST_F(CatalogueEditing, AdditionalFormMovedToAnotherAppendix)
{
    FieldDef other = cat.fieldDefs(FormKind::Additional, 100, 1)[2];
    other.lineKey = QStringLiteral("009");
    // Appendix 2 already holds a definition keyed "009" before the move.
    cat.fieldDefs(FormKind::Additional, 100, 2) = {other};
    ValueStore values(cat);
    // The values a, b, c belong to definitions 0 and 1 (keyed "001") and 2 (keyed "005").
    typeValues(values, FormKind::Additional, 1, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});

    AdditionalFormText t = additionalFormText(cat.additionalForms(100)[0]);
    t.number = QStringLiteral("02");
    t.lineNumbers = {QStringLiteral("001"), QStringLiteral("002")}; // re-keyed on the way
    ASSERT_EQ(editAdditionalForm(cat, 100, 2015, 0, t, &values), EditOutcome::Stored);
    EXPECT_EQ(cat.additionalForms(100)[0].appendix, 2);
    auto keys = [&](int appendix) {
        QStringList k;
        for (const FieldDef &f : cat.fieldDefs(FormKind::Additional, 100, appendix))
            k << f.lineKey;
        return k;
    };
    EXPECT_EQ(keys(1), QStringList{QStringLiteral("005")});
    // The moved definitions are appended after the one already there, re-keyed to "001/002"; "005"
    // stays in appendix 1.
    EXPECT_EQ(keys(2), (QStringList{QStringLiteral("009"), QStringLiteral("001/002"), QStringLiteral("001/002")}));
    // The appendix keeps its own item; the form's item went with it.
    ASSERT_EQ(cat.items(100, 1).size(), 1u);
    EXPECT_TRUE(cat.items(100, 1)[0].ownerKey.isEmpty());
    ASSERT_EQ(cat.items(100, 2).size(), 1u);
    EXPECT_EQ(cat.items(100, 2)[0].ownerKey, QStringLiteral("001/002"));
    // The typed values stand beside their definitions again.
    EXPECT_EQ(valuesOf(values, FormKind::Additional, 1, 1), QStringList{QStringLiteral("c")});
    // c stays with "005"; in appendix 2 the "009" slot is empty and a, b follow the moved
    // definitions.
    EXPECT_EQ(valuesOf(values, FormKind::Additional, 2, 3),
              (QStringList{QString(), QStringLiteral("a"), QStringLiteral("b")}));

    Catalogue back;
    back.setRoot(root);
    back.setTaxYear(2015);
    back.declarations() = cat.declarations();
    back.ensureLoaded(100, 2015);
    EXPECT_EQ(back.fieldDefs(FormKind::Additional, 100, 2).size(), 3u);
    EXPECT_EQ(back.fieldDefs(FormKind::Additional, 100, 1).size(), 1u);
    EXPECT_EQ(back.items(100, 2).size(), 1u);
    EXPECT_EQ(back.additionalForms(100)[0].appendix, 2);
    EXPECT_TRUE(rec.shown.empty());
}

TEST_F(CatalogueEditing, AdditionalFormNotMovedWhereItsKeyIsTaken)
{
    // Copies taken before the loop, since each case reruns SetUp.
    FieldDef taken = cat.fieldDefs(FormKind::Additional, 100, 1)[0];
    AdditionalForm twin = cat.additionalForms(100)[0];
    twin.appendix = 2;
    const struct {
        const char *what;
        std::function<void(Catalogue &)> prepare;
        const char *number;
    } cases[] = {
        {"definitions of the key there", [&](Catalogue &c) { c.fieldDefs(FormKind::Additional, 100, 2) = {taken}; },
         "02"},
        {"an item of the key there",
         [](Catalogue &c) {
             c.items(100, 2) = {{QStringLiteral("001"), QStringLiteral("gA"), {}, {}}};
         },
         "02"},
        {"a form of the key there", [&](Catalogue &c) { c.additionalForms(100).push_back(twin); }, "02"},
        {"no appendix of that number", [](Catalogue &) {}, "07"},
        {"no number", [](Catalogue &) {}, "x"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        // SetUp reassigns the catalogue data but never sets appendix 2's definitions or items,
        // hence the clears after it; it also resets the additional forms, removing a twin left by
        // an earlier case.
        SetUp();
        cat.fieldDefs(FormKind::Additional, 100, 2).clear();
        cat.items(100, 2).clear();
        k.prepare(cat);
        const auto defs = cat.fieldDefs(FormKind::Additional, 100, 1).size();
        AdditionalFormText t = additionalFormText(cat.additionalForms(100)[0]);
        t.number = QString::fromLatin1(k.number);
        t.formId = QStringLiteral("changed");
        // Each refusal is whole: the form keeps appendix 1 and the formId change from the same
        // edit is not stored either.
        EXPECT_EQ(editAdditionalForm(cat, 100, 2015, 0, t), EditOutcome::Refused);
        EXPECT_EQ(cat.additionalForms(100)[0].appendix, 1);
        EXPECT_TRUE(cat.additionalForms(100)[0].formId.isEmpty());
        EXPECT_EQ(cat.fieldDefs(FormKind::Additional, 100, 1).size(), defs);
        // Appendix 1's definitions and both its items are still in place.
        EXPECT_EQ(cat.items(100, 1).size(), 2u);
    }
}

TEST(ItemNumbers, TheNumberProposedForANewItem)
{
    struct Case {
        const char *last;
        bool additional;
        const char *next;
        bool explanationFocus;
    } cases[] = {
        {"009", false, "010", true},
        {"7", false, "8", false},
        {"", false, "1", false},
        {"", true, "gA", true},
        {"g1", false, "g2", true},
        {"g", false, "gA", true},
        {"001II", false, "001III", true},
        {"001IV1", false, "001V1", true},
        {"001A", false, "001B", true},
        {"001XXX", false, "001XXXI", true},
        {"001XXXIX", false, "001XL", true},
        {"x", false, "1", false},
        {"abc", false, "001", true},
        {"999", false, "1000", true},
        {"ab1I", false, "ab1J", true},
    };
    // Trailing digits step and keep their width ("009" to "010", "999" to "1000"), a Roman suffix
    // steps as a numeral ("001XXXIX" to "001XL"), and a single letter steps alphabetically ("001A"
    // to "001B"). An empty last number gives "1" in a plain list and "gA" in an additional one.
    for (const Case &c : cases) {
        EXPECT_EQ(nextItemNumber(QString::fromUtf8(c.last), c.additional), QString::fromUtf8(c.next)) << c.last;
        // Explanation focus is expected off only for "7", for "" in a plain list and for "x";
        // every other case expects it on.
        EXPECT_EQ(explanationFocusAfter(QString::fromUtf8(c.last), c.additional), c.explanationFocus) << c.last;
    }
}

TEST_F(CatalogueEditing, ItemsStayTogetherAndNumbersAreUnique)
{
    // Appendix items after the last appendix item, not at the end.
    ASSERT_TRUE(addItem(cat, 100, 2015, 1, QString(), QStringLiteral(" 002 "), QStringLiteral("Вторая|"),
                        QStringLiteral("x@y")));
    auto &items = cat.items(100, 1);
    ASSERT_EQ(items.size(), 3u);
    // " 002 " was trimmed and placed before "gA"; name and info lost their "|" and "@".
    EXPECT_EQ(items[1].lineNo, QStringLiteral("002"));
    EXPECT_EQ(items[1].name, QStringLiteral("Вторая"));
    EXPECT_EQ(items[1].info, QStringLiteral("xy"));
    EXPECT_EQ(items[2].lineNo, QStringLiteral("gA"));

    const auto before = items.size();
    EXPECT_FALSE(addItem(cat, 100, 2015, 1, QString(), QStringLiteral("002"), {}, {})); // a duplicate
    // A blank number is refused as well, and neither refusal adds an item.
    EXPECT_FALSE(addItem(cat, 100, 2015, 1, QString(), QStringLiteral("  "), {}, {}));
    EXPECT_EQ(items.size(), before);
    // The same number under another owner is fine.
    EXPECT_TRUE(addItem(cat, 100, 2015, 1, QStringLiteral("001"), QStringLiteral("002"), {}, {}));
    // Owner "001" now has "gA" at index 2 and the new "002" after it: first at 2, two in all.
    EXPECT_EQ(firstOwnerItem(items, QStringLiteral("001")), 2);
    EXPECT_EQ(ownerItemCount(items, QStringLiteral("001")), 2);

    EXPECT_FALSE(editItem(cat, 100, 2015, 1, 1, QStringLiteral("001"), {}, {})); // another item's number
    EXPECT_TRUE(editItem(cat, 100, 2015, 1, 1, QStringLiteral("002"), QStringLiteral("Новое"), {}));
    EXPECT_EQ(items[1].name, QStringLiteral("Новое"));
    // Deleting index 0 removes appendix item "001" and moves "002" to the front; an index past the
    // end is refused.
    EXPECT_TRUE(deleteItem(cat, 100, 2015, 1, 0));
    EXPECT_EQ(items.front().lineNo, QStringLiteral("002"));
    EXPECT_FALSE(deleteItem(cat, 100, 2015, 1, 99));

    Catalogue back;
    back.setRoot(root);
    back.setTaxYear(2015);
    back.declarations() = cat.declarations();
    back.ensureLoaded(100, 2015);
    // The reload sees the same item count, so each edit was written.
    EXPECT_EQ(back.items(100, 1).size(), items.size());
}

TEST(ExplanationFormatting, PastedTexts)
{
    struct Case {
        const char *in;
        const char *out;
    } cases[] = {
        {"1) сумма налога;", "Cумма налога."}, // Latin "C"
        {"см. строку 100.00.001 II A", "Cм. строку 100.00.001IIA."},
        {"1) да;", "Да;"}, // up to 10 characters: no final "."
        {"12)\tитого", "Итого"},
        {"1234) текст длиннее десяти", "1234) текст длиннее десяти."},
        {"сумма; и ещё;\r\n", "Cумма; и ещё."},
        {"строки 1;ab", "Cтроки 1.ab."}, // the third character from the end
        {"первая\r\n        вторая строка", "Первая\r\nвторая строка."},
        {"первая\r\n   вторая строка", "Первая вторая строка."},
        {"Итого по строкам 100.00.000 II", "Итого по строкам 100.00.000 II."}, // 000 is no line
        {"КОМАНДА РЕКОРД ВЫХОД", "KOMAHДA PEKOPД BЫXOД."},
        {"a;b;c;d;e;f;g;", "A;b;c;d;e;f.g."},
        {"строка 100.01.005 XIV B и далее", "Cтрока 100.01.005XIVB и далее."},
    };
    // A short leading numbering such as "1)" or "12)\t" is dropped but "1234) " kept, and the
    // first letter is capitalised. Texts over ten characters end in "." in place of a trailing
    // ";". References like "100.00.001 II A" lose their inner spaces unless the line part is
    // "000". A break followed by eight spaces stays, while one followed by three becomes a single
    // space.
    for (const Case &c : cases)
        EXPECT_EQ(formatExplanation(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    // Underscores are dropped, and a line break with the spaces after it becomes one space.
    EXPECT_EQ(cleanExplanation(QStringLiteral("a___b\r\n   c")), QStringLiteral("ab c"));
    // Surrounding spaces are trimmed.
    EXPECT_EQ(explanationOnClose(QStringLiteral("  СТОП  ")), QStringLiteral("CTOП"));
    EXPECT_EQ(romanNumeral(31), QStringLiteral("XXXI"));
}
