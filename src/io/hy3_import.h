#pragma once

// Applying a parsed HY3 meet file to the database: results (and best-times
// files, which are read as results), entries, or only the roster, with each
// team's relays and the lead-off swims their splits reveal.

#include "formats/hytek/hy3_file.h"
#include "io/import_options.h"
#include "io/import_report.h"
#include "model/team_database.h"

#include <QString>

#include <vector>

namespace qvl {

// Some athlete of the list has an entry with a seed time above 0 or an event
// number of 1 or more.
bool hasSeededEntries(const std::vector<HY3Athlete>& athletes);

// Each entry's event number, in order.
std::vector<qint64> eventNumbers(const std::vector<HY3Entry>& entries);

// The relay's legs placed at their orders (1 to 8; a later leg of one order
// replaces an earlier one), the list as long as the highest order given.
// Slots whose leg names no athlete of the table stay empty. A writer keeps
// slot numbers, so a missing third leg must not move the fourth swimmer up.
RelayLegs hy3RelayLegSlots(const std::vector<HY3RelayLeg>& legs, const QHash<qint64, QUuid>& athleteByNumber);

// Never fails: problems become lines of the report's exceptions. The
// database is changed in place; the caller makes the whole call one edit.
ImportReport importHY3File(const HY3File& file, const QString& fileName, TeamDatabase& db,
                           const ImportOptions& options);

} // namespace qvl
