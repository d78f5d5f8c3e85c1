#pragma once

// The lead-off swim a relay's splits reveal, made alike for every results
// file that carries relay splits: the first leg's swimmer swam a quarter of
// the relay's distance (the backstroke leg of a medley), in the cumulative
// split at that distance.

#include "io/import_lookup.h"
#include "io/import_options.h"
#include "io/import_report.h"
#include "io/swim_import.h"
#include "model/team_database.h"

#include <optional>

namespace qvl {

// The lead-off swim of `relay`, filed under `eventNumber` (the file's number
// of the relay's race), or none: only a relay that swam clean, names its
// first leg and holds a split at a quarter of its distance has one.
// `leader` is that first leg's athlete when the database holds it; it gives
// the swim its sex and its age at `meet`.
std::optional<SwimResult> leadOffFromRelaySplits(const SwimResult& relay, qint64 eventNumber, const Athlete* leader,
                                                 const Meet& meet);

// Adds the relay's lead-off swim when `createLeadOffResults` is on, counted
// in `resultsAdded`. A lead-off already stored is found again, never added
// twice, whatever the import's duplicate setting.
// `carried` as for the relay's own line.
void importRelayLeadOff(const SwimResult& relay, qint64 eventNumber, const Meet& meet, TeamDatabase& db,
                        const ImportOptions& options, ImportReport& report, SwimImportIndex& swims,
                        AthletePositions& athletes, const ImportedSwimFields& carried = {});

} // namespace qvl
