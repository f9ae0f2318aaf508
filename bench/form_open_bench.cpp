// Opening the largest demo form window and switching its pages (offscreen); with --imported,
// the largest of the forms imported from the tax authority's packages (reporting year 2026).
// Run: QT_QPA_PLATFORM=offscreen build/bench/form_open_bench [--imported]
#include "authoring/package_import.h"
#include "catalogue/catalogue.h"
#include "catalogue/codec_key.h"
#include "common/messages.h"
#include "engine/calculation.h"
#include "engine/engine_context.h"
#include "engine/widgets/form_window.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>

#include <algorithm>
#include <string>

using namespace formia;

namespace {

// The form findLargest picked. inputs counts the whole form, or with --imported only the inputs on
// that page.
struct Largest {
    int declaration = 0, appendix = 0, version = 0, inputs = 0, pages = 0;
    int page = 1; // the page opened: with --imported the page with the most inputs
    QString key;
};

// The demo catalogue and a project with every declaration in it.
struct Demo {
    // context takes cat and windows takes context, so the members must stay in this order.
    Catalogue cat;
    EngineContext context{cat};
    FormWindowHost windows{context};
};

Demo &demo()
{
    static Demo d;
    return d;
}

// Set by main from --imported before demo() or largest() is first used.
bool importedOnly = false;

// A declaration counts as imported when its form folder holds the package names file.
bool imported(const Declaration &d)
{
    const Catalogue &cat = demo().cat;
    return QFileInfo::exists(cat.fullPath(cat.formFolder(d.number, d.version)) + QLatin1String(kPackageNamesFile));
}

// The form with the most inputs among the demo appendices and additional forms.
Largest findLargest()
{
    Largest best;
    const Catalogue &cat = demo().cat;
    // Iterates over copies of the catalogue's lists, not the lists themselves, while forms are
    // built inside the loop.
    for (const Declaration &d : std::vector<Declaration>(cat.declarations())) {
        if (importedOnly && !imported(d))
            continue;
        // Forms that fail to build are skipped; the strict > keeps the first form found when two
        // tie.
        auto consider = [&](int appendix, const QString &key, int pages) {
            auto form = buildForm(demo().context, FormId::of(d.number, appendix, key), d.version, false);
            if (!form)
                return;
            if (!importedOnly) {
                if (int(form->inputs.size()) > best.inputs)
                    best = {d.number, appendix, d.version, int(form->inputs.size()), pages, 1, key};
                return;
            }
            // Index 0 is unused, and inputs whose page lies outside 1..pages are not counted.
            std::vector<int> perPage(size_t(pages) + 1);
            for (const InputControl &in : form->inputs)
                if (in.page >= 1 && in.page <= pages)
                    ++perPage[size_t(in.page)];
            for (int p = 1; p <= pages; ++p)
                if (perPage[size_t(p)] > best.inputs)
                    best = {d.number, appendix, d.version, perPage[size_t(p)], pages, p, key};
        };
        // Appendices have no key; additional forms are keyed by their line list.
        for (const Appendix &p : std::vector<Appendix>(cat.appendices(d.number)))
            consider(p.appendix, {}, p.pageCount);
        for (const AdditionalForm &p : std::vector<AdditionalForm>(cat.additionalForms(d.number)))
            consider(p.appendix, p.lineList, p.pageCount);
    }
    return best;
}

const Largest &largest()
{
    // Found once, on the first call, which main makes after every declaration is opened.
    static const Largest l = findLargest();
    return l;
}

void BM_OpenLargestForm(benchmark::State &state)
{
    const Largest &l = largest();
    // Each iteration opens the window and deletes it, so both building and tearing down are timed.
    for (auto _ : state) {
        FormWindow *w =
            demo().windows.openForm(FormId::of(l.declaration, l.appendix, l.key), l.version, {}, l.page, false);
        benchmark::DoNotOptimize(w);
        delete w;
    }
    state.counters["inputs"] = l.inputs;
}
BENCHMARK(BM_OpenLargestForm)->Unit(benchmark::kMillisecond);

void BM_SwitchPages(benchmark::State &state)
{
    const Largest &l = largest();
    FormWindow *w = demo().windows.openForm(FormId::of(l.declaration, l.appendix, l.key), l.version, {}, 1, false);
    // Visits every page once before timing, so the loop only shows panels that are already built.
    for (int p = 1; p <= l.pages; ++p)
        w->setActivePage(p); // built once; switching shows a built panel
    int page = 1;
    for (auto _ : state) {
        // Cycles 2, 3, …, pages, 1; the max keeps the modulo defined when pages is 0.
        page = page % std::max(1, l.pages) + 1;
        w->setActivePage(page);
    }
    delete w;
}
BENCHMARK(BM_SwitchPages)->Unit(benchmark::kMicrosecond);

void BM_FirstVisitOfEveryPage(benchmark::State &state)
{
    const Largest &l = largest();
    for (auto _ : state) {
        // Each iteration opens a new window, so every page visit is that page's first.
        FormWindow *w = demo().windows.openForm(FormId::of(l.declaration, l.appendix, l.key), l.version, {}, 1, false);
        for (int p = 2; p <= l.pages; ++p)
            w->setActivePage(p);
        delete w;
    }
}
BENCHMARK(BM_FirstVisitOfEveryPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Keeps a platform given in the environment, otherwise uses offscreen.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--imported") {
            importedOnly = true;
            // Shifts the later arguments down over --imported, so neither QApplication nor the
            // benchmark library sees it.
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            break;
        }
    QApplication app(argc, argv);
    RecordingMessages rec;
    setMessages(&rec);
    // The imported forms are in the shipped program folder, the demo set in the tests' one.
    const QString dist = importedOnly ? QStringLiteral(FORMIA_SHIPPED_DIST) : QStringLiteral(FORMIA_DIST);
    // Key material is read from the chosen program folder before any catalogue file is loaded.
    setKeyMaterial(loadKeyMaterial(dist));
    Catalogue &cat = demo().cat;
    cat.setRoot(dist);
    cat.setTaxYear(importedOnly ? 2026 : 2025);
    cat.loadGroups();
    cat.loadDeclarations();
    // Every declaration is opened so that findLargest can build any of their forms.
    for (const Declaration &d : cat.declarations())
        demo().context.openDeclaration(d.number, d.version);
    const Largest &l = largest();
    std::printf("largest form: %d.%02d %s, %d inputs (page %d with --imported), %d pages\n", l.declaration,
                l.appendix, qPrintable(l.key), l.inputs, l.page, l.pages);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
