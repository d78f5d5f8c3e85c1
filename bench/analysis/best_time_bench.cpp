// Index building and best-time searches over a synthetic database the size of
// a large club: 2,000 athletes, 300 meets, 100,000 results, 20,000 entries.

#include "analysis/best_time.h"
#include "model/database_index.h"
#include "model/team_database.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <array>
#include <random>

namespace {

using namespace qvl;

// Measures index building on its own and then best-time searches that reuse a ready index. The
// benchmarks share one database, built on first use from a fixed seed and only read afterwards.
// Its meets and athletes are generated before the results and entries, which refer to them by id.
// Each search benchmark builds its index ahead of the timed loop, so its figure holds the lookups
// alone.
constexpr int kAthletes = 2000;
constexpr int kMeets = 300;
constexpr int kResults = 100000;
constexpr int kEntries = 20000;

struct EventShape {
    Stroke stroke;
    qint64 distance;
};

constexpr std::array<EventShape, 8> kEvents{{{Stroke::free, 50},
                                             {Stroke::free, 100},
                                             {Stroke::free, 200},
                                             {Stroke::back, 100},
                                             {Stroke::breast, 100},
                                             {Stroke::fly, 100},
                                             {Stroke::im, 200},
                                             {Stroke::free, 500}}};

// The static local is filled by the first caller and then returned by reference. The benchmark
// library may call a benchmark function several times while it settles on an iteration count, and
// this keeps those calls from generating 100,000 results again.
const TeamDatabase& syntheticDatabase()
{
    static const TeamDatabase db = [] {
        TeamDatabase d;
        // A fixed seed gives the same data on each run with the same standard library. Adding or
        // reordering draws changes everything drawn after them, and so makes timings hard to
        // compare with earlier ones.
        std::mt19937 random(20240601);
        const QDateTime firstDay(QDate(2018, 1, 6), QTime(9, 0));
        for (int i = 0; i < kMeets; ++i) {
            Meet m;
            m.name = QStringLiteral("Meet %1").arg(i);
            m.startDate = firstDay.addDays(7 * i);
            m.endDate = m.startDate;
            for (const EventShape& shape : kEvents) {
                MeetEvent e;
                e.stroke = shape.stroke;
                e.distance = shape.distance;
                m.events.push_back(e);
            }
            d.meets.append(m);
        }
        for (int i = 0; i < kAthletes; ++i) {
            Athlete a;
            a.lastName = QStringLiteral("Athlete%1").arg(i);
            a.firstName = QStringLiteral("First");
            a.gender = i % 2 ? Gender::male : Gender::female;
            d.athletes.append(a);
        }
        // Both bounds of an integer distribution are inclusive, hence the - 1 on each count that
        // is used as an index.
        std::uniform_int_distribution<int> athletePick(0, kAthletes - 1);
        std::uniform_int_distribution<int> meetPick(0, kMeets - 1);
        std::uniform_int_distribution<int> eventPick(0, int(kEvents.size()) - 1);
        std::uniform_int_distribution<int> coursePick(0, 2);
        std::uniform_real_distribution<double> jitter(0.9, 1.2);
        d.results.reserve(kResults);
        for (int i = 0; i < kResults; ++i) {
            // These references stay valid through the loop because it appends to the results only,
            // not to the athletes or meets.
            const Athlete& a = d.athletes[athletePick(random)];
            const Meet& m = d.meets[meetPick(random)];
            const EventShape& shape = kEvents[size_t(eventPick(random))];
            SwimResult r;
            r.athleteID = a.id;
            r.meetID = m.id;
            r.eventID = m.events[0].id;
            r.gender = a.gender;
            r.stroke = shape.stroke;
            r.distance = shape.distance;
            // The cast relies on 0, 1 and 2 being values of Course; the range of coursePick has to
            // follow the enum.
            r.course = Course(coursePick(random));
            // Times scale with distance at 0.6 s per unit, give or take the jitter: a 100 lands
            // between 54 and 72 seconds.
            r.time = double(shape.distance) * 0.6 * jitter(random);
            d.results.append(r);
        }
        d.entries.reserve(kEntries);
        for (int i = 0; i < kEntries; ++i) {
            const Meet& m = d.meets[meetPick(random)];
            MeetEntry e;
            e.meetID = m.id;
            e.eventID = m.events[size_t(eventPick(random))].id;
            e.athleteID = d.athletes[athletePick(random)].id;
            d.entries.append(e);
        }
        return d;
    }();
    return db;
}

// The index is created and destroyed inside the loop, so the figure includes its destruction.
void indexBuild(benchmark::State& state)
{
    const TeamDatabase& db = syntheticDatabase();
    for (auto _ : state) {
        DatabaseIndex index(db);
        benchmark::DoNotOptimize(index);
    }
}
BENCHMARK(indexBuild)->Unit(benchmark::kMillisecond);

// One best 100 free per athlete under a three-course mode.
void bestTimeLSYForEveryAthlete(benchmark::State& state)
{
    const TeamDatabase& db = syntheticDatabase();
    const DatabaseIndex index(db);
    BestTimeOptions options;
    options.includeRelayLeadOff = true;
    options.includeExhibition = true;
    const QString mode = QStringLiteral("LSY");
    for (auto _ : state) {
        int found = 0;
        // An athlete has about 50 results on average, and one in eight is a 100 free, so a search
        // has some six swims to choose from over the three courses.
        for (const Athlete& a : db.athletes)
            found += bestTime(a.id, Stroke::free, 100, false, mode, a.gender, db, index, options).has_value();
        // Counting the hits and handing over the count keeps the compiler from dropping the
        // searches as unused.
        benchmark::DoNotOptimize(found);
    }
    // One iteration makes this many calls, so a reading of 20 ms over 2,000 athletes means 10 µs
    // per search.
    state.counters["calls"] = double(db.athletes.size());
}
BENCHMARK(bestTimeLSYForEveryAthlete)->Unit(benchmark::kMillisecond);

// The same with conversion into yards, which reads every course.
void bestTimeConvertedForEveryAthlete(benchmark::State& state)
{
    const TeamDatabase& db = syntheticDatabase();
    const DatabaseIndex index(db);
    // Relay lead-offs keep their default here, unlike in the LSY benchmark, so the two differ in
    // more than the mode.
    BestTimeOptions options;
    options.includeExhibition = true;
    const QString mode = QStringLiteral("Y");
    for (auto _ : state) {
        int found = 0;
        for (const Athlete& a : db.athletes)
            found += bestTime(a.id, Stroke::free, 100, false, mode, a.gender, db, index, options).has_value();
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(bestTimeConvertedForEveryAthlete)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows; whatever is left is reported and ends the
    // run with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
