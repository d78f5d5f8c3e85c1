#pragma once

// The database the goldens of the standards, seed and roster reports are
// made from: two teams with coaches, athletes with contacts, groups of both
// cases, birthdays around 5 March 2025 (and a 29 February one), a mixed and
// an inactive athlete; a long-course meet, a yards meet, a yards meet with
// prelims, finals, seeds, entries, a relay with its lead-off and later leg,
// an exhibition swim and a DQ; an upcoming meet with entries; and a standard
// set of four designators with holes in its cut lists. Every id and time
// stamp is fixed. Committed as tests/fixtures/reports/rosterreports.rurozu;
// the golden test rewrites it when QVL_UPDATE_GOLDENS is set.

#include "model/team_database.h"

#include <QDateTime>

namespace qvl::test {

TeamDatabase makeRosterReportsDatabase();

// The moment the goldens take as now: noon of 5 March 2025.
QDateTime rosterReportsNow();

namespace roster {
inline constexpr int lions = 1;
inline constexpr int orcas = 2;
inline constexpr int summerMeet = 100; // long course, 7/15/2024
inline constexpr int winterMeet = 101; // yards, 1/10/2025
inline constexpr int springMeet = 102; // yards, prelims and finals, 3/1/2025-3/2/2025
inline constexpr int futureMeet = 103; // short-course metres, 4/12/2025
inline constexpr int standardSet = 500;
} // namespace roster

} // namespace qvl::test
