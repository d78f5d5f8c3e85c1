#pragma once

// Simulating a dual or multi-team meet from the teams' best times: who swims
// each event for each team, the predicted finishing order, places and points.
// Reads the database; writes nothing.

#include "model/meet_event.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <vector>

namespace qvl {

class DatabaseIndex;
struct Meet;
struct TeamDatabase;

// One predicted swim of an athlete or a relay; identified by `id`.
struct PredictedSwim {
    QUuid id = QUuid::createUuid();
    // The athlete's display name, or for a relay the team code, " '", the
    // letter and "'".
    QString name;
    // "" when the team is unknown.
    QString teamCode;
    // The athlete's best time or the relay lineup's total, in seconds.
    double time = 0;
    // From 1; 0 when the swim does not place.
    qint64 place = 0;
    double points = 0;

    bool operator==(const PredictedSwim&) const = default;
};

// One event of the prediction, its swims in predicted finishing order.
struct PredictedEvent {
    QUuid id = QUuid::createUuid();
    MeetEvent event;
    std::vector<PredictedSwim> swims;

    bool operator==(const PredictedEvent&) const = default;
};

// One predicted event per non-diving entry event of the meet, in event order,
// also when no team has a swimmer in it. Each team fields its
// `swimmersPerTeam` fastest eligible swimmers (active, of the event's gender
// and age) by best time, or its `relaysPerTeam` best relays; all swims are
// ordered by time (equal times keep the order of `teamIDs`) and placed one
// after another. A team places at most `maxIndividualScorers` swimmers (0 or
// less: no limit) and `relaysPerTeam` relays; a swim over that limit keeps
// place 0 and pushes nobody down. Places score the points lists' values,
// places past a list's end 0. The limit is counted per team, so two teams
// that share a code (or have none) keep their own limits.
std::vector<PredictedEvent> predictMeet(const Meet& meet, const QList<QUuid>& teamIDs, qint64 swimmersPerTeam,
                                        const std::vector<double>& individualPoints,
                                        const std::vector<double>& relayPoints, qint64 maxIndividualScorers,
                                        qint64 relaysPerTeam, const TeamDatabase& database,
                                        const DatabaseIndex& index);

} // namespace qvl
