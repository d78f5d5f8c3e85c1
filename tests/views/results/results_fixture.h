/*
 * Builds model objects in memory for the tests: small helpers fill one athlete, event, entry or
 * swim, makeResultsFixture() links them by ID, and loadInto() puts a finished database into a
 * store. The fixture holds its teams, athletes, meet and events beside a database with copies of
 * them, so a later change to one side does not reach the other.
 */
#pragma once
// A small database for the Results page: two teams, a handful of athletes
// and a yards meet whose events are entry events (one of them already has
// its result twin), with entries of both teams and a few swims.

#include "model/team_database.h"
#include "store/database_store.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace qvl::test {

inline Athlete resultsAthlete(const char* last, const char* first, Gender gender, int birthYear, const Team& team)
{
    Athlete a;
    a.lastName = QString::fromUtf8(last);
    a.firstName = QString::fromUtf8(first);
    a.gender = gender;
    // The age reached during 2026, not the age at the meet: born in June 2011 gives 15, though the
    // athlete is 14 at the February meet.
    a.age = 2026 - birthYear;
    a.birthDate = QDateTime(QDate(birthYear, 6, 1), QTime(12, 0));
    a.teamID = team.id;
    return a;
}

inline MeetEvent resultsEvent(qint64 number, Gender gender, Stroke stroke, qint64 distance, bool relay = false,
                              EventKind kind = EventKind::entry)
{
    MeetEvent e;
    e.number = number;
    e.gender = gender;
    e.stroke = stroke;
    e.distance = distance;
    e.isRelay = relay;
    e.kind = kind;
    return e;
}

inline MeetEntry resultsEntry(const QUuid& meetID, const MeetEvent& event, const std::optional<QUuid>& athlete,
                              const std::optional<QUuid>& team = std::nullopt)
{
    MeetEntry e;
    e.meetID = meetID;
    e.eventID = event.id;
    e.athleteID = athlete;
    e.teamID = team;
    e.isRelay = event.isRelay;
    return e;
}

// Copies the event's number, gender, stroke and distance into the swim, so it still describes its
// event when a test removes the ID. Team, place, points and age keep their defaults.
inline SwimResult resultsSwim(const Meet& meet, const MeetEvent& event, const std::optional<QUuid>& athlete,
                              double time, Round round = Round::final)
{
    SwimResult r;
    r.meetID = meet.id;
    r.eventID = event.id;
    r.eventNumber = event.number;
    r.athleteID = athlete;
    r.gender = event.gender;
    r.stroke = event.stroke;
    r.distance = event.distance;
    r.isRelay = event.isRelay;
    r.round = round;
    r.course = meet.course();
    r.time = time;
    return r;
}

struct ResultsFixture {
    TeamDatabase db;
    Team abc;  // "ABC", age group
    Team rays; // "RAYS"
    QList<Athlete> girls; // ABC: Roe, Doe, Kim; RAYS: Alvarez
    QList<Athlete> boys;  // ABC: Lind, Tan
    Meet meet;
    // Entry events; boys100Result is the result twin of boys100Free.
    MeetEvent girls100Free, boys100Free, boys100Result, girlsFreeRelay, diving;
};

inline ResultsFixture makeResultsFixture()
{
    ResultsFixture f;
    f.abc.code = QStringLiteral("ABC");
    f.abc.name = QStringLiteral("Aqua Bay Club");
    f.rays.code = QStringLiteral("RAYS");
    f.rays.name = QStringLiteral("Riverside Rays");
    // Copies the teams, so code and name must be set before this line.
    f.db.teams = {f.abc, f.rays};
    f.girls = {resultsAthlete("Roe", "Ann", Gender::female, 2011, f.abc),
               resultsAthlete("Doe", "Jane", Gender::female, 2010, f.abc),
               resultsAthlete("Kim", "Mia", Gender::female, 2012, f.abc),
               resultsAthlete("Alvarez", "Sofia", Gender::female, 2011, f.rays)};
    f.boys = {resultsAthlete("Lind", "Erik", Gender::male, 2010, f.abc),
              resultsAthlete("Tan", "Ren", Gender::male, 2011, f.abc)};
    // Girls take indexes 0 to 3 and boys 4 and 5. Tests that edit the database by index depend on
    // this order.
    f.db.athletes = f.girls + f.boys;

    f.meet.name = QStringLiteral("Winter Championships");
    // Must precede the swim below, since resultsSwim() takes its course from the meet.
    f.meet.courseMode = MeetCourseMode{QStringLiteral("Y")};
    f.meet.startDate = QDateTime(QDate(2026, 2, 14), QTime(9, 0));
    f.meet.endDate = f.meet.startDate;
    f.girls100Free = resultsEvent(1, Gender::female, Stroke::free, 100);
    f.boys100Free = resultsEvent(2, Gender::male, Stroke::free, 100);
    f.boys100Result = resultsEvent(2, Gender::male, Stroke::free, 100, false, EventKind::result);
    f.girlsFreeRelay = resultsEvent(3, Gender::female, Stroke::free, 200, true);
    f.diving = resultsEvent(4, Gender::mixed, Stroke::diving, 1);
    f.diving.numDives = 6;
    // Must come before the meet is copied into the database. The result twin stands last, away
    // from its entry event, so list order cannot simply follow this order.
    f.meet.events = {f.girls100Free, f.boys100Free, f.girlsFreeRelay, f.diving, f.boys100Result};
    f.db.meets = {f.meet};

    f.db.entries = {resultsEntry(f.meet.id, f.girls100Free, f.girls[0].id),
                    resultsEntry(f.meet.id, f.girls100Free, f.girls[1].id),
                    resultsEntry(f.meet.id, f.girls100Free, f.girls[3].id, f.rays.id),
                    resultsEntry(f.meet.id, f.boys100Free, f.boys[0].id)};
    // The time is for the result twin, which leaves the entry events without swims of their own.
    f.db.results = {resultsSwim(f.meet, f.boys100Result, f.boys[0].id, 52.31)};
    return f;
}

// A store holding the database, with no undo step yet.
inline void loadInto(StoreFace& store, const TeamDatabase& db)
{
    // Replaces the whole content of the store. A refusal fails the test but does not stop it.
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& target) { target = db; }));
}

} // namespace qvl::test
