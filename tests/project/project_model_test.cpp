/*
 * Tests the project model over the fixture's temporary catalogue. They cover decoding of
 * declaration and form address texts, adding and removing declarations, automatic and manual fill
 * states, captions and close questions, accounting import, and linked-form recalculation. Each
 * TEST_F builds a catalogue over the fixture folder, hands the fixture's taxpayer list and a
 * recording engine to the project, and fixes today's date. Questions the project asks are answered
 * from msgs.answers, in queue order. Those answers decide whether a removal or a linked
 * recalculation goes ahead.
 */
#include "project_fixture.h"

#include "common/clock.h"
#include "project/accounting_import.h"
#include "project/project_texts.h"
#include "support/files.h"

#include <gtest/gtest.h>

using namespace formia;
using namespace formia::test;

namespace {

// Records each hidden recalculation or clear as a text such as "recalc 100.1" or "clear
// 100.1.010/011", so tests compare the list of calls. recalcFormHidden always reports success.
struct RecordingEngine : ProjectEngine {
    QStringList calls;
    bool recalcFormHidden(const FormId &form, int) override
    {
        calls << QStringLiteral("recalc %1.%2").arg(form.declaration).arg(form.appendix);
        return true;
    }
    void clearFormHidden(const FormId &form, int) override
    {
        // An empty lineKey leaves a trailing dot, as in "clear 100.1.", which is how a page is
        // told apart from its additional form.
        calls << QStringLiteral("clear %1.%2.%3").arg(form.declaration).arg(form.appendix).arg(form.lineKey);
    }
};

// The ProjectFixture base is constructed before the members, so the catalogue files already exist
// when SetUp runs. cat is declared before project, so the catalogue exists before the project is
// given it.
class ProjectModelTest : public ::testing::Test, public ProjectFixture {
protected:
    void SetUp() override
    {
        // Reloads the declaration list (100, 200, 1001) over the same folder, so each test reads
        // the written definitions afresh.
        resetCatalogue(cat);
        project.setFaces(&faces);
        project.setEngine(&engine);
        // Fixes today so that TAG 840 fills as "17.05.2021". TearDown resets it with an empty
        // date.
        setCurrentDate(QDate(2021, 5, 17));
    }
    void TearDown() override { setCurrentDate({}); }

    // Positions follow the fixture's main sheet: 2 is the appendix marks field, 3 is TAG 801, 4 is
    // TAG 840 and 5 is the TAG 2 period.
    FieldValue &main(int pos) { return (*project.context().values.list(FormKind::Page, 100, 0))[size_t(pos)]; }
    FormCounters &counters(FormKind kind, int index) { return *project.context().values.counters(kind, 100, index); }
    // A fatal ASSERT inside this void helper returns only from the helper, so the calling test
    // goes on after a failed add.
    void add(int n) { ASSERT_TRUE(project.addDeclaration(declarationIndex(cat, n))); }

    Catalogue cat;
    Project project{cat};
    RecordingEngine engine;
};

TEST(ProjectTexts, DecodingRules)
{
    EXPECT_EQ(rootDeclaration(QStringLiteral("100 Декларация")), 100);
    // A two-digit leading number maps to 1000 plus that number: "01" gives 1001 and "99" gives
    // 1099, while "100" stays 100.
    EXPECT_EQ(rootDeclaration(QStringLiteral("01 Заявление")), 1001);
    EXPECT_EQ(rootDeclaration(QStringLiteral("99 Форма")), 1099);
    // A version is read from brackets after the number; without brackets it is 0.
    EXPECT_EQ(rootVersion(QStringLiteral("100 [1]  Декларация")), 1);
    EXPECT_EQ(rootVersion(QStringLiteral("100 Декларация")), 0);
    EXPECT_EQ(appendixNodeNumber(QStringLiteral("07  Приложение")), 7);
    // The number is padded to two digits, the trailing underscore is dropped, and the CRLF lines
    // are joined with a space in sentence case.
    EXPECT_EQ(appendixNodeText(1, QStringLiteral("ПРИЛОЖЕНИЕ_\r\nК ФОРМЕ")), QStringLiteral("01  Приложение к форме"));

    struct Case {
        QString key;
        int n, p;
        QString lines;
    };
    // Keys list lines with ", " while parsed lines use "/". makeAdditionalKey turns them back, so
    // each case must round-trip to the same key.
    for (const Case &c : {Case{QStringLiteral("100.02.005, 006"), 100, 2, QStringLiteral("005/006")},
                          Case{QStringLiteral("1001.01.010"), 1001, 1, QStringLiteral("010")}}) {
        int n = 0, p = 0;
        QString lines;
        ASSERT_TRUE(parseAdditionalKey(c.key, &n, &p, &lines)) << c.key.toStdString();
        EXPECT_EQ(n, c.n);
        EXPECT_EQ(p, c.p);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(makeAdditionalKey(n, p, lines), c.key);
    }
    EXPECT_FALSE(parseAdditionalKey(QStringLiteral("10.02"), nullptr, nullptr, nullptr));
}

TEST(ProjectTexts, FormAddresses)
{
    int n = 0, p = 0;
    QString lines;
    ASSERT_TRUE(parseFormAddress(QStringLiteral("100.02.005/006"), &n, &p, &lines));
    EXPECT_EQ(formAddress(n, p, lines), QStringLiteral("100.02.005/006"));
    ASSERT_TRUE(parseFormAddress(QStringLiteral("1001.00"), &n, &p, &lines));
    EXPECT_EQ(n, 1001);
    EXPECT_TRUE(lines.isEmpty());
    // Rejected are: no appendix part, a one-digit appendix, an empty lines part, a non-numeric
    // declaration, trailing letters, and "2000.00".
    for (const char *bad : {"100", "100.2", "100.02.", "x.00", "100.02x", "2000.00"})
        EXPECT_FALSE(parseFormAddress(QString::fromLatin1(bad), &n, &p, &lines)) << bad;
}

TEST(ProjectTexts, AppendixMarkListStaysSorted)
{
    // Marks are two-digit numbers, each followed by "|", in ascending order. Adding a present mark
    // changes nothing, and an empty list gains "07|".
    EXPECT_EQ(markListWith(QStringLiteral("01|03|"), 2, true), QStringLiteral("01|02|03|"));
    EXPECT_EQ(markListWith(QStringLiteral("01|02|03|"), 2, false), QStringLiteral("01|03|"));
    EXPECT_EQ(markListWith(QStringLiteral("01|03|"), 3, true), QStringLiteral("01|03|"));
    EXPECT_EQ(markListWith(QString(), 7, true), QStringLiteral("07|"));
}

TEST_F(ProjectModelTest, AddingBuildsTheListWithStatesRequisitesAndPeriods)
{
    setTaxpayer();
    add(100);
    ProjectTreeModel &t = project.tree();
    ASSERT_EQ(t.rootCount(), 1);
    const ProjectNode *root = t.root(0);
    EXPECT_EQ(root->text, QStringLiteral("100 Тестовая декларация"));
    // Appendices 02 (not ready) and 03 (no fields) still get tree nodes, only with state StNone.
    ASSERT_EQ(root->children.size(), 4u);
    EXPECT_EQ(root->children[0]->text, QStringLiteral("00  Декларация по тестам"));
    EXPECT_EQ(root->children[1]->text, QStringLiteral("01  Приложение первое"));
    EXPECT_EQ(project.fillState(100, 0), StEmpty);
    EXPECT_EQ(project.fillState(100, 2), StNone); // not ready
    EXPECT_EQ(project.fillState(100, 3), StNone); // no fields
    ASSERT_EQ(root->children[1]->children.size(), 1u);
    EXPECT_EQ(root->children[1]->children[0]->text, QStringLiteral("100.01.010, 011  Расшифровка строки 010"));
    EXPECT_EQ(project.fillState(100, 1, QStringLiteral("010/011")), StEmpty);
    EXPECT_EQ(t.selectedIndex, 1);
    EXPECT_EQ(project.mainFormNumber(), QStringLiteral("100"));

    EXPECT_EQ(main(3).value, QStringLiteral("600400012345")); // TAG 801
    EXPECT_EQ(main(4).value, QStringLiteral("17.05.2021"));   // TAG 840
    EXPECT_EQ(main(5).value, QStringLiteral("2020"));         // TAG 2 period
    EXPECT_EQ((*project.context().values.list(FormKind::Page, 100, 1))[2].values,
              QStringList({QString(), QStringLiteral("6205")})); // TAG 850 sheet 1

    // A declaration is in a project at most once.
    t.selectedIndex = 3;
    EXPECT_FALSE(project.addDeclaration(declarationIndex(cat, 100)));
    EXPECT_EQ(t.rootCount(), 1);
    EXPECT_EQ(t.selectedIndex, 0);
    EXPECT_FALSE(project.addDeclaration(-1));
    EXPECT_FALSE(project.addDeclaration(int(cat.declarations().size())));
}

// Requisites fill only when there is a current taxpayer and manualRequisites is off.
// fillRequisites fills them on request even in manual mode.
TEST_F(ProjectModelTest, WithoutTaxpayerOrWithManualRequisitesNothingIsFilled)
{
    add(100);
    EXPECT_TRUE(main(3).value.isEmpty());
    project.clear();
    setTaxpayer();
    project.manualRequisites = true;
    add(100);
    EXPECT_TRUE(main(3).value.isEmpty());
    project.fillRequisites(100);
    EXPECT_EQ(main(3).value, QStringLiteral("600400012345"));
}

TEST_F(ProjectModelTest, AutomaticAndManualStates)
{
    add(100);
    FormCounters &p1 = counters(FormKind::Page, 1);
    FormCounters &d = counters(FormKind::Additional, 0);
    const QString lines = QStringLiteral("010/011");

    // A nonzero filledOwn count makes markAllForms turn the changed form from empty to draft. It
    // also sets mark "01|" in field 2 of the main sheet.
    p1.filledOwn = 3;
    project.markAllForms(100, 1);
    EXPECT_EQ(project.fillState(100, 1), StDraft);
    EXPECT_EQ(main(2).value, QStringLiteral("01|")); // appendix marks

    project.markForm(100, 1, {}, StFilled);
    project.markAllForms(); // no form in particular: a filled form keeps its state
    EXPECT_EQ(project.fillState(100, 1), StFilled);
    project.markForm(100, 1, {}, StPrinted);
    project.markAllForms(100, 1); // the changed form itself returns to draft
    EXPECT_EQ(project.fillState(100, 1), StDraft);

    // With the counts back at zero, the form returns to empty and its mark is removed.
    p1.filledOwn = 0;
    project.markAllForms(100, 1);
    EXPECT_EQ(project.fillState(100, 1), StEmpty);
    EXPECT_EQ(main(2).value, QString());

    // State 4 is never changed by marking.
    counters(FormKind::Page, 2).filledOther = 1;
    project.markAllForms();
    project.markForm(100, 2, {}, StFilled);
    EXPECT_EQ(project.fillState(100, 2), StNone);

    // Alt passes 1 and 2 to the additional forms, not 0.
    project.markForm(100, 1, {}, StFilled, false, true);
    EXPECT_EQ(project.fillState(100, 1, lines), StFilled);
    project.markForm(100, 1, {}, StEmpty, false, true);
    EXPECT_EQ(project.fillState(100, 1, lines), StFilled);

    // A draft additional form saved from its window makes its appendix a draft.
    project.markForm(QStringLiteral("100.01.010, 011"), {}, true, StDraft);
    EXPECT_EQ(project.fillState(100, 1, lines), StDraft);
    EXPECT_EQ(project.fillState(100, 1), StDraft);

    // Clearing the additional form's count and marking that form returns it to empty. The project
    // stays unsaved.
    d.filledOther = 0;
    project.markAllForms(100, 1, lines);
    EXPECT_EQ(project.fillState(100, 1, lines), StEmpty);
    EXPECT_FALSE(project.saved);
}

TEST_F(ProjectModelTest, RemovingClearsOtherFormsOnlyWhenOthersRemain)
{
    add(100);
    add(1001);
    project.markForm(100, 1, {}, StDraft);
    project.markForm(100, 1, QStringLiteral("010/011"), StDraft);
    // The queued No refuses the removal and keeps both roots.
    msgs.answers = {Answer::No};
    EXPECT_FALSE(project.removeDeclaration(100));
    EXPECT_EQ(project.tree().rootCount(), 2);

    msgs.answers = {Answer::Yes};
    ASSERT_TRUE(project.removeDeclaration(100));
    // Each of the two forms marked draft gets one clear call, the page before its additional form.
    EXPECT_EQ(engine.calls, QStringList({QStringLiteral("clear 100.1."), QStringLiteral("clear 100.1.010/011")}));
    // The project forgets the declaration and its values; the catalogue keeps the definitions
    // for whoever else reads them.
    EXPECT_FALSE(project.context().isOpen(100));
    EXPECT_TRUE(project.context().values.get(FormKind::Page, 100, 0, 3).empty());
    EXPECT_FALSE(cat.fieldDefs(FormKind::Page, 100, 0).empty());
    EXPECT_EQ(project.formNumbers(), std::vector<int>{1001});

    engine.calls.clear();
    project.markForm(1001, 0, {}, StDraft);
    // With 1001 the last declaration left, its draft form gets no clear call.
    ASSERT_TRUE(project.removeDeclaration(1001, false));
    EXPECT_TRUE(engine.calls.isEmpty()); // the only declaration: nothing to clear elsewhere
    EXPECT_TRUE(project.tree().isEmpty());
}

TEST_F(ProjectModelTest, CaptionAndCloseQuestion)
{
    // Without a path the caption shows "[Без имени]". With a path it shows the last segment, and
    // the close question adds the full path with ".tax6".
    EXPECT_EQ(project.caption(), QStringLiteral("Заполнение - [Без имени]"));
    EXPECT_EQ(project.closeQuestion(), QStringLiteral("Сохранить проект?"));
    project.path = QStringLiteral("/home/u/Save/Report");
    EXPECT_EQ(project.caption(), QStringLiteral("Заполнение - [Report]"));
    EXPECT_EQ(
        project.closeQuestion(),
        QStringLiteral(
            "Сохранить проект?\r\n\r\nСуществующие в файле данные будут перезаписаны:\r\n/home/u/Save/Report.tax6"));
}

// "Приём данных" says what arrived and what it added, and the question on closing names every
// form the file changed.
TEST_F(ProjectModelTest, AccountingImportNamesWhatItChanged)
{
    add(100);
    project.path = QStringLiteral("/home/u/Save/Report");
    // The project is marked saved after the path is set, so only the import's changes count as
    // unsaved.
    project.setSaved();
    const QString file = root + QStringLiteral("/import.txt");
    // Three records: a cell of 100.00, a cell of 200 (not yet in the project), and a cell 999Z
    // that 100.00 lacks.
    ASSERT_TRUE(writeFile(file, ">> FORMIA\r\n100.00.001A=5\r\n200.00.001A=7\r\n100.00.999Z=1\r\n"));
    AccountingImportOptions options;
    options.recalculate = false;
    AccountingImportResult r;
    ASSERT_TRUE(importAccountingFile(project, file, options, &r));
    // Importing a value for declaration 200 adds that declaration to the project.
    EXPECT_EQ(r.added, std::vector<int>{200});
    // With the import's own recalculation off, the formula cell of 200.00 takes the file's figure.
    EXPECT_EQ(r.received, 2);
    EXPECT_EQ(r.skipped, 1); // a cell that does not exist
    EXPECT_EQ(accountingImportSummary(r),
              QStringLiteral("Принято значений: 2\r\nЗаполнены формы: 100.00, 200.00\r\nПропущено записей: 1\r\n"
                             "Добавлены в проект декларации: 200"));
    EXPECT_TRUE(project.closeQuestion().contains(QStringLiteral("Не сохранены изменения в формах: 100.00")));
    r = AccountingImportResult();
    // An empty result leaves out the forms and added-declarations lines and keeps both counts.
    EXPECT_EQ(accountingImportSummary(r), QStringLiteral("Принято значений: 0\r\nПропущено записей: 0"));
}

TEST_F(ProjectModelTest, LinkedFormsAreRecalculatedOnlyAfterYes)
{
    add(100);
    // Adding 200, whose formula reads 100.01, asks a question. The answer No keeps 200 but makes
    // no engine call.
    msgs.answers = {Answer::No};
    add(200);
    EXPECT_TRUE(engine.calls.isEmpty());
    EXPECT_EQ(project.tree().rootCount(), 2); // declining keeps the declaration
    ASSERT_TRUE(project.removeDeclaration(200, false));
    msgs.answers = {Answer::Yes};
    add(200);
    // With Yes, the engine recalculates 100.1, the form that 200's formula reads.
    EXPECT_EQ(engine.calls, QStringList({QStringLiteral("recalc 100.1")}));
}

} // namespace
