// Where the store stands: reading, decoding, opening, indexing, encoding,
// saving, editing, undo memory and backups of one database document.

#include "bench/bench_support.h"
#include "model/database_index.h"
#include "platform/serial_queue.h"
#include "store/database_store.h"
#include "store/document/document_files.h"
#include "store/document/document_coding.h"
#include "store/backups/database_store_backups.h"
#include "store/edits/store_edits.h"
#include "tests/common/database_store_test_access.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>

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

// A refused edit measures nothing, so the benchmark says so.
void editOneResult(benchmark::State& state, DatabaseStore& store, qint64 step)
{
    const qsizetype index = resultIndex(store.db(), step);
    const bool made = store.mutate(QStringLiteral("Edit Result"), [index](TeamDatabase& db) {
        if (index < db.results.size())
            db.results[index].time += 0.01;
    });
    if (!made)
        state.SkipWithError("the store refused the edit");
}

// The background write of the store's autosave: the time until `autosave`
// returns on the calling thread, or until the write has finished. Each
// iteration waits for its write, so the counts are fixed: a short calling
// thread time would otherwise ask for hundreds of whole writes.
//
// The table's CPU column is the calling thread's processor time inside
// `autosave` alone, in both figures: the edit before it and the wait after
// it are left out (the wait spins on the event loop, so counting it would
// only repeat the wall-clock time). The write itself runs on the writes
// queue, whose processor time no column shows; `autosave_total` minus that
// column is what the write costs in wall-clock time beyond the calling
// thread's part. One write per sample: each takes as long as a save.
void autosave(benchmark::State& state, qvl::bench::BenchFile& file, bool total)
{
    DatabaseStore& store = file.openedStore();
    for (auto _ : state) {
        state.PauseTiming();
        if (!store.mutateWithoutUndo([](TeamDatabase&) {}))
            state.SkipWithError("the store refused the edit");
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        qvl::DatabaseStoreTestAccess::autosave(store);
        const Clock::time_point returned = Clock::now();
        state.PauseTiming();
        qvl::bench::processEventsUntil([&] { return !qvl::DatabaseStoreTestAccess::isBackgroundWriteInFlight(store); });
        const Clock::time_point finished = Clock::now();
        state.SetIterationTime(seconds((total ? finished : returned) - start));
        state.ResumeTiming();
    }
}

// The processor time of every thread of the process so far.
double processCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A figure of /proc/self/status in kB ("VmRSS:"), -1 when missing.
qint64 statusKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

// The baseline every figure is compared with (see parseJsonBaseline).
QVL_FILE_BENCHMARK(json_parse)
{
    qvl::bench::parseJsonBaseline(state, file);
}

// The document's bytes to the database in memory (on every core), without
// the load-time checks and the index.
QVL_FILE_BENCHMARK(decode)
{
    const QByteArray& bytes = file.bytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(qvl::decodeDatabase(bytes));
    state.counters["db_heap_MB"] = double(file.databaseHeapBytes()) / (1024.0 * 1024.0);
}

// Reading the file, decoding, the load-time checks and repairs, and the index.
// Counter cpu_ms: the processor time of the whole process (every thread) per
// open: on a busy machine the open can be no faster than its work spread over
// the cores it gets, so this is what decides it under load.
QVL_FILE_BENCHMARK(store_open)
{
    file.storeCopyPath(); // the copy exists before timing starts
    double cpuSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<DatabaseStore> store;
        state.ResumeTiming();
        const double cpuBefore = processCpuSeconds();
        store = file.openStore();
        benchmark::DoNotOptimize(&store->index());
        cpuSeconds += processCpuSeconds() - cpuBefore;
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpuSeconds * 1000.0, benchmark::Counter::kAvgIterations);
}

// The memory an open takes at its peak: reading the file, decoding, the
// repairs and the index, as the rise of the resident set's high mark (reset
// first) over what the process held before, and as a multiple of the file's
// size. Pages a process freed earlier are reused without showing, so run this
// figure in a process of its own, once (a second sample would reuse the
// first's pages), and at most with the parse it is compared with, which runs
// after it: --benchmark_filter='^(open_peak|json_parse)/'.
QVL_FILE_BENCHMARK(open_peak, {.iterations = 1, .repetitions = 1, .measuresMemory = true})
{
    file.scratchFolder();
    for (auto _ : state) {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) {
            state.SkipWithError("the resident set's high mark cannot be reset here");
            break;
        }
        clear.close();
        const qint64 before = statusKilobytes("VmRSS:");
        const std::unique_ptr<DatabaseStore> store = file.openStore();
        benchmark::DoNotOptimize(&store->index());
        const qint64 peak = statusKilobytes("VmHWM:") - before;
        state.counters["peak_MB"] = double(peak) / 1024.0;
        state.counters["peak_x_file"] = double(peak) * 1024.0 / double(std::max<qsizetype>(1, file.bytes().size()));
    }
}

// The memory the first save of a freshly opened database takes at its peak:
// an edit, then the autosave that writes it, in the background as a coach's
// does, waited for. peak_MB is the rise of the resident set's high mark,
// reset just before the save, over the resident size the open left, and
// peak_x_file that rise as a multiple of the file's size; open_MB is that
// resident size over what the process held before the open. Like
// open_peak, run it in a process of its own, once, at most with the parse
// it is compared with: --benchmark_filter='^(save_peak|json_parse)/'.
QVL_FILE_BENCHMARK(save_peak, {.iterations = 1, .repetitions = 1, .measuresMemory = true})
{
    const QString copy = file.storeCopyPath();
    const qint64 fileBytes = std::max<qint64>(1, QFileInfo(copy).size());
    const auto resetHighMark = [] {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    };
    for (auto _ : state) {
        if (!resetHighMark()) {
            state.SkipWithError("the resident set's high mark cannot be reset here");
            break;
        }
        const qint64 beforeOpen = statusKilobytes("VmRSS:");
        const std::unique_ptr<DatabaseStore> store = file.openStore();
        benchmark::DoNotOptimize(&store->index());
        const qint64 opened = statusKilobytes("VmRSS:");
        if (!store->mutateWithoutUndo([](TeamDatabase& db) {
                if (!db.results.isEmpty())
                    db.results[0].time += 0.01;
            })) {
            state.SkipWithError("the store refused the edit");
            break;
        }
        const qint64 edited = statusKilobytes("VmRSS:");
        resetHighMark();
        qvl::DatabaseStoreTestAccess::autosave(*store);
        qvl::bench::processEventsUntil([&] { return !qvl::DatabaseStoreTestAccess::isBackgroundWriteInFlight(*store); });
        const qint64 peak = statusKilobytes("VmHWM:") - edited;
        if (store->isDirty())
            state.SkipWithError("the autosave did not write the file");
        state.counters["open_MB"] = double(opened - beforeOpen) / 1024.0;
        state.counters["peak_MB"] = double(peak) / 1024.0;
        state.counters["peak_x_file"] = double(peak) * 1024.0 / double(fileBytes);
    }
}

// The memory a backup of a freshly opened database takes at its peak: the
// document encoded, zipped and written (Back Up to File's archive; Back Up
// Now's and the automatic ones differ only in their README). peak_MB is the
// rise of the resident set's high mark, reset just before the backup, over
// the resident size the open left; peak_x_file that rise as a multiple of
// the file's size. Like save_peak, run it in a process of its own, once:
// --benchmark_filter='^(backup_peak|json_parse)/'.
QVL_FILE_BENCHMARK(backup_peak, {.iterations = 1, .repetitions = 1, .measuresMemory = true})
{
    const QString copy = file.storeCopyPath();
    const qint64 fileBytes = std::max<qint64>(1, QFileInfo(copy).size());
    const QString path = file.scratchFolder() + QStringLiteral("/peak.qvlbak");
    for (auto _ : state) {
        const std::unique_ptr<DatabaseStore> store = file.openStore();
        benchmark::DoNotOptimize(&store->index());
        const qint64 opened = statusKilobytes("VmRSS:");
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) {
            state.SkipWithError("the resident set's high mark cannot be reset here");
            break;
        }
        clear.close();
        QFile::remove(path);
        store->backups().writeBackupFile(path);
        const qint64 peak = statusKilobytes("VmHWM:") - opened;
        if (!QFile::exists(path))
            state.SkipWithError("the backup was not written");
        state.counters["peak_MB"] = double(peak) / 1024.0;
        state.counters["peak_x_file"] = double(peak) * 1024.0 / double(fileBytes);
    }
}

// Building the index the pages look records up in, from scratch.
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

// The database to the document's bytes (on every core), not written.
QVL_FILE_BENCHMARK(encode)
{
    const TeamDatabase& db = file.database();
    for (auto _ : state)
        benchmark::DoNotOptimize(qvl::encodeDatabase(db));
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

QVL_FILE_BENCHMARK(autosave_calling_thread, {.manualTime = true, .iterations = 1})
{
    autosave(state, file, false);
}

QVL_FILE_BENCHMARK(autosave_total, {.manualTime = true, .iterations = 1})
{
    autosave(state, file, true);
}

// One named, undoable edit of one result's time.
QVL_FILE_BENCHMARK(mutate_one_result)
{
    DatabaseStore& store = file.openedStore();
    qint64 step = 0;
    for (auto _ : state)
        editOneResult(state, store, step++);
}

// One edit of one result's time and the index the pages then ask for: what
// a keystroke in the result editor costs the store.
QVL_FILE_BENCHMARK(mutate_one_result_and_index)
{
    DatabaseStore& store = file.openedStore();
    store.index();
    qint64 step = 0;
    for (auto _ : state) {
        editOneResult(state, store, step++);
        benchmark::DoNotOptimize(store.index().resultsByMeet.size());
    }
}

namespace {

// The other edits of one record a coach makes, each with the index the
// pages then ask for (the time of the index alone in the `index_ms`
// counter), and the undo that takes it back, with the index again
// (`undo_ms`). Each iteration edits another record.
void editAndUndo(benchmark::State& state, DatabaseStore& store,
                 const std::function<bool(DatabaseStore&, qint64)>& edit, bool releaseDroppedSteps = false)
{
    store.index();
    double indexSeconds = 0;
    double undoSeconds = 0;
    qint64 step = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (!edit(store, step++)) {
            state.SkipWithError("the store refused the edit");
            break;
        }
        const Clock::time_point edited = Clock::now();
        benchmark::DoNotOptimize(store.index().resultsByMeet.size());
        const Clock::time_point indexed = Clock::now();
        store.undo();
        benchmark::DoNotOptimize(store.index().resultsByMeet.size());
        indexSeconds += seconds(indexed - edited);
        undoSeconds += seconds(Clock::now() - indexed);
        state.SetIterationTime(seconds(indexed - start));
        // The steps the edit dropped are released after the event loop's
        // turn, in the background, and a coach's next edit comes long after:
        // a large edit lets that happen between iterations, outside the
        // timing, so that neither the dropped steps pile up nor their release
        // runs into the next edit. (For small edits the steps are a few
        // records, and turning the loop would only make the figure one of
        // cold caches.)
        if (releaseDroppedSteps) {
            QCoreApplication::processEvents();
            DatabaseStore::writesQueue().waitUntilIdle();
        }
    }
    const double n = std::max<double>(1.0, double(state.iterations()));
    state.counters["index_ms"] = 1000.0 * indexSeconds / n;
    state.counters["undo_ms"] = 1000.0 * undoSeconds / n;
}

const qvl::Athlete& athleteAt(const TeamDatabase& db, qint64 step)
{
    return db.athletes.at(qsizetype((step * 7919) % db.athletes.size()));
}

bool deleteAthleteAt(DatabaseStore& store, qint64 step)
{
    return qvl::edits::deleteAthletes(store, QStringLiteral("Delete Athlete"), {athleteAt(store.db(), step).id});
}

} // namespace

// An athlete's name changed in the athlete editor.
QVL_FILE_BENCHMARK(rename_athlete_and_index, {.manualTime = true})
{
    if (file.database().athletes.isEmpty())
        return state.SkipWithError("no athletes");
    editAndUndo(state, file.openedStore(), [](DatabaseStore& store, qint64 step) {
        qvl::Athlete athlete = athleteAt(store.db(), step);
        athlete.lastName += QStringLiteral("x");
        return qvl::edits::saveAthlete(store, athlete);
    });
}

// An athlete deleted with every result and entry of theirs. Athletes hold
// very different numbers of results, so every sample deletes the same
// sixteen (a sample of a free iteration count would average over other
// athletes, as many as the machine's speed at that moment allowed).
QVL_FILE_BENCHMARK(delete_athlete_and_index, {.manualTime = true, .iterations = 16})
{
    if (file.database().athletes.isEmpty())
        return state.SkipWithError("no athletes");
    editAndUndo(state, file.openedStore(), deleteAthleteAt, true);
}

// The same delete after a session's other edits: results' times and
// athletes' names changed, each an undo step still held, so that the lists'
// chunks are shared with those steps as a coach's delete finds them (a
// store only opened shares them with nothing). Each sample edits a store
// opened afresh, outside the timing, so the figure does not depend on what
// ran before it in the process.
QVL_FILE_BENCHMARK(delete_athlete_after_edits_and_index, {.manualTime = true, .iterations = 16})
{
    if (file.database().athletes.isEmpty())
        return state.SkipWithError("no athletes");
    const std::unique_ptr<DatabaseStore> store = file.openStore();
    store->index();
    for (qint64 step = 0; step < 30; ++step) {
        editOneResult(state, *store, step);
        benchmark::DoNotOptimize(store->index().resultsByMeet.size());
        qvl::Athlete athlete = athleteAt(store->db(), step + 1000);
        athlete.lastName += QStringLiteral("x");
        if (!qvl::edits::saveAthlete(*store, athlete))
            return state.SkipWithError("the store refused the edit");
        benchmark::DoNotOptimize(store->index().resultsByMeet.size());
    }
    // The first delete of a store makes the places of every record naming
    // an athlete, which later edits keep up to date: that is the first
    // delete's cost alone, not the one measured here.
    if (!deleteAthleteAt(*store, 1000))
        return state.SkipWithError("the store refused the edit");
    benchmark::DoNotOptimize(store->index().resultsByMeet.size());
    store->undo();
    benchmark::DoNotOptimize(store->index().resultsByMeet.size());
    QCoreApplication::processEvents();
    DatabaseStore::writesQueue().waitUntilIdle();
    editAndUndo(state, *store, deleteAthleteAt, true);
}

// A team's name changed in the team editor.
QVL_FILE_BENCHMARK(rename_team_and_index, {.manualTime = true})
{
    if (file.database().teams.isEmpty())
        return state.SkipWithError("no teams");
    editAndUndo(state, file.openedStore(), [](DatabaseStore& store, qint64 step) {
        qvl::Team team = store.db().teams.at(qsizetype(step % store.db().teams.size()));
        team.name += QStringLiteral("x");
        return qvl::edits::saveTeam(store, team);
    });
}

// A new meet of twenty events.
QVL_FILE_BENCHMARK(add_meet_and_index, {.manualTime = true})
{
    editAndUndo(state, file.openedStore(), [](DatabaseStore& store, qint64) {
        qvl::Meet meet;
        meet.name = QStringLiteral("New Meet");
        for (int e = 0; e < 20; ++e)
            meet.events.push_back(qvl::MeetEvent());
        return qvl::edits::saveMeet(store, meet);
    });
}

namespace {

// The index brought up to date after `count` results spread over the list
// were written, against the rebuild of the whole index: where updating stops
// paying. Each iteration goes there and back again (an edit and its undo)
// and counts as one update.
void indexAfterResultEdits(benchmark::State& state, qvl::bench::BenchFile& file, qsizetype count)
{
    const TeamDatabase& db = file.database();
    if (db.results.isEmpty())
        return state.SkipWithError("no results");
    TeamDatabase edited = db;
    count = std::min(count, db.results.size());
    for (qsizetype k = 0; k < count; ++k)
        edited.results[qsizetype((k * db.results.size()) / count)].time += 0.01;
    qvl::DatabaseIndex index(db);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        index.update(edited);
        index.update(db);
        state.SetIterationTime(seconds(Clock::now() - start) / 2);
    }
    state.counters["edited"] = double(count);
}

} // namespace

QVL_FILE_BENCHMARK(index_after_1_result_edit, {.manualTime = true})
{
    indexAfterResultEdits(state, file, 1);
}

QVL_FILE_BENCHMARK(index_after_100_result_edits, {.manualTime = true})
{
    indexAfterResultEdits(state, file, 100);
}

QVL_FILE_BENCHMARK(index_after_1000_result_edits, {.manualTime = true})
{
    indexAfterResultEdits(state, file, 1000);
}

QVL_FILE_BENCHMARK(index_after_eighth_of_results_edited, {.manualTime = true})
{
    indexAfterResultEdits(state, file, file.database().results.size() / 8);
}

QVL_FILE_BENCHMARK(index_after_all_results_edited, {.manualTime = true})
{
    indexAfterResultEdits(state, file, file.database().results.size());
}

// 60 one-field edits on a freshly opened database: the time they take, and
// the heap the undo steps keep (also as a share of the decoded database).
// One round per sample, each on a store opened afresh outside the timing:
// the edits take only milliseconds, so the median of the samples is what
// stands.
QVL_FILE_BENCHMARK(undo_60_edits, {.iterations = 1})
{
    const double databaseHeap = double(file.databaseHeapBytes());
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<DatabaseStore> store = file.openStore();
        const qint64 before = qvl::bench::heapInUse();
        state.ResumeTiming();
        for (qint64 step = 0; step < 60; ++step)
            editOneResult(state, *store, step);
        state.PauseTiming();
        // Steps dropped beyond the undo depth are released once the event
        // loop turns, on the writes queue: what is counted is what the steps
        // kept, not what is still on its way out.
        QCoreApplication::processEvents();
        DatabaseStore::writesQueue().waitUntilIdle();
        const double grown = double(qvl::bench::heapInUse() - before);
        state.counters["undo_MB"] = grown / (1024.0 * 1024.0);
        state.counters["undo_pct_of_db"] = databaseHeap > 0 ? 100.0 * grown / databaseHeap : 0.0;
        state.counters["undo_steps"] = double(store->undoStack().size());
        store.reset();
        state.ResumeTiming();
    }
}

// Back Up Now's file: the database encoded, zipped and written.
QVL_FILE_BENCHMARK(backup_write)
{
    DatabaseStore& store = file.openedStore();
    const QString path = file.scratchFolder() + QStringLiteral("/write.qvlbak");
    for (auto _ : state)
        store.backups().writeBackupFile(path);
}

// Restore From Backup: reading the archive, decoding and installing.
QVL_FILE_BENCHMARK(backup_read)
{
    const QString path = file.scratchFolder() + QStringLiteral("/read.qvlbak");
    if (!QFile::exists(path))
        file.openedStore().backups().writeBackupFile(path);
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<DatabaseStore>();
        state.ResumeTiming();
        store->files().restoreBackup(path, true);
        state.PauseTiming();
        if (store->db().results.size() != file.database().results.size())
            state.SkipWithError("restore failed");
        store.reset();
        state.ResumeTiming();
    }
}
