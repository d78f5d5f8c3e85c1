// The window's longest stall: how long the main thread goes without serving
// its events while the store opens, saves, backs up and restores a database.
// A probe timer ticks on the main thread every millisecond; the figure is the
// longest gap between two of its ticks (or between the start or end of the
// operation and the nearest tick).
//
// The longest gap of one operation is one sample, and a sample swings
// widely: a single preemption of the main thread by another process on a
// busy machine adds its whole length. Each figure is therefore the median of
// nine samples (each a repetition of one operation), with their 90th
// percentile as `p90_ms` for the bad cases; `operation_ms` is the median time
// of the operation itself. The first sample, which pays for the code's first
// run in the process, is one of the nine rather than the figure.

#include "bench/bench_support.h"
#include "store/database_store.h"
#include "store/document/document_files.h"
#include "store/backups/database_store_backups.h"
#include "tests/common/database_store_test_access.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <functional>

using qvl::DatabaseStore;

namespace {

using qvl::bench::Stall;

Stall probe(const std::function<void()>& operation)
{
    return qvl::bench::longestStall(operation);
}

void report(benchmark::State& state, const Stall& stall)
{
    state.SetIterationTime(stall.longestMs / 1000.0);
    state.counters["operation_ms"] = stall.totalMs;
}

} // namespace

// Opening the database file into a store that holds another database: the
// store's part alone. stall_open of qvl_window_bench measures the whole
// window, whose pages install the database too.
QVL_FILE_BENCHMARK(stall_open_store, {.manualTime = true, .iterations = 1, .repetitions = 9, .highPercentile = true})
{
    file.openedStore();
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<DatabaseStore>();
        qvl::DatabaseStoreTestAccess::setTimings(*store, {.autosaveMs = 3600000, .importSnapshotMs = 3600000, .safetyMs = 3600000});
        state.ResumeTiming();
        const Stall stall = probe([&] { store->files().openDatabase(file.openedStore().currentPath()); });
        if (store->db().results.size() != file.database().results.size())
            state.SkipWithError("open failed");
        report(state, stall);
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}

// File ▸ Save of the open database.
QVL_FILE_BENCHMARK(stall_save, {.manualTime = true, .iterations = 1, .repetitions = 9, .highPercentile = true})
{
    DatabaseStore& store = file.openedStore();
    for (auto _ : state) {
        const Stall stall = probe([&] {
            if (!store.save(store.currentPath(), true))
                state.SkipWithError("save failed");
        });
        report(state, stall);
    }
}

// Back Up Now.
QVL_FILE_BENCHMARK(stall_backup, {.manualTime = true, .iterations = 1, .repetitions = 9, .highPercentile = true})
{
    DatabaseStore& store = file.openedStore();
    if (!store.mutateWithoutUndo(
            [&](qvl::TeamDatabase& db) { db.preferences.backupDirectory = file.scratchFolder(); })) {
        state.SkipWithError("the store refused the backup folder");
        return;
    }
    for (auto _ : state) {
        const Stall stall = probe([&] {
            if (!store.backUpNow())
                state.SkipWithError("backup failed");
        });
        report(state, stall);
    }
}

// Restore From Backup into a store that holds the database.
QVL_FILE_BENCHMARK(stall_restore, {.manualTime = true, .iterations = 1, .repetitions = 9, .highPercentile = true})
{
    const QString path = file.scratchFolder() + QStringLiteral("/stall.qvlbak");
    if (!QFile::exists(path))
        file.openedStore().backups().writeBackupFile(path);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<DatabaseStore> store = file.openStore();
        state.ResumeTiming();
        const Stall stall = probe([&] { store->files().restoreBackup(path, false); });
        if (store->db().results.size() != file.database().results.size())
            state.SkipWithError("restore failed");
        report(state, stall);
        state.PauseTiming();
        store.reset();
        DatabaseStore::writesQueue().waitUntilIdle();
        state.ResumeTiming();
    }
}
