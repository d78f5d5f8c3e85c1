// Merging another database document into the open one (the Database page's
// Merge card), at the size of a large club's history: 300 meets of 6 events,
// 2,000 athletes, 100,000 results and 50,000 entries.
//
//   BM_MergeCopy: the database merged into a copy of itself: every record is
//   known by its ID, so nothing is added.
//   BM_MergeNewSwims: the same meets and athletes, but every swim and entry
//   under a new ID and a new time or event: everything is looked up by key
//   and appended.

#include "io/database_merge.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>

namespace {

using namespace qvl;

constexpr int kMeets = 300;
constexpr int kAthletes = 2000;
constexpr int kResults = 100000;
constexpr int kEntries = 50000;

const TeamDatabase& largeDatabase()
{
    static const TeamDatabase db = [] {
        TeamDatabase d;
        std::mt19937 random(20260101);
        constexpr std::array<std::pair<Stroke, qint64>, 6> races{
            {{Stroke::free, 50}, {Stroke::free, 100}, {Stroke::back, 100}, {Stroke::breast, 100}, {Stroke::fly, 100},
             {Stroke::im, 200}}};
        Team team;
        team.code = QStringLiteral("SHK");
        d.teams.append(team);
        for (int i = 0; i < kMeets; ++i) {
            Meet m;
            m.name = QStringLiteral("Meet %1").arg(i);
            m.startDate = QDateTime(QDate(2015, 1, 1).addDays(i * 7), QTime(9, 0));
            m.endDate = m.startDate.addDays(1);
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
            a.firstName = QStringLiteral("First%1").arg(i);
            a.teamID = team.id;
            d.athletes.append(a);
        }
        std::uniform_int_distribution<int> meetOf(0, kMeets - 1), athleteOf(0, kAthletes - 1), eventOf(0, 5);
        for (int i = 0; i < kResults; ++i) {
            const Meet& m = d.meets[meetOf(random)];
            const MeetEvent& e = m.events[size_t(eventOf(random))];
            SwimResult r;
            r.meetID = m.id;
            r.eventID = e.id;
            r.athleteID = d.athletes[athleteOf(random)].id;
            r.stroke = e.stroke;
            r.distance = e.distance;
            r.time = 25 + double(i % 9000) / 100;
            d.results.append(r);
            if (i < kEntries) {
                MeetEntry entry;
                entry.meetID = r.meetID;
                entry.eventID = r.eventID;
                entry.athleteID = r.athleteID;
                d.entries.append(entry);
            }
        }
        return d;
    }();
    return db;
}

const TeamDatabase& newSwims()
{
    static const TeamDatabase db = [] {
        TeamDatabase d = largeDatabase();
        for (SwimResult& r : d.results) {
            r.id = QUuid::createUuid();
            r.time += 0.37;
        }
        for (MeetEntry& e : d.entries) {
            e.id = QUuid::createUuid();
            e.isRelayOnly = true; // another entry of the same swimmer
        }
        return d;
    }();
    return db;
}

void runMerge(benchmark::State& state, const TeamDatabase& other)
{
    const TeamDatabase& open = largeDatabase();
    for (auto _ : state) {
        state.PauseTiming();
        TeamDatabase into = open;
        state.ResumeTiming();
        const ImportReport report = mergeDatabase(other, into, QStringLiteral("other.rurozu"));
        benchmark::DoNotOptimize(report.resultsAdded);
        state.PauseTiming();
        into = TeamDatabase();
        state.ResumeTiming();
    }
}

void BM_MergeCopy(benchmark::State& state)
{
    runMerge(state, largeDatabase());
}
BENCHMARK(BM_MergeCopy)->Unit(benchmark::kMillisecond);

void BM_MergeNewSwims(benchmark::State& state)
{
    runMerge(state, newSwims());
}
BENCHMARK(BM_MergeNewSwims)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
