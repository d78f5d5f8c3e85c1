// One keystroke's worth of work in a cut cell of the time standards page:
// the typed cut written to the store without an undo step, and the page (set
// list and editor) drawn again from the changed database. The database holds
// 40,000 results beside a standard set of 40 designators × 500 rows, so the
// figure shows that typing never pays for the results (no index rebuild);
// BM_CutCellKeystrokeRows does the same at 500, 2,000 and 8,000 rows.

#include "bench/synthetic_database.h"
#include "store/database_store.h"
#include "views/performance/performance_pages.h"
#include "views/performance/set_list_frame.h"
#include "views/performance/standard_set_editor.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace qvl;

class BenchStore : public DatabaseStore {
public:
    explicit BenchStore(TeamDatabase db) { setDatabase(std::move(db)); }
};

TeamDatabase benchDatabase(int rows = 500)
{
    bench::SyntheticSizes sizes;
    sizes.athletes = 2000;
    sizes.meets = 400;
    sizes.results = 40000;
    TeamDatabase db = bench::syntheticDatabase(sizes);
    TimeStandardSet set;
    set.name = QStringLiteral("Big STD import");
    for (int d = 0; d < 40; ++d)
        set.designators.push_back({QUuid::createUuid(), QStringLiteral("C%1").arg(d), QString()});
    for (int r = 0; r < rows; ++r) {
        StandardRow row;
        row.gender = Gender::female;
        row.distance = 50 + r;
        row.lowAge = r % 20;
        for (int d = 0; d < 40; ++d)
            row.setFaster(30.0 + r + d * 0.5, Course::scy, d);
        set.rows.push_back(row);
    }
    db.standards.prepend(set);
    return db;
}

// `otherCell`: every key goes to the other of two cells, so that each
// starts a step of its own (the first key typed into a cell) instead of
// going on with the run of the one before.
void cutCellKeystrokes(benchmark::State& state, int rows, bool otherCell = false)
{
    BenchStore store(benchDatabase(rows));
    // The index of the big database is built once, as the page's first
    // drawing elsewhere would have done.
    (void)store.index();
    StandardsView page(store);
    page.resize(1200, 800);
    page.show();
    page.model().selectOnly(store.db().standards[0].id);
    QApplication::processEvents();
    auto* editor = qobject_cast<StandardSetEditor*>(page.frame()->detail());
    if (!editor) {
        state.SkipWithError("no editor");
        return;
    }
    CutGridModel* grid = editor->gridModel();
    const QModelIndex cells[] = {grid->index(rows / 2, 20), grid->index(rows / 2 + 1, 21)};
    int i = 0;
    for (auto _ : state) {
        const QModelIndex& cell = cells[otherCell ? i % 2 : 0];
        grid->setData(cell, QStringLiteral("1:%1.25").arg(10 + (i++ % 40)), Qt::EditRole);
        QApplication::processEvents();
        // What a key leaves to be deleted later (a timer of its own among
        // them) goes now, as the window's event loop would see to: left to
        // pile up, each key would pay for every one before it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["undo_steps"] = double(store.undoStack().size());
}
void BM_CutCellKeystroke(benchmark::State& state)
{
    cutCellKeystrokes(state, 500);
}
BENCHMARK(BM_CutCellKeystroke)->Unit(benchmark::kMillisecond);

// The same at 40 designators × 500, 2,000 and 8,000 rows: a keystroke should
// cost the cell, not the set.
void BM_CutCellKeystrokeRows(benchmark::State& state)
{
    cutCellKeystrokes(state, int(state.range(0)));
}
BENCHMARK(BM_CutCellKeystrokeRows)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

// The first key typed into a cell, at the same sizes: each key a new undo
// step.
void BM_CutCellFirstKeyRows(benchmark::State& state)
{
    cutCellKeystrokes(state, int(state.range(0)), true);
}
BENCHMARK(BM_CutCellFirstKeyRows)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
