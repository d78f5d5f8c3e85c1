#pragma once
// A small database for the entries grid: two teams, a short-course yards
// meet with a girls' 100 free that has a cut and a per-team limit, a boys'
// 50 free, a mixed 200 IM without cuts and two relays, and athletes of both
// teams with yards swims at an earlier meet.

#include "model/team_database.h"
#include "platform/user_defaults.h"
#include "common/test_store.h"

#include <QDateTime>

namespace qvl::test {

struct GridFixture {
    TeamDatabase db;
    Team abc;  // "ABC"
    Team rays; // "RAYS"
    Meet past;
    Meet meet;
    MeetEvent girls100, boys50, mixedIM, girlsRelay, boysRelay;
    Athlete ann, bea, cal, dee; // ABC: Lee Ann (F), Moss Bea (F), Ng Cal (M), Ortiz Dee (F, inactive)
    Athlete eve;                // RAYS: Park Eve (F), ABC as her second team
    Athlete fay;                // RAYS only: Quinn Fay (F)

    Meet& dbMeet() { return db.meets[1]; }
    void swim(const Athlete& a, Stroke stroke, qint64 distance, double time, Course course = Course::scy)
    {
        SwimResult r;
        r.meetID = past.id;
        r.athleteID = a.id;
        r.teamID = a.teamID;
        r.gender = a.gender;
        r.stroke = stroke;
        r.distance = distance;
        r.course = course;
        r.time = time;
        r.swimDate = past.startDate;
        db.results.append(r);
    }
    MeetEntry entry(const MeetEvent& event, const std::optional<QUuid>& athlete,
                    const std::optional<QUuid>& team = std::nullopt) const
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
};

inline Athlete gridAthlete(const char* last, const char* first, Gender gender, int age, const Team& team)
{
    Athlete a;
    a.lastName = QString::fromUtf8(last);
    a.firstName = QString::fromUtf8(first);
    a.gender = gender;
    a.age = age;
    a.birthDate = QDateTime(QDate(2026 - age, 1, 1), QTime(12, 0));
    a.teamID = team.id;
    return a;
}

inline MeetEvent gridEvent(qint64 number, Gender gender, Stroke stroke, qint64 distance, bool relay = false)
{
    MeetEvent e;
    e.number = number;
    e.gender = gender;
    e.stroke = stroke;
    e.distance = distance;
    e.isRelay = relay;
    return e;
}

inline GridFixture makeGridFixture()
{
    GridFixture f;
    f.abc.code = QStringLiteral("ABC");
    f.abc.name = QStringLiteral("Aqua Bay Club");
    f.rays.code = QStringLiteral("RAYS");
    f.rays.name = QStringLiteral("Riverside Rays");
    f.db.teams = {f.abc, f.rays};
    f.ann = gridAthlete("Lee", "Ann", Gender::female, 12, f.abc);
    f.bea = gridAthlete("Moss", "Bea", Gender::female, 13, f.abc);
    f.cal = gridAthlete("Ng", "Cal", Gender::male, 12, f.abc);
    f.dee = gridAthlete("Ortiz", "Dee", Gender::female, 12, f.abc);
    f.dee.isInactive = true;
    f.eve = gridAthlete("Park", "Eve", Gender::female, 12, f.rays);
    f.eve.team2ID = f.abc.id;
    f.fay = gridAthlete("Quinn", "Fay", Gender::female, 12, f.rays);
    f.db.athletes = {f.fay, f.eve, f.dee, f.cal, f.bea, f.ann};

    f.past.name = QStringLiteral("Fall Classic");
    f.past.startDate = QDateTime(QDate(2025, 11, 8), QTime(9, 0));
    f.past.endDate = f.past.startDate;
    f.meet.name = QStringLiteral("Spring Open");
    f.meet.courseMode = MeetCourseMode{QStringLiteral("Y")};
    f.meet.startDate = QDateTime(QDate(2026, 3, 14), QTime(9, 0));
    f.meet.endDate = QDateTime(QDate(2026, 3, 15), QTime(9, 0));
    f.girls100 = gridEvent(12, Gender::female, Stroke::free, 100);
    f.girls100.qualifying.fasterY = 70.0;
    f.girls100.maxEntriesPerTeam = 3;
    f.boys50 = gridEvent(13, Gender::male, Stroke::free, 50);
    f.mixedIM = gridEvent(14, Gender::mixed, Stroke::im, 200);
    f.girlsRelay = gridEvent(20, Gender::female, Stroke::free, 200, true);
    f.boysRelay = gridEvent(21, Gender::male, Stroke::im, 200, true);
    f.meet.events = {f.girls100, f.boys50, f.mixedIM, f.girlsRelay, f.boysRelay};
    f.db.meets = {f.past, f.meet};

    f.swim(f.ann, Stroke::free, 100, 65.32); // makes the 70.00 cut
    f.swim(f.bea, Stroke::free, 100, 72.10); // misses it
    f.swim(f.cal, Stroke::free, 50, 30.12);
    return f;
}

// A store holding the fixture's database.
inline void loadGrid(StoreFace& store, const TeamDatabase& db)
{
    (void)store.mutateWithoutUndo([&](TeamDatabase& d) { d = db; });
}

} // namespace qvl::test
