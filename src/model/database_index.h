#pragma once

// Read-only lookup tables over one database value: records by id, and results
// and entries grouped by athlete or meet, each group in database order. A
// changed database gets a new index.

#include "model/athlete.h"
#include "model/meet.h"
#include "model/meet_entry.h"
#include "model/swim_result.h"
#include "model/team.h"

#include <QHash>
#include <QList>
#include <QUuid>

#include <optional>

namespace qvl {

struct TeamDatabase;

class DatabaseIndex {
public:
    DatabaseIndex() = default;
    explicit DatabaseIndex(const TeamDatabase& database);

    QHash<QUuid, Athlete> athletes;
    QHash<QUuid, Team> teams;
    QHash<QUuid, Meet> meets;
    QHash<QUuid, QList<SwimResult>> resultsByAthlete;
    QHash<QUuid, QList<SwimResult>> resultsByMeet;
    QHash<QUuid, QList<MeetEntry>> entriesByMeet;
    QHash<QUuid, MeetEvent> events;

    const Athlete* athlete(const std::optional<QUuid>& id) const;
    const Team* team(const std::optional<QUuid>& id) const;
    const Meet* meet(const std::optional<QUuid>& id) const;
    // The athlete's display name, or an em dash.
    QString athleteName(const std::optional<QUuid>& id) const;
    // The team's code, or "".
    QString teamCode(const std::optional<QUuid>& id) const;
};

// True when `teamID` is none or is one of the athlete's three teams.
bool isOnTeam(const Athlete& athlete, const std::optional<QUuid>& teamID);

} // namespace qvl
