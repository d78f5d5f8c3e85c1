#pragma once

// Moves attendance kept in the older per-day form (one `AttendanceRecord` per
// athlete and day in `TeamDatabase::attendance`) into practice sessions: one
// `AttendanceSessionEntry` per team and day, in the slot of the preferences'
// `attendanceDefaultSession` (PM when unset), with one `AttendanceMark` per
// athlete.
//
// A row belongs to its athlete's primary team, else to the first team of the
// database; a row with neither is left in place and not counted. Present rows
// get the present code's token, absent rows the absent code's (chosen from
// the database's visible codes, or the factory codes while it has none). A
// later row of the same athlete, team and day replaces the earlier mark. A
// session that already exists for the team, day and slot is filled rather
// than duplicated. Rows moved leave `attendance`. Never fails.

#include "model/team_database.h"

namespace qvl {

// Returns the number of rows moved.
qint64 migrateLegacyAttendanceRecords(TeamDatabase& db);

} // namespace qvl
