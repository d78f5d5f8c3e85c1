#pragma once

// The club database of the report goldens, grown with what the meet and entry
// reports print: sessions, divisions and fees on the events, cuts in all three
// courses with a fudge factor, heats and lanes, relays with custom times, a
// relay-only swimmer, a long-course meet with a mile and relays, and a second
// meet with entries so entries can be compared across meets. Every id and
// time stamp is fixed. Committed as tests/fixtures/reports/entryreports.rurozu;
// the golden test rewrites it when QVL_UPDATE_GOLDENS is set.

#include "model/team_database.h"

namespace qvl::test {

TeamDatabase makeEntryReportsDatabase();

namespace entryreports {
inline constexpr int longCourseMeet = 150; // "Spring Long Course Championships", 2/20/2027
} // namespace entryreports

} // namespace qvl::test
