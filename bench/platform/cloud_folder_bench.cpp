// The shared-folder cloud backend at the size of a large team: 5,000 records
// of 2 KB saved by one computer in calls of 200 (as the sync engine sends)
// and fetched by another in pages of 400. Each iteration uses a new folder in
// the system's temporary folder; put TMPDIR on the disk to measure.

#include "platform/cloud/folder_cloud_store.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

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
enum class Filler { newlines, shortSaves, zoneLines };

QString filledLog(const qvl::FolderCloudStore& store, Filler filler, int megabytes)
{
    const QString path = filler == Filler::zoneLines ? store.root() + QStringLiteral("/database.log")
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
BENCHMARK(folder_log_newlines)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(folder_log_short_saves)->Arg(16)->Arg(64)->Arg(255)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(folder_log_50000_zone_lines)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
