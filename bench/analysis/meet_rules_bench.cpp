// The meet rules over one large championship meet: 8 teams, 600 athletes,
// 40 events with prelims and finals (about 6,000 results) and 3,000
// entries with seed times, plus 100,000 results of other meets that the
// whole-database passes must step over.

#include "analysis/bonus_entry_engine.h"
#include "analysis/heat_lane_assignment.h"
#include "analysis/meet_scoring_engine.h"
#include "model/database_index.h"
#include "model/team_database.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cmath>
#include <random>

namespace {

using namespace qvl;

// Times the scoring, seeding and bonus-entry rules on one shared meet. The fixture is generated
// once, then placed and scored, so the benchmarks that read scores find a finished meet. Those
// that only read use the fixture directly, with an index built before the loop. Those that change
// the database work on a copy taken in each iteration, which leaves the fixture as it was for the
// next one.
constexpr int kTeams = 8;
constexpr int kAthletes = 600;
constexpr int kEvents = 40;
constexpr int kSwimsPerEvent = 75; // per round
constexpr int kEntries = 3000;
constexpr int kOtherResults = 100000;

// The id is kept beside the database because the engines are told by id which of its two meets to
// work on.
struct Fixture {
    TeamDatabase db;
    QUuid meetID;
};

// Teams come first, then athletes, the meet with its events, the results and the entries, since
// each step copies ids from an earlier one. Places and scores are worked out last, when the
// results are complete.
const Fixture& fixture()
{
    static const Fixture f = [] {
        Fixture out;
        TeamDatabase& d = out.db;
        std::mt19937 random(20240301);
        for (int i = 0; i < kTeams; ++i) {
            Team t;
            t.code = QStringLiteral("T%1").arg(i);
            d.teams.append(t);
        }
        for (int i = 0; i < kAthletes; ++i) {
            Athlete a;
            a.lastName = QStringLiteral("Athlete%1").arg(i);
            a.gender = i % 2 ? Gender::male : Gender::female;
            a.teamID = d.teams[i % kTeams].id;
            d.athletes.append(a);
        }
        Meet meet;
        meet.name = QStringLiteral("Championship");
        // The settings need a value before the arrow on the next line may be used; the bonus rule
        // below is set up in the same order.
        meet.scoring = MeetScoringSettings();
        meet.scoring->format = ScoringFormat::ncaaChampionship24;
        meet.bonusRule = BonusEntryRule();
        meet.bonusRule->isOn = true;
        BonusTier tier;
        tier.minQualified = 2;
        tier.bonusAllowed = 1;
        meet.bonusRule->tiers = {tier};
        LaneConfig lanes;
        lanes.laneCount = 8;
        meet.laneConfig = lanes;
        const Stroke strokes[] = {Stroke::free, Stroke::back, Stroke::breast, Stroke::fly, Stroke::im};
        for (int i = 0; i < kEvents; ++i) {
            MeetEvent e;
            e.number = i + 1;
            e.gender = i % 2 ? Gender::male : Gender::female;
            // Events come in pairs of one stroke, female then male: i = 0 and 1 are free, 2 and 3
            // back. The cycle restarts at i = 10, so each stroke and gender has four events.
            e.stroke = strokes[(i / 2) % 5];
            e.distance = 100;
            // Entry times are drawn from 50 to 70, so this cut splits them roughly in half and
            // leaves the bonus rule both qualified and unqualified entries.
            e.qualifying.fasterY = 60;
            meet.events.push_back(e);
        }
        out.meetID = meet.id;
        // The database receives a copy, so the events and settings must be complete by now. The
        // local meet is still read below for its ids.
        d.meets.append(meet);
        Meet other;
        // The second meet carries the same event ids as the first, so only the meet id tells their
        // results apart.
        other.events = meet.events;
        d.meets.append(other);

        std::uniform_int_distribution<int> athletePick(0, kAthletes - 1);
        std::uniform_real_distribution<double> time(50.0, 70.0);
        for (const MeetEvent& e : meet.events) {
            for (const Round round : {Round::prelim, Round::final}) {
                for (int k = 0; k < kSwimsPerEvent; ++k) {
                    const Athlete& a = d.athletes[athletePick(random)];
                    SwimResult r;
                    r.meetID = meet.id;
                    r.eventID = e.id;
                    r.athleteID = a.id;
                    r.teamID = a.teamID;
                    r.gender = e.gender;
                    r.stroke = e.stroke;
                    r.distance = e.distance;
                    r.round = round;
                    // Rounding to hundredths leaves about 2,000 possible times. With 75 swims
                    // there are 2,775 pairs, so a round holds one or two ties on average for the
                    // placing to deal with.
                    r.time = std::round(time(random) * 100) / 100;
                    d.results.append(r);
                }
            }
        }
        for (int i = 0; i < kOtherResults; ++i) {
            SwimResult r;
            r.meetID = other.id;
            r.time = time(random);
            d.results.append(r);
        }
        std::uniform_int_distribution<int> eventPick(0, kEvents - 1);
        for (int i = 0; i < kEntries; ++i) {
            MeetEntry e;
            e.meetID = meet.id;
            e.eventID = meet.events[size_t(eventPick(random))].id;
            e.athleteID = d.athletes[athletePick(random)].id;
            e.customTime = std::round(time(random) * 100) / 100;
            // One second apart, so no two entries share a creation time.
            e.createdAt = QDateTime(QDate(2024, 1, 1), QTime(9, 0)).addSecs(i);
            d.entries.append(e);
        }
        // Places are assigned before the rescoring, and both write to the database being built.
        MeetScoringEngine::assignPlaces(meet.id, std::nullopt, d);
        MeetScoringEngine::rescoreMeet(meet.id, d);
        return out;
    }();
    return f;
}

// The fixture already has its places, so this measures assigning them again over a placed meet.
// The copy is part of the measured time.
void assignPlaces(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        TeamDatabase db = f.db;
        benchmark::DoNotOptimize(MeetScoringEngine::assignPlaces(f.meetID, std::nullopt, db));
    }
}
BENCHMARK(assignPlaces)->Unit(benchmark::kMillisecond);

void rescoreMeet(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        TeamDatabase db = f.db;
        benchmark::DoNotOptimize(MeetScoringEngine::rescoreMeet(f.meetID, db));
    }
}
BENCHMARK(rescoreMeet)->Unit(benchmark::kMillisecond);

// The reported time is the sum of both calls, team totals and event lines.
void teamScoresAndRunningScore(benchmark::State& state)
{
    const Fixture& f = fixture();
    const DatabaseIndex index(f.db);
    for (auto _ : state) {
        benchmark::DoNotOptimize(MeetScoringEngine::teamScores(f.meetID, f.db, index));
        benchmark::DoNotOptimize(MeetScoringEngine::eventScoreLines(f.meetID, f.db, index));
    }
}
BENCHMARK(teamScoresAndRunningScore)->Unit(benchmark::kMillisecond);

void reassignHeatsAndLanes(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        TeamDatabase db = f.db;
        // The benchmark has the same name as the function it measures. The call still reaches that
        // function because its arguments bring in the overload from their own namespace, and only
        // that one takes an id and a database.
        benchmark::DoNotOptimize(reassignHeatsAndLanes(f.meetID, db));
    }
}
BENCHMARK(reassignHeatsAndLanes)->Unit(benchmark::kMillisecond);

void bonusProblems(benchmark::State& state)
{
    const Fixture& f = fixture();
    const DatabaseIndex index(f.db);
    for (auto _ : state)
        benchmark::DoNotOptimize(BonusEntryEngine::problems(f.meetID, f.db, index));
}
BENCHMARK(bonusProblems)->Unit(benchmark::kMillisecond);

// Marking changes the entries, so without a fresh copy the second iteration would start from
// entries already marked.
void autoMarkBonus(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        TeamDatabase db = f.db;
        benchmark::DoNotOptimize(BonusEntryEngine::autoMarkBonus(f.meetID, db));
    }
}
BENCHMARK(autoMarkBonus)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
