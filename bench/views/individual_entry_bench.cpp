// The rows of the individual entry pane for one event: 300 eligible
// athletes on the swim team, a meet of 3,000 entries and 40,000 results in
// the database, with the bonus rule, limits and sessions on so that every
// row computes its entry time, counts, limit status, bonus standing and
// cut. The index is built once beforehand, as the store keeps it between
// edits. The rows are computed once each time the store publishes.

#include "store/database_store.h"
#include "views/entries/individual_entry_model.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>

namespace {

using namespace qvl;

// Times how long IndividualEntryModel takes to list its rows, once with the meet's bonus rule and
// once without. The first run builds one constant database, and every later run copies it into its
// own DatabaseStore, so nothing a run changes reaches the next. The run then points the model at
// the fixture's meet, event and team by id and asks for the rows again in each timed iteration.
constexpr int kAthletes = 300;
constexpr int kEvents = 20;
constexpr int kEntriesPerAthlete = 10; // 3,000 entries
constexpr int kResults = 40000;

struct Fixture {
    TeamDatabase db;
    QUuid meetID;
    QUuid eventID;
    QUuid teamID;
};

const Fixture& fixture()
{
    // Built on the first call only. Google Benchmark may call a benchmark function several times
    // to settle its iteration count, and those calls share this database and its ids.
    static const Fixture f = [] {
        Fixture f;
        Team team;
        team.code = QStringLiteral("ABC");
        f.teamID = team.id;
        f.db.teams = {team};

        Meet past;
        past.courseMode = MeetCourseMode{QStringLiteral("L")};
        past.startDate = QDateTime(QDate(2025, 6, 1), QTime(9, 0));
        Meet meet;
        meet.courseMode = MeetCourseMode{QStringLiteral("Y")};
        meet.startDate = QDateTime(QDate(2026, 2, 14), QTime(9, 0));
        meet.eligibility.maxIndividualEntries = 8;
        meet.eligibility.maxCombinedEntries = 10;
        Session s1;
        s1.number = 1;
        s1.maxIndividual = 4;
        Session s2;
        s2.number = 2;
        meet.sessions = {s1, s2};
        BonusEntryRule rule;
        rule.isOn = true;
        BonusTier tier;
        tier.minQualified = 2;
        tier.bonusAllowed = 1;
        rule.tiers = {tier};
        meet.bonusRule = rule;
        const Stroke strokes[] = {Stroke::free, Stroke::back, Stroke::breast, Stroke::fly, Stroke::im};
        const qint64 distances[] = {50, 100, 200, 400};
        for (int i = 0; i < kEvents; ++i) {
            MeetEvent e;
            e.number = i + 1;
            // Stroke turns over every event and distance every five, so the 20 events are 20
            // different pairs: i = 7 gives breast over 100.
            e.gender = Gender::female;
            e.stroke = strokes[i % 5];
            e.distance = distances[(i / 5) % 4];
            e.session = i < kEvents / 2 ? 1 : 2;
            e.qualifying.fasterY = double(e.distance) * 0.6;
            meet.events.push_back(e);
        }
        f.meetID = meet.id;
        // The event listed is number 2: 50 back in session 1, with a cut of 50 * 0.6 = 30.0.
        f.eventID = meet.events[1].id;

        for (int a = 0; a < kAthletes; ++a) {
            Athlete athlete;
            athlete.lastName = QStringLiteral("Swimmer%1").arg(a, 3, 10, QLatin1Char('0'));
            athlete.firstName = QStringLiteral("Kit");
            athlete.gender = Gender::female;
            athlete.birthDate = QDateTime(QDate(2010, 1 + a % 12, 1), QTime(12, 0));
            athlete.teamID = f.teamID;
            f.db.athletes.append(athlete);
            // Ten consecutive events from index a, wrapping at 20, so half the athletes (150) are
            // entered in any one event. Athlete 0 takes indexes 0 to 9, all in session 1: ten
            // entries against a session limit of 4 and a meet limit of 8.
            for (int k = 0; k < kEntriesPerAthlete; ++k) {
                MeetEntry entry;
                entry.meetID = meet.id;
                entry.eventID = meet.events[size_t((a + k) % kEvents)].id;
                entry.athleteID = athlete.id;
                entry.teamID = f.teamID;
                entry.relayLetter = QStringLiteral("A");
                entry.isBonus = k == 0;
                f.db.entries.append(entry);
            }
        }
        for (int r = 0; r < kResults; ++r) {
            const Athlete& athlete = f.db.athletes[r % kAthletes];
            // The event changes only after all 300 athletes have swum it, so an athlete's results
            // spread over all the events.
            const MeetEvent& e = meet.events[size_t((r / kAthletes) % kEvents)];
            SwimResult result;
            result.meetID = past.id;
            result.athleteID = athlete.id;
            result.teamID = f.teamID;
            result.gender = Gender::female;
            result.stroke = e.stroke;
            result.distance = e.distance;
            // 300 is a multiple of 3, so r % 3 follows the athlete: every third one has only
            // long-course times, the others only short-course yards.
            result.course = r % 3 == 0 ? Course::lcm : Course::scy;
            // Times run from 0.55 to about 0.649 per unit of distance, on both sides of the 0.6
            // cut: a 50 takes 27.5 to about 32.4.
            result.time = double(e.distance) * (0.55 + double(r % 97) / 970.0);
            result.swimDate = past.startDate.addDays(r % 200);
            f.db.results.append(result);
        }
        // The order matters: run() finds the meet with the bonus rule at index 1.
        f.db.meets = {past, meet};
        return f;
    }();
    return f;
}

void run(benchmark::State& state, bool bonusRule)
{
    DatabaseStore store;
    const bool loaded = store.mutateWithoutUndo([bonusRule](TeamDatabase& db) {
        db = fixture().db;
        if (!bonusRule)
            db.meets[1].bonusRule.reset();
    });
    if (!loaded) {
        // SkipWithError only marks the run as failed, so the return is needed to leave before the
        // timed loop.
        state.SkipWithError("the store refused the database");
        return;
    }
    store.index();
    IndividualEntryModel model(store);
    model.setMeetID(fixture().meetID);
    model.setEventID(fixture().eventID);
    model.setTeamID(fixture().teamID);
    size_t rows = 0;
    for (auto _ : state) {
        const auto listed = model.rows();
        rows = listed.size();
        benchmark::DoNotOptimize(listed.data());
    }
    state.counters["rows"] = double(rows);
    state.counters["entries"] = double(store.db().entries.size());
    state.counters["results"] = double(store.db().results.size());
}

void BM_IndividualEntryRows(benchmark::State& state)
{
    run(state, true);
}
BENCHMARK(BM_IndividualEntryRows)->Unit(benchmark::kMillisecond);

// The same without the bonus rule: no bonus standing and no cut per row.
void BM_IndividualEntryRowsWithoutBonusRule(benchmark::State& state)
{
    run(state, false);
}
BENCHMARK(BM_IndividualEntryRowsWithoutBonusRule)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
