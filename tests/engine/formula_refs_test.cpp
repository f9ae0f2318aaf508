/*
 * Tests the formula engine's reference handling against an in-memory environment. MapEnvironment
 * answers each lookup from its maps and logs the requests, and run evaluates a field formula and
 * requires a Stored status. Each test checks both the computed text and the logged requests. The
 * tests cover declaration and additional-form cell names, filters, column letters, table tokens,
 * main-form items and earlier-period brackets. They also cover bracket warnings captured through
 * RecordingMessages, skip, keep and overflow outcomes, whole-token name matching, display and
 * reference names, and a seeded random run that checks each stored result fits its cell.
 */
#include "common/messages.h"
#include "engine/formula.h"
#include "engine/formula_names.h"
#include "engine/formula_refs.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>

using namespace formia;

namespace {

// Values by the name as written ("d" included, "@n" and filter not); every question is logged.
class MapEnvironment : public FormulaEnvironment {
public:
    // Keyed by the full name, with "d" for additional forms or wrapped in "[...]" for earlier
    // periods; a missing name yields an empty string, which the sums below count as zero.
    QMap<QString, QString> cells;
    // Unlike cells, a missing letter yields nullopt rather than an empty string.
    QMap<QChar, QString> columns;
    QMap<QString, QString> tokens;
    QMap<QString, QString> items; // "100.00.5"
    // Holds requests in call order so tests can compare whole lists; tests clear it between
    // sections.
    QStringList log;

    QString referenceValue(const FormulaReference &ref) override
    {
        // For example, an additional reference with text "100.02.005E" is looked up as
        // "d100.02.005E".
        const QString name = (ref.name.additional ? QStringLiteral("d") : QString()) + ref.name.text.toString();
        QString entry = QStringLiteral("%1 decl=%2 pril=%3 rest=%4")
                            .arg(name)
                            .arg(ref.name.declaration)
                            .arg(ref.name.appendix)
                            .arg(ref.name.rest.toString());
        if (ref.name.additional)
            entry += QStringLiteral(" key=%1 field=%2").arg(ref.name.keyPart.toString(), ref.name.field.toString());
        // An index of -1 means none; "100.00.001A@B" in the first test leaves no " @" part, so a
        // letter after "@" is not recorded as an index.
        if (ref.index != -1)
            entry += QStringLiteral(" @%1").arg(ref.index);
        if (ref.filter.present) {
            entry +=
                QStringLiteral(" {%1|%2|%3}")
                    .arg(ref.filter.column.text.toString(), QString(ref.filter.letter), ref.filter.right.toString());
            // rightCell is set only when the right side parsed as a cell name, as "100.00.003"
            // does but "5" does not.
            if (ref.filter.rightCell)
                entry += QStringLiteral(" right=") + ref.filter.rightCell->text.toString();
        }
        log << entry;
        return cells.value(name);
    }
    QString previousPeriodValue(QStringView name, bool onlyPrevious, bool previousYear) override
    {
        log << QStringLiteral("[%1 s=%2 y=%3]").arg(name.toString()).arg(int(onlyPrevious)).arg(int(previousYear));
        // The brackets keep earlier-period values apart from current cells of the same name.
        return cells.value(QLatin1Char('[') + name.toString() + QLatin1Char(']'));
    }
    std::optional<QString> columnValue(QChar letter) override
    {
        if (!columns.contains(letter))
            return std::nullopt;
        return columns.value(letter);
    }
    QString tableTokenValue(QStringView token) override
    {
        log << QStringLiteral("token ") + token.toString();
        return tokens.value(token.toString());
    }
    std::optional<QString> mainFormItemValue(int declaration, int appendix, QStringView item) override
    {
        // The appendix is padded to two digits, so declaration 100, appendix 0 and item "5" give
        // the key "100.00.5".
        const QString key =
            QStringLiteral("%1.%2.%3").arg(declaration).arg(appendix, 2, 10, QLatin1Char('0')).arg(item.toString());
        // An absent key yields nullopt; in the column test, "100.00.7" then adds nothing to the
        // sum.
        if (!items.contains(key))
            return std::nullopt;
        return items.value(key);
    }
};

// The default target is a number with two decimals ("17,00") and length -1, which the random test
// treats as unlimited; false marks a declaration field, not an additional form.
QString run(const char *formula, MapEnvironment &env,
            FormulaTarget t = {FieldKind::Number, 2, -1, FieldTag::None, false})
{
    const FormulaOutcome o = evaluateFieldFormula(QString::fromUtf8(formula), t, env);
    // The formula is streamed so a failing case can be identified.
    EXPECT_EQ(o.status, FormulaStatus::Stored) << formula;
    return o.text;
}

} // namespace

TEST(FormulaReferences, DeclarationCellsAndTheirParts)
{
    MapEnvironment env;
    env.cells[QStringLiteral("100.00.010")] = QStringLiteral("1,5");
    env.cells[QStringLiteral("100.00.001A")] = QStringLiteral("4");
    env.cells[QStringLiteral("1001.00.005")] = QStringLiteral("10");
    // 1,5*2 = 3, plus 4, plus 10 gives 17, shown with a decimal comma and two decimals.
    EXPECT_EQ(run("100.00.010*2+100.00.001A@2+1001.00.005", env), QStringLiteral("17,00"));
    EXPECT_EQ(env.log, QStringList({QStringLiteral("100.00.010 decl=100 pril=0 rest=010"),
                                    QStringLiteral("100.00.001A decl=100 pril=0 rest=001A @2"),
                                    QStringLiteral("1001.00.005 decl=1001 pril=0 rest=005")}));

    // "," of a value becomes "." and does not split function arguments; empty counts 0.
    env.log.clear();
    // MIN(1.5, 2) = 1.5; the missing 100.01.gC counts 0, so MAX(0, -1) = 0, and the total is 1,50.
    EXPECT_EQ(run("MIN(100.00.010,2)+MAX(100.01.gC,0-1)", env), QStringLiteral("1,50"));
    EXPECT_EQ(run("100.00.001A@B", env), QStringLiteral("4,00"));
    EXPECT_TRUE(env.log.last().endsWith(QStringLiteral("rest=001A"))) << env.log.last().toStdString();
}

TEST(FormulaReferences, AdditionalFormKeysIndicesAndFilters)
{
    MapEnvironment env;
    env.cells[QStringLiteral("d100.02.005E")] = QStringLiteral("2");
    env.cells[QStringLiteral("d600.01.028A1")] = QStringLiteral("3");
    env.cells[QStringLiteral("d100.02.0051C")] = QStringLiteral("5");
    env.cells[QStringLiteral("100.01.gA")] = QStringLiteral("7");
    // 2 + 3 + 5 = 10.
    EXPECT_EQ(run("d100.02.005E+d600.01.028A1+d100.02.0051C", env), QStringLiteral("10,00"));
    // The key is the digits before the field letter: "0051C" splits into 0051 and C, and "028A1"
    // into 028 and A1.
    EXPECT_EQ(env.log, QStringList({QStringLiteral("d100.02.005E decl=100 pril=2 rest=005E key=005 field=E"),
                                    QStringLiteral("d600.01.028A1 decl=600 pril=1 rest=028A1 key=028 field=A1"),
                                    QStringLiteral("d100.02.0051C decl=100 pril=2 rest=0051C key=0051 field=C")}));

    env.log.clear();
    // 7 + 2*2 = 11; the filter cells are not requested through referenceValue, as the log holds
    // only two entries.
    EXPECT_EQ(run("100.01.gA{100.01.gB=5}+d100.02.005E{d100.02.005B=100.00.003}*2", env), QStringLiteral("11,00"));
    // The filter column is logged without the "d" prefix even inside an additional-form reference.
    EXPECT_EQ(env.log, QStringList({QStringLiteral("100.01.gA decl=100 pril=1 rest=gA {100.01.gB|B|5}"),
                                    QStringLiteral("d100.02.005E decl=100 pril=2 rest=005E key=005 field=E "
                                                   "{100.02.005B|B|100.00.003} right=100.00.003")}));
}

TEST(FormulaReferences, ScanGoesOnAfterTheInsertedValue)
{
    MapEnvironment env;
    env.cells[QStringLiteral("100.00.001")] = QStringLiteral("100.00.002");
    // The value looks like a reference, yet it is inserted verbatim.
    const QString text = substituteReferences(u"100.00.001", env);
    EXPECT_EQ(text, QStringLiteral("100.00.002"));
    // A single request shows the inserted "100.00.002" was not scanned again.
    EXPECT_EQ(env.log.size(), 1);
}

TEST(FormulaReferences, ColumnLettersOfAdditionalForms)
{
    MapEnvironment env;
    env.columns[u'A'] = QStringLiteral("2");
    env.columns[u'B'] = QStringLiteral("1,5");
    // The final true marks an additional-form field, which enables column letters.
    const FormulaTarget t{FieldKind::Number, 2, -1, FieldTag::None, true};
    // C has no column and counts 0; MAX and AB are not column letters.
    EXPECT_EQ(run("A*B+MAX(C,1)", env, t), QStringLiteral("4,00"));
    EXPECT_EQ(substituteColumnLetters(u"AB+A", env), QStringLiteral("AB+2"));
    // A field of a declaration does not read column letters.
    EXPECT_EQ(run("A*3", env), QString());
}

TEST(FormulaReferences, TableColumnTokensAndMainFormItems)
{
    MapEnvironment env;
    env.tokens[QStringLiteral("A1")] = QStringLiteral("3");
    env.tokens[QStringLiteral("C")] = QStringLiteral("2,5");
    env.items[QStringLiteral("100.00.5")] = QStringLiteral("1,5");
    const FormulaTarget t{FieldKind::Number, 2, -1, FieldTag::None, true};
    // 3*2 = 6, B is unknown and counts 0, then 2.5 and 1.5 are added, and the unknown 100.00.7
    // adds 0, giving 10.
    const FormulaOutcome o = evaluateColumnFormula(QStringLiteral("A1*2+B+C+100.00.5+100.00.7"), t, env);
    EXPECT_EQ(o.text, QStringLiteral("10,00"));
    // Only tokens are logged, in formula order; main-form item lookups leave no entry.
    EXPECT_EQ(env.log, QStringList({QStringLiteral("token A1"), QStringLiteral("token B"), QStringLiteral("token C")}));
    // Function names are tokens too: MIN becomes 0 and the call reads as nothing.
    EXPECT_EQ(evaluateColumnFormula(QStringLiteral("MIN(4,5)"), t, env).text, QString());
    // A three-digit line is not a short item reference.
    EXPECT_EQ(substituteMainFormItems(u"100.00.005+100.00.00", env), QStringLiteral("100.00.005+100.00.00"));
    // A text column keeps the substituted text.
    const FormulaTarget text{FieldKind::Text, 0, -1, FieldTag::None, true};
    // In text, substituted decimal commas appear as dots.
    EXPECT_EQ(evaluateColumnFormula(QStringLiteral("C 100.00.5"), text, env).text, QStringLiteral("2.5 1.5"));
}

TEST(FormulaReferences, EarlierQuarters)
{
    MapEnvironment env;
    env.cells[QStringLiteral("[100.00.010]")] = QStringLiteral("300");
    env.cells[QStringLiteral("[100.00.020]")] = QStringLiteral("0,5");
    // 300 + 0.5 + 0.5 + 0 = 301; ",s" sets onlyPrevious, ",y" sets previousYear, and ",sy" sets
    // both.
    EXPECT_EQ(run("[100.00.010]+[100.00.020,s]+[100.00.020,sy]+[100.00.030,y]", env), QStringLiteral("301,00"));
    EXPECT_EQ(env.log, QStringList({QStringLiteral("[100.00.010 s=0 y=0]"), QStringLiteral("[100.00.020 s=1 y=0]"),
                                    QStringLiteral("[100.00.020 s=1 y=1]"), QStringLiteral("[100.00.030 s=0 y=0]")}));
}

TEST(FormulaReferences, UnbalancedBracketsWarnAndGoOn)
{
    RecordingMessages rec;
    // While scope lives, shown messages go to rec instead of the user.
    ScopedMessages scope(&rec);
    MapEnvironment env;
    // Evaluation continues after the warning and still yields 5.
    EXPECT_EQ(run("[100.00.010+5", env), QStringLiteral("5,00"));
    // These results are empty but still Stored, since run checks the status.
    EXPECT_EQ(run("]+[100.00.010", env), QString());
    EXPECT_EQ(run("(2+3", env), QString());
    // One message is expected per faulty formula.
    ASSERT_EQ(rec.shown.size(), 3u);
    for (const Message &m : rec.shown)
        EXPECT_EQ(m.caption, QStringLiteral("Ошибка в формуле"));
    // The text names the fault, then two "\r" separate it from the formula as written.
    EXPECT_EQ(rec.shown[0].text,
              QStringLiteral("Количество \"[\" не равно количеству \"]\" в формуле:\r\r[100.00.010+5"));
    EXPECT_EQ(rec.shown[1].text, QStringLiteral("Обнаружена ошибка в формуле. \"]\" ожидалось:\r\r]+[100.00.010"));
    EXPECT_EQ(rec.shown[2].text, QStringLiteral("Обнаружена ошибка в формуле. \")\" ожидалось:\r\r(2+3"));
}

TEST(FormulaOutcomes, MarkKeepAndOverflow)
{
    MapEnvironment env;
    env.cells[QStringLiteral("100.00.010")] = QStringLiteral("1");
    // Zero decimals and length 10, so results carry no comma.
    const FormulaTarget t{FieldKind::Number, 0, 10, FieldTag::None, false};
    // When the fourth argument is true, a formula starting with "=" is Skipped; when it is false,
    // the formula is evaluated to 2.
    EXPECT_EQ(evaluateFieldFormula(QStringLiteral("=100.00.010*2"), t, env, true).status, FormulaStatus::Skipped);
    const FormulaOutcome marked = evaluateFieldFormula(QStringLiteral("=100.00.010*2"), t, env, false);
    EXPECT_EQ(marked.text, QStringLiteral("2"));
    // The false condition selects "-", which leaves a field Kept instead of storing a value.
    EXPECT_EQ(evaluateFieldFormula(QStringLiteral("ITE(100.00.010>5,1,-)"), t, env).status, FormulaStatus::Kept);
    EXPECT_EQ(evaluateFieldFormula(QStringLiteral("ITE(100.00.010<5,1,-)"), t, env).text, QStringLiteral("1"));
    // Table columns have no dash rule.
    EXPECT_EQ(evaluateColumnFormula(QStringLiteral("ITE(1>5,1,-)"), t, env).status, FormulaStatus::Stored);
    // The product is 10^6000, which ends in Overflow instead of a text.
    EXPECT_EQ(evaluateFieldFormula(QStringLiteral("10^3000*10^3000"), t, env).status, FormulaStatus::Overflow);
    // This message uses "\r\n" between its lines, unlike the "\r\r" of the bracket warnings.
    EXPECT_EQ(calcAbortedText(QStringLiteral("100.00.010")),
              QStringLiteral("Расчёт прерван в строке 100.00.010\r\nВозможно слишком большие цифры."));
}

TEST(FormulaNames, WholeTokenMatch)
{
    struct M {
        const char16_t *formula;
        const char16_t *name;
        bool uses;
    };
    // A name matches only as a whole token. A following digit, letter or "_" blocks it, and so
    // does a preceding "d", digit or "g". A later whole occurrence still counts.
    const M cases[] = {
        {u"100.00.010*2", u"100.00.010", true},
        {u"MAX(100.00.010,1)", u"100.00.010", true},
        {u"100.00.010@2", u"100.00.010", true},
        {u"1+100.00.010{100.00.011=1}", u"100.00.011", true},
        {u"100.00.0101", u"100.00.010", false},
        {u"100.00.010A", u"100.00.010", false},
        {u"100.00.010_", u"100.00.010", false},
        {u"d100.00.010", u"100.00.010", false},
        {u"1100.00.010", u"100.00.010", false},
        {u"100.00.010A+100.00.010", u"100.00.010", true},
        {u"d100.02.005C*2", u"d100.02.005C", true},
        {u"A*2", u"A", true},
        {u"AB*2", u"A", false},
        {u"gA*2", u"A", false},
        {u"", u"A", false},
    };
    for (const M &c : cases)
        EXPECT_EQ(formulaUsesName(c.formula, c.name), c.uses)
            << QString::fromUtf16(c.formula).toStdString() << " / " << QString::fromUtf16(c.name).toStdString();
}

TEST(FormulaNames, DisplayAndReferenceNames)
{
    // The true last field makes the display drop the "g" line part, while the reference name keeps
    // it.
    CellNameParts column{false, 100, 1, {}, QStringLiteral("g"), QStringLiteral("C"), true};
    EXPECT_EQ(cellDisplayName(column), QStringLiteral("100.01.C"));
    EXPECT_EQ(formulaRefName(column), QStringLiteral("100.01.gC"));
    CellNameParts line{false, 7, 0, {}, QStringLiteral("001"), QStringLiteral("A"), false};
    // The declaration is padded to three digits and the appendix to two.
    EXPECT_EQ(cellDisplayName(line), QStringLiteral("007.00.001A"));
    CellNameParts dopLine{true, 100, 2, QStringLiteral("005/006"), QStringLiteral("001"), QStringLiteral("A"), false};
    EXPECT_EQ(cellDisplayName(dopLine), QStringLiteral("Д.100.02.005/006.001A"));
    // The reference uses "005" from "005/006"; line "001" with field A appears as "A1".
    EXPECT_EQ(formulaRefName(dopLine), QStringLiteral("d100.02.005A1"));
    CellNameParts dopColumn{true, 100, 2, QStringLiteral("005/006"), QStringLiteral("g"), QStringLiteral("C"), true};
    EXPECT_EQ(formulaRefName(dopColumn), QStringLiteral("d100.02.005C"));

    FormulaCellName n;
    ASSERT_TRUE(parseFormulaCellName(u"d100.02.005E", &n));
    EXPECT_TRUE(n.additional);
    EXPECT_EQ(n.keyPart.toString(), QStringLiteral("005"));
    // A name whose parts are this short is rejected.
    EXPECT_FALSE(parseFormulaCellName(u"10.00.1", &n));
}

// Any text ends in a result or a message: random formulas of the characters that matter. Without
// a whole-form run nothing is skipped, only a field keeps its value, and a stored number fits its
// cell: digits, at most `dec` of them after the comma and, with decimals, at most len - dec
// characters before it.
TEST(FormulaRobustness, RandomTextsEndInAStoredValueOrAReason)
{
    RecordingMessages rec;
    ScopedMessages scope(&rec);
    MapEnvironment env;
    env.cells[QStringLiteral("100.00.001")] = QStringLiteral("1,5");
    // A "(" column value injects unbalanced brackets, and the token "9^9" pushes results toward
    // overflow.
    env.columns[u'A'] = QStringLiteral("(");
    env.tokens[QStringLiteral("A")] = QStringLiteral("9^9");
    // Characters are drawn singly, so the repeated characters of "100.00.001" make digits, dots
    // and spaces more frequent.
    const QString alphabet = QStringLiteral("0123456789.,+-*/^()[]{}=<>@_|dgAMINXTEFZs 100.00.001");
    // An optional minus, digits and an optional comma part, or a bare ",digits" fraction.
    const QRegularExpression number(QStringLiteral("^-?[0-9]+(,[0-9]+)?$|^-?,[0-9]+$"));
    auto fitsTheCell = [&](const QString &text, const FormulaTarget &t) {
        if (text.isEmpty())
            return true; // zero
        if (!number.match(text).hasMatch())
            return false;
        const qsizetype comma = text.indexOf(u',');
        if (t.dec == 0)
            return comma < 0;
        const qsizetype whole = comma < 0 ? text.size() : comma;
        // With dec 2 and len 6, "1234,56" fits, but "12345,6" fails because 5 > 4; a leading minus
        // counts toward the whole part.
        return (comma < 0 || text.size() - comma - 1 <= t.dec) && (t.len < 0 || whole <= std::max(t.len - t.dec, 0));
    };
    // A fixed seed makes the 3000 cases the same on every run.
    QRandomGenerator gen(42);
    for (int i = 0; i < 3000; ++i) {
        QString f;
        const int len = gen.bounded(1, 60);
        for (int k = 0; k < len; ++k)
            f += alphabet[gen.bounded(static_cast<int>(alphabet.size()))];
        // dec runs from 0 to 3, len from -1 to 11, and odd iterations use additional-form fields.
        const FormulaTarget t{FieldKind::Number, gen.bounded(0, 4), gen.bounded(-1, 12), FieldTag::None, (i & 1) != 0};
        const FormulaOutcome field = evaluateFieldFormula(f, t, env);
        const FormulaOutcome column = evaluateColumnFormula(f, t, env);
        // The result is not checked; the call only has to return on arbitrary text.
        formulaUsesName(f, u"100.00.001");
        const std::string formula = f.toStdString();
        ASSERT_NE(field.status, FormulaStatus::Skipped) << formula;
        ASSERT_NE(column.status, FormulaStatus::Skipped) << formula;
        // Column formulas have no dash rule, so they are never Kept.
        ASSERT_NE(column.status, FormulaStatus::Kept) << formula;
        for (const FormulaOutcome &o : {field, column}) {
            if (o.status == FormulaStatus::Stored)
                EXPECT_TRUE(fitsTheCell(o.text, t))
                    << formula << " -> " << o.text.toStdString() << " (dec " << t.dec << ", len " << t.len << ")";
            else
                EXPECT_TRUE(o.text.isEmpty()) << formula << " -> " << o.text.toStdString();
        }
    }
}
