// Cell entry and automatic calculation on a small form set held in memory.
#include "common/numbers.h"
#include "engine/cell_entry.h"
#include "engine/form_operations.h"
#include "engine_fixture.h"

#include <random>

using namespace formia;
using namespace formia::test;

namespace {

// A missing input fails the test and returns false without committing anything.
bool commit(FormState &form, const QString &name, const QString &text)
{
    const int i = form.inputIndex(name);
    EXPECT_GE(i, 0) << name.toStdString();
    return i >= 0 && commitInput(form, i, text);
}

} // namespace

class Calculation : public EngineFixture {};

TEST_F(Calculation, CommitEvaluatesArithmeticAndPropagatesAcrossForms)
{
    addPril(0);
    addPril(1, 3);
    auto &main = fields(0);
    main.push_back(numberField("001", "", "", 0, 15));
    main.back().groupDigits = true;
    main.back().alignment = QStringLiteral("R");
    // 350 * 3 / 100 = 10,5, kept with two decimals and a decimal comma as "10,50".
    main.push_back(numberField("002", "", "100.00.001*3/100", 2, 15));
    // Before the appendix is typed, its column total is empty, so 003 equals 002: 10,50.
    main.push_back(numberField("003", "", "100.00.002+100.01.gC", 2, 15));
    fields(1).push_back(columnField("C", true));

    FormState &f0 = open(0);
    FormState &f1 = open(1);
    // The typed expression is evaluated, and its result 350 replaces the text in the input.
    EXPECT_TRUE(commit(f0, QStringLiteral("e_001_"), QStringLiteral("100+250")));
    EXPECT_EQ(values(0)[0].value, QStringLiteral("350"));
    EXPECT_EQ(f0.inputs[f0.inputIndex(QStringLiteral("e_001_"))].text, QStringLiteral("350"));
    EXPECT_EQ(values(0)[1].value, QStringLiteral("10,50"));
    EXPECT_EQ(values(0)[2].value, QStringLiteral("10,50"));

    EXPECT_TRUE(commit(f1, QStringLiteral("e_g_C_2"), QStringLiteral("40")));
    EXPECT_TRUE(commit(f1, QStringLiteral("e_g_C_3"), QStringLiteral("2,5")));
    // Entry 0 of the column holds its total, 40 + 2,5 = 42,5, which makes 003 10,50 + 42,5 =
    // 53,00.
    EXPECT_EQ(values(1)[0].values.value(0), QStringLiteral("42,5"));
    EXPECT_EQ(values(0)[2].value, QStringLiteral("53,00"));
    // The total shows in the open window of the appendix.
    EXPECT_EQ(f1.inputs[f1.inputIndex(QStringLiteral("e_g_C_0"))].text, QStringLiteral("42,5"));
    // Counters: cells filled in a chain count for the form whose window started it.
    EXPECT_EQ(counters(1).filledOwn, 2);
    // Form 0's own window filled 001 and computed 002 and 003 in its chain.
    EXPECT_EQ(counters(0).filledOwn, 3);
    EXPECT_EQ(counters(0).filledOther, 0);
    // Zero is held empty without a message; a wrong text is refused with one.
    EXPECT_TRUE(commit(f0, QStringLiteral("e_001_"), QStringLiteral("0")));
    EXPECT_TRUE(values(0)[0].value.isEmpty());
    EXPECT_FALSE(commit(f0, QStringLiteral("e_001_"), QStringLiteral("5-5")));
    EXPECT_EQ(f0.inputs[f0.inputIndex(QStringLiteral("e_001_"))].message, QStringLiteral("Число введено не верно"));
}

// A recalculation giving the same text must leave the stored string untouched. The data pointer is
// compared, so a replaced string with equal text would fail.
TEST_F(Calculation, AnEvaluationThatGivesTheSameTextKeepsTheStoredString)
{
    addPril(0);
    fields(0).push_back(numberField("001", "", "", 2));
    fields(0).push_back(numberField("002", "", "100.00.001*3", 2));
    FormState &form = open(0);
    EXPECT_TRUE(commit(form, QStringLiteral("e_001_"), QStringLiteral("2,5")));
    ASSERT_EQ(values(0)[1].value, QStringLiteral("7,50"));
    const QChar *stored = values(0)[1].value.constData();
    // Evaluates field 1 again with nothing changed: 2,5 * 3 still gives "7,50".
    evaluateField(form, FieldId{form.id, 1}, -1);
    EXPECT_EQ(values(0)[1].value.constData(), stored);
    EXPECT_TRUE(commit(form, QStringLiteral("e_001_"), QStringLiteral("3")));
    EXPECT_EQ(values(0)[1].value, QStringLiteral("9,00"));
}

TEST_F(Calculation, ColumnTotalsFollowTheirTag)
{
    addPril(1, 5);
    auto &list = fields(1);
    list.push_back(columnField("B", true, 0));
    list.push_back(columnField("C", true, 11));
    list.push_back(columnField("D", true, 12));
    list.push_back(columnField("E", true, 1));
    FormState &form = open(1);
    for (const char *col : {"B", "C", "D", "E"}) {
        commit(form, QStringLiteral("e_g_%1_1").arg(QLatin1String(col)), QStringLiteral("100"));
        commit(form, QStringLiteral("e_g_%1_2").arg(QLatin1String(col)), QStringLiteral("-40"));
    }
    EXPECT_EQ(values(1)[0].values.value(0), QStringLiteral("60"));
    EXPECT_EQ(values(1)[1].values.value(0), QStringLiteral("100"));
    EXPECT_EQ(values(1)[2].values.value(0), QStringLiteral("-40"));
    EXPECT_EQ(values(1)[3].values.value(0), QString());
}

TEST_F(Calculation, DoubleFieldKeepsTypedValueUntilItsFormulaGivesOne)
{
    addPril(0);
    auto &main = fields(0);
    main.push_back(numberField("001", ""));
    main.push_back(numberField("002", "", "100.00.001*2"));
    main.back().tag = FieldTag::DoubleEntry;
    FormState &form = open(0);
    // With 001 empty the formula gives nothing, so the typed 75 stays and the input remains
    // editable after refilling.
    EXPECT_TRUE(commit(form, QStringLiteral("e_002_"), QStringLiteral("75")));
    fillValues(form, true);
    EXPECT_EQ(values(0)[1].value, QStringLiteral("75"));
    EXPECT_FALSE(form.inputs[form.inputIndex(QStringLiteral("e_002_"))].readOnly);
    commit(form, QStringLiteral("e_001_"), QStringLiteral("125"));
    // 125 * 2 = 250 replaces the typed value and is flagged as computed; after refilling, the
    // input turns read-only.
    EXPECT_EQ(values(0)[1].value, QStringLiteral("250"));
    EXPECT_TRUE(values(0)[1].flags & kFlagFromFormula);
    fillValues(form, true);
    EXPECT_TRUE(form.inputs[form.inputIndex(QStringLiteral("e_002_"))].readOnly);
}

TEST_F(Calculation, TheChainGuardStopsAfterAThousandEvaluations)
{
    addPril(0);
    auto &main = fields(0);
    main.push_back(numberField("001", ""));
    // 002 and 003 read each other, so committing 001 starts an endless chain that the guard cuts
    // with a message.
    main.push_back(numberField("002", "", "100.00.001+100.00.003"));
    main.push_back(numberField("003", "", "100.00.002+1"));
    FormState &form = open(0);
    commit(form, QStringLiteral("e_001_"), QStringLiteral("1"));
    ASSERT_FALSE(rec.shown.empty());
    EXPECT_EQ(rec.shown.back().caption, QStringLiteral("Циклическая ссылка"));
    EXPECT_TRUE(rec.shown.back().text.startsWith(
        QStringLiteral("Обнаружена циклическая ссылка.\r\nРассчёт прерван в строке e_00")));
    EXPECT_EQ(values(0)[0].value, QStringLiteral("1")); // the committed value stays
}

TEST_F(Calculation, CalculationOffLeavesDependentsUntilTheCellIsRecalculated)
{
    addPril(0);
    auto &main = fields(0);
    main.push_back(numberField("010", ""));
    main.push_back(numberField("011", "", "100.00.010*2"));
    // With calculation off, a commit updates only its own cell; recalcCell then computes 100 * 2 =
    // 200 on request.
    context.calculationOff = true;
    FormState &form = open(0);
    commit(form, QStringLiteral("e_010_"), QStringLiteral("100"));
    EXPECT_TRUE(values(0)[1].value.isEmpty());
    recalcCell(form, 1);
    EXPECT_EQ(values(0)[1].value, QStringLiteral("200"));
    context.calculationOff = false;
}

TEST_F(Calculation, RadioGroupAndFollowingBoxes)
{
    addPril(0);
    auto &main = fields(0);
    for (const char *bs : {"1", "2", "3"}) {
        FieldDef c;
        c.page = 1;
        c.lineNo = QStringLiteral("01");
        c.letter = QString::fromLatin1(bs);
        c.fieldKind = FieldKind::Check;
        c.st = 1;
        main.push_back(c);
    }
    // The follower copies box 01.1 through its formula, so it shows "-1" once that box is clicked.
    FieldDef follower = main[0];
    follower.lineNo = QStringLiteral("02");
    follower.letter.clear();
    follower.st = 0;
    follower.formula = QStringLiteral("01.1");
    main.push_back(follower);
    context.calculationOff = true; // the follower has a formula: clicks on it would be undone while calculating
    FormState &form = open(0);
    const int c1 = form.inputIndex(QStringLiteral("c_01_1_1"));
    const int c2 = form.inputIndex(QStringLiteral("c_01_2_1"));
    ASSERT_GE(c1, 0);
    // The checked state is set on the input before clickCheck, as a click would leave it.
    form.inputs[c1].checked = true;
    clickCheck(form, c1);
    EXPECT_EQ(values(0)[0].value, QStringLiteral("-1"));
    EXPECT_EQ(values(0)[3].value, QStringLiteral("-1"));
    form.inputs[c2].checked = true;
    clickCheck(form, c2);
    EXPECT_EQ(values(0)[1].value, QStringLiteral("-1"));
    EXPECT_TRUE(values(0)[0].value.isEmpty());
    context.calculationOff = false;
}

TEST_F(Calculation, LinesRunOnAcrossSheets)
{
    addPril(1, 10);
    auto &list = fields(1);
    FieldDef num = columnField("A", false);
    // The column labelled "№" with length 3 numbers the lines, zero-padded to three digits.
    num.label = QStringLiteral("№");
    num.length = 3;
    list.push_back(num);
    list.push_back(columnField("B", true));
    list.back().alignment = QStringLiteral("R");
    FormState &form = open(1);
    // Entry 0 is left empty for the column total; entries 1 to 13 are the lines, which fill two
    // sheets.
    values(1)[1].values.append(QString());
    for (int i = 1; i <= 13; ++i)
        values(1)[1].values.append(QString::number(i));
    fillValues(form, true);
    EXPECT_EQ(form.sheetCount, 2);
    form.sheetNo = 2;
    fillValues(form, true);
    QStringList numbers;
    for (int l = 1; l <= 10; ++l)
        numbers << form.inputs[form.inputIndex(QStringLiteral("e_g_A_%1_1").arg(l))].text;
    EXPECT_EQ(numbers.join(QLatin1Char(',')), QStringLiteral("011,012,013,014,,,,,,"));
    // Inserting before line 10 of sheet 1 moves it to line 1 of sheet 2.
    EXPECT_TRUE(insertLineAt(form, 1, 10));
    // After inserting, "10" moves from entry 10 to entry 11, and entry 10 is empty.
    EXPECT_EQ(values(1)[1].values.value(11), QStringLiteral("10"));
    EXPECT_TRUE(values(1)[1].values.value(10).isEmpty());
    // Deleting the last filled line removes trailing empty entries.
    EXPECT_TRUE(deleteLineAt(form, 2, 4));
    EXPECT_EQ(values(1)[1].values.size(), 14);
    EXPECT_EQ(values(1)[1].values.value(0), QStringLiteral("78"));
}

TEST_F(Calculation, TableCommandsFollowTheFocusedInput)
{
    addPril(0);
    fields(0).push_back(numberField("001", "", "", 0));
    addPril(1, 5);
    addPril(2, 3);
    auto &list = fields(1);
    FieldDef num = columnField("A", false);
    num.label = QStringLiteral("№");
    list.push_back(num);
    list.push_back(columnField("B", true));
    list.push_back(columnField("C", true));
    list.back().formula = QStringLiteral("100.01.gB*2");
    fields(2).push_back(columnField("B", true));
    FormState &form = open(1);
    values(1)[1].values = {QString(), QStringLiteral("1"), QStringLiteral("2")};
    // With automatic numbering, the numbering column is computed rather than typed.
    setHandNumbering(form, false);
    struct Case {
        const char *input;
        bool clear, lines;
    } cases[] = {{"e_g_B_1", true, true},   {"e_g_B_3", true, true},     {"e_g_B_4", true, false},
                 {"e_g_C_1", false, false}, {"e_g_A_1_1", false, false}, {"e_g_B_0", true, false}};
    for (const Case &c : cases) {
        const TableCommandStates s = tableCommandStates(form, form.inputIndex(QLatin1String(c.input)));
        EXPECT_EQ(s.clearColumn, c.clear) << c.input;
        EXPECT_EQ(s.lineCommands, c.lines) << c.input;
        EXPECT_TRUE(s.transfer && s.handNumbering) << c.input;
    }
    // The numbering column numbered by hand can be cleared; so can a computed one with the
    // calculation off.
    setHandNumbering(form, true);
    EXPECT_TRUE(tableCommandStates(form, form.inputIndex(QStringLiteral("e_g_A_1_1"))).clearColumn);
    context.calculationOff = true;
    EXPECT_TRUE(tableCommandStates(form, form.inputIndex(QStringLiteral("e_g_C_1"))).clearColumn);
    context.calculationOff = false;
    // A small table of an appendix has neither hand numbering nor transfers; the main page has
    // hand numbering (of the appendices presented).
    const TableCommandStates small = tableCommandStates(open(2), 0);
    EXPECT_FALSE(small.handNumbering || small.transfer);
    EXPECT_TRUE(tableCommandStates(open(0), 0).handNumbering);
}

TEST_F(Calculation, IndexAndLiteralScanGiveTheSameValues)
{
    // Random chains and fan-outs over three forms; every commit is replayed with the literal scan.
    addPril(0);
    addPril(1);
    addPril(2);
    // A fixed seed makes the random form set and commit order the same on every run.
    std::mt19937 rnd(11);
    for (int p = 0; p < 3; ++p) {
        auto &list = fields(p);
        for (int i = 1; i <= 40; ++i) {
            const QString own = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
            FieldDef f = numberField("", "", "", 2);
            f.lineNo = own;
            if (i > 5) {
                QStringList terms;
                const int k = 1 + static_cast<int>(rnd() % 3);
                for (int t = 0; t < k; ++t) {
                    const int form = static_cast<int>(rnd() % 3);
                    const int line = 1 + static_cast<int>(rnd() % (form == p ? i - 1 : 40));
                    terms << QStringLiteral("100.%1.%2")
                                 .arg(form, 2, 10, QLatin1Char('0'))
                                 .arg(line, 3, 10, QLatin1Char('0'));
                }
                f.formula = terms.join(QStringLiteral("+")) + QStringLiteral("*1.5");
            }
            list.push_back(f);
        }
    }
    auto snapshot = [&] {
        QStringList all;
        for (int p = 0; p < 3; ++p)
            for (const FieldValue &v : values(p))
                all << v.value;
        return all;
    };
    auto clear = [&] {
        for (int p = 0; p < 3; ++p)
            for (FieldValue &v : values(p))
                v.value.clear();
    };
    std::vector<std::pair<int, int>> commits;
    for (int i = 0; i < 30; ++i)
        commits.push_back({static_cast<int>(rnd() % 3), 1 + static_cast<int>(rnd() % 5)});
    QStringList results[2];
    for (int mode = 0; mode < 2; ++mode) {
        // Mode 0 finds dependents through the index, mode 1 by scanning formula texts.
        context.literalScan = mode == 1;
        // Both modes start from cleared values and freshly opened forms, so the second run cannot
        // reuse what the first computed.
        clear();
        registrations.clear();
        forms.clear();
        FormState *f[3] = {&open(0), &open(1), &open(2)};
        int n = 0;
        for (auto [p, line] : commits)
            commit(*f[p], QStringLiteral("e_%1_").arg(line, 3, 10, QLatin1Char('0')), QString::number(++n * 7));
        results[mode] = snapshot();
    }
    EXPECT_EQ(results[0], results[1]);
    // Some cells stay empty and some are filled, so equal results are not two blank or two
    // trivially full sets.
    EXPECT_GT(results[0].count(QString()), 0);
    EXPECT_LT(results[0].count(QString()), results[0].size());
}

TEST_F(Calculation, RecalculationEvaluatingOnceAgreesWithEvaluatingAtEveryChange)
{
    // A table of four sheets with line formulas and totals, one total read by the main page, and
    // stale values everywhere; recalculated evaluating each cell once and at every change. Neither
    // writes a total into the line before a sheet.
    addPril(0);
    // The table of appendix 0 has line key 900, ten table lines per sheet and one page.
    AdditionalForm dop;
    dop.appendix = 0;
    dop.pageCount = 1;
    dop.lineList = QStringLiteral("900");
    dop.tableLines = 10;
    dop.firstLineNo = 1;
    cat.additionalForms(100) = {dop};
    // The main page's 010 reads the table's column D through the d-prefixed name, times two.
    fields(0).push_back(numberField("010", "", "d100.00.900D*2", 2));
    // Formulas of columns A to F in order; A and B have none and keep what was typed.
    const char *formulas[] = {"", "", "A*B", "C*0,12", "C+D", "E-A"};
    for (int c = 0; c < 6; ++c) {
        const char letter[] = {static_cast<char>('A' + c), 0};
        FieldDef f = columnField(letter, true, 0, formulas[c]);
        f.decimals = 2;
        f.lineKey = QStringLiteral("900");
        f.perSheet = true;
        fields(0, 1).push_back(f);
    }
    QStringList results[2];
    for (int mode = 0; mode < 2; ++mode) {
        // Mode 0 defers dependents during recalculation and evaluates each cell once; mode 1
        // evaluates at every change.
        context.deferInRecalc = mode == 0;
        registrations.clear();
        forms.clear();
        // The same seed in both modes gives both runs the same stale values. About a quarter are
        // empty, and the rest are whole numbers from -1000 to 3999.
        std::mt19937 rnd(7);
        for (FieldValue &v : values(0, 1)) {
            v.values = QStringList{QString()};
            for (int l = 1; l <= 35; ++l)
                v.values << (rnd() % 4 == 0 ? QString() : QString::number(static_cast<int>(rnd() % 5000) - 1000));
        }
        // What was typed into B stays, written with its decimals, on every line.
        QStringList typedB;
        for (const QString &t : values(0, 1)[1].values.mid(1))
            typedB << (t.isEmpty() ? t : t + QStringLiteral(",00"));
        while (!typedB.isEmpty() && typedB.last().isEmpty())
            typedB.removeLast();
        // A stale "17" in the main line must be replaced by the recalculation.
        values(0)[0].value = QStringLiteral("17");
        open(0);
        FormState &table = open(0, QStringLiteral("900"));
        // Thirty-five lines at ten per sheet need four sheets.
        ASSERT_EQ(table.sheetCount, 4);
        table.recalcReadOnly = true;
        // The main page's line is evaluated once, from the whole table, not at every line.
        int mainEvaluations = 0;
        // Counts evaluations of 100.00.010 while only the table is recalculated.
        context.evalTrace = [&mainEvaluations](const QString &name, int, const QString &) {
            mainEvaluations += name == QLatin1String("100.00.010");
        };
        recalcForm(table);
        context.evalTrace = nullptr;
        // Deferring evaluates the main line once from the whole table; evaluating at every change
        // runs it many times.
        if (mode == 0)
            EXPECT_EQ(mainEvaluations, 1);
        else
            EXPECT_GT(mainEvaluations, 1);
        EXPECT_EQ(values(0, 1)[1].values.mid(1).join(QLatin1Char('/')).toStdString(),
                  typedB.join(QLatin1Char('/')).toStdString());
        for (const FieldValue &v : values(0, 1))
            results[mode] << v.values.join(QLatin1Char('/'));
        results[mode] << values(0)[0].value;
    }
    // Both modes must leave identical columns and the same main value, and that value must no
    // longer be the stale 17.
    EXPECT_EQ(results[0], results[1]);
    EXPECT_NE(results[0].last(), QStringLiteral("17"));
}

TEST(CellNumbers, FastReaderAgreesWithTheGeneralOne)
{
    // The texts include grouped thousands, leading zeros, a lone sign, a trailing sign, an
    // exponent, a dot, an overflowing length and repeated separators.
    const char *texts[] = {"12,50", "-1 234,56", "0,1", "007",  "1234567890123,45",     "0,3",   "-",
                           "",      "5-",        "1e5", "12.5", "99999999999999999999", "2,675", " 7 ",
                           ",5",    "1,2,3"};
    for (const char *t : texts) {
        const QString text = QString::fromLatin1(t);
        QString plain = text;
        plain.remove(QLatin1Char(' '));
        bool ok = false;
        const double general = parseNumber(plain, &ok);
        // Spaces are removed only for the general parser. Where it fails, the fast reader must
        // give 0; otherwise it must give exactly the same double.
        EXPECT_EQ(cellNumber(text), ok ? general : 0.0) << t;
    }
}
