#include "check_fixture.h"
#include "support/values.h"

#include "common/clock.h"
#include "common/messages.h"
#include "common/progress.h"
#include "project/check_expression.h"
#include "project/check_rules.h"

#include <gtest/gtest.h>

using namespace formia;
using namespace formia::test;

namespace {

class CheckRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        setCurrentDate(QDate(2025, 6, 15));
        auto &main = addAppendix(cat, 100, 0);
        main.push_back(Field("001", "A", "N"));
        main.push_back(Field("002", "A", "T"));
        main.push_back(Field("005", "D", "D"));
        main.push_back(Field("01", "", "N"));
        main.back().length = 12;
        main.push_back(Field("02", "", "N"));
        main.back().length = 12;
        auto &a1 = addAppendix(cat, 100, 1);
        a1.push_back(Field("001", "A", "N"));
        a1.push_back(Field("002", "A", "N"));
        FieldDef sheet = Field("003", "", "N");
        sheet.perSheet = true;
        a1.push_back(sheet);
        a1.push_back(column("B", "N", true));
    }
    void TearDown() override { setCurrentDate(QDate()); }

    void set(int pril, const char *cell, const char *value)
    {
        valueOf(context, find(cat, 0, 100, pril, QString::fromUtf8(cell))).value = QString::fromUtf8(value);
    }
    void setList(int pril, const char *cell, QStringList values)
    {
        valueOf(context, find(cat, 0, 100, pril, QString::fromUtf8(cell))).values = values;
    }
    // Puts one rule on 100.01 and checks it silently.
    FormCheckResult check(const char *cond, const char *req, const char *msg = "")
    {
        Appendix &p = cat.appendices(100)[1];
        p.checkIf = QString::fromUtf8(cond) + u'/';
        p.checkThen = QString::fromUtf8(req) + u'/';
        p.checkElse = QString::fromUtf8(msg) + u'/';
        return checkForm(context, FormRef{100, 1, {}, 0}, true);
    }

    Catalogue cat;
    EngineContext context{cat};
    RecordingMessages sink;
    ScopedMessages scope{&sink};
};

TEST_F(CheckRules, ComparisonsOfTheRuleLanguage)
{
    struct Case {
        const char *cond, *req;
        const char *a001, *a002, *m002, *m005, *m01;
        bool violated;
    };
    const Case cases[] = {
        // empty condition: the requirement alone
        {"", "100.00.001A>0", "", "", "", "", "", true},
        {"", "100.00.001A>0", "", "", "5", "", "", false},
        // a condition without requirement is the error; a text cell is -1 when filled
        {"100.00.002A", "", "", "", "", "", "", false},
        // parenthesised and/or
        {"", "(100.01.001A>0) and (100.01.002A>0)", "1", "2", "", "", "", false},
        {"", "(100.01.001A>0) and (100.01.002A>0)", "1", "", "", "", "", true},
        {"", "(100.01.001A>0) or (100.01.002A>0)", "", "2", "", "", "", false},
        {"", "((100.01.001A>0) or (100.01.002A>0)) and (100.01.002A<5)", "", "7", "", "", "", true},
        // without parentheses "and" does not join two comparisons: the left one alone decides
        {"", "100.01.001A>0 or 100.01.002A>0", "", "3", "", "", "", true},
        // local references get the form's own prefix
        {"", ".001A=.002A", "4", "4", "", "", "", false},
        {"", ".001A<>.002A", "4", "4", "", "", "", true},
        // single precision: 16777217 equals 16777216
        {"", "100.01.001A=100.01.002A", "16777217", "16777216", "", "", "", false},
        {"", "100.01.001A=100.01.002A", "16777218", "16777216", "", "", "", true},
        // a condition that does not hold skips the requirement
        {"100.01.001A>0", "100.01.002A>0", "", "", "", "", "", false},
        {"100.01.001A>0", "100.01.002A>0", "1", "", "", "", "", true},
        // dates as day numbers, [DATE] as today
        {"", "100.00.005D<=[DATE]", "", "", "", "15.06.2025", "", false},
        {"", "100.00.005D<=[date]", "", "", "", "16.06.2025", "", true},
        // IIN/BIN and RNN checks; an empty cell passes
        {"", "100.00.01=[IIN", "", "", "", "", "", false},
        {"", "100.00.01=[IIN", "", "", "", "", "860101300007", false},
        {"", "100.00.01=[IIN", "", "", "", "", "860101300008", true},
        {"", "100.00.01=[RNN", "", "", "", "", "600400012345", false},
        {"", "100.00.01=[RNN", "", "", "", "", "600400012346", true},
        // unknown operator texts are false
        {"", "100.01.001A=>1", "5", "", "", "", "", true},
    };
    for (const Case &c : cases) {
        set(1, "001A", c.a001);
        set(1, "002A", c.a002);
        set(0, "001A", c.m002);
        set(0, "002A", "");
        set(0, "005D", c.m005);
        set(0, "01", c.m01);
        const FormCheckResult r = check(c.cond, c.req);
        EXPECT_TRUE(r.checked);
        EXPECT_EQ(r.violations.size(), c.violated ? 1u : 0u) << c.cond << " | " << c.req << " a=" << c.a001;
        EXPECT_TRUE(r.problems.empty()) << c.req;
    }
    set(0, "002A", "текст");
    set(1, "001A", "7");
    EXPECT_EQ(check("100.00.002A", "").violations.size(), 1u);
    EXPECT_EQ(check("100.01.001A", "").violations.size(), 0u); // a number is compared with -1 as it is
}

TEST_F(CheckRules, MessageNamesTheCellAndTheSheet)
{
    setList(1, "003", {"", "5", "0", "7"});
    auto r = check("", "100.01.003@>0", "Пусто\r\nна  листе");
    ASSERT_EQ(r.violations.size(), 1u);
    const RuleViolation &v = r.violations[0];
    EXPECT_EQ(v.message, QStringLiteral("Пусто\r\nна  листе (лист 2)"));
    EXPECT_EQ(errorListText(v.message), QStringLiteral("Пусто на листе (лист 2)"));
    EXPECT_EQ(v.references, QStringList{QStringLiteral("100.01.003")});
    EXPECT_EQ(v.location.index, 2);
    EXPECT_EQ(v.location.kind, FormKind::Page);
    EXPECT_EQ(v.location.position, 2);

    // after the last filled sheet the range stops without an error
    setList(1, "003", {"", "5", "1", "7"});
    EXPECT_TRUE(check("", "100.01.003@>0").violations.empty());

    // an explicit index, a table column line, and the default message
    setList(1, "gB", {"10", "4", "6"});
    r = check("", "100.01.gB@2<5");
    ASSERT_EQ(r.violations.size(), 1u);
    EXPECT_EQ(r.violations[0].message, QStringLiteral("Ошибка заполнения (строка 2)"));
    EXPECT_TRUE(r.violations[0].location.tableColumn);

    // a condition-only rule over a range is found "on one or several sheets"
    r = check("100.01.003@>0", "", "Много");
    ASSERT_EQ(r.violations.size(), 1u);
    EXPECT_EQ(r.violations[0].message, QStringLiteral("Много (на одном или нескольких из листов формы)"));

    // a bare "@" beside a fixed index reads the same entry every time: the range stops at once
    RuleEvaluator evaluator(context, FormRef{100, 1, {}, 0}, true);
    EXPECT_TRUE(evaluator.evaluate(QStringLiteral("100.01.gB@1>=0@")));
    EXPECT_LE(evaluator.entriesCompared(), 2);
}

TEST_F(CheckRules, AdditionalFormColumnsOverEveryLine)
{
    AdditionalForm &d = addAdditionalForm(cat, 100, 1, "001", "", "B>=A/C=[IIN/", "Меньше/ИИН/");
    d.firstLineNo = 3;
    auto &list = cat.fieldDefs(FormKind::Additional, 100, 1);
    for (const char *l : {"A", "B", "C"}) {
        list.push_back(column(l, "N", false));
        list.back().lineKey = QStringLiteral("001");
    }
    const FormRef form{100, 1, QStringLiteral("001"), 0};
    valueOf(context, find(cat, 1, 100, 1, QStringLiteral("gA"))).values = {"", "5", "5", "5"};
    valueOf(context, find(cat, 1, 100, 1, QStringLiteral("gB"))).values = {"", "6", "5", "9", "1"};
    EXPECT_TRUE(checkForm(context, form, true).violations.empty());

    valueOf(context, find(cat, 1, 100, 1, QStringLiteral("gB"))).values = {"", "6", "4", "9"};
    valueOf(context, find(cat, 1, 100, 1, QStringLiteral("gC"))).values = {"", "860101300007", "860101300008"};
    const FormCheckResult r = checkForm(context, form, true);
    ASSERT_EQ(r.violations.size(), 2u);
    EXPECT_EQ(r.violations[0].message, QStringLiteral("Меньше (строка 4)")); // first line number 3
    EXPECT_EQ(r.violations[0].references, QStringList{QStringLiteral("Д.100.01.001A")});
    EXPECT_EQ(r.violations[0].location.form.lineList, QStringLiteral("001"));
    EXPECT_EQ(r.violations[1].message, QStringLiteral("ИИН (строка 4)"));

    // the project check names every wrong line of the column, each with its own place
    valueOf(context, find(cat, 1, 100, 1, QStringLiteral("gC"))).values = {
        "", "860101300008", "860101300007", "860101300009", "", "860101300008"};
    const FormCheckResult every = checkForm(context, form, true);
    QStringList messages;
    for (const RuleViolation &v : every.violations)
        messages << v.message;
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Меньше (строка 4)"), QStringLiteral("ИИН (строка 3)"),
                                     QStringLiteral("ИИН (строка 5)"), QStringLiteral("ИИН (строка 7)")}));
    EXPECT_EQ(every.violations.back().location.index, 5);

    // a single-form check stops at the first violation
    EXPECT_EQ(checkForm(context, form, false).violations.size(), 1u);
    // a reference from the appendix to the additional form's column total and a line
    valueOf(context, find(cat, 1, 100, 1, QStringLiteral("gB"))).values = {"19", "6", "4", "9"};
    EXPECT_TRUE(check("", "d100.01.001B=19").violations.empty());
    EXPECT_TRUE(check("", "d100.01.001gB@3=9").violations.empty());
}

TEST_F(CheckRules, BrokenRulesAreNamedAndTheRestIsChecked)
{
    Appendix &p = cat.appendices(100)[1];
    p.checkIf = QStringLiteral("///");
    p.checkThen = QStringLiteral("(100.01.001A>0/100.01.999Z>0/100.01.001A>0/");
    p.checkElse = QStringLiteral("a/b/c/");
    const FormCheckResult r = checkForm(context, FormRef{100, 1, {}, 0}, true);
    ASSERT_EQ(r.problems.size(), 2u);
    EXPECT_TRUE(r.problems[0].text.startsWith(QStringLiteral("Форма 100.01, правило 1:")));
    EXPECT_TRUE(r.problems[1].text.contains(QStringLiteral("100.01.999Z")));
    EXPECT_EQ(sink.shown.size(), 2u);
    // the third rule still runs
    ASSERT_FALSE(r.violations.empty());
    EXPECT_EQ(r.violations.back().message, QStringLiteral("c"));
}

TEST_F(CheckRules, ProjectCheckCollectsEveryForm)
{
    ProjectForms forms{{FormRef{100, 0, {}, 0}, 0}, {FormRef{100, 1, {}, 0}, 4}, {FormRef{100, 7, {}, 0}, 0}};
    // no rules anywhere
    EXPECT_TRUE(checkProject(context, forms).violations.empty());

    cat.appendices(100)[0].checkThen = QStringLiteral("100.00.001A>0/100.00.002A=0/");
    cat.appendices(100)[1].checkThen = QStringLiteral("100.01.001A>0/");
    set(0, "002A", "текст");
    const ProjectCheckResult r = checkProject(context, forms);
    ASSERT_EQ(r.violations.size(), 3u); // forms in every state are checked
    EXPECT_EQ(r.violations[0].form.appendix, 0);
    EXPECT_EQ(r.violations[1].rule, 1);
    EXPECT_EQ(r.violations[2].form.appendix, 1);
    EXPECT_FALSE(r.cancelled);

    // Cancelled after the first form: what was found so far is kept.
    struct CancelAfterFirst : Progress {
        int steps = 0;
        void step(int) override { ++steps; }
        bool cancelled() override { return steps > 0; }
    } cancel;
    setProgress(&cancel);
    const ProjectCheckResult part = checkProject(context, forms);
    setProgress(nullptr);
    EXPECT_TRUE(part.cancelled);
    EXPECT_EQ(part.violations.size(), 2u);
}

TEST(CheckExpression, DayNumbers)
{
    EXPECT_EQ(dayNumber(QStringLiteral("31.12.1899")), 1);
    EXPECT_EQ(dayNumber(QStringLiteral("01.01.2025")), 45658);
    EXPECT_EQ(dayNumber(QStringLiteral("01.01.25")), 45658);
    EXPECT_EQ(dayNumber(QStringLiteral("31.02.2025")), -1);
    EXPECT_EQ(dayNumber(QString()), -1);
}

} // namespace
