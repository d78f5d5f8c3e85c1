// The shadow store over the swims of the 100 MB synthetic database: reading
// the dataset's shadow file the first time (should stay under 1.5 s), and a
// save after one changed shadow, which should block the calling thread for
// under 50 ms since the file is written on the files queue. The queued write
// itself is measured on the queue and reported as a counter.
//
// The swims mapping is not at hand here, so each swim's own JSON form stands
// in for its payload: the same count and about the same size.

#include "bench/synthetic_database.h"
#include "platform/serial_queue.h"
#include "sync/state/sync_shadow_store.h"
#include "sync/wire/wire_json.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

using namespace qvl;

struct Fixture {
    QTemporaryDir dir;
    SerialQueue queue{QStringLiteral("bench.CloudSync.files")};
    qsizetype count = 0;
    qint64 bytes = 0;

    Fixture()
    {
        const TeamDatabase database = bench::syntheticDatabase(bench::sizesForMegabytes(100));
        SyncShadowStore store(dir.path(), queue);
        for (const SwimResult& result : database.results) {
            const QByteArray payload = WireJSON::fromJsonValue(result.toJson()).write();
            bytes += payload.size();
            store.setShadow(payload, uuidText(result.id), SyncDataset::swimResults);
            ++count;
        }
        store.save();
        queue.waitUntilIdle();
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_FirstLoadOfSwimShadows(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        SyncShadowStore store(f.dir.path(), f.queue);
        store.loadIfNeeded(SyncDataset::swimResults);
        benchmark::DoNotOptimize(store.hashes(SyncDataset::swimResults).size());
    }
    state.counters["shadows"] = double(f.count);
    state.counters["payloadMB"] = double(f.bytes) / 1e6;
}
BENCHMARK(BM_FirstLoadOfSwimShadows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveAfterOneChangedShadow(benchmark::State& state)
{
    Fixture& f = fixture();
    SyncShadowStore store(f.dir.path(), f.queue);
    store.loadIfNeeded(SyncDataset::swimResults);
    const QString key = *store.shadowKeys(SyncDataset::swimResults).begin();
    double queuedMs = 0;
    int n = 0;
    for (auto _ : state) {
        store.setShadow(QByteArray("{\"changed\":") + QByteArray::number(n++) + "}", key, SyncDataset::swimResults);
        store.save();
        state.PauseTiming();
        QElapsedTimer timer;
        timer.start();
        f.queue.waitUntilIdle();
        queuedMs += double(timer.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
    }
    state.counters["queuedWriteMs"] = queuedMs / double(n);
}
BENCHMARK(BM_SaveAfterOneChangedShadow)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
