#pragma once

// Builders of small databases for the repair-pass tests: meets with relay
// events, relay results with lineups, individual and leg swims, relay entries.

#include "model/team_database.h"

#include <QUuid>

#include <initializer_list>
#include <optional>
#include <vector>

namespace qvl::test::repair {

// A fixed, readable id: "00000000-0000-0000-0000-0000000000nn".
inline QUuid fixedID(int n)
{
    return QUuid(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

inline RelayLegs legs(std::initializer_list<std::optional<QUuid>> slots)
{
    return RelayLegs(slots);
}

inline MeetEvent relayEvent(qint64 number, Stroke stroke = Stroke::free, qint64 distance = 200)
{
    MeetEvent e;
    e.number = number;
    e.isRelay = true;
    e.stroke = stroke;
    e.distance = distance;
    e.gender = Gender::female;
    return e;
}

inline MeetEvent individualEvent(qint64 number, Stroke stroke = Stroke::free, qint64 distance = 100)
{
    MeetEvent e;
    e.number = number;
    e.stroke = stroke;
    e.distance = distance;
    return e;
}

// Every field at the value an untouched event row holds.
inline MeetEvent blankEvent()
{
    MeetEvent e;
    e.number = 0;
    e.letter.clear();
    e.isRelay = false;
    e.stroke = Stroke::free;
    e.distance = 0;
    e.numDives = 0;
    e.diveBoard.reset();
    return e;
}

inline Meet meetWith(std::vector<MeetEvent> events)
{
    Meet m;
    m.events = std::move(events);
    return m;
}

// A relay result of `event` in `meet`, team `team`, letter "A".
inline SwimResult relayResult(const Meet& meet, const MeetEvent& event, std::optional<QUuid> team, RelayLegs lineup,
                              Round round = Round::final)
{
    SwimResult r;
    r.meetID = meet.id;
    r.eventID = event.id;
    r.eventNumber = event.number;
    r.isRelay = true;
    r.relayLetter = QStringLiteral("A");
    r.relayLegs = std::move(lineup);
    r.gender = event.gender;
    r.stroke = event.stroke;
    r.distance = event.distance;
    r.round = round;
    r.teamID = team;
    return r;
}

// An individual swim of `athlete` filed under `event`.
inline SwimResult swimUnder(const Meet& meet, const MeetEvent& event, std::optional<QUuid> athlete,
                            std::optional<QUuid> team, double time, Round round = Round::final)
{
    SwimResult r;
    r.meetID = meet.id;
    r.eventID = event.id;
    r.eventNumber = event.number;
    r.athleteID = athlete;
    r.teamID = team;
    r.gender = event.gender;
    r.stroke = event.stroke;
    r.distance = event.distance;
    r.round = round;
    r.time = time;
    return r;
}

// A leg swim (no event) of stroke IM.
inline SwimResult medleyLegSwim(const Meet& meet, QUuid athlete, qint64 distance, LegType legType,
                                Round round = Round::final)
{
    SwimResult r;
    r.meetID = meet.id;
    r.athleteID = athlete;
    r.stroke = Stroke::im;
    r.distance = distance;
    r.legType = legType;
    r.round = round;
    r.time = 30;
    return r;
}

inline MeetEntry relayEntry(const Meet& meet, const MeetEvent& event, std::optional<QUuid> team, RelayLegs lineup = {})
{
    MeetEntry e;
    e.meetID = meet.id;
    e.eventID = event.id;
    e.teamID = team;
    e.isRelay = true;
    e.relayLetter = QStringLiteral("A");
    e.relayLegs = std::move(lineup);
    return e;
}

} // namespace qvl::test::repair
