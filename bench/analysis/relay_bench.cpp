// Building a team's A and B relays for every relay event of a meet, and one
// mixed medley lineup search.
//   relay build: 24 relay events (8 medley), 300 eligible athletes with 150
//   swims each, a limit of 2 relays per athlete.
//   mixed medley: 40 candidates with times in every stroke.

#include "analysis/relay_candidates.h"
#include "analysis/relay_entries.h"
#include "model/team_database.h"

#include "swim_shapes.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <array>
#include <random>

namespace {

using namespace qvl;

// Times two relay tasks: filling the relay events of a whole meet from a team's past swims, and
// searching for a single mixed lineup. The first works on a generated database that is built once
// and copied in each pass. The second needs no database, because it makes its candidates and their
// times directly. Both use fixed seeds, so the times they choose from repeat between runs with the
// same standard library.
constexpr int kAthletes = 300;
constexpr int kSwimsPerAthlete = 150;
constexpr int kPastMeets = 30;

using bench::Shape;
using bench::kSwimShapes;

// The two ids name the meet to fill and the team to fill it for, as the relay builder takes both
// beside the database.
struct Fixture {
    TeamDatabase db;
    QUuid meetID;
    QUuid teamID;
};

// The past meets are appended before the championship, so they hold positions 0 to 29, where the
// random picks for results look. The championship itself gets no results.
const Fixture& relayMeet()
{
    static const Fixture fixture = [] {
        Fixture f;
        std::mt19937 random(20240301);
        Team team;
        team.code = QStringLiteral("SHK");
        f.teamID = team.id;
        f.db.teams.append(team);

        const QDateTime firstDay(QDate(2023, 1, 7), QTime(9, 0));
        for (int i = 0; i < kPastMeets; ++i) {
            Meet m;
            m.name = QStringLiteral("Past %1").arg(i);
            m.startDate = firstDay.addDays(7 * i);
            m.endDate = m.startDate;
            f.db.meets.append(m);
        }
        Meet meet;
        meet.name = QStringLiteral("Championship");
        // One week after the last past meet, so the swims used for the lineups are dated before
        // it.
        meet.startDate = firstDay.addDays(7 * kPastMeets);
        meet.endDate = meet.startDate;
        // 8 medley and 16 free relays over open and age-group bands.
        const std::array<std::pair<qint64, qint64>, 4> bands{{{0, 109}, {0, 99}, {15, 16}, {17, 18}}};
        qint64 number = 1;
        // Each band adds two medley and four free relays, so four bands give 24 events, numbered 1
        // to 24.
        for (const auto& [low, high] : bands) {
            for (const qint64 distance : {200, 400}) {
                MeetEvent e;
                e.number = number++;
                e.isRelay = true;
                e.stroke = Stroke::im;
                e.distance = distance;
                e.lowAge = low;
                e.highAge = high;
                meet.events.push_back(e);
            }
            // The 200 appears twice, which gives each band two free relays with the same stroke,
            // distance and ages.
            for (const qint64 distance : {200, 400, 800, 200}) {
                MeetEvent e;
                e.number = number++;
                e.isRelay = true;
                e.stroke = Stroke::free;
                e.distance = distance;
                e.lowAge = low;
                e.highAge = high;
                meet.events.push_back(e);
            }
        }
        f.meetID = meet.id;
        f.db.meets.append(meet);

        std::uniform_int_distribution<int> shapePick(0, int(kSwimShapes.size()) - 1);
        std::uniform_int_distribution<int> meetPick(0, kPastMeets - 1);
        std::uniform_int_distribution<int> coursePick(0, 2);
        std::uniform_real_distribution<double> jitter(0.9, 1.2);
        for (int i = 0; i < kAthletes; ++i) {
            Athlete a;
            a.lastName = QStringLiteral("Athlete%1").arg(i);
            a.firstName = QStringLiteral("First");
            a.gender = Gender::female;
            a.teamID = team.id;
            // Ages run evenly from 15 to 18: the two open bands take in all 300 athletes, while
            // 15-16 and 17-18 have 150 each.
            a.age = 15 + i % 4;
            f.db.athletes.append(a);
            for (int s = 0; s < kSwimsPerAthlete; ++s) {
                const Shape& shape = kSwimShapes[size_t(shapePick(random))];
                SwimResult r;
                r.athleteID = a.id;
                r.meetID = f.db.meets[meetPick(random)].id;
                r.gender = a.gender;
                r.stroke = shape.stroke;
                r.distance = shape.distance;
                // The cast relies on 0, 1 and 2 being values of Course. With three courses and the
                // random shapes, an athlete's 150 swims are spread thinly over each combination.
                r.course = Course(coursePick(random));
                r.time = double(shape.distance) * 0.6 * jitter(random);
                f.db.results.append(r);
            }
        }
        return f;
    }();
    return fixture;
}

void buildABRelaysForEveryEvent(benchmark::State& state)
{
    const Fixture& f = relayMeet();
    RelayBuildCounts counts;
    for (auto _ : state) {
        // The builder changes the database it is given, so each pass starts from a fresh copy
        // without relays. The copy counts towards the measured time.
        TeamDatabase db = f.db;
        // The counts are overwritten in each pass, so the counters after the loop describe one
        // build and not the sum.
        counts = buildRelaysForAllEvents(f.meetID, f.teamID, 2, false, 2, false, db);
        benchmark::DoNotOptimize(db);
    }
    state.counters["events"] = double(counts.events);
    state.counters["lineups"] = double(counts.lineups);
}
BENCHMARK(buildABRelaysForEveryEvent)->Unit(benchmark::kMillisecond);

void mixedMedleySearch(benchmark::State& state)
{
    // The seed fixes the swim times. The athlete ids below are random and differ from run to run.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> time(26.0, 40.0);
    QList<RelayCandidate> candidates;
    for (int i = 0; i < 40; ++i) {
        RelayCandidate c;
        c.athleteID = QUuid::createUuid();
        // Alternating genders give 20 male and 20 female candidates, so a mixed lineup has plenty
        // of both to choose from.
        c.gender = i % 2 ? Gender::male : Gender::female;
        // With a time in each of the four strokes, no candidate can be ruled out for a leg, which
        // keeps the search as wide as 40 swimmers allow.
        for (const Stroke s : {Stroke::back, Stroke::breast, Stroke::fly, Stroke::free})
            c.times[s] = time(random);
        candidates.append(c);
    }
    MeetEvent medley;
    medley.isRelay = true;
    medley.stroke = Stroke::im;
    medley.distance = 200;
    medley.gender = Gender::mixed;
    const std::vector<qint64> order{2, 4, 3, 1};
    for (auto _ : state) {
        // The candidates are only built once, ahead of the loop, so the figure is for the search
        // alone.
        std::optional<RelayLineup> lineup = bestRelayLineup(candidates, medley, order, true);
        benchmark::DoNotOptimize(lineup);
    }
}
BENCHMARK(mixedMedleySearch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Leftover arguments that the library does not know end the run with status 1 before anything
    // is built.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
