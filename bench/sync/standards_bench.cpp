// A standards payload of many levels read into an empty database, as an
// incoming change applies it on the adapter's worker. Run by hand on a
// release build:
//   cmake --build build/rel --target qvl_sync_standards_bench && build/rel/bench/sync/qvl_sync_standards_bench
// Each level is a column of its own, with an ID and a code; four entries carry
// a time for every level. `readEntriesText` reads the largest payload's text
// and nothing more: the others are best compared as shares of it, which takes
// out what the machine's speed does from one run to the next. The change
// holding the payload is made once, before the timing: copying a payload of
// thousands of entries into it (twice, through an initializer list) took a
// third of each round and is no part of reading it.

#include "sync/mappings/standards_sync_mapping.h"

#include "standards_payload_text.h"

#include <QUuid>

#include <sys/resource.h>

#include <benchmark/benchmark.h>

namespace {

qvl::WireJSON payload(int levels)
{
    QByteArray text = R"({"name":"Big","levels":[)";
    for (int i = 0; i < levels; ++i) {
        text += QStringLiteral(R"(%1{"id":"%2","code":"L%3","name":"Level %3"})")
                    .arg(i ? QStringLiteral(",") : QString())
                    .arg(QUuid::createUuid().toString(QUuid::WithoutBraces))
                    .arg(i + 1)
                    .toUtf8();
    }
    text += R"(],"entries":[)";
    const char* const events[] = {"50 Free", "100 Free", "100 Back", "200 IM"};
    for (int e = 0; e < 4; ++e) {
        text += QStringLiteral(R"(%1{"eventName":"%2","gender":"female","course":"SCY","levelTimes":{)")
                    .arg(e ? QStringLiteral(",") : QString())
                    .arg(QLatin1String(events[e]))
                    .toUtf8();
        for (int i = 0; i < levels; ++i)
            text += QStringLiteral(R"(%1"L%2":"%3.00")").arg(i ? QStringLiteral(",") : QString()).arg(i + 1).arg(20 + i % 70).toUtf8();
        text += "}}";
    }
    text += "]}";
    return qvl::WireJSON::read(text);
}

void decodeLevels(benchmark::State& state)
{
    const qvl::WireJSON remote = payload(int(state.range(0)));
    const qvl::StandardsSyncMapping mapping;
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const std::vector<qvl::MacSyncChange> changes{qvl::MacSyncChange::upsert(key, remote)};
    for (auto _ : state) {
        qvl::TeamDatabase db;
        qvl::SyncIDMap ids;
        mapping.applyChanges(changes, db, ids, {});
        benchmark::DoNotOptimize(db.standards);
    }
}


long residentPeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void decodeEntries(benchmark::State& state)
{
    const qvl::WireJSON remote = qvl::WireJSON::read(standardsEntriesText(int(state.range(0)), int(state.range(1))));
    const qvl::StandardsSyncMapping mapping;
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const std::vector<qvl::MacSyncChange> changes{qvl::MacSyncChange::upsert(key, remote)};
    const long before = residentPeakMegabytes();
    for (auto _ : state) {
        qvl::TeamDatabase db;
        qvl::SyncIDMap ids;
        mapping.applyChanges(changes, db, ids, {});
        benchmark::DoNotOptimize(db.standards);
    }
    // The process's high mark, over what it was with the payload read.
    state.counters["peak_rise_MB"] = double(residentPeakMegabytes() - before);
}

// The same payload arriving again for the set it made: the set read back
// from the database and the payload read over it.
void decodeEntriesOverTheirSet(benchmark::State& state)
{
    const qvl::WireJSON remote = qvl::WireJSON::read(standardsEntriesText(int(state.range(0)), int(state.range(1))));
    const qvl::StandardsSyncMapping mapping;
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const std::vector<qvl::MacSyncChange> changes{qvl::MacSyncChange::upsert(key, remote)};
    qvl::TeamDatabase first;
    qvl::SyncIDMap firstIDs;
    mapping.applyChanges(changes, first, firstIDs, {});
    const long before = residentPeakMegabytes();
    for (auto _ : state) {
        qvl::TeamDatabase db = first;
        qvl::SyncIDMap ids = firstIDs;
        mapping.applyChanges(changes, db, ids, {key});
        benchmark::DoNotOptimize(db.standards);
    }
    state.counters["peak_rise_MB"] = double(residentPeakMegabytes() - before);
}

void readEntriesText(benchmark::State& state)
{
    const QByteArray text = standardsEntriesText(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        qvl::WireJSON read = qvl::WireJSON::read(text);
        benchmark::DoNotOptimize(read);
    }
}

} // namespace

BENCHMARK(readEntriesText)->Args({4000, 16000})->Unit(benchmark::kMillisecond);
BENCHMARK(decodeEntries)->Args({4000, 4000})->Args({4000, 16000})->Args({4000, 64000})->Unit(benchmark::kMillisecond);
BENCHMARK(decodeEntriesOverTheirSet)->Args({4000, 16000})->Unit(benchmark::kMillisecond);
BENCHMARK(decodeLevels)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
