// Where the store stands: reading, decoding, opening, indexing, encoding,
// saving, editing, undo memory and backups of one database document.

#include "bench/bench_support.h"
#include "model/database_index.h"
#include "store/database_store.h"

#include <QJsonDocument>

#include <algorithm>
#include <chrono>

using qvl::DatabaseStore;
using qvl::TeamDatabase;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The result a one-result edit changes: spread over the list.
qsizetype resultIndex(const TeamDatabase& db, qint64 step)
{
    return qsizetype((step * 7919) % std::max<qsizetype>(1, db.results.size()));
}

void editOneResult(DatabaseStore& store, qint64 step)
{
    const qsizetype index = resultIndex(store.db(), step);
    store.mutate(QStringLiteral("Edit Result"), [index](TeamDatabase& db) {
        if (index < db.results.size())
            db.results[index].time += 0.01;
    });
}

// The background write of the store's autosave: the time until `autosave`
// returns on the calling thread, or until the write has finished. Each
// iteration waits for its write, so the counts are fixed: a short calling
// thread time would otherwise ask for hundreds of whole writes.
void autosave(benchmark::State& state, qvl::bench::BenchFile& file, bool total)
{
    DatabaseStore& store = file.openedStore();
    for (auto _ : state) {
        store.mutateWithoutUndo([](TeamDatabase&) {});
        const Clock::time_point start = Clock::now();
        store.autosave();
        const Clock::time_point returned = Clock::now();
        qvl::bench::processEventsUntil([&] { return !store.isBackgroundWriteInFlight(); });
        const Clock::time_point finished = Clock::now();
        state.SetIterationTime(seconds((total ? finished : returned) - start));
    }
}

} // namespace

QVL_FILE_BENCHMARK(json_parse)
{
    const QByteArray& bytes = file.bytes();
    // The first parse of a process also pays for growing the heap; every
    // other figure comes after one.
    benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes));
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes));
}

QVL_FILE_BENCHMARK(decode)
{
    const QByteArray& bytes = file.bytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(DatabaseStore::decodeDatabase(bytes));
    state.counters["db_heap_MB"] = double(file.databaseHeapBytes()) / (1024.0 * 1024.0);
}

// Reading the file, decoding, the load-time checks and repairs, and the index.
QVL_FILE_BENCHMARK(store_open)
{
    file.scratchFolder();
    file.openStore(); // the copy exists before timing starts
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<DatabaseStore> store;
        state.ResumeTiming();
        store = file.openStore();
        benchmark::DoNotOptimize(&store->index());
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}

QVL_FILE_BENCHMARK(index)
{
    const TeamDatabase& db = file.database();
    for (auto _ : state)
        benchmark::DoNotOptimize(qvl::DatabaseIndex(db));
    // The heap one index keeps beside the database it indexes.
    const qint64 before = qvl::bench::heapInUse();
    const qvl::DatabaseIndex kept(db);
    state.counters["index_MB"] = double(qvl::bench::heapInUse() - before) / (1024.0 * 1024.0);
}

QVL_FILE_BENCHMARK(encode)
{
    const TeamDatabase& db = file.database();
    for (auto _ : state)
        benchmark::DoNotOptimize(DatabaseStore::encodeDatabase(db));
}

// File ▸ Save from start to end: the encoding and writing run on the writes
// queue while the calling thread serves its events (its CPU column).
QVL_FILE_BENCHMARK(save_sync)
{
    DatabaseStore& store = file.openedStore();
    for (auto _ : state) {
        if (!store.save(store.currentPath(), true))
            state.SkipWithError("save failed");
    }
}

QVL_FILE_BENCHMARK(autosave_calling_thread, {.manualTime = true, .iterations = 5})
{
    autosave(state, file, false);
}

QVL_FILE_BENCHMARK(autosave_total, {.manualTime = true, .iterations = 3})
{
    autosave(state, file, true);
}

// One named, undoable edit of one result's time.
QVL_FILE_BENCHMARK(mutate_one_result)
{
    DatabaseStore& store = file.openedStore();
    qint64 step = 0;
    for (auto _ : state)
        editOneResult(store, step++);
}

// One edit of one result's time and the index the pages then ask for: what
// a keystroke in the result editor costs the store.
QVL_FILE_BENCHMARK(mutate_one_result_and_index)
{
    DatabaseStore& store = file.openedStore();
    store.index();
    qint64 step = 0;
    for (auto _ : state) {
        editOneResult(store, step++);
        benchmark::DoNotOptimize(store.index().resultsByMeet.size());
    }
}

// 60 one-field edits on a freshly opened database: the time they take, and
// the heap the undo steps keep (also as a share of the decoded database).
QVL_FILE_BENCHMARK(undo_60_edits, {.iterations = 1})
{
    const double databaseHeap = double(file.databaseHeapBytes());
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<DatabaseStore> store = file.openStore();
        const qint64 before = qvl::bench::heapInUse();
        state.ResumeTiming();
        for (qint64 step = 0; step < 60; ++step)
            editOneResult(*store, step);
        state.PauseTiming();
        const double grown = double(qvl::bench::heapInUse() - before);
        state.counters["undo_MB"] = grown / (1024.0 * 1024.0);
        state.counters["undo_pct_of_db"] = databaseHeap > 0 ? 100.0 * grown / databaseHeap : 0.0;
        state.counters["undo_steps"] = double(store->undoStack().size());
        store.reset();
        state.ResumeTiming();
    }
}

QVL_FILE_BENCHMARK(backup_write)
{
    DatabaseStore& store = file.openedStore();
    const QString path = file.scratchFolder() + QStringLiteral("/write.qvlbak");
    for (auto _ : state)
        store.writeBackupFile(path);
}

// Restore From Backup: reading the archive, decoding and installing.
QVL_FILE_BENCHMARK(backup_read)
{
    const QString path = file.scratchFolder() + QStringLiteral("/read.qvlbak");
    file.openedStore().writeBackupFile(path);
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<DatabaseStore>();
        state.ResumeTiming();
        store->restoreBackup(path, true);
        state.PauseTiming();
        if (store->db().results.size() != file.database().results.size())
            state.SkipWithError("restore failed");
        store.reset();
        state.ResumeTiming();
    }
}
