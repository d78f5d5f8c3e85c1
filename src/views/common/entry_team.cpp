/*
 * Resolves an entry's team in order of preference; a null UUID on the entry counts as unset and
 * falls through.
 */
#include "views/common/entry_team.h"

#include "model/database_index.h"

namespace qvl {

std::optional<QUuid> entryTeamID(const MeetEntry& entry, const DatabaseIndex& index)
{
    if (entry.teamID && !entry.teamID->isNull())
        return entry.teamID;
    if (const Athlete* athlete = index.athlete(entry.athleteID); athlete && athlete->teamID)
        return athlete->teamID;
    return std::nullopt;
}

} // namespace qvl
