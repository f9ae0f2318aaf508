// Compiled formulas give what the text evaluator gives: the same status, text and value and the
// same messages, on chosen awkward shapes and on every formula of the shipped demo forms.
#include "catalogue/catalogue.h"
#include "catalogue/codec_key.h"
#include "common/messages.h"
#include "engine/calculation.h"
#include "engine/engine_context.h"
#include "engine/form_state.h"
#include "engine/formula.h"
#include "engine/formula_cache.h"
#include "engine/formula_compiled.h"
#include "engine/value_lists.h"
#include "project/project.h"
#include "project/project_file.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMap>
#include <QTemporaryDir>

#include <cmath>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <vector>

using namespace formia;

namespace {

// Values by what is asked. A reference is looked up with its "@n" and "{filter}" first, then
// by its name alone ("d" included); an earlier-quarter sum as "[name]", "[name,s]", "[name,sy]".
class MapEnvironment : public FormulaEnvironment {
public:
    QMap<QString, QString> cells;
    QMap<QChar, QString> columns;
    QMap<QString, QString> tokens;
    QMap<QString, QString> items; // "100.01.5"

    QString referenceValue(const FormulaReference &ref) override
    {
        const QString name = (ref.name.additional ? QStringLiteral("d") : QString()) + ref.name.text.toString();
        QString full = name;
        if (ref.index != -1)
            full += u'@' + QString::number(ref.index);
        if (ref.filter.present)
            full += u'{' + ref.filter.text.toString() + u'}';
        return cells.value(full, cells.value(name));
    }
    QString previousPeriodValue(QStringView name, bool onlyPrevious, bool previousYear) override
    {
        QString key = u'[' + name.toString();
        if (onlyPrevious)
            key += previousYear ? QStringLiteral(",sy") : QStringLiteral(",s");
        return cells.value(key + u']');
    }
    std::optional<QString> columnValue(QChar letter) override
    {
        if (!columns.contains(letter))
            return std::nullopt;
        return columns.value(letter);
    }
    QString tableTokenValue(QStringView token) override { return tokens.value(token.toString()); }
    std::optional<QString> mainFormItemValue(int declaration, int appendix, QStringView item) override
    {
        const QString key =
            QStringLiteral("%1.%2.%3").arg(declaration).arg(appendix, 2, 10, QLatin1Char('0')).arg(item.toString());
        if (!items.contains(key))
            return std::nullopt;
        return items.value(key);
    }
};

// The way a compiled evaluation went.
enum class Path { TextOnly, HandedBack, Compiled };

const char *pathName(Path p)
{
    return p == Path::TextOnly ? "text only" : p == Path::HandedBack ? "handed back" : "compiled";
}

struct Evaluation {
    FormulaOutcome outcome;
    std::vector<Message> shown;
};

bool sameValue(long double a, long double b)
{
    return a == b && std::signbit(a) == std::signbit(b);
}

void expectSame(const Evaluation &text, const Evaluation &compiled)
{
    EXPECT_EQ(text.outcome.status, compiled.outcome.status);
    EXPECT_EQ(text.outcome.text, compiled.outcome.text);
    EXPECT_TRUE(sameValue(text.outcome.value, compiled.outcome.value))
        << static_cast<double>(text.outcome.value) << " vs " << static_cast<double>(compiled.outcome.value);
    ASSERT_EQ(text.shown.size(), compiled.shown.size());
    for (size_t i = 0; i < text.shown.size(); ++i) {
        EXPECT_EQ(text.shown[i].text, compiled.shown[i].text);
        EXPECT_EQ(text.shown[i].caption, compiled.shown[i].caption);
    }
}

Evaluation textEvaluation(const QString &formula, const FormulaTarget &target, FormulaEnvironment &env, bool column,
                          bool bulk)
{
    RecordingMessages rec;
    ScopedMessages scope(&rec);
    Evaluation e;
    e.outcome =
        column ? evaluateColumnFormula(formula, target, env, bulk) : evaluateFieldFormula(formula, target, env, bulk);
    e.shown = rec.shown;
    return e;
}

// The text evaluator against the compiled path as the formula cache takes it: compile, run,
// and the text evaluator where the compiler or the run declines. Expects both to agree and
// returns the way the compiled path went.
Path expectSameAsText(const QString &formula, const FormulaTarget &target, FormulaEnvironment &env, bool column,
                      bool bulk)
{
    SCOPED_TRACE(formula.toStdString() + (column ? " (column)" : "") + (bulk ? " (bulk)" : ""));
    const Evaluation text = textEvaluation(formula, target, env, column, bulk);
    Evaluation compiled;
    Path path = Path::Compiled;
    {
        RecordingMessages rec;
        ScopedMessages scope(&rec);
        const std::unique_ptr<CompiledFormula> c =
            column ? compileColumnFormula(formula, env) : compileFieldFormula(formula, target.additional, env);
        std::optional<FormulaOutcome> out;
        if (c)
            out = runCompiledFormula(*c, target, env, bulk, column);
        else
            path = Path::TextOnly;
        if (c && !out)
            path = Path::HandedBack;
        if (!out)
            out = column ? evaluateColumnFormula(formula, target, env, bulk)
                         : evaluateFieldFormula(formula, target, env, bulk);
        compiled.outcome = *out;
        compiled.shown = rec.shown;
    }
    expectSame(text, compiled);
    return path;
}

FormulaTarget numberTarget(bool additional = false)
{
    return {FieldKind::Number, 2, -1, FieldTag::None, additional};
}

enum Flags : unsigned { Field = 0, Additional = 1, Column = 2, Bulk = 4 };

struct Case {
    const char *formula;
    std::vector<std::pair<const char *, const char *>> values; // cells; "col A", "tok A", "item 100.01.5"
    unsigned flags;
    Path path;
    const char *text; // what the text evaluator stores (nullptr: not pinned)
    FormulaStatus status = FormulaStatus::Stored;
};

void fill(MapEnvironment &env, const Case &c)
{
    for (const auto &[key, value] : c.values) {
        const QString k = QString::fromUtf8(key);
        const QString v = QString::fromUtf8(value);
        if (k.startsWith(QLatin1String("col ")))
            env.columns[k.back()] = v;
        else if (k.startsWith(QLatin1String("tok ")))
            env.tokens[k.mid(4)] = v;
        else if (k.startsWith(QLatin1String("item ")))
            env.items[k.mid(5)] = v;
        else
            env.cells[k] = v;
    }
}

} // namespace

TEST(CompiledFormulas, AwkwardShapesAgreeWithTheTextEvaluator)
{
    const QString huge = u'1' + QString(4931, u'0');
    const std::string hugeText = huge.toStdString();
    const std::vector<Case> cases = {
        // A negative value before "^": the text reads only the digits as the base, after "+" and
        // after "-" alike, but the whole "-6" where it opens the text.
        {"1+100.00.001^2", {{"100.00.001", "-6"}}, Field, Path::Compiled, "-35,00"},
        {"2-100.00.001^2", {{"100.00.001", "-3"}}, Field, Path::Compiled, "11,00"},
        {"100.00.001^2+1", {{"100.00.001", "-6"}}, Field, Path::Compiled, "37,00"},
        // Negative group results and products written back before the next operator.
        {"(100.00.001-100.00.002)^2-1", {{"100.00.001", "1"}, {"100.00.002", "4"}}, Field, Path::Compiled, "8,00"},
        {"1-(100.00.001-100.00.002)^2", {{"100.00.001", "1"}, {"100.00.002", "4"}}, Field, Path::Compiled, "10,00"},
        {"2*100.00.001*100.00.002", {{"100.00.001", "-1,5"}, {"100.00.002", "-4"}}, Field, Path::Compiled, "12,00"},
        {"5-100.00.001*3/100.00.002", {{"100.00.001", "-2"}, {"100.00.002", "-0,5"}}, Field, Path::Compiled, nullptr},
        {"100.00.001/3*3", {{"100.00.001", "1"}}, Field, Path::Compiled, nullptr},
        // Division by zero and by an empty value gives 0.
        {"100.00.001/100.00.002+7/(1-1)", {{"100.00.001", "5"}}, Field, Path::Compiled, ""},
        // Every comparison of ITE; a failed comparison with "-" keeps the cell, but not after "=".
        {"ITE(100.00.001<100.00.002,10,-)", {{"100.00.001", "1"}, {"100.00.002", "2"}}, Field, Path::Compiled, "10,00"},
        {"ITE(100.00.001>100.00.002,10,-)",
         {{"100.00.001", "1"}, {"100.00.002", "2"}},
         Field,
         Path::Compiled,
         "",
         FormulaStatus::Kept},
        {"ITE(100.00.001=100.00.002,10,-)", {{"100.00.001", "1"}, {"100.00.002", "2"}}, Field, Path::Compiled, nullptr},
        {"ITE(100.00.001<=100.00.002,10,-)",
         {{"100.00.001", "2"}, {"100.00.002", "2"}},
         Field,
         Path::Compiled,
         "10,00"},
        {"ITE(100.00.001>=100.00.002,10,-)",
         {{"100.00.001", "1"}, {"100.00.002", "2"}},
         Field,
         Path::Compiled,
         "",
         FormulaStatus::Kept},
        {"ITE(100.00.001<>100.00.002,10,-)",
         {{"100.00.001", "2"}, {"100.00.002", "2"}},
         Field,
         Path::Compiled,
         "",
         FormulaStatus::Kept},
        {"ITE(100.00.001>(0-5),1,2,3)+ITE(100.00.001,1,10,20)", {{"100.00.001", "1"}}, Field, Path::Compiled, "11,00"},
        // A negative value in the else branch is a number, not the keep mark.
        {"ITE(1>2,3,100.00.001)", {{"100.00.001", "-0"}}, Field, Path::Compiled, nullptr},
        // In a table column a capital name is a token, so the function is written in small
        // letters; its kept branch stores the value.
        {"ite(A>B,1,-)", {{"tok A", "1"}, {"tok B", "2"}}, Column, Path::Compiled, nullptr},
        {"MIN(100.00.001,0)+MAX(100.00.002,-2)*2+IFZ(0,100.00.001)",
         {{"100.00.001", "-1"}},
         Field,
         Path::Compiled,
         "-2,00"},
        {"((100.00.001+3)*(4-(1-100.00.002)))^2",
         {{"100.00.001", "2"}, {"100.00.002", "6"}},
         Field,
         Path::Compiled,
         "2025,00"},
        // "=": not run while the form is recalculated as a whole.
        {"=100.00.001*2", {{"100.00.001", "3"}}, Field, Path::Compiled, "6,00"},
        {"=100.00.001*2", {{"100.00.001", "3"}}, Bulk, Path::Compiled, "", FormulaStatus::Skipped},
        {"=A*2", {{"tok A", "3"}}, Column | Bulk, Path::Compiled, "", FormulaStatus::Skipped},
        // Earlier quarters, filters, suffixes.
        {"[100.00.001]*2+[100.00.001,s]",
         {{"[100.00.001]", "1,5"}, {"[100.00.001,s]", "-1"}},
         Field,
         Path::Compiled,
         "2,00"},
        // An earlier-quarter value is in the text before the references are read: two of them,
        // or one and a point of the formula, can make up a reference ("IN(.5,.5" here).
        {"MIN([100.00.001],[100.00.002])", {{"[100.00.001]", ",5"}, {"[100.00.002]", ",5"}}, Field, Path::TextOnly, ""},
        {"[300.00.008]+300.00.008", {{"[300.00.008]", "1,5"}, {"300.00.008", "2"}}, Field, Path::Compiled, "3,50"},
        {"100.01.gA{100.01.gB=5}*2+100.00.001@2",
         {{"100.01.gA{100.01.gB=5}", "4"}, {"100.00.001@2", "1"}},
         Field,
         Path::Compiled,
         "9,00"},
        // Empty values count 0; spaces inside a value are dropped.
        {"100.00.001+100.00.002", {{"100.00.002", "1 000,5"}}, Field, Path::Compiled, nullptr},
        // A value of 23 digits is still a number; one of 4932 digits is read by the text only.
        {"100.00.001*3", {{"100.00.001", "99999999999999999999999"}}, Field, Path::Compiled, nullptr},
        {"100.00.001*100", {{"100.00.001", hugeText.c_str()}}, Field, Path::HandedBack, "", FormulaStatus::Overflow},
        {"100.00.001^5000", {{"100.00.001", "10"}}, Field, Path::Compiled, "", FormulaStatus::Overflow},
        // Values that are not plain numbers.
        {"100.00.001+1", {{"100.00.001", "Итого"}}, Field, Path::HandedBack, nullptr},
        {"100.00.001+1", {{"100.00.001", "1500||200"}}, Field, Path::HandedBack, "1,00"},
        {"100.00.001*2", {{"100.00.001", " "}}, Field, Path::HandedBack, nullptr},
        // Column letters of an additional form; tokens and main-form items of a table column.
        {"A*2+d100.02.005E", {{"col A", "-2"}, {"d100.02.005E", "1"}}, Additional, Path::Compiled, "-3,00"},
        {"A*B-100.01.5", {{"tok A", "3"}, {"tok B", "-2"}, {"item 100.01.5", "1"}}, Column, Path::Compiled, "-7,00"},
        // A placeholder character typed into the formula stays a character the text reads as
        // nothing; the compiled form would have read it as the value of the reference.
        {"100.00.001+\xee\x80\x80", {{"100.00.001", "5"}}, Field, Path::TextOnly, "5,00"},
        {"1+\xee\x80\x80*2", {}, Field, Path::TextOnly, nullptr},
    };
    for (const Case &c : cases) {
        MapEnvironment env;
        fill(env, c);
        const QString formula = QString::fromUtf8(c.formula);
        const bool column = c.flags & Column;
        const bool bulk = c.flags & Bulk;
        const FormulaTarget target = numberTarget(c.flags & Additional);
        const Path path = expectSameAsText(formula, target, env, column, bulk);
        EXPECT_EQ(pathName(path), std::string(pathName(c.path))) << c.formula;
        const Evaluation text = textEvaluation(formula, target, env, column, bulk);
        EXPECT_EQ(text.outcome.status, c.status) << c.formula;
        if (c.text) {
            EXPECT_EQ(text.outcome.text, QString::fromUtf8(c.text)) << c.formula;
        }
    }
}

TEST(CompiledFormulas, PlainShapesCompileAndBrokenOnesStayWithTheText)
{
    MapEnvironment env;
    env.columns[u'A'] = QStringLiteral("1");
    EXPECT_TRUE(compileFieldFormula(QStringLiteral("100.00.001*12/100"), false, env));
    EXPECT_TRUE(compileColumnFormula(QStringLiteral("A*B"), env));
    EXPECT_TRUE(compileFieldFormula(QStringLiteral("A*2"), true, env));
    EXPECT_TRUE(compileFieldFormula(QStringLiteral("ITE(100.00.001>=0,MIN(1,2),-)"), false, env));
    const auto marked = compileFieldFormula(QStringLiteral("=(910.00.009I-910.00.010I)*5/100"), false, env);
    ASSERT_TRUE(marked);
    EXPECT_TRUE(marked->marked);
    EXPECT_EQ(marked->reads.size(), 2u);

    // What the compiler declines, with the message the text evaluator shows for it (if any).
    struct Broken {
        const char *formula;
        const char *message;
    };
    const Broken broken[] = {
        {"(1+2", "\")\" ожидалось"},
        {"1+2)", nullptr},
        {"FOO(1,2)", nullptr},
        {"MIN(1)", nullptr},
        {"ITE(1,2,3)", nullptr},
        {"2(3)", nullptr},
        {"1+?", nullptr},
        {"A*2", nullptr}, // a field of a declaration: the letter stays
        {"[100.00.001", "Количество \"[\" не равно"},
        {"]100.00.001[", "\"]\" ожидалось"},
        {"100.00.001{[x]=1}", nullptr},
    };
    FormulaCache cache;
    const FieldId field{FormId::page(100, 0), 0};
    for (const Broken &b : broken) {
        const QString formula = QString::fromUtf8(b.formula);
        SCOPED_TRACE(b.formula);
        EXPECT_FALSE(compileFieldFormula(formula, false, env));
        const Evaluation text = textEvaluation(formula, numberTarget(), env, false, false);
        RecordingMessages rec;
        Evaluation cached;
        {
            ScopedMessages scope(&rec);
            const long long before = cache.counts.textOnly;
            cached.outcome = cache.evaluate(field, formula, numberTarget(), env, false, false, 1);
            EXPECT_EQ(cache.counts.textOnly, before + 1);
        }
        cached.shown = rec.shown;
        expectSame(text, cached);
        if (b.message) {
            ASSERT_EQ(rec.shown.size(), 1u);
            EXPECT_TRUE(rec.shown[0].text.contains(QString::fromUtf8(b.message))) << rec.shown[0].text.toStdString();
        }
    }
}

// --- The shipped demo forms -----------------------------------------------------------------

namespace {

constexpr int kDemoDeclarations[] = {200, 300, 910, 1001};

bool loadDemo(Catalogue &cat, int year)
{
    const QString root = QStringLiteral(FORMIA_DIST);
    if (!QDir(root + QStringLiteral("/Data/Forms/%1").arg(year)).exists())
        return false;
    setKeyMaterial(loadKeyMaterial(root));
    cat.setRoot(root);
    cat.setTaxYear(year);
    return cat.loadGroups() && cat.loadDeclarations();
}

template <typename F> void forEachFormula(const Catalogue &cat, F f)
{
    for (int n : kDemoDeclarations)
        for (const FormKind kind : kFormKinds)
            for (int p = 0; p < kAppendixSlots; ++p) {
                const auto &list = cat.fieldDefs(kind, n, p);
                for (int pos = 0; pos < static_cast<int>(list.size()); ++pos)
                    if (!list[pos].formula.isEmpty())
                        f(FieldId{FormId{kind, n, p, {}}, pos}, list[pos]);
            }
}

QString randomValue(std::mt19937 &rnd)
{
    switch (rnd() % 14) {
    case 0:
    case 1: return {};
    case 2: return QStringLiteral("0");
    case 3: return QStringLiteral("%1,%2").arg(rnd() % 100000).arg(rnd() % 100, 2, 10, QLatin1Char('0'));
    case 4: return QStringLiteral("-%1,%2").arg(rnd() % 10000).arg(rnd() % 10);
    case 5: return QStringLiteral("1 000,5");
    case 6: return QStringLiteral("Итого");
    case 7: return QStringLiteral(" ");
    case 8: return QStringLiteral("-%1").arg(rnd() % 1000);
    case 9: return QStringLiteral("99999999999999999999");
    default: return QString::number(rnd() % 2000000);
    }
}

// Every field of the demo declarations gets a random value, and list fields a few entries.
void fillRandom(EngineContext &context, unsigned seed)
{
    std::mt19937 rnd(seed);
    const Catalogue &cat = context.cat();
    for (int n : kDemoDeclarations)
        for (const FormKind kind : kFormKinds)
            for (int p = 0; p < kAppendixSlots; ++p) {
                const auto &list = cat.fieldDefs(kind, n, p);
                for (int pos = 0; pos < static_cast<int>(list.size()); ++pos) {
                    FieldValue *v = context.values.find(FieldId{FormId{kind, n, p, {}}, pos});
                    if (!v)
                        continue;
                    v->value = randomValue(rnd);
                    v->values.clear();
                    if (list[pos].perSheet || list[pos].isColumn)
                        for (int k = 0, count = 1 + static_cast<int>(rnd() % 5); k < count; ++k)
                            v->values << randomValue(rnd);
                }
            }
}

struct Forms {
    std::vector<std::unique_ptr<FormState>> forms;
    std::vector<FormRegistration> registrations;
};

void buildDemoForms(EngineContext &context, int year, Forms &out)
{
    const Catalogue &cat = context.cat();
    for (int n : kDemoDeclarations) {
        if (!context.isOpen(n))
            continue;
        for (const Appendix &p : cat.appendices(n)) {
            if (auto f = buildForm(context, FormId::page(n, p.appendix), year, false))
                out.forms.push_back(std::move(f));
            for (const AdditionalForm &d : cat.additionalForms(n))
                if (d.appendix == p.appendix)
                    if (auto f = buildForm(context, FormId::additional(n, p.appendix, d.lineList), year, false))
                        out.forms.push_back(std::move(f));
        }
    }
    for (auto &f : out.forms)
        out.registrations.emplace_back(context.forms, f.get());
}

// Every formula of the open forms evaluated as the calculation evaluates it (a field, and in an
// additional form also a column cell) at two indices, in and out of a whole-form
// recalculation, with its propagation. Returns every stored value and every message.
QStringList evaluateEverything(EngineContext &context, int year)
{
    RecordingMessages rec;
    ScopedMessages scope(&rec);
    Forms open;
    buildDemoForms(context, year, open);
    for (auto &form : open.forms)
        fillValues(*form, true);
    for (const bool bulk : {false, true}) {
        for (auto &form : open.forms) {
            const auto &list = form->fields();
            form->inRecalc = bulk;
            for (int pos = 0; pos < static_cast<int>(list.size()); ++pos) {
                if (list[pos].formula.isEmpty() || !form->ownsField(list[pos]))
                    continue;
                for (int index : {1, 2}) {
                    form->evaluationCount = 0;
                    try {
                        evaluateField(*form, FieldId{form->id, pos}, index);
                        if (form->id.isAdditional()) {
                            form->evaluationCount = 0;
                            evaluateColumnCell(*form, FieldId{form->id, pos}, index);
                        }
                    } catch (const CalcAborted &) {
                    }
                }
            }
            form->inRecalc = false;
        }
    }
    QStringList all;
    for (int n : kDemoDeclarations)
        for (const FormKind kind : kFormKinds)
            for (int p = 0; p < kAppendixSlots; ++p)
                for (int pos = 0; pos < static_cast<int>(context.cat().fieldDefs(kind, n, p).size()); ++pos) {
                    const FieldValue &v = context.values.get(kind, n, p, pos);
                    all << v.value + u'|' + v.values.join(u'/') + u'|' + QString::number(v.flags);
                }
    for (const Message &m : rec.shown)
        all << m.caption + u':' + m.text;
    return all;
}

void printCounts(const char *what, const FormulaCache::Counts &c)
{
    std::cout << what << ": compiled " << c.compiled << ", text only " << c.textOnly << ", runs " << c.runs
              << ", handed back " << c.handedBack << "\n";
}

// The questions a formula of the field asks that depend on the catalogue: which column letters
// its line has and which main-form items exist. Every value is empty.
class CatalogueEnvironment : public FormulaEnvironment {
public:
    CatalogueEnvironment(const Catalogue &cat, const FieldId &field)
        : cat_(cat), form_(field.form), self_(cat.fieldDefs(field.form)[field.position])
    {
    }
    QString referenceValue(const FormulaReference &) override { return {}; }
    std::optional<QString> columnValue(QChar letter) override
    {
        for (const FieldDef &f : cat_.fieldDefs(form_))
            if (f.lineKey == self_.lineKey && isTableColumn(f) && f.letter == QString(letter))
                return QString();
        return std::nullopt;
    }
    std::optional<QString> mainFormItemValue(int declaration, int appendix, QStringView item) override
    {
        if (declaration < 0 || declaration > kMaxDeclaration || appendix < 0 || appendix >= kAppendixSlots)
            return std::nullopt;
        for (const FieldDef &f : cat_.fieldDefs(FormKind::Page, declaration, appendix))
            if (f.lineNo == item && f.letter.isEmpty())
                return QString();
        return std::nullopt;
    }

private:
    const Catalogue &cat_;
    FormId form_;
    const FieldDef &self_;
};

} // namespace

TEST(DemoForms, EveryFormulaCompiles)
{
    for (int year : {2025, 2026}) {
        Catalogue cat;
        if (!loadDemo(cat, year))
            GTEST_SKIP() << "the demo form set is not built";
        EngineContext context(cat);
        for (int n : kDemoDeclarations)
            context.openDeclaration(n, year);
        int formulas = 0;
        QStringList notCompiled;
        forEachFormula(cat, [&](const FieldId &field, const FieldDef &f) {
            ++formulas;
            CatalogueEnvironment env(cat, field);
            const bool additional = field.form.isAdditional();
            if (!compileFieldFormula(f.formula, additional, env))
                notCompiled << announceName(field.form, f) + QStringLiteral(" field: ") + f.formula;
            if (additional && f.fieldKind != FieldKind::Text && !compileColumnFormula(f.formula, env))
                notCompiled << announceName(field.form, f) + QStringLiteral(" column: ") + f.formula;
        });
        std::cout << year << ": " << formulas << " formulas, " << notCompiled.size() << " not compiled\n";
        for (const QString &s : notCompiled)
            std::cout << "  " << s.toStdString() << "\n";
        EXPECT_GT(formulas, 20);
        // The fast path is taken for every formula the forms ship.
        EXPECT_TRUE(notCompiled.isEmpty());
    }
}

TEST(DemoForms, CompiledAndTextEvaluationStoreTheSameOnRandomValues)
{
    for (int year : {2025, 2026}) {
        Catalogue cat;
        if (!loadDemo(cat, year))
            GTEST_SKIP() << "the demo form set is not built";
        for (unsigned seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << year << " seed " << seed);
            QStringList results[2];
            for (const bool enabled : {true, false}) {
                EngineContext context(cat);
                context.formulas.enabled = enabled;
                for (int n : kDemoDeclarations)
                    context.openDeclaration(n, year);
                fillRandom(context, seed);
                results[enabled] = evaluateEverything(context, year);
                if (enabled) {
                    printCounts(QStringLiteral("%1 seed %2").arg(year).arg(seed).toUtf8().constData(),
                                context.formulas.counts);
                    EXPECT_EQ(context.formulas.counts.textOnly, 0);
                    EXPECT_GT(context.formulas.counts.runs, context.formulas.counts.handedBack);
                }
            }
            EXPECT_EQ(results[1], results[0]);
        }
    }
}

TEST(DemoForms, CompiledAndTextEvaluationStoreTheSameOnTheDemoProject)
{
    Catalogue cat;
    if (!loadDemo(cat, 2026))
        GTEST_SKIP() << "the demo form set is not built";
    const QStringList projects = QDir(QStringLiteral(FORMIA_DIST "/Save")).entryList({QStringLiteral("*.tax6")});
    if (projects.isEmpty())
        GTEST_SKIP() << "the demo project is not built";
    QTemporaryDir dir;
    // The project is locked while open: a private copy.
    const QString file = dir.filePath(QStringLiteral("demo.tax6"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(FORMIA_DIST "/Save/") + projects.first(), file));
    QStringList results[2];
    for (const bool enabled : {true, false}) {
        RecordingMessages rec;
        ScopedMessages scope(&rec);
        Project project(cat);
        ASSERT_TRUE(doLoadProject(project, file));
        EngineContext &context = project.context();
        context.formulas.enabled = enabled;
        results[enabled] = evaluateEverything(context, 2026);
        if (enabled) {
            printCounts("demo project", context.formulas.counts);
            EXPECT_EQ(context.formulas.counts.textOnly, 0);
            EXPECT_GT(context.formulas.counts.runs, context.formulas.counts.handedBack);
        }
    }
    EXPECT_EQ(results[1], results[0]);
    EXPECT_GT(results[0].size() - results[0].count(QStringLiteral("||0")), 10);
}
