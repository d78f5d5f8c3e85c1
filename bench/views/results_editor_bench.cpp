// The result editor and the results browser at meet size: one keystroke in
// the DQ-code field of a swim in a database of 40,000 results (the write
// without an undo step, the index rebuilt, the editor redrawn), and the
// browser's rows of a meet of 2,000 swims (built, searched and ordered).

#include "bench/synthetic_database.h"
#include "store/database_store.h"
#include "views/results/result_editor_widget.h"
#include "views/results/results_browser_model.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

using namespace qvl;

void BM_DQCodeKeystroke(benchmark::State& state)
{
    bench::SyntheticSizes sizes;
    sizes.results = 40000;
    DatabaseStore store;
    if (!store.mutateWithoutUndo([&](TeamDatabase& db) { db = bench::syntheticDatabase(sizes); })) {
        state.SkipWithError("the store refused the database");
        return;
    }
    // A swim in the middle of the list, disqualified so its DQ-code field shows.
    const QUuid id = store.db().results.at(store.db().results.size() / 2).id;
    const bool disqualified = store.mutateWithoutUndo([&](TeamDatabase& db) {
        for (SwimResult& r : db.results) {
            if (r.id == id)
                r.status = ResultStatus::dq;
        }
    });
    if (!disqualified) {
        state.SkipWithError("the store refused the edit");
        return;
    }
    store.index();
    ResultEditorWidget editor(store, id, {});
    bool longer = false;
    for (auto _ : state) {
        longer = !longer;
        const QString code = longer ? QStringLiteral("4L1") : QStringLiteral("4L");
        // What one keystroke does: the write (which redraws the editor
        // through the store's change signal) and the index the redraw reads.
        editor.model().binding().edit([&](SwimResult& r) { r.dqCode = code; });
        store.index();
    }
    state.counters["results"] = double(store.db().results.size());
}
BENCHMARK(BM_DQCodeKeystroke)->Unit(benchmark::kMillisecond);

// The parts of the keystroke, one by one.
void BM_DQCodeKeystrokeParts(benchmark::State& state)
{
    bench::SyntheticSizes sizes;
    sizes.results = 40000;
    DatabaseStore store;
    if (!store.mutateWithoutUndo([&](TeamDatabase& db) { db = bench::syntheticDatabase(sizes); })) {
        state.SkipWithError("the store refused the database");
        return;
    }
    const QUuid id = store.db().results.at(store.db().results.size() / 2).id;
    store.index();
    ResultEditorWidget editor(store, id, {});
    const ResultSwimBinding binding(store, id);
    bool longer = false;
    for (auto _ : state) {
        longer = !longer;
        const QString code = longer ? QStringLiteral("4L1") : QStringLiteral("4L");
        switch (state.range(0)) {
        case 0: // the write alone
            if (!store.mutateWithoutUndo([&](TeamDatabase& db) { db.results[db.results.size() / 2].dqCode = code; }))
                state.SkipWithError("the store refused the edit");
            break;
        case 1: // the index alone, after a change
            state.PauseTiming();
            if (!store.mutateWithoutUndo([&](TeamDatabase& db) { db.results[db.results.size() / 2].dqCode = code; }))
                state.SkipWithError("the store refused the edit");
            state.ResumeTiming();
            store.index();
            break;
        default: // the editor's redraw alone
            editor.refresh();
            break;
        }
    }
}
BENCHMARK(BM_DQCodeKeystrokeParts)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_BrowserRows(benchmark::State& state)
{
    DatabaseStore store;
    const QUuid meetID = QUuid::createUuid();
    const bool loaded = store.mutateWithoutUndo([&](TeamDatabase& db) {
        bench::SyntheticSizes sizes;
        sizes.results = 2000;
        sizes.meets = 1;
        db = bench::syntheticDatabase(sizes);
        Meet meet = db.meets.isEmpty() ? Meet() : db.meets.front();
        meet.id = meetID;
        db.meets.append(meet);
        for (SwimResult& r : db.results)
            r.meetID = meetID;
    });
    if (!loaded) {
        state.SkipWithError("the store refused the database");
        return;
    }
    store.index();
    ResultsBrowserModel model(store, meetID);
    model.setSearch(QString::fromLatin1(state.range(0) ? "free" : ""));
    size_t rows = 0;
    for (auto _ : state) {
        const std::vector<ResultsBrowserRow> shown = model.rows();
        rows = shown.size();
        benchmark::DoNotOptimize(shown.data());
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_BrowserRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
