#pragma once
// A small diving database: a high-school team and a second club, divers of
// every kind the diving panes treat apart (certified, uncertified, a diver
// whose primary team is the other club, one entered who is no longer
// eligible, and the last names Smith and Smithson), a meet with diving events
// of 6 and 11 dives, 3 m and 7.5 m boards and the odd numbers of dives 0 and
// 2147483647, and an earlier meet where the same divers keyed their lists.

#include "model/team_database.h"

#include <QDateTime>

namespace qvl::test {

struct DivingFixture {
    TeamDatabase db;
    Team sharks; // "SHK", high school, the team being entered
    Team rays;   // "RAYS"
    Athlete smith;      // certified, Sharks
    Athlete smithson;   // not certified, Sharks
    Athlete ortiz;      // certified, Rays first, Sharks second
    Athlete inactive;   // Sharks, inactive, entered in the 6-dive event
    Athlete ray;        // Rays only
    Meet meet;
    Meet earlier;
    MeetEvent six, eleven, threeMeter, platform, noNumber, huge, swim;
    MeetEvent earlierSix; // in `earlier`
};

inline Athlete makeDiver(const char* last, const char* first, Gender gender, const Team& team, bool certified)
{
    Athlete a;
    a.lastName = QString::fromUtf8(last);
    a.firstName = QString::fromUtf8(first);
    a.gender = gender;
    a.birthDate = QDateTime(QDate(2010, 3, 1), QTime(12, 0));
    a.teamID = team.id;
    a.isDiveCertified = certified;
    return a;
}

inline MeetEvent makeDivingEvent(qint64 number, qint64 numDives, std::optional<qint64> board)
{
    MeetEvent e;
    e.number = number;
    e.gender = Gender::mixed;
    e.stroke = Stroke::diving;
    e.distance = 1;
    e.numDives = numDives;
    e.diveBoard = board;
    return e;
}

inline MeetEntry makeDiveEntry(const Meet& meet, const MeetEvent& event, const Athlete& athlete, QStringList dives,
                               std::optional<QUuid> team = std::nullopt)
{
    MeetEntry e;
    e.meetID = meet.id;
    e.eventID = event.id;
    e.athleteID = athlete.id;
    e.teamID = team ? team : athlete.teamID;
    e.relayLetter = QStringLiteral("A");
    e.diveList = std::move(dives);
    return e;
}

// A high-school eleven-dive list that meets its rules: five voluntaries, one
// per group, two in dives 1-5, two in 6-8 and one in 9-11; the optionals from
// every group; no dive number twice.
inline QStringList validNfhs11List()
{
    return {"101AV", "201AV", "103B", "203B", "303B", "301AV", "401AV", "403B", "5111AV", "5122D", "105B"};
}

inline DivingFixture makeDivingFixture()
{
    DivingFixture f;
    f.sharks.code = QStringLiteral("SHK");
    f.sharks.name = QStringLiteral("Shore High");
    f.sharks.teamType = TeamType::highSchool;
    f.rays.code = QStringLiteral("RAYS");
    f.rays.name = QStringLiteral("Riverside Rays");
    f.db.teams = {f.sharks, f.rays};

    f.smith = makeDiver("Smith", "Ann", Gender::female, f.sharks, true);
    f.smithson = makeDiver("Smithson", "Bea", Gender::female, f.sharks, false);
    f.ortiz = makeDiver("Ortiz", "Cal", Gender::male, f.rays, true);
    f.ortiz.team2ID = f.sharks.id;
    f.inactive = makeDiver("Quill", "Dee", Gender::female, f.sharks, true);
    f.inactive.isInactive = true;
    f.ray = makeDiver("Ray", "Eve", Gender::female, f.rays, true);
    f.db.athletes = {f.smith, f.smithson, f.ortiz, f.inactive, f.ray};

    f.meet.name = QStringLiteral("County Diving");
    f.meet.startDate = QDateTime(QDate(2026, 1, 10), QTime(9, 0));
    f.meet.endDate = f.meet.startDate;
    f.six = makeDivingEvent(1, 6, 1);
    f.eleven = makeDivingEvent(2, 11, 1);
    f.threeMeter = makeDivingEvent(3, 6, 3);
    f.platform = makeDivingEvent(4, 6, 7);
    f.noNumber = makeDivingEvent(5, 0, std::nullopt);
    f.huge = makeDivingEvent(6, 2147483647, 1);
    f.swim.number = 7;
    f.swim.gender = Gender::mixed;
    f.swim.stroke = Stroke::free;
    f.swim.distance = 100;
    f.meet.events = {f.six, f.eleven, f.threeMeter, f.platform, f.noNumber, f.huge, f.swim};

    f.earlier.name = QStringLiteral("Meet");
    f.earlier.startDate = QDateTime(QDate(2024, 2, 5), QTime(9, 0));
    f.earlier.endDate = f.earlier.startDate;
    f.earlierSix = makeDivingEvent(4, 6, 1);
    f.earlierSix.letter = QStringLiteral("A");
    f.earlier.events = {f.earlierSix};
    f.db.meets = {f.meet, f.earlier};

    f.db.entries = {
        makeDiveEntry(f.meet, f.six, f.inactive, {QStringLiteral("101A"), QString()}),
        makeDiveEntry(f.meet, f.six, f.ray, {}),
        makeDiveEntry(f.earlier, f.earlierSix, f.smith,
                      {QStringLiteral(" 101a "), QStringLiteral("201B"), QStringLiteral("301c"),
                       QStringLiteral("401B"), QStringLiteral("5132D"), QStringLiteral("103bv")}),
    };
    return f;
}

} // namespace qvl::test
