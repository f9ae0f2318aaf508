// Importing the employee table of the demo 200.01.001 with the recalculation after it, side by
// side: cells evaluated once (those of the form when the pass reaches them, those of other forms
// at its end, as the program does), and at every line that reaches them (deferInRecalc off, the
// earlier way). The declaration lines of 200.01 sum the whole table, so the earlier way grows
// with the square of the lines.
// Run: build/bench/table_import_bench
#include "catalogue/catalogue.h"
#include "catalogue/codec_key.h"
#include "common/messages.h"
#include "engine/calculation.h"
#include "engine/engine_context.h"
#include "engine/form_state.h"
#include "engine/table_source.h"
#include "engine/table_transfer.h"
#include "engine/value_lists.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace formia;

namespace {

struct Demo {
    Catalogue cat;
};

Demo &demo()
{
    static Demo d;
    return d;
}

// Employees: name, IIN, income, and deductions on every third line.
QString employees(int lines)
{
    QString text;
    for (int i = 1; i <= lines; ++i)
        text += QStringLiteral("Работник %1\t%2\t%3\t%4\r\n")
                    .arg(i)
                    .arg(QStringLiteral("610320401884"))
                    .arg(300000 + (i * 7919) % 500000)
                    .arg(i % 3 == 0 ? QStringLiteral("85000") : QString());
    return text;
}

void importLines(benchmark::State &state, bool onceAtTheEnd)
{
    const SourceTable source = SourceTable::parse(employees(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        state.PauseTiming();
        EngineContext context(demo().cat);
        context.openDeclaration(200, 2026);
        context.deferInRecalc = onceAtTheEnd;
        std::unique_ptr<FormState> form = buildForm(context, FormId::of(200, 1, QStringLiteral("001")), 2026, false);
        if (!form) {
            state.SkipWithError("the demo form 200.01.001 is not built");
            return;
        }
        FormRegistration registration(context.forms, form.get());
        fillValues(*form, true);
        const int target = findTransferColumn(*form, TransferUse::Import);
        state.ResumeTiming();
        const TableImportResult r = importTable(*form, target, source, TableImportOptions{});
        benchmark::DoNotOptimize(r.rows);
    }
    state.counters["lines"] = static_cast<double>(state.range(0));
}

void BM_ImportOnceAtTheEnd(benchmark::State &state)
{
    importLines(state, true);
}

void BM_ImportEveryLine(benchmark::State &state)
{
    importLines(state, false);
}

BENCHMARK(BM_ImportOnceAtTheEnd)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ImportEveryLine)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    RecordingMessages rec;
    setMessages(&rec);
    const QString root = QStringLiteral(FORMIA_DIST);
    setKeyMaterial(loadKeyMaterial(root));
    Catalogue &cat = demo().cat;
    cat.setRoot(root);
    cat.setTaxYear(2026);
    cat.loadGroups();
    cat.loadDeclarations();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
