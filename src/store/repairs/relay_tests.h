#pragma once

// Small relay checks shared by the load-time relay repairs and the team
// manager import. The typed leg names those repairs read are the model's
// (model/relay_leg_names.h, included for them).

#include "model/relay_leg_names.h"
#include "model/swim_result.h"

namespace qvl {

struct TeamDatabase;

// Whether `result` may belong to the relay result stored at `relayIndex` in
// `database.results` as far as teams go: true when either of the two has no
// team, or both name the same team; false when both name different teams.
// A swim without a team is true whatever the position (the results are not
// read); for a swim with a team, a position outside `results` names no relay
// and gives false.
bool teamsCompatible(qsizetype relayIndex, const SwimResult& result, const TeamDatabase& database);

// Whether any of the first four lineup slots of `result` (all of them when
// there are fewer) names an athlete. An empty lineup gives false.
bool hasLegAthletes(const SwimResult& result);

} // namespace qvl
