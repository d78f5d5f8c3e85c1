#pragma once

// Finding records of the database by id during one import. Imports only
// append athletes, so positions once found stay valid; the table is grown
// from where it stopped whenever an id is not yet in it.

#include "model/team_database.h"

#include <QHash>
#include <QUuid>

#include <optional>

namespace qvl {

class AthletePositions {
public:
    // The athlete with the id, or null. The pointer is valid until the list
    // changes.
    const Athlete* find(const TeamDatabase& db, const std::optional<QUuid>& id);
    // The same, to change (a shared record is copied for it).
    Athlete* findToChange(TeamDatabase& db, const std::optional<QUuid>& id);

private:
    // The athlete's position in the list, or -1.
    qsizetype position(const TeamDatabase& db, const std::optional<QUuid>& id);

    QHash<QUuid, qsizetype> positions_;
    qsizetype known_ = 0;
};

// The meet's position in `db.meets`, or -1. An import asks for its one
// meet for every swim and event: the position last found is tried first (on
// the calling thread), then the list from its end, where an import's new
// meet stands, so that a database of many meets costs an import nothing per
// swim.
qsizetype meetPosition(const TeamDatabase& db, const QUuid& id);
const Meet* findMeet(const TeamDatabase& db, const QUuid& id);

// The meet's events (none when the meet is gone), for reading a number.
const MeetEvent* findMeetEvent(const TeamDatabase& db, const QUuid& meetID, const std::optional<QUuid>& eventID);

} // namespace qvl
