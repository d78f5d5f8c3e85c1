#pragma once

// The swims and entries of a copy kept whole (a team's, a meet's) put back
// only where they have somewhere to go: their meet is here, and the
// athlete of an individual one, the team of a relay. The others wait in
// the copy, so that no swim or entry here names a meet, athlete or team
// this computer does not hold.

#include "model/meet_entry.h"
#include "model/swim_result.h"
#include "model/team_database.h"

#include <QSet>
#include <QUuid>

#include <optional>

#include <vector>

namespace qvl {

struct WaitingRecords {
    std::vector<SwimResult> swims;
    std::vector<MeetEntry> entries;

    bool empty() const { return swims.empty() && entries.empty(); }
};

// The athletes and teams a database holds: whether the swimmer a swim or
// an entry names (its athlete, or a relay's team) is here.
class SwimmersHere {
public:
    explicit SwimmersHere(const TeamDatabase& db);
    bool holds(const SwimResult& swim) const { return holds(swim.isRelay, swim.athleteID, swim.teamID); }
    bool holds(const MeetEntry& entry) const { return holds(entry.isRelay, entry.athleteID, entry.teamID); }

private:
    bool holds(bool isRelay, const std::optional<QUuid>& athlete, const std::optional<QUuid>& team) const;
    QSet<QUuid> m_athletes;
    QSet<QUuid> m_teams;
};

// Adds each held swim and entry that is not here (by its ID) where it has
// somewhere to go; one here again meanwhile is left as it is. Answers those
// that must wait.
WaitingRecords placeHeldRecords(TeamDatabase& db, const std::vector<SwimResult>& swims,
                                const std::vector<MeetEntry>& entries);

// Takes out of the meet the swims and entries that name an athlete or a
// relay's team this computer does not hold, and answers them.
WaitingRecords takeRecordsWithoutTheirSwimmers(TeamDatabase& db, const QUuid& meetID);

} // namespace qvl
