// The shared-folder cloud backend at the size of a large team: 5,000 records
// of 2 KB saved by one computer in calls of 200 (as the sync engine sends)
// and fetched by another in pages of 400. Each iteration uses a new folder in
// the system's temporary folder; put TMPDIR on the disk to measure.

#include "platform/async/task.h"
#include "platform/cloud/folder/folder_cloud_database.h"
#include "platform/cloud/folder/folder_cloud_store.h"
#include "platform/cloud/folder/folder_index.h"
#include "bench/platform/made_up_writers.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

namespace {

constexpr int recordCount = 5000;
constexpr int recordBytes = 2048;
const qvl::CloudZoneID zone{QStringLiteral("CoachData")};

QList<qvl::CloudRecord> records()
{
    QList<qvl::CloudRecord> out;
    for (int i = 0; i < recordCount; ++i) {
        qvl::CloudRecord record({zone, QStringLiteral("athletes_%1").arg(i)}, QStringLiteral("CoachItem"));
        QByteArray payload(recordBytes, '\0');
        for (int b = 0; b < recordBytes; ++b)
            payload[b] = char((i * 31 + b * 7) & 0xff);
        record.setField(QStringLiteral("payload"), payload);
        record.setField(QStringLiteral("modifiedAt"), QDateTime::fromMSecsSinceEpoch(1'765'000'000'000 + i, Qt::UTC));
        out << record;
    }
    return out;
}

void saveAll(const qvl::FolderCloudStore& store, const QList<qvl::CloudRecord>& all)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (qsizetype from = 0; from < all.size(); from += 200)
        store.modifyRecords(all.mid(from, 200), {}, now);
}

int fetchAll(const qvl::FolderCloudStore& store)
{
    int fetched = 0;
    QByteArray token;
    for (;;) {
        const auto page = store.zoneChanges(zone, token, 400);
        fetched += int(page.records.size());
        token = page.token;
        if (!page.moreComing)
            return fetched;
    }
}

void folder_save_5000x2KB(benchmark::State& state)
{
    const auto all = records();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const qvl::FolderCloudStore a(dir.path(), QStringLiteral("Production"));
        a.createAccount();
        a.modifyZones({zone}, {});
        state.ResumeTiming();
        saveAll(a, all);
    }
    state.SetItemsProcessed(state.iterations() * recordCount);
}
BENCHMARK(folder_save_5000x2KB)->Unit(benchmark::kMillisecond)->Iterations(3);

void folder_fetch_5000x2KB(benchmark::State& state)
{
    QTemporaryDir dir;
    const qvl::FolderCloudStore a(dir.path(), QStringLiteral("Production"));
    a.createAccount();
    a.modifyZones({zone}, {});
    saveAll(a, records());
    const qvl::FolderCloudStore b(dir.path(), QStringLiteral("Production"));
    for (auto _ : state) {
        const int fetched = fetchAll(b);
        if (fetched != recordCount)
            state.SkipWithError("not every record came back");
    }
    state.SetItemsProcessed(state.iterations() * recordCount);
}
BENCHMARK(folder_fetch_5000x2KB)->Unit(benchmark::kMillisecond)->Iterations(3);

// Logs a peer filled (up to the 256 MB bound): reading them against reading
// their bytes. Each case appends `megabytes` of one kind of line to the
// zone's change log (or the database log) and fetches once; the baseline
// reads the same file straight through in the same run, so the ratio is the
// cost of the lines. Peak memory: run under /usr/bin/time -f %M.
enum class Filler { newlines, shortSaves, zoneLines, distinctNames };

// Another computer's ID: its lines go to a log of its own, the layout every
// computer writes now.
const QString peerID = QStringLiteral("0123456789abcdef0123456789abcdef");

QString filledLog(const qvl::FolderCloudStore& store, Filler filler, int megabytes)
{
    const QString path = filler == Filler::zoneLines       ? store.root() + QStringLiteral("/database.log")
                         : filler == Filler::distinctNames ? store.zoneFolder(zone.zoneName) + QStringLiteral("/changes-")
                                                                 + peerID + QStringLiteral(".log")
                                                           : store.zoneFolder(zone.zoneName) + QStringLiteral("/changes.log");
    QFile log(path);
    if (!log.open(QIODevice::Append))
        return {};
    QByteArray chunk;
    if (filler == Filler::newlines) {
        chunk = QByteArray(1024 * 1024, '\n');
    } else if (filler == Filler::shortSaves) {
        qvl::FolderLogEntry entry;
        entry.name = QStringLiteral("athletes_0");
        entry.tag = QStringLiteral("t");
        const QByteArray line = qvl::encodeFolderLogLine(entry) + '\n';
        while (chunk.size() < 1024 * 1024)
            chunk += line;
    }
    if (filler == Filler::distinctNames) {
        // A save of a new record per line, each by the peer's next counter,
        // none of whose files are there: every line names a record the
        // store has not seen, so nothing can be folded into an earlier one.
        const qint64 bytes = qint64(megabytes) * 1024 * 1024;
        qint64 written = 0;
        qint64 counter = 0;
        // Whole lines up to the size asked, never past it: a log over the
        // store's bound is another case.
        for (;;) {
            chunk.clear();
            while (chunk.size() < 1024 * 1024) {
                qvl::FolderLogEntry entry;
                entry.name = QStringLiteral("athletes_%1").arg(counter + 1);
                entry.counter = counter + 1;
                entry.tag = QString::number(counter + 1) + QLatin1Char('.') + peerID;
                entry.base = QString();
                const QByteArray line = qvl::encodeFolderLogLine(entry) + '\n';
                if (written + chunk.size() + line.size() > bytes)
                    break;
                chunk += line;
                ++counter;
            }
            if (chunk.isEmpty())
                break;
            log.write(chunk);
            written += chunk.size();
        }
        return path;
    }
    if (filler == Filler::zoneLines) {
        // 50,000 zone lines whatever `megabytes` says.
        for (int i = 0; i < 50'000; ++i) {
            qvl::FolderLogEntry entry;
            entry.op = qvl::FolderLogEntry::Op::saveZone;
            entry.name = QStringLiteral("z%1").arg(i);
            entry.epoch = QUuid::createUuid().toString(QUuid::WithoutBraces);
            chunk += qvl::encodeFolderLogLine(entry) + '\n';
        }
        log.write(chunk);
    } else {
        for (int i = 0; i < megabytes; ++i)
            log.write(chunk);
    }
    return path;
}

void readLog(benchmark::State& state, Filler filler)
{
    const int megabytes = int(state.range(0));
    QTemporaryDir dir;
    const qvl::FolderCloudStore store(dir.path(), QStringLiteral("Production"));
    store.createAccount();
    store.modifyZones({zone}, {});
    store.modifyRecords(records().mid(0, 1), {}, QDateTime::currentDateTimeUtc());
    const QString path = filledLog(store, filler, megabytes);
    double baseline = 0;
    double measured = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            while (!file.read(64 * 1024).isEmpty()) {
            }
        }
        baseline += double(timer.nsecsElapsed());
        timer.restart();
        // A fresh store each time: nothing cached from the last round.
        const qvl::FolderCloudStore reader(dir.path(), QStringLiteral("Production"));
        if (filler == Filler::zoneLines)
            benchmark::DoNotOptimize(reader.databaseChanges({}));
        else
            benchmark::DoNotOptimize(reader.zoneChanges(zone, {}, 400));
        measured += double(timer.nsecsElapsed());
    }
    state.counters["ratio_to_reading_bytes"] = baseline > 0 ? measured / baseline : 0;
    state.counters["ms"] = measured / 1e6 / double(state.iterations());
}

void folder_log_newlines(benchmark::State& state) { readLog(state, Filler::newlines); }
void folder_log_short_saves(benchmark::State& state) { readLog(state, Filler::shortSaves); }
void folder_log_50000_zone_lines(benchmark::State& state) { readLog(state, Filler::zoneLines); }
void folder_log_distinct_names(benchmark::State& state) { readLog(state, Filler::distinctNames); }
BENCHMARK(folder_log_newlines)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(folder_log_short_saves)->Arg(16)->Arg(64)->Arg(255)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(folder_log_50000_zone_lines)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);
// The peak of this one is the figure to watch: run it alone, e.g.
// /usr/bin/time -f %M qvl_cloud_folder_bench --benchmark_filter=distinct_names/256
BENCHMARK(folder_log_distinct_names)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(1);

// The interface thread while the backend starts over a folder of many
// zones (10,000 is the figure to watch; each zone has a record, so a folder
// and a log to follow), fetches, and fetches again after another
// computer's write: the longest gap between two turns of the event loop,
// stamped by a 1 ms timer. The folder work itself runs on pool threads;
// what is left on the interface thread is the watcher's bookkeeping.

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "qvl_cloud_folder_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    return app ? *app : *QCoreApplication::instance();
}

qvl::Task<void> startAndFetch(qvl::FolderCloudDatabase& database, bool& done)
{
    const qvl::CloudZoneID first{QStringLiteral("Z0")};
    const QByteArray none;
    const qvl::CloudAccount account = co_await database.accountStatus();
    benchmark::DoNotOptimize(account);
    const qvl::CloudDatabaseChanges zones = co_await database.fetchDatabaseChanges(none);
    benchmark::DoNotOptimize(zones);
    const qvl::CloudZoneChanges records = co_await database.fetchZoneChanges(first, none, 400);
    benchmark::DoNotOptimize(records);
    done = true;
}

// Runs the event loop until `done` holds or `boundMs` passes.
template <typename Pred>
bool loopUntil(Pred done, int boundMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < boundMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    return done();
}

void folder_interface_gap(benchmark::State& state)
{
    application();
    const int manyZones = int(state.range(0));
    QTemporaryDir dir;
    const qvl::FolderCloudStore peer(dir.path(), QStringLiteral("Production"), peerID);
    peer.createAccount();
    QList<qvl::CloudZoneID> zones;
    for (int i = 0; i < manyZones; ++i)
        zones << qvl::CloudZoneID{QStringLiteral("Z%1").arg(i)};
    peer.modifyZones(zones, {});
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<qvl::CloudRecord> batch;
    for (int i = 0; i < manyZones; ++i) {
        qvl::CloudRecord record({zones[i], QStringLiteral("teams_1")}, QStringLiteral("CoachItem"));
        record.setField(QStringLiteral("payload"), QByteArray("x"));
        batch << record;
        if (batch.size() == 200 || i + 1 == manyZones) {
            peer.modifyRecords(batch, {}, now);
            batch.clear();
        }
    }
    double longestGap = 0;
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qint64 last = clock.nsecsElapsed();
        qint64 gap = 0;
        QTimer stamp;
        stamp.setTimerType(Qt::PreciseTimer);
        stamp.setInterval(1);
        QObject::connect(&stamp, &QTimer::timeout, [&] {
            const qint64 t = clock.nsecsElapsed();
            gap = std::max(gap, t - last);
            last = t;
        });
        stamp.start();
        {
            qvl::FolderCloudDatabase database(dir.path(), QStringLiteral("Production"),
                                              qvl::TaskScheduler::mainThread(), nullptr,
                                              QStringLiteral("fedcba9876543210fedcba9876543210"));
            bool started = false;
            (void)qvl::spawn(&database, startAndFetch(database, started));
            if (!loopUntil([&] { return started; }, 120'000)) {
                state.SkipWithError("the first fetch did not end");
                break;
            }
            // Another computer's save in the zone fetched (the program keeps
            // one zone and fetches it), then the fetch that brings it; the
            // watcher's looks answer on the interface thread meanwhile.
            qvl::CloudRecord record({zones.first(), QStringLiteral("teams_2")}, QStringLiteral("CoachItem"));
            record.setField(QStringLiteral("payload"), QByteArray("y"));
            // The peer is another computer: its save runs on a thread of its
            // own, not on this one's interface thread.
            std::atomic<bool> saved = false;
            std::thread peerSave([&] {
                peer.modifyRecords({record}, {}, QDateTime::currentDateTimeUtc());
                saved = true;
            });
            const bool peerSaved = loopUntil([&] { return saved.load(); }, 120'000);
            peerSave.join();
            if (!peerSaved) {
                state.SkipWithError("the peer's save did not end");
                break;
            }
            bool fetched = false;
            (void)qvl::spawn(&database, startAndFetch(database, fetched));
            if (!loopUntil([&] { return fetched; }, 120'000)) {
                state.SkipWithError("the second fetch did not end");
                break;
            }
            // The last look's answers come back to the interface thread too.
            loopUntil([] { return false; }, 1500);
        }
        stamp.stop();
        total += double(clock.nsecsElapsed());
        longestGap = std::max(longestGap, double(gap));
    }
    state.counters["longest_gap_ms"] = longestGap / 1e6;
    state.counters["ms"] = total / 1e6 / double(std::max<qint64>(1, state.iterations()));
}
BENCHMARK(folder_interface_gap)->Arg(100)->Arg(10'000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

// A folder of many zones, as a season of a large club may make: one
// computer that wrote a record in each zone, and the costs that must grow
// with the folder no faster than the folder does. `fetch_each_zone`: a new
// computer (its own index, on a copy of the folder) reads the zone list
// and then each zone once; the baseline reads the same files straight
// through in the same run; then it fetches each zone again on the token
// it was given, nothing changed (`ms_per_unchanged_zone`, a stat of each
// zone's files and no read). `save_one`: the computer that wrote in every
// zone saves one record in one zone; the baseline writes and flushes a
// file of the same size and appends a line, as the save does. Figures: ms
// a zone (fetch), ms a save, and each as a ratio to its baseline.
//
// What a zone costs the file system, counted with strace on one size at a
// time (strace -f -tt -y -e trace=openat,getdents64,newfstatat,statx,
// pread64,read,unlink,rmdir ... --benchmark_filter='folder_fetch_each_zone/N/')
// and cut to the fetch: from the reader's first call (its state folder) to
// the last zone's last call, then from there to the removal of the
// temporary folders for the fetch on tokens. Per zone, the same at 1,000,
// 3,000 and 10,000 zones:
//   fetch:     4 file opens, 22 folder opens (each path is walked from the
//              chosen folder down, with no link followed), 4 getdents64
//              (two folders listed), 50 stats, 2 statx, 5 preads;
//   on tokens: 1 file open (the folder's lock), 10 folder opens, 29 stats,
//              2 statx, no read and no listing. Of these the zone's own are
//              two stats of its log, a few of its folder, records and
//              assets and the walk down to its records; the rest is the
//              call's: the lock, the layout and account looked at, this
//              computer's own log, which a fetch of many zones in one call
//              (zonesChanges) pays once. A zone's folder listed more than
//              ten seconds before is listed again (2 getdents64): under
//              strace the fetch of 3,000 zones takes longer than that, so
//              there the first 2,227 zones' folders were.

namespace cloud_folder_zones_bench {

const QString writerID = QStringLiteral("abcdefabcdefabcdefabcdefabcdefab");

struct ZonedFolder {
    std::unique_ptr<QTemporaryDir> dir;
    QList<qvl::CloudZoneID> zones;
};

// One folder per size, made once per run.
ZonedFolder& zonedFolder(int count)
{
    static std::map<int, ZonedFolder> made;
    ZonedFolder& folder = made[count];
    if (folder.dir)
        return folder;
    folder.dir = std::make_unique<QTemporaryDir>();
    const QString shared = folder.dir->filePath(QStringLiteral("shared"));
    QDir().mkpath(shared);
    const qvl::FolderCloudStore store(shared, QStringLiteral("Production"), writerID, folder.dir->filePath(QStringLiteral("state")));
    store.createAccount();
    for (int i = 0; i < count; ++i)
        folder.zones << qvl::CloudZoneID{QStringLiteral("Z%1").arg(i)};
    store.modifyZones(folder.zones, {});
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<qvl::CloudRecord> batch;
    for (int i = 0; i < count; ++i) {
        qvl::CloudRecord record({folder.zones[i], QStringLiteral("teams_1")}, QStringLiteral("CoachItem"));
        record.setField(QStringLiteral("payload"), QByteArray(recordBytes, char('a' + i % 26)));
        batch << record;
        if (batch.size() == 200 || i + 1 == count) {
            store.modifyRecords(batch, {}, now);
            batch.clear();
        }
    }
    return folder;
}

// Every file under `path`, read straight through; the bytes read.
qint64 readTree(const QString& path)
{
    qint64 bytes = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll().size();
    }
    return bytes;
}

void copyTree(const QString& from, const QString& to)
{
    std::filesystem::copy(from.toStdString(), to.toStdString(), std::filesystem::copy_options::recursive);
}

void folder_fetch_each_zone(benchmark::State& state)
{
    const int count = int(state.range(0));
    ZonedFolder& folder = zonedFolder(count);
    double measured = 0;
    double unchanged = 0;
    double baseline = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new computer: a folder path (and so an index) of its own.
        const QString copy = folder.dir->filePath(QStringLiteral("copy-%1").arg(++round));
        copyTree(folder.dir->filePath(QStringLiteral("shared")), copy);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(readTree(copy));
        baseline += double(timer.nsecsElapsed());
        timer.restart();
        {
            const qvl::FolderCloudStore reader(copy, QStringLiteral("Production"),
                                               QStringLiteral("fedcba9876543210fedcba9876543210"),
                                               folder.dir->filePath(QStringLiteral("reader-state-%1").arg(round)));
            QByteArray token;
            for (;;) {
                const auto zones = reader.databaseChanges(token);
                token = zones.token;
                if (!zones.moreComing)
                    break;
            }
            int fetched = 0;
            std::vector<QByteArray> tokens;
            tokens.reserve(std::size_t(count));
            for (const qvl::CloudZoneID& zone : folder.zones) {
                const qvl::CloudZoneChanges changes = reader.zoneChanges(zone, {}, 400);
                fetched += int(changes.records.size());
                tokens.push_back(changes.token);
            }
            measured += double(timer.nsecsElapsed());
            if (fetched != count)
                state.SkipWithError("not every zone's record came back");
            // Each zone again on its token, none of them changed since:
            // timed on its own, outside the figure above.
            state.PauseTiming();
            timer.restart();
            int again = 0;
            for (int i = 0; i < count; ++i)
                again += int(reader.zoneChanges(folder.zones[i], tokens[std::size_t(i)], 400).records.size());
            unchanged += double(timer.nsecsElapsed());
            if (again != 0)
                state.SkipWithError("a zone that did not change brought records again");
            state.ResumeTiming();
        }
    }
    const double rounds = double(std::max<qint64>(1, state.iterations()));
    state.counters["ms_per_zone"] = measured / 1e6 / rounds / count;
    state.counters["ms_per_unchanged_zone"] = unchanged / 1e6 / rounds / count;
    state.counters["ratio_to_reading_files"] = baseline > 0 ? measured / baseline : 0;
}
BENCHMARK(folder_fetch_each_zone)->Arg(1000)->Arg(3000)->Arg(10'000)->Unit(benchmark::kMillisecond)->Iterations(1);

void folder_save_one(benchmark::State& state)
{
    const int count = int(state.range(0));
    ZonedFolder& folder = zonedFolder(count);
    const QString shared = folder.dir->filePath(QStringLiteral("shared"));
    const qvl::FolderCloudStore store(shared, QStringLiteral("Production"), writerID, folder.dir->filePath(QStringLiteral("state")));
    const qvl::CloudZoneID zone = folder.zones[count / 2];
    // The record as the store holds it now, to save over.
    QString tag;
    for (const qvl::CloudRecord& record : store.zoneChanges(zone, {}, 400).records)
        tag = record.changeTag();
    double measured = 0;
    double baseline = 0;
    int round = 0;
    for (auto _ : state) {
        qvl::CloudRecord record({zone, QStringLiteral("teams_1")}, QStringLiteral("CoachItem"));
        record.setField(QStringLiteral("payload"), QByteArray(recordBytes, char('A' + ++round % 26)));
        record.setSystemFields(tag, {}, {});
        QElapsedTimer timer;
        timer.start();
        {
            QFile file(folder.dir->filePath(QStringLiteral("baseline.rec")));
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                file.write(qvl::encodeFolderRecord(record, {}));
                file.flush();
                ::fsync(file.handle());
            }
            QFile log(folder.dir->filePath(QStringLiteral("baseline.log")));
            if (log.open(QIODevice::Append))
                log.write(QByteArray(120, 'x') + '\n');
        }
        baseline += double(timer.nsecsElapsed());
        timer.restart();
        const auto result = store.modifyRecords({record}, {}, QDateTime::currentDateTimeUtc());
        measured += double(timer.nsecsElapsed());
        if (result.saves.size() != 1 || result.saves[0].error || !result.saves[0].saved) {
            state.SkipWithError("the save was refused");
            break;
        }
        tag = result.saves[0].saved->changeTag();
    }
    const double rounds = double(std::max<qint64>(1, state.iterations()));
    state.counters["ms_per_save"] = measured / 1e6 / rounds;
    state.counters["ratio_to_writing_files"] = baseline > 0 ? measured / baseline : 0;
}
BENCHMARK(folder_save_one)->Arg(1000)->Arg(3000)->Arg(10'000)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace cloud_folder_zones_bench

// Writers a peer made up, each with a zone of its own: a database log
// naming the zone and a change log in its folder, beside one real computer
// with a zone of 500 records. A new computer (its own index, on a copy of
// the folder) makes the engine's fetch round through the database as the
// program does (zone list, then every zone it names, page by page, with the
// watcher's bookkeeping after each call), then the round again with
// nothing new. Figures: ms for each round; the unattacked folder is the
// argument 0, and the others should stay within a few times it. With them,
// for each round: the refreshes of the zone list, the other writers' log
// files the index's refreshes opened (database and change logs), and the
// most times one of them was opened (1: each writer's log read once).

namespace cloud_folder_writers_bench {

const QString realID = QStringLiteral("abcdefabcdefabcdefabcdefabcdefab");
const QString readerID = QStringLiteral("fedcba9876543210fedcba9876543210");

// One folder per number of made-up writers, made once per run.
// `oneWriter`: the zones all named by one made-up writer's database log
// instead (each zone's change log still its own writer's).
QTemporaryDir& writersFolder(int fakes, bool oneWriter = false)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<QTemporaryDir>> made;
    std::unique_ptr<QTemporaryDir>& dir = made[{fakes, oneWriter}];
    if (dir)
        return *dir;
    dir = std::make_unique<QTemporaryDir>();
    const QString shared = dir->filePath(QStringLiteral("shared"));
    QDir().mkpath(shared);
    const qvl::FolderCloudStore real(shared, QStringLiteral("Production"), realID, dir->filePath(QStringLiteral("state")));
    real.createAccount();
    real.modifyZones({zone}, {});
    saveAll(real, records().mid(0, 500));
    qvl::bench::plantMadeUpWriters(real, fakes, oneWriter);
    return *dir;
}

// The engine's fetch round: the zone list page by page, then each zone
// the list names or the database says may have news, page by page. `zones`
// gathers what the list names.
// `onlyOwnZone`: as the program's engine, told the zone it keeps its data
// in, fetches that zone alone.
qvl::Task<void> fetchRound(qvl::FolderCloudDatabase& database, std::set<qvl::CloudZoneID>& zones, QByteArray& token,
                           std::map<qvl::CloudZoneID, QByteArray>& zoneTokens, int& records, bool& done,
                           bool onlyOwnZone)
{
    std::set<qvl::CloudZoneID> named;
    for (;;) {
        const qvl::CloudDatabaseChanges changes = co_await database.fetchDatabaseChanges(token);
        for (const qvl::CloudZoneID& changed : changes.changedZones) {
            zones.insert(changed);
            named.insert(changed);
        }
        token = changes.token;
        if (!changes.moreComing)
            break;
    }
    if (onlyOwnZone) {
        std::erase_if(zones, [](const qvl::CloudZoneID& each) { return !(each == zone); });
        std::erase_if(named, [](const qvl::CloudZoneID& each) { return !(each == zone); });
    }
    // As the engine does: of the zones the list did not name, only those
    // the database says may have news.
    std::map<qvl::CloudZoneID, QByteArray> asked;
    for (const qvl::CloudZoneID& each : zones) {
        if (!named.count(each))
            asked[each] = zoneTokens[each];
    }
    std::set<qvl::CloudZoneID> fetched = named;
    if (!asked.empty()) {
        for (const qvl::CloudZoneID& each : co_await database.zonesWithNews(asked))
            fetched.insert(each);
    }
    // Many zones a call, as the engine asks (256 at most), each zone's
    // further pages on its own.
    const std::vector<qvl::CloudZoneID> order(fetched.begin(), fetched.end());
    for (std::size_t at = 0; at < order.size();) {
        QList<qvl::CloudZoneFetch> asking;
        for (std::size_t next = at; next < order.size() && asking.size() < 256; ++next)
            asking.push_back(qvl::CloudZoneFetch{order[next], zoneTokens[order[next]]});
        const QList<qvl::CloudZoneFetchAnswer> answers = co_await database.fetchZonesChanges(asking, 400);
        for (const qvl::CloudZoneFetchAnswer& answer : answers) {
            ++at;
            if (!answer.changes)
                continue;
            records += int(answer.changes->records.size());
            zoneTokens[answer.zone] = answer.changes->token;
            bool more = answer.changes->moreComing;
            while (more) {
                const qvl::CloudZoneChanges changes =
                    co_await database.fetchZoneChanges(answer.zone, zoneTokens[answer.zone], 400);
                records += int(changes.records.size());
                zoneTokens[answer.zone] = changes.token;
                more = changes.moreComing;
            }
        }
        if (answers.isEmpty())
            break;
    }
    done = true;
}

void fetchRounds(benchmark::State& state, bool oneWriter, bool onlyOwnZone = false)
{
    application();
    const int fakes = int(state.range(0));
    QTemporaryDir& folder = writersFolder(fakes, oneWriter);
    double first = 0;
    double again = 0;
    // How often the writers' database logs were read, in each round: the
    // refreshes of the zone list, the log files they opened (database and
    // change logs), and the most times one log was opened.
    double firstReads = 0;
    double againReads = 0;
    double firstOpened = 0;
    double againOpened = 0;
    double firstMost = 0;
    double againMost = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Copies are named across the benchmarks: two of them use one folder.
        static int copies = 0;
        const QString copy = folder.filePath(QStringLiteral("copy-%1").arg(++copies));
        cloud_folder_zones_bench::copyTree(folder.filePath(QStringLiteral("shared")), copy);
        state.ResumeTiming();
        // As the program makes it: told its own zone is the one to look at.
        qvl::FolderCloudDatabase database(copy, QStringLiteral("Production"), qvl::TaskScheduler::mainThread(), nullptr,
                                          readerID,
                                          onlyOwnZone ? std::optional(std::set<qvl::CloudZoneID>{zone}) : std::nullopt);
        std::set<qvl::CloudZoneID> zones;
        QByteArray token;
        std::map<qvl::CloudZoneID, QByteArray> zoneTokens;
        const auto index = qvl::folder_cloud_store::indexOf(database.store().root());
        const auto reads = [&index] {
            const std::lock_guard lock(index->mutex);
            return double(index->zoneRefreshes);
        };
        const auto opened = [&index] {
            const std::lock_guard lock(index->mutex);
            // Other writers' logs: this computer's own are read at every
            // refresh.
            std::map<QString, qint64> byLog;
            for (const auto& [name, read] : index->logs) {
                if (!name.contains(readerID))
                    byLog[name] = read.opened;
            }
            for (const auto& [zoneName, zoneIndex] : index->zoneIndexes) {
                for (const auto& [name, read] : zoneIndex.logs) {
                    if (!name.contains(readerID))
                        byLog[zoneName + QLatin1Char('/') + name] = read.opened;
                }
            }
            return byLog;
        };
        for (double* took : {&first, &again}) {
            const double readsBefore = reads();
            const auto openedBefore = opened();
            QElapsedTimer timer;
            timer.start();
            int records = 0;
            bool done = false;
            (void)qvl::spawn(&database, fetchRound(database, zones, token, zoneTokens, records, done, onlyOwnZone));
            if (!loopUntil([&] { return done; }, 3'600'000)) {
                state.SkipWithError("the round did not end");
                return;
            }
            *took += double(timer.nsecsElapsed());
            (took == &first ? firstReads : againReads) += reads() - readsBefore;
            qint64 total = 0;
            qint64 most = 0;
            for (const auto& [name, count] : opened()) {
                const auto was = openedBefore.find(name);
                const qint64 times = count - (was == openedBefore.end() ? 0 : was->second);
                total += times;
                most = std::max(most, times);
            }
            (took == &first ? firstOpened : againOpened) += double(total);
            double& mostOf = took == &first ? firstMost : againMost;
            mostOf = std::max(mostOf, double(most));
            if (took == &first && records != 500)
                state.SkipWithError("the real computer's records did not all come");
        }
    }
    const double rounds = double(std::max<qint64>(1, state.iterations()));
    state.counters["first_round_ms"] = first / 1e6 / rounds;
    state.counters["round_again_ms"] = again / 1e6 / rounds;
    state.counters["first_round_list_reads"] = firstReads / rounds;
    state.counters["round_again_list_reads"] = againReads / rounds;
    state.counters["first_round_logs_opened"] = firstOpened / rounds;
    state.counters["round_again_logs_opened"] = againOpened / rounds;
    state.counters["first_round_most_opens_of_a_log"] = firstMost;
    state.counters["round_again_most_opens_of_a_log"] = againMost;
}
void folder_fetch_round_made_up_writers(benchmark::State& state) { fetchRounds(state, false); }
// One log (75 KB for 1,000) declaring every made-up zone.
void folder_fetch_round_zones_of_one_log(benchmark::State& state) { fetchRounds(state, true); }
BENCHMARK(folder_fetch_round_made_up_writers)->Arg(0)->Arg(1000)->Arg(10'000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(folder_fetch_round_zones_of_one_log)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
// The same folders fetched as the program does: its own zone alone, the
// zone list read whole, and its own zone's files alone looked at for
// changes.
void folder_fetch_round_own_zone_among_made_up_writers(benchmark::State& state) { fetchRounds(state, false, true); }
BENCHMARK(folder_fetch_round_own_zone_among_made_up_writers)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(10'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace cloud_folder_writers_bench
