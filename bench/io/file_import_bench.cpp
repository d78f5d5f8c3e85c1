// A whole results file applied to a large database, as the Import page runs
// it: the largest real HY3 results file, and the same file grown to about
// 10,000 lines (its teams repeated under other codes and names), each into
// a database of 2,000 athletes and 100,000 results, first import and
// re-import; and the grown file into databases of 25,000 to 200,000 results.

#include "bench/io/grown_hy3_file.h"
#include "io/hy3_import.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>

namespace {

using namespace qvl;

constexpr int kMeets = 300;
constexpr int kAthletes = 2000;
constexpr int kResults = 100000;

// `results` results over kMeets meets and kAthletes athletes.
TeamDatabase databaseOf(int results)
{
    {
        TeamDatabase d;
        std::mt19937 random(20250101);
        constexpr std::array<std::pair<Stroke, qint64>, 6> races{
            {{Stroke::free, 50}, {Stroke::free, 100}, {Stroke::back, 100}, {Stroke::breast, 100}, {Stroke::fly, 100},
             {Stroke::im, 200}}};
        for (int i = 0; i < kMeets; ++i) {
            Meet m;
            m.name = QStringLiteral("Meet %1").arg(i);
            for (size_t e = 0; e < races.size(); ++e) {
                MeetEvent event;
                event.number = qint64(e + 1);
                event.stroke = races[e].first;
                event.distance = races[e].second;
                m.events.push_back(event);
            }
            d.meets.append(m);
        }
        for (int i = 0; i < kAthletes; ++i) {
            Athlete a;
            a.lastName = QStringLiteral("Last%1").arg(i);
            a.firstName = QStringLiteral("First%1").arg(i % 97);
            a.gender = i % 2 ? Gender::male : Gender::female;
            a.registrationID = QStringLiteral("REG%1").arg(i);
            d.athletes.append(a);
        }
        std::uniform_int_distribution<int> pick(0, 1 << 30);
        for (int i = 0; i < results; ++i) {
            const Meet& m = d.meets[pick(random) % kMeets];
            const size_t race = size_t(pick(random)) % races.size();
            SwimResult r;
            r.meetID = m.id;
            r.eventID = m.events[race].id;
            r.eventNumber = qint64(race + 1);
            r.athleteID = d.athletes[pick(random) % kAthletes].id;
            r.stroke = races[race].first;
            r.distance = races[race].second;
            r.time = double(r.distance) * 0.6 + double(pick(random) % 1000) / 100.0;
            d.results.append(r);
        }
        return d;
    }
}

const TeamDatabase& largeDatabase()
{
    static const TeamDatabase db = databaseOf(kResults);
    return db;
}

HY3File realFile()
{
    return bench::realHY3File(QStringLiteral(QVL_SOURCE_DIR));
}

HY3File grownFile()
{
    return bench::grownHY3File(QStringLiteral(QVL_SOURCE_DIR));
}

void runImport(benchmark::State& state, const HY3File& file, bool again, const TeamDatabase& into = largeDatabase())
{
    TeamDatabase start = into;
    if (again)
        importHY3File(file, QStringLiteral("file.hy3"), start, ImportOptions{});
    TeamDatabase db;
    ImportReport report;
    for (auto _ : state) {
        state.PauseTiming();
        db = start;
        // The edit's own copy of the lists, made by the store for every edit.
        db.results.reserve(db.results.size() + 20000);
        db.athletes.reserve(db.athletes.size() + 3000);
        state.ResumeTiming();
        report = importHY3File(file, QStringLiteral("file.hy3"), db, ImportOptions{});
        benchmark::DoNotOptimize(report);
    }
    state.counters["resultsAdded"] = double(report.resultsAdded + report.relaysAdded);
    state.counters["duplicates"] = double(report.duplicatesSkipped);
}

void importRealFile(benchmark::State& state)
{
    static const HY3File file = realFile();
    runImport(state, file, false);
}
void reimportRealFile(benchmark::State& state)
{
    static const HY3File file = realFile();
    runImport(state, file, true);
}
void importTenThousandLines(benchmark::State& state)
{
    static const HY3File file = grownFile();
    runImport(state, file, false);
}
void reimportTenThousandLines(benchmark::State& state)
{
    static const HY3File file = grownFile();
    runImport(state, file, true);
}
// The grown file into databases of 25,000 to 200,000 results: what an
// import costs should follow the file, not the database.
void importTenThousandLinesInto(benchmark::State& state)
{
    static const HY3File file = grownFile();
    const TeamDatabase into = databaseOf(int(state.range(0)));
    runImport(state, file, false, into);
}

BENCHMARK(importRealFile)->Unit(benchmark::kMillisecond);
BENCHMARK(importTenThousandLinesInto)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(reimportRealFile)->Unit(benchmark::kMillisecond);
BENCHMARK(importTenThousandLines)->Unit(benchmark::kMillisecond);
BENCHMARK(reimportTenThousandLines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
