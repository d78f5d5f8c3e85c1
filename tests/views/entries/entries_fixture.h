/*
 * Builds the test data in memory, going from teams to athletes, events and meets, then swims and
 * entries, because later steps copy ids from values made earlier. Tests refer to entries, athletes
 * and meets by list position and expect exact row counts, so inserting or adding an item here
 * affects them. The small makers are also called by tests that add data of their own.
 */
#pragma once
// A realistic small database for the Entries page: two teams, a dozen
// athletes with swims at an earlier long-course meet, and a short-course
// meet with an event of every kind (individual, relay, medley relay, diving,
// a result event) and entries of both teams.

#include "model/team_database.h"

#include <QDateTime>

namespace qvl::test {

// The named members are copies of what db holds, tied to it by id alone. A test that changes
// db.meets[1] has to copy it to meet again, and a change to girls100Free doesn't reach the events
// of either meet value.
struct EntriesFixture {
    TeamDatabase db;
    Team abc;  // "ABC", Aqua Bay Club
    Team rays; // "RAYS", Riverside Rays
    Meet past; // long course, with results
    Meet meet; // the meet being entered
    QList<Athlete> athletes;
    // Events of `meet` by number.
    MeetEvent girls100Free, boys100Free, girls200IM, boys50Back, girlsFreeRelay, boysMedleyRelay, diving;
};

inline Athlete makeAthlete(const char* last, const char* first, Gender gender, int age, const Team& team)
{
    Athlete a;
    a.lastName = QString::fromUtf8(last);
    a.firstName = QString::fromUtf8(first);
    a.gender = gender;
    a.age = age;
    // Noon on 1 March: age 15 gives 2011. The age is stored separately, so changing one later
    // doesn't move the other.
    a.birthDate = QDateTime(QDate(2026 - age, 3, 1), QTime(12, 0));
    a.teamID = team.id;
    return a;
}

// Kind, letter, cuts and diving details stay at their defaults; callers that need them set them
// afterwards.
inline MeetEvent makeEvent(qint64 number, Gender gender, Stroke stroke, qint64 distance, bool relay = false)
{
    MeetEvent e;
    e.number = number;
    e.gender = gender;
    e.stroke = stroke;
    e.distance = distance;
    e.isRelay = relay;
    return e;
}

// Without a team argument teamID stays empty and the team has to come from the athlete. A relay
// passes no athlete, so it must name its team.
inline MeetEntry makeEntry(const Meet& meet, const MeetEvent& event, const std::optional<QUuid>& athlete,
                           const std::optional<QUuid>& team = std::nullopt)
{
    MeetEntry e;
    e.meetID = meet.id;
    e.eventID = event.id;
    e.athleteID = athlete;
    e.teamID = team;
    e.isRelay = event.isRelay;
    e.relayLetter = QStringLiteral("A");
    return e;
}

inline EntriesFixture makeEntriesFixture()
{
    EntriesFixture f;
    f.abc.code = QStringLiteral("ABC");
    f.abc.name = QStringLiteral("Aqua Bay Club");
    f.rays.code = QStringLiteral("RAYS");
    f.rays.name = QStringLiteral("Riverside Rays");
    f.db.teams = {f.rays, f.abc};

    // Indices 0 to 6 belong to ABC and 7 to 11 to RAYS; the swims and entries below and the tests
    // pick athletes by these positions.
    f.athletes = {
        makeAthlete("Roe", "Ann", Gender::female, 15, f.abc),       makeAthlete("Doe", "Jane", Gender::female, 16, f.abc),
        makeAthlete("Nakamura", "Hana", Gender::female, 14, f.abc), makeAthlete("Okafor", "Ada", Gender::female, 15, f.abc),
        makeAthlete("Lindqvist", "Erik", Gender::male, 16, f.abc),  makeAthlete("Tanaka", "Ren", Gender::male, 15, f.abc),
        makeAthlete("Moreau", "Luc", Gender::male, 17, f.abc),      makeAthlete("Alvarez", "Sofia", Gender::female, 16, f.rays),
        makeAthlete("Brennan", "Kate", Gender::female, 15, f.rays), makeAthlete("Chen", "Wei", Gender::male, 16, f.rays),
        makeAthlete("Dubois", "Marc", Gender::male, 17, f.rays),    makeAthlete("Eriksen", "Liv", Gender::female, 14, f.rays),
    };
    f.db.athletes = f.athletes;

    f.past.name = QStringLiteral("Fall Classic");
    f.past.courseMode = MeetCourseMode{QStringLiteral("L")};
    f.past.startDate = QDateTime(QDate(2025, 11, 8), QTime(9, 0));
    f.past.endDate = f.past.startDate;

    f.meet.name = QStringLiteral("Winter Championships");
    f.meet.courseMode = MeetCourseMode{QStringLiteral("Y")};
    f.meet.startDate = QDateTime(QDate(2026, 2, 14), QTime(9, 0));
    f.meet.endDate = QDateTime(QDate(2026, 2, 15), QTime(9, 0));
    f.girls100Free = makeEvent(1, Gender::female, Stroke::free, 100);
    // Must be set before the event is copied into f.meet.events, or the meet would hold an event
    // without the cut.
    f.girls100Free.qualifying.fasterY = 58.0;
    f.boys100Free = makeEvent(2, Gender::male, Stroke::free, 100);
    f.girls200IM = makeEvent(3, Gender::female, Stroke::im, 200);
    f.boys50Back = makeEvent(4, Gender::male, Stroke::back, 50);
    f.girlsFreeRelay = makeEvent(5, Gender::female, Stroke::free, 200, true);
    f.boysMedleyRelay = makeEvent(6, Gender::male, Stroke::im, 200, true);
    f.diving = makeEvent(7, Gender::mixed, Stroke::diving, 1);
    f.diving.numDives = 6;
    f.diving.diveBoard = 1;
    // Same number and swim as girls100Free but another kind, so a search by number alone would
    // find two events.
    MeetEvent results = makeEvent(1, Gender::female, Stroke::free, 100);
    results.kind = EventKind::result;
    f.meet.events = {f.girls100Free, f.boys100Free,     f.girls200IM, f.boys50Back,
                     f.girlsFreeRelay, f.boysMedleyRelay, f.diving,     results};
    f.db.meets = {f.past, f.meet};

    // Long-course swims at the earlier meet, converted for the yards meet.
    const auto swim = [&](int athlete, Stroke stroke, qint64 distance, double time) {
        // Takes an index into f.athletes and copies team and gender from there, so a swim can't
        // disagree with its athlete.
        SwimResult r;
        r.meetID = f.past.id;
        r.athleteID = f.athletes[athlete].id;
        r.teamID = f.athletes[athlete].teamID;
        r.gender = f.athletes[athlete].gender;
        r.stroke = stroke;
        r.distance = distance;
        r.course = Course::lcm;
        r.time = time;
        r.swimDate = f.past.startDate;
        f.db.results.append(r);
    };
    // Tanaka, index 5, gets no swim, and the seed test relies on that for an entry that comes out
    // as NT.
    swim(0, Stroke::free, 100, 62.41);
    swim(1, Stroke::free, 100, 64.9);
    swim(2, Stroke::im, 200, 151.3);
    swim(4, Stroke::free, 100, 55.2);
    swim(7, Stroke::free, 100, 61.05);
    swim(9, Stroke::back, 50, 29.8);

    const Meet& m = f.meet;
    QList<MeetEntry> entries;
    // The tests use positions 0 to 5: Roe, Doe, Okafor, Nakamura, Lindqvist, Tanaka. The finished
    // list has 12 entries, 8 for ABC and 4 for RAYS.
    entries << makeEntry(m, f.girls100Free, f.athletes[0].id);
    MeetEntry custom = makeEntry(m, f.girls100Free, f.athletes[1].id);
    custom.customTime = 59.87;
    custom.heat = 2;
    custom.lane = 4;
    entries << custom;
    MeetEntry scratched = makeEntry(m, f.girls100Free, f.athletes[3].id);
    scratched.isScratched = true;
    entries << scratched;
    entries << makeEntry(m, f.girls200IM, f.athletes[2].id);
    MeetEntry exhibition = makeEntry(m, f.boys100Free, f.athletes[4].id);
    exhibition.isExhibition = true;
    exhibition.isBonus = true;
    entries << exhibition << makeEntry(m, f.boys50Back, f.athletes[5].id);
    entries << makeEntry(m, f.girls100Free, f.athletes[7].id) << makeEntry(m, f.girls100Free, f.athletes[8].id);
    // Names its team directly, unlike the other individual entries; here it equals Chen's primary
    // team.
    entries << makeEntry(m, f.boys50Back, f.athletes[9].id, f.rays.id);
    MeetEntry relay = makeEntry(m, f.girlsFreeRelay, std::nullopt, f.abc.id);
    relay.relayLegs = {f.athletes[0].id, f.athletes[1].id, f.athletes[2].id, f.athletes[3].id};
    relay.customTime = 109.5;
    entries << relay;
    MeetEntry medley = makeEntry(m, f.boysMedleyRelay, std::nullopt, f.abc.id);
    // An unfilled leg keeps its slot as an empty value, so Moreau stays fourth.
    medley.relayLegs = {f.athletes[4].id, f.athletes[5].id, std::nullopt, f.athletes[6].id};
    entries << medley;
    MeetEntry diver = makeEntry(m, f.diving, f.athletes[11].id);
    entries << diver;
    f.db.entries = entries;
    return f;
}

} // namespace qvl::test
