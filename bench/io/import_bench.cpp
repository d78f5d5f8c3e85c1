// The import engine's two hot paths: handing swims to a large database and
// matching a file's athletes against a large roster.
//
//   addImportedSwim: 10,000 swims (half a re-import of stored swims, half
//   new) against 100,000 stored results in 300 meets.
//   matchImportedAthlete: 10,000 file athletes (registration hits, name hits,
//   preferred-name hits, fallback-scan hits and misses) against 10,000.

#include "io/athlete_matching.h"
#include "io/swim_import.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>

namespace {

using namespace qvl;

// The first four sizes shape the stored and incoming swims, the last two the roster and the file
// athletes; the two sets share nothing.
constexpr int kMeets = 300;
constexpr int kSwimAthletes = 2000;
constexpr int kResults = 100000;
constexpr int kIncoming = 10000;
constexpr int kRoster = 10000;
constexpr int kMatches = 10000;

// A race's position links it to its event: entry e becomes event number e + 1 in each meet, so
// entry 3, the 100 back, is event 4.
constexpr std::array<std::pair<Stroke, qint64>, 8> kRaces{{{Stroke::free, 50},
                                                          {Stroke::free, 100},
                                                          {Stroke::free, 200},
                                                          {Stroke::back, 100},
                                                          {Stroke::breast, 100},
                                                          {Stroke::fly, 100},
                                                          {Stroke::im, 200},
                                                          {Stroke::free, 500}}};

struct SwimData {
    TeamDatabase db;
    std::vector<SwimResult> incoming;
};

// Built on the first call and shared afterwards. The benchmarks call it before their timed loops,
// so building the data is not measured.
const SwimData& swimData()
{
    static const SwimData data = [] {
        SwimData d;
        // The fixed seed repeats the same picks from run to run, while the ids from createUuid
        // differ each time.
        std::mt19937 random(20250101);
        for (int i = 0; i < kMeets; ++i) {
            Meet m;
            m.name = QStringLiteral("Meet %1").arg(i);
            for (size_t e = 0; e < kRaces.size(); ++e) {
                MeetEvent event;
                event.kind = EventKind::result;
                event.number = qint64(e + 1);
                event.stroke = kRaces[e].first;
                event.distance = kRaces[e].second;
                m.events.push_back(event);
            }
            d.db.meets.append(m);
        }
        // Athletes exist here only as ids for the swims to point to; db.athletes stays empty.
        std::vector<QUuid> athletes(kSwimAthletes);
        for (QUuid& id : athletes)
            id = QUuid::createUuid();
        std::uniform_int_distribution<int> athletePick(0, kSwimAthletes - 1);
        std::uniform_int_distribution<int> meetPick(0, kMeets - 1);
        std::uniform_int_distribution<int> racePick(0, int(kRaces.size()) - 1);
        std::uniform_real_distribution<double> jitter(0.9, 1.2);
        // One race index picks the event, its number, the stroke and the distance, so a swim
        // agrees with its event. The meets and athlete ids must be filled in before the first
        // call.
        auto makeSwim = [&] {
            const Meet& m = d.db.meets[meetPick(random)];
            const int race = racePick(random);
            SwimResult r;
            r.meetID = m.id;
            r.eventID = m.events[size_t(race)].id;
            r.eventNumber = race + 1;
            r.athleteID = athletes[size_t(athletePick(random))];
            r.stroke = kRaces[size_t(race)].first;
            r.distance = kRaces[size_t(race)].second;
            // A 50 has a base of 30 and lands between 27 and 36; a 500 has a base of 300 and lands
            // between 270 and 360.
            r.time = double(r.distance) * 0.6 * jitter(random);
            return r;
        };
        d.db.results.reserve(kResults);
        for (int i = 0; i < kResults; ++i)
            d.db.results.append(makeSwim());
        for (int i = 0; i < kIncoming; ++i) {
            // Odd i draws a new swim, even i copies a stored one. 7919 shares no factor with
            // 100,000, so the 5,000 copies come from different rows: i = 2 takes row 15838, i = 14
            // takes 110866 % 100000 = 10866.
            SwimResult r = i % 2 ? makeSwim() : d.db.results[(i * 7919) % kResults];
            // A copy keeps the stored swim's meet, event, athlete and time but not its id, so the
            // id cannot give the repeat away.
            r.id = QUuid::createUuid();
            d.incoming.push_back(r);
        }
        return d;
    }();
    return data;
}

void buildSwimIndex(benchmark::State& state)
{
    const SwimData& data = swimData();
    for (auto _ : state) {
        // The index dies at the end of each pass, so the time covers releasing it as well as
        // building it.
        SwimImportIndex index = buildSwimImportIndex(data.db);
        benchmark::DoNotOptimize(index);
    }
}
BENCHMARK(buildSwimIndex)->Unit(benchmark::kMillisecond);

void addTenThousandSwims(benchmark::State& state)
{
    const SwimData& data = swimData();
    // Made and dropped while the clock is paused.
    TeamDatabase db;
    SwimImportIndex index;
    ImportReport report;
    const ImportOptions options;
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass starts again from the 100,000 stored swims; otherwise the second pass would
        // meet the new swims the first one added.
        db = data.db;
        // The edit's own copy of the list is made once per edit, whatever
        // runs in it (see copyResultsList); it is not the routine's cost.
        db.results.reserve(db.results.size() + kIncoming);
        // Rebuilt to describe the restored database rather than the one the last pass left behind.
        index = buildSwimImportIndex(db);
        report = {};
        state.ResumeTiming();
        for (const SwimResult& swim : data.incoming)
            addImportedSwim(swim, db, options, report, index);
        benchmark::DoNotOptimize(report);
    }
    state.counters["calls"] = kIncoming;
}
BENCHMARK(addTenThousandSwims)->Unit(benchmark::kMillisecond);

// What the first appended result of any edit costs: the list shared with the
// undo snapshot is copied.
void copyResultsList(benchmark::State& state)
{
    const SwimData& data = swimData();
    for (auto _ : state) {
        TeamDatabase db = data.db;
        // The fixture still holds the same list, so asking for room here gives this copy storage
        // of its own on every pass.
        db.results.reserve(db.results.size() + kIncoming);
        benchmark::DoNotOptimize(db);
    }
}
BENCHMARK(copyResultsList)->Unit(benchmark::kMillisecond);

struct MatchData {
    TeamDatabase db;
    std::vector<ImportedAthlete> files;
};

const MatchData& matchData()
{
    static const MatchData data = [] {
        MatchData d;
        for (int i = 0; i < kRoster; ++i) {
            Athlete a;
            // Three neighbours share a last name (0, 1 and 2 are all Last0), so a last name alone
            // does not settle on one athlete; first names are unique.
            a.lastName = QStringLiteral("Last%1").arg(i / 3);
            a.firstName = QStringLiteral("First%1").arg(i);
            a.preferredName = i % 5 ? QString() : QStringLiteral("Pref%1").arg(i);
            a.gender = i % 2 ? Gender::male : Gender::female;
            a.registrationID = i % 4 ? QString() : QStringLiteral("REG%1").arg(i);
            d.db.athletes.append(a);
        }
        for (int i = 0; i < kMatches; ++i) {
            // 7 shares no factor with 10,000, so each roster athlete is picked exactly once, in
            // scattered order.
            const Athlete& a = d.db.athletes[(i * 7) % kRoster];
            ImportedAthlete f;
            // The case differs from the roster's on purpose of the comparison: i = 1 picks athlete
            // 7, stored as Last2 and looked up as LAST2.
            f.lastName = a.lastName.toUpper();
            f.firstName = a.firstName;
            f.gender = a.gender;
            switch (i % 5) {
            case 0: // registration
                // Only every fourth athlete has a registration, so i = 20 gives reg140 while i = 5
                // picks athlete 35 and leaves just the names and gender to go by.
                f.registrationID = a.registrationID.isEmpty() ? QString() : a.registrationID.toLower();
                break;
            case 1: // preferred name
                f.preferredName = a.preferredName;
                break;
            case 2: // fallback scan by initial
                // Every roster first name starts with F, so the initial rules nobody out; last
                // name and gender have to narrow the choice.
                f.firstName = QStringLiteral("F");
                break;
            case 3: // nobody
                f.lastName = QStringLiteral("Unknown%1").arg(i);
                break;
            default:
                break;
            }
            d.files.push_back(f);
        }
        return d;
    }();
    return data;
}

void buildAthleteIndex(benchmark::State& state)
{
    const MatchData& data = matchData();
    for (auto _ : state) {
        AthleteMatchIndex index = buildAthleteMatchIndex(data.db);
        benchmark::DoNotOptimize(index);
    }
}
BENCHMARK(buildAthleteIndex)->Unit(benchmark::kMillisecond);

void matchTenThousandAthletes(benchmark::State& state)
{
    const MatchData& data = matchData();
    // Built once outside the loop, since buildAthleteIndex times that part and the const index
    // serves every pass unchanged.
    const AthleteMatchIndex index = buildAthleteMatchIndex(data.db);
    const ImportOptions options;
    int matched = 0;
    for (auto _ : state) {
        // Reset so that the counter reports the hits of one pass, not a sum that grows with the
        // number of passes.
        matched = 0;
        for (const ImportedAthlete& f : data.files)
            matched += matchImportedAthlete(f, options, index).has_value();
        benchmark::DoNotOptimize(matched);
    }
    state.counters["calls"] = kMatches;
    state.counters["matched"] = matched;
}
BENCHMARK(matchTenThousandAthletes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
