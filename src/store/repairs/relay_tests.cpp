/*
 * Two read-only tests for relay repairs: whether a swim and a stored relay result can belong
 * together by team, and whether a lineup names anyone.
 */
#include "store/repairs/relay_tests.h"

#include "model/team_database.h"

#include <algorithm>

namespace qvl {

bool teamsCompatible(qsizetype relayIndex, const SwimResult& result, const TeamDatabase& database)
{
    // A swim without a team matches any result; the results are not read.
    if (!result.teamID)
        return true;
    // A position outside the list has to be refused before `at` reads it.
    if (relayIndex < 0 || relayIndex >= database.results.size())
        return false;
    const SwimResult& relay = database.results.at(relayIndex);
    if (!relay.teamID)
        return true;
    return *result.teamID == *relay.teamID;
}

bool hasLegAthletes(const SwimResult& result)
{
    const auto end = result.relayLegs.begin() + std::min<std::size_t>(4, result.relayLegs.size());
    return std::any_of(result.relayLegs.begin(), end, [](const std::optional<QUuid>& slot) { return slot.has_value(); });
}

} // namespace qvl
