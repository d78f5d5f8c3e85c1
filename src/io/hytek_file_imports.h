#pragma once

// Import adapters for two Hy-Tek files that carry no athletes: meet-events
// files (EV3 and HYV) and time-standards files (STD). Both change only the
// database they are handed and report no exceptions.

#include "formats/hytek/ev3_meet.h"
#include "io/import_options.h"
#include "io/import_report.h"
#include "model/team_database.h"

#include <QString>

namespace qvl {

// Puts the file's meet, entry limits, sessions and events into the target
// meet, a meet of the same name on the file's start day, or a new meet. An
// event whose number and letter an entry event of the meet already has is
// counted as a duplicate and not added; the meet's events are then put in
// number order. Of the options only `targetMeetID` is read.
ImportReport importEV3Events(const EV3Meet& file, const QString& fileName, TeamDatabase& db,
                             const ImportOptions& options);

// Adds the set, or replaces the set of the same name (ignoring case) in its
// place. A replaced set keeps its id, so that what names it (bonus rules,
// filters) still finds it.
ImportReport importHytekStandards(const TimeStandardSet& set, const QString& fileName, TeamDatabase& db);

} // namespace qvl
