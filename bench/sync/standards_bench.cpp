// A standards payload of many levels read into an empty database, as an
// incoming change applies it on the interface thread. Run by hand on a
// release build:
//   cmake --build build/rel --target qvl_sync_standards_bench && build/rel/bench/sync/qvl_sync_standards_bench
// Each level is a column of its own, with an ID and a code; four entries carry
// a time for every level.

#include "sync/mappings/standards_sync_mapping.h"

#include <QUuid>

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
    for (auto _ : state) {
        qvl::TeamDatabase db;
        qvl::SyncIDMap ids;
        mapping.applyChanges({qvl::MacSyncChange::upsert(key, remote)}, db, ids, {});
        benchmark::DoNotOptimize(db.standards);
    }
}

} // namespace

BENCHMARK(decodeLevels)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
