#pragma once

// Applying a LENEX results file, read into a `LenexMeet`, to the database:
// the meet is found or created, each result's team, event and athlete are
// found or created as the options allow, and every swim goes through the
// shared swim merge, so importing a file twice adds nothing the second time.
// Meet entries, lead-off swims, standards and records are never made.

#include "formats/lenex/lenex_meet.h"
#include "io/import_options.h"
#include "io/import_report.h"
#include "model/team_database.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace qvl {

// The report's kind is "Meet Results (Lenex)". Never throws; a swim whose
// athlete is not placed is dropped with adoption's exception line.
ImportReport importLenexResults(const LenexMeet& meet, const QString& fileName, TeamDatabase& db,
                                const ImportOptions& options);

// The same import of a meet the caller gives up: each swim of the file is
// released as soon as it is placed, so that the file's swims and the
// database they become are not held in full at once. `meet` is left empty.
ImportReport importLenexResults(LenexMeet&& meet, const QString& fileName, TeamDatabase& db,
                                const ImportOptions& options);

// "First Last" per leg, in leg order (a blank alone for a leg without names).
QStringList lenexLegNames(const std::vector<LenexLeg>& legs);

// The split list of a result: splits at distances that divide the race are
// placed in their slots (gaps hold 0) and the final time fills the last
// slot. When the distances cannot be trusted (a split with a time at a
// distance below 1 or beyond the race), when none is placed, or when the
// race would need more than 1,000 slots, the splits are taken in their
// order instead.
std::vector<double> lenexResultSplits(const LenexResult& result);

} // namespace qvl
