// The result editor and the results browser at meet size: one keystroke in
// the DQ-code field of a swim in a database of 40,000 results (the write
// without an undo step, the index rebuilt, the editor redrawn), the same
// keystroke at 20,000, 40,000 and 80,000 results, and the browser's rows of
// a meet of 2,000 swims (built, searched and ordered).

#include "bench/synthetic_database.h"
#include "store/database_store.h"
#include "views/results/result_editor_widget.h"
#include "views/results/results_browser_model.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <optional>

namespace {

using namespace qvl;

void dqCodeKeystrokes(benchmark::State& state, qint64 results)
{
    bench::SyntheticSizes sizes;
    sizes.results = results;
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
void BM_DQCodeKeystroke(benchmark::State& state)
{
    dqCodeKeystrokes(state, 40000);
}
BENCHMARK(BM_DQCodeKeystroke)->Unit(benchmark::kMillisecond);

// The same keystroke in databases of 20,000, 40,000 and 80,000 results: a
// key should cost the swim it edits, not the database.
void BM_DQCodeKeystrokeResults(benchmark::State& state)
{
    dqCodeKeystrokes(state, state.range(0));
}
BENCHMARK(BM_DQCodeKeystrokeResults)->Arg(20000)->Arg(40000)->Arg(80000)->Unit(benchmark::kMillisecond);

// The parts of the keystroke, one by one, each timed on its own (manual
// time): 0 the write alone, 1 the index rebuilt after a write, 2 the editor's
// redraw alone. Only part 2 has an editor: one listening to the store would
// redraw on the write, and its redraw would rebuild the index before part 1
// could measure it.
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
    const int part = int(state.range(0));
    std::optional<ResultEditorWidget> editor;
    if (part == 2)
        editor.emplace(store, id, ResultEditorHandOff{});
    bool longer = false;
    const auto write = [&] {
        longer = !longer;
        const QString code = longer ? QStringLiteral("4L1") : QStringLiteral("4L");
        return store.mutateWithoutUndo([&](TeamDatabase& db) { db.results[db.results.size() / 2].dqCode = code; });
    };
    for (auto _ : state) {
        if (part == 1 && !write()) {
            state.SkipWithError("the store refused the edit");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        switch (part) {
        case 0:
            if (!write())
                state.SkipWithError("the store refused the edit");
            break;
        case 1:
            benchmark::DoNotOptimize(&store.index());
            break;
        default:
            editor->refresh();
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_DQCodeKeystrokeParts)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);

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
