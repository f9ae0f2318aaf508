// Calculation speed on a generated form set, side by side in one run:
//  - one commit and its propagation, through the name index and through the literal scan;
//  - the whole recalculation of a 5,000-definition declaration and of a table form;
//  - the same workbook in HyperFormula (bench/hyperformula, run with Node.js when installed:
//    `npm install --prefix bench/hyperformula`), printed after the benchmarks.
#include "catalogue/catalogue.h"
#include "catalogue/codec_key.h"
#include "common/messages.h"
#include "engine/calculation.h"
#include "engine/cell_entry.h"
#include "engine/engine_context.h"
#include "engine/form_operations.h"
#include "engine/form_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>

using namespace formia;

// Heap allocations are counted while gCounting is set; the C library's allocator does the work.
namespace {
// Set only by the measure lambda in reportAllocations, so the setup and the benchmarks themselves
// run uncounted.
std::atomic<bool> gCounting{false};
std::atomic<long long> gAllocations{0};
} // namespace

extern "C" {
// The C library's own allocator entry points; the replacements below forward to them, so they
// never call back into themselves.
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *p, size_t size);

// Replaces the program's malloc: each call made while counting adds one, whatever its size, and
// the block itself comes from __libc_malloc.
void *malloc(size_t size)
{
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

void *calloc(size_t count, size_t size)
{
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

// A realloc counts as one allocation whether it grows, shrinks or moves the block; free is not
// replaced, so releases are not counted.
void *realloc(void *p, size_t size)
{
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
}

namespace {

constexpr int kDec = 500;
// Each group is one root line plus 7 levels of 7 lettered fields, so 1 + 49 = 50 definitions.
constexpr int kGroups = 100; // 100 x 50 = 5,000 definitions
// main replaces it with FORMIA_BENCH_LINES when that is positive, before any form is generated.
int gLines = 2000;           // table lines of the additional form (FORMIA_BENCH_LINES)

// Zero-pads to three digits: 7 gives "007" and 793 gives "793"; the largest line used, 800, still
// fits.
QString str3(int n)
{
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

// Every generated field is a number on page 1, 15 wide with 2 decimals; only the line, letter and
// formula vary.
FieldDef number(const QString &lineNo, const QString &bs, const QString &formula)
{
    FieldDef f;
    f.page = 1;
    f.lineNo = lineNo;
    f.letter = bs;
    f.fieldKind = FieldKind::Number;
    f.length = 15;
    f.decimals = 2;
    f.formula = formula;
    return f;
}

// Writes the form set through the catalogue writers into a program folder and loads it back.
void generate(const QString &root, Catalogue &cat, EngineContext &context)
{
    // Drops whatever the catalogue held, so the new root and year start from nothing.
    cat.releaseAll();
    cat.setRoot(root);
    cat.setTaxYear(2026);
    cat.setNames(ownYearNames(2026));
    QDir(root).mkpath(QStringLiteral("Data/Forms/2026"));
    Declaration dec;
    dec.groupNumber = 1;
    dec.number = kDec;
    dec.name = QStringLiteral("500 Синтетическая форма");
    cat.groups() = {DeclarationGroup{1, QStringLiteral("Тест"), {}}};
    cat.declarations() = {dec};
    Appendix pril;
    pril.appendix = 0;
    pril.pageCount = 1;
    cat.appendices(kDec) = {pril};
    AdditionalForm dop;
    dop.appendix = 0;
    dop.pageCount = 1;
    // The table form is addressed by this key, as FormId::of(kDec, 0, "900") and as the lineKey of
    // its columns.
    dop.lineList = QStringLiteral("900");
    dop.tableLines = 50;
    dop.firstLineNo = 1;
    cat.additionalForms(kDec) = {dop};
    auto &main = cat.fieldDefs(FormKind::Page, kDec, 0);
    main.clear();
    for (int g = 0; g < kGroups; ++g) {
        const int root = g * 8 + 1;
        main.push_back(number(str3(root), QString(), QString()));
        for (int level = 1; level <= 7; ++level)
            for (int i = 0; i < 7; ++i) {
                const QString letter(QChar(u'A' + i));
                // Level 1 fans out from the root: 018A = 017*2 up to 018G = 017*8. Each higher
                // level adds 1 to the same letter one line below, e.g. 019C = 018C+1, so one root
                // commit reaches 7 chains of 7 cells.
                const QString formula = level == 1
                                            ? QStringLiteral("500.00.%1*%2").arg(str3(root)).arg(i + 2)
                                            : QStringLiteral("500.00.%1%2+1").arg(str3(root + level - 1), letter);
                main.push_back(number(str3(root + level), letter, formula));
            }
    }
    auto &table = cat.fieldDefs(FormKind::Additional, kDec, 0);
    table.clear();
    // Columns A and B are the inputs; C = A*B, D = C*0.12, E = C+D and F = E-A, so each line
    // carries a chain of four formulas.
    const char *formulas[] = {"", "", "A*B", "C*0.12", "C+D", "E-A"};
    for (int c = 0; c < 6; ++c) {
        FieldDef f = number(QStringLiteral("g"), QString(QChar(u'A' + c)), QString::fromLatin1(formulas[c]));
        f.lineKey = QStringLiteral("900");
        f.isColumn = f.perSheet = f.hasTotal = true;
        f.alignment = QStringLiteral("R");
        table.push_back(f);
    }
    // Saved through the writers and read back after releaseAll, so the benchmarks run on what the
    // file format keeps, not on the structures built here.
    cat.saveGroups();
    cat.saveDeclarations();
    cat.saveAppendices(kDec, 0);
    cat.saveAdditionalForms(kDec, 0);
    cat.saveFieldDefs(FormKind::Page, kDec, 0);
    cat.saveFieldDefs(FormKind::Additional, kDec, 0);
    cat.releaseAll();
    cat.loadGroups();
    cat.loadDeclarations();
    // Opening the declaration reads the saved forms; the table inputs are then set directly in the
    // value store.
    context.openDeclaration(kDec, 0);
    // The table's inputs: lines of A and B.
    auto &loaded = *context.values.list(FormKind::Additional, kDec, 0);
    for (int c = 0; c < 2; ++c) {
        QStringList values{QString()};
        for (int l = 1; l <= gLines; ++l)
            values << QString::number(c == 0 ? l % 97 + 1 : (l % 13) + 0.5, 'f', 2)
                          .replace(QLatin1Char('.'), QLatin1Char(','));
        loaded[c].values = values;
    }
}

// Members are built in declaration order, so cat exists before context takes it. They are
// destroyed in reverse, so registration goes before form and context before cat.
struct Env {
    QTemporaryDir dir;
    RecordingMessages rec;
    Catalogue cat;
    EngineContext context{cat};
    std::unique_ptr<FormState> form;
    FormRegistration registration;
    Env()
    {
        setMessages(&rec);
        setKeyMaterial(defaultKeyMaterial());
        generate(dir.path(), cat, context);
        // The declaration's main form (appendix 0, no key) is built once here, registered in
        // context.forms and filled from the values.
        form = buildForm(context, FormId::of(kDec, 0, {}), 0, true);
        registration = FormRegistration(context.forms, form.get());
        fillValues(*form, true);
    }
};

Env &env()
{
    // Built on the first call, before that benchmark's timed loop, and then shared by every
    // benchmark and by the reports after them.
    static Env e;
    return e;
}

// Cycles through the 100 group roots and commits a new value each time, so each commit propagates
// to the 49 cells of one group; literal selects the literal scan instead of the name index.
void commitOnce(benchmark::State &state, bool literal)
{
    Env &e = env();
    e.context.literalScan = literal;
    int k = 0;
    for (auto _ : state) {
        const int group = k % kGroups;
        // The input is looked up by name inside the timed loop, so the lookup is part of each
        // figure.
        const int input = e.form->inputIndex(QStringLiteral("e_%1_").arg(str3(group * 8 + 1)));
        // ++k runs first, so the texts are 1001, 1002 and so on, and never the value already in
        // the field.
        commitInput(*e.form, input, QString::number(1000 + ++k));
    }
    // Restored so that the benchmarks after it use the name index.
    e.context.literalScan = false;
}

void BM_CommitIndexed(benchmark::State &state)
{
    commitOnce(state, false);
}

void BM_CommitLiteralScan(benchmark::State &state)
{
    commitOnce(state, true);
}

void BM_RecalcDeclaration(benchmark::State &state)
{
    Env &e = env();
    for (auto _ : state)
        recalcHiddenForm(e.context, FormId::of(kDec, 0, {}), 0);
}

void BM_RecalcTableForm(benchmark::State &state)
{
    Env &e = env();
    for (auto _ : state)
        recalcHiddenForm(e.context, FormId::of(kDec, 0, QStringLiteral("900")), 0);
}

// One typed entry of the table (column A on a middle sheet), with its line's formulas and the
// column totals.
void BM_CommitTableEntry(benchmark::State &state)
{
    Env &e = env();
    // Built on the first run and kept for later runs, so only the commits are timed.
    static std::unique_ptr<FormState> table;
    static FormRegistration registration;
    if (!table) {
        table = buildForm(e.context, FormId::of(kDec, 0, QStringLiteral("900")), 0, true);
        registration = FormRegistration(e.context.forms, table.get());
        fillValues(*table, true);
        recalcForm(*table);
        // Works on a middle sheet: 40 sheets give sheet 20, and the max keeps sheet 1 when there
        // are fewer than 2.
        goToSheet(*table, std::max(table->sheetCount / 2, 1));
    }
    int k = 0;
    for (auto _ : state) {
        const int input = table->inputOf(0, k % std::max(table->linesPerSheet, 1) + 1);
        // Values run from 1 to 89, and each differs from the one committed before it.
        commitInput(*table, input, QString::number(k % 89 + 1));
        ++k;
    }
}

// Registration order is run order; the recalculations are long, so their iteration counts are
// fixed.
BENCHMARK(BM_CommitIndexed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommitTableEntry)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommitLiteralScan)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecalcDeclaration)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RecalcTableForm)->Unit(benchmark::kMillisecond)->Iterations(1);

// Apart, so that a profiler can be told to look at it alone.
[[gnu::noinline]] void measuredRecalc(EngineContext &context, const FormId &form)
{
    recalcHiddenForm(context, form, 0);
}

// Heap allocations per formula evaluation, warm: commits of the chain inputs, and a second
// whole recalculation of the table form.
void reportAllocations()
{
    Env &e = env();
    // Measures one piece of work: the allocations counted while it runs and the compiled formula
    // runs it adds, taken from counts.runs before and after.
    auto measure = [&](const auto &work) {
        const long long runs = e.context.formulas.counts.runs;
        // Zeroed before counting starts, so nothing from earlier is included.
        gAllocations = 0;
        gCounting = true;
        work();
        gCounting = false;
        const long long evaluations = e.context.formulas.counts.runs - runs;
        return std::make_pair(gAllocations.load(), evaluations);
    };
    // Each commits call moves to the next round, so the warm-up uses texts 100 to 199 and the
    // measured call uses 200 to 299, and the values always change.
    int round = 0;
    QStringList inputs, texts;
    auto commits = [&] {
        ++round;
        for (int k = 0; k < kGroups; ++k)
            commitInput(*e.form, e.form->inputIndex(inputs[k]), texts[round * kGroups + k]);
    };
    // The names and typed texts are made beforehand: they are not the engine's.
    for (int k = 0; k < kGroups; ++k)
        inputs << QStringLiteral("e_%1_").arg(str3(k * 8 + 1));
    for (int k = 0; k < 3 * kGroups; ++k)
        texts << QString::number(5000 + k);
    // Warm-up: the measured call then runs on paths that have already been taken once.
    commits();
    const auto [commitAllocations, commitRuns] = measure(commits);
    const FormId table = FormId::of(kDec, 0, QStringLiteral("900"));
    // Likewise a first table recalculation, so the measured one is the second.
    recalcHiddenForm(e.context, table, 0);
    const auto [recalcAllocations, recalcRuns] = measure([&] { measuredRecalc(e.context, table); });
    // The max(…, 1) keeps each ratio finite when nothing was evaluated.
    std::printf("Heap allocations: %lld in %d commits with %lld evaluations (%.2f per evaluation); "
                "%lld in a table recalculation with %lld evaluations (%.2f per evaluation)\n",
                commitAllocations, kGroups, commitRuns, double(commitAllocations) / std::max(commitRuns, 1LL),
                recalcAllocations, recalcRuns, double(recalcAllocations) / std::max(recalcRuns, 1LL));
}

void runHyperFormula()
{
    const QString script = QStringLiteral(FORMIA_BENCH_DIR "/hyperformula/recalc.js");
    if (!QDir(QStringLiteral(FORMIA_BENCH_DIR "/hyperformula/node_modules/hyperformula")).exists()) {
        std::puts("HyperFormula: not installed (npm install --prefix bench/hyperformula)");
        return;
    }
    QProcess node;
    // Passes kGroups and gLines, so the script builds a workbook the same size as the one
    // generated here.
    node.start(QStringLiteral("node"), {script, QString::number(kGroups), QString::number(gLines)});
    // Waits up to 600 seconds; whatever node printed is shown, even if it failed or timed out.
    node.waitForFinished(600000);
    std::printf("HyperFormula (same workbook): %s\n", node.readAllStandardOutput().trimmed().constData());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Returns 0 when the variable is unset or not a number, so only a positive value changes
    // gLines.
    const int lines = qEnvironmentVariableIntValue("FORMIA_BENCH_LINES");
    if (lines > 0)
        gLines = lines;
    // `engine_bench --write-forms DIR`: only writes the form set into the program folder DIR,
    // for bench/cli_process.sh, which builds the project with formia-cli.
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == QLatin1String("--write-forms")) {
        setKeyMaterial(defaultKeyMaterial());
        Catalogue cat;
        EngineContext context(cat);
        generate(QString::fromLocal8Bit(argv[2]), cat, context);
        return 0;
    }
    std::printf("Form set: %d definitions in chains and fan-outs; a table of %d lines x 6 columns\n", kGroups * 50,
                gLines);
    // Called after the --write-forms check, so that option never reaches the benchmark flag
    // parser.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // env() here also builds the environment when a filter ran none of the benchmarks; the counts
    // cover every benchmark that ran.
    const FormulaCache::Counts &counts = env().context.formulas.counts;
    std::printf("Formulas: %lld compiled, %lld left to the text evaluator; %lld compiled runs, %lld handed back\n",
                counts.compiled, counts.textOnly, counts.runs, counts.handedBack);
    reportAllocations();
    runHyperFormula();
    return 0;
}
