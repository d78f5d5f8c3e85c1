// The duplicate finder over a roster of 10,000 athletes with 300 planted
// duplicates, and one athlete merge in a database of 100,000 results.

#include "merge/athlete_merge.h"
#include "merge/duplicate_athlete_finder.h"
#include "model/team_database.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <array>
#include <random>

namespace {

using namespace qvl;

// Times two things over in-memory databases: the search for duplicate athletes and the merge of
// two athletes into one. Two builders make the data from fixed seeds, so the names, dates and
// times drawn repeat from run to run. Each benchmark builds its database before its timed loop.
// The searches read that database as it is, while the merges and the detach benchmark write to a
// fresh working copy in each iteration. Qt's lists are shared until written, so where a list stops
// being shared decides whether its copying is part of the figure.
constexpr int kRosterAthletes = 10000;
// Part of the total above, not added to it: 9,700 athletes are drawn and 300 copies bring the
// roster to 10,000.
constexpr int kPlanted = 300;

const std::array<const char*, 24> kSyllables{"an", "ber", "cor", "dal", "el", "fen", "gar", "hol",
                                             "ist", "jen", "kin", "lor", "mar", "nel", "or", "par",
                                             "quin", "ros", "sten", "tor", "ul", "ven", "wil", "zan"};
const std::array<const char*, 24> kGiven{"Robert", "Bob", "Samantha", "Sam", "Christopher", "Chris",
                                         "Emily", "Olivia", "Liam", "William", "Ava", "Noah",
                                         "Mia", "Lucas", "Zoe", "Ethan", "Grace", "Henry",
                                         "Isabella", "Jack", "Katherine", "Leo", "Maddie", "Nora"};

// Last names from three syllables (about 13,800 possible, so most buckets
// are small and some hold several athletes), given names from a short list,
// half the athletes with a registration ID and most with a birth date; then
// planted copies written the way people re-enter a swimmer.
TeamDatabase roster()
{
    TeamDatabase db;
    std::mt19937 random(20260317);
    // Both ends of the range are included, hence size() - 1; size() itself would index past the
    // array.
    std::uniform_int_distribution<size_t> syllable(0, kSyllables.size() - 1);
    std::uniform_int_distribution<size_t> given(0, kGiven.size() - 1);
    // Up to 4,380 days after 1 January 2006, so the latest birth date is 29 December 2017.
    std::uniform_int_distribution<int> dayOffset(0, 365 * 12);
    const QDateTime firstBirth(QDate(2006, 1, 1), QTime(12, 0));
    for (int i = 0; i < kRosterAthletes - kPlanted; ++i) {
        Athlete a;
        QString last = QString::fromLatin1(kSyllables[syllable(random)]) + QString::fromLatin1(kSyllables[syllable(random)])
            + QString::fromLatin1(kSyllables[syllable(random)]);
        last[0] = last[0].toUpper();
        a.lastName = last;
        a.firstName = QString::fromLatin1(kGiven[given(random)]);
        a.gender = i % 2 ? Gender::male : Gender::female;
        // Without a birth date no random number is drawn either, so a change to this condition
        // shifts every later draw and makes another roster.
        if (i % 5 != 0)
            a.birthDate = firstBirth.addDays(dayOffset(random));
        // Even numbers get an ID, zero-padded to six digits: 42 becomes REG-000042. Together with
        // the line above, numbers ending in 0 have an ID but no birth date, and those ending in 5
        // have neither.
        if (i % 2 == 0)
            a.registrationID = QStringLiteral("REG-%1").arg(i, 6, 10, QLatin1Char('0'));
        db.athletes.append(a);
    }
    // The upper bound is fixed at 9,699 before any copy is appended, so a copy is never made from
    // another copy. One athlete can still be picked more than once.
    std::uniform_int_distribution<qsizetype> pick(0, db.athletes.size() - 1);
    for (int i = 0; i < kPlanted; ++i) {
        Athlete copy = db.athletes.at(pick(random));
        // The copy would otherwise carry its original's ID, and two athletes would share one.
        copy.id = QUuid::createUuid();
        switch (i % 3) {
        case 0:
            // "Anbercor" turns into "ANBERCOR Jr.", and with the registration ID gone only the
            // names and any birth date tie it to the original.
            copy.lastName = copy.lastName.toUpper() + QStringLiteral(" Jr.");
            copy.registrationID.clear();
            break;
        case 1:
            // "Robert" becomes "R" with no birth date; a registration ID, if the original had one,
            // stays the same.
            copy.firstName = copy.firstName.left(1);
            copy.birthDate.reset();
            break;
        default:
            // "REG-000042" becomes "reg 000042" under another last name. An original without an ID
            // leaves the copy without one too, tied only by first name and any birth date. All 100
            // copies of this kind share the last name "Other".
            copy.registrationID = copy.registrationID.toLower().replace(QLatin1Char('-'), QLatin1Char(' '));
            copy.lastName = QStringLiteral("Other");
            break;
        }
        db.athletes.append(copy);
    }
    return db;
}

void findDuplicatesInTenThousand(benchmark::State& state)
{
    const TeamDatabase db = roster();
    qsizetype groups = 0;
    for (auto _ : state) {
        const auto found = findDuplicateAthletes(db);
        groups = found.size();
        benchmark::DoNotOptimize(groups);
    }
    // The count from the last iteration, not a sum over them.
    state.counters["groups"] = double(groups);
}
BENCHMARK(findDuplicatesInTenThousand)->Unit(benchmark::kMillisecond);

// The worst roster for the finder: 2,000 athletes of one last name, every
// pair compared.
void findDuplicatesInOneLastName(benchmark::State& state)
{
    TeamDatabase db;
    std::mt19937 random(7);
    std::uniform_int_distribution<size_t> given(0, kGiven.size() - 1);
    std::uniform_int_distribution<int> dayOffset(0, 365 * 12);
    const QDateTime firstBirth(QDate(2006, 1, 1), QTime(12, 0));
    // 2,000 athletes make 2,000 × 1,999 / 2 = 1,999,000 pairs.
    for (int i = 0; i < 2000; ++i) {
        Athlete a;
        a.lastName = QStringLiteral("Smith");
        a.firstName = QString::fromLatin1(kGiven[given(random)]);
        a.birthDate = firstBirth.addDays(dayOffset(random));
        db.athletes.append(a);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(findDuplicateAthletes(db).size());
}
BENCHMARK(findDuplicatesInOneLastName)->Unit(benchmark::kMillisecond);

constexpr int kAthletes = 2000;
constexpr int kMeets = 300;
constexpr int kResults = 100000;
constexpr int kEntries = 20000;

TeamDatabase club()
{
    TeamDatabase d;
    std::mt19937 random(20240601);
    const QDateTime firstDay(QDate(2018, 1, 6), QTime(9, 0));
    for (int i = 0; i < kMeets; ++i) {
        Meet m;
        // One meet a week, the last 2,093 days after the first.
        m.startDate = firstDay.addDays(7 * i);
        // The eight events must match the range of eventPick below, 0 to 7, which indexes them
        // unchecked.
        for (int e = 0; e < 8; ++e)
            m.events.push_back(MeetEvent{});
        d.meets.append(m);
    }
    for (int i = 0; i < kAthletes; ++i) {
        Athlete a;
        a.lastName = QStringLiteral("Athlete%1").arg(i);
        a.firstName = QStringLiteral("First");
        d.athletes.append(a);
    }
    std::uniform_int_distribution<int> athletePick(0, kAthletes - 1);
    std::uniform_int_distribution<int> meetPick(0, kMeets - 1);
    std::uniform_int_distribution<int> eventPick(0, 7);
    std::uniform_real_distribution<double> time(25, 300);
    for (int i = 0; i < kResults; ++i) {
        const Meet& m = d.meets[meetPick(random)];
        SwimResult r;
        r.athleteID = d.athletes[athletePick(random)].id;
        r.meetID = m.id;
        r.eventID = m.events[size_t(eventPick(random))].id;
        r.distance = 100;
        r.time = time(random);
        // Two splits counted from the start: a time of 120 gives 60 and 120.
        r.splits = {r.time / 2, r.time};
        // Every twentieth result, 5,000 in all, is a relay. Its legs are drawn independently, so
        // they may repeat each other or the result's own athlete.
        if (i % 20 == 0) {
            r.isRelay = true;
            r.relayLegs = {d.athletes[athletePick(random)].id, d.athletes[athletePick(random)].id};
        }
        d.results.append(r);
    }
    for (int i = 0; i < kEntries; ++i) {
        const Meet& m = d.meets[meetPick(random)];
        MeetEntry e;
        e.meetID = m.id;
        e.eventID = m.events[size_t(eventPick(random))].id;
        e.athleteID = d.athletes[athletePick(random)].id;
        d.entries.append(e);
    }
    return d;
}

// What the store's edit does: a copy of the open database (its lists shared
// until written) merged in place.
void mergeTwoAthletesAmongHundredThousandResults(benchmark::State& state)
{
    const TeamDatabase db = club();
    const AthleteMergePlan plan{db.athletes.at(10).id, {db.athletes.at(10).id, db.athletes.at(20).id}, {}};
    const MergeClock clock = systemMergeClock();
    qsizetype lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Taken from the untouched database each time, so every iteration merges the same two
        // athletes from the same state. The copy shares its lists with db, and the first write to
        // each inside apply() pays for copying it, on the clock.
        TeamDatabase working = db;
        state.ResumeTiming();
        const MergeSummary summary = plan.apply(working, clock);
        lines = summary.counts.size();
        benchmark::DoNotOptimize(lines);
        state.PauseTiming();
        // Frees the merged lists while the clock is stopped; left to the end of the scope, that
        // would be timed.
        working = TeamDatabase();
        state.ResumeTiming();
    }
    state.counters["lines"] = double(lines);
}
BENCHMARK(mergeTwoAthletesAmongHundredThousandResults)->Unit(benchmark::kMillisecond);

// The merge's own work: the same merge on a database whose lists no one
// else shares, so no list is copied.
void mergeTwoAthletesUnshared(benchmark::State& state)
{
    const TeamDatabase db = club();
    const AthleteMergePlan plan{db.athletes.at(10).id, {db.athletes.at(10).id, db.athletes.at(20).id}, {}};
    const MergeClock clock = systemMergeClock();
    for (auto _ : state) {
        state.PauseTiming();
        TeamDatabase working = db;
        // The copying happens here, off the clock. A list that the merge writes to must be
        // detached here as well, or its copy counts as the merge's work.
        working.athletes.detach();
        working.results.detach();
        working.entries.detach();
        state.ResumeTiming();
        const MergeSummary summary = plan.apply(working, clock);
        benchmark::DoNotOptimize(summary.counts.size());
        state.PauseTiming();
        working = TeamDatabase();
        state.ResumeTiming();
    }
}
BENCHMARK(mergeTwoAthletesUnshared)->Unit(benchmark::kMillisecond);

// The floor under any edit that writes one result and one entry: the
// working copy's lists of results and entries stop sharing with the open
// database.
void detachResultsAndEntries(benchmark::State& state)
{
    const TeamDatabase db = club();
    for (auto _ : state) {
        state.PauseTiming();
        TeamDatabase working = db;
        state.ResumeTiming();
        // Non-const operator[] detaches the list, so writing this one field copies all 100,000
        // results; the next line does the same for 20,000 entries.
        working.results[0].place = 1;
        working.entries[0].heat = 1;
        benchmark::DoNotOptimize(&working.results.at(0));
        state.PauseTiming();
        working = TeamDatabase();
        state.ResumeTiming();
    }
}
BENCHMARK(detachResultsAndEntries)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Takes the library's own flags out of argv, so whatever the next check finds is unknown and
    // ends the run with 1 before any benchmark starts.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
