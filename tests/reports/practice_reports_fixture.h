#pragma once

// The database the goldens of the practice reports are made from: two teams,
// a practice group of the Lions, practice calendar entries of all four
// sources in late February, March (on both sides of the change to summer
// time on 8 March 2026) and April 2026 (two practices of one day written
// at the same moment, a team that was deleted, an entry of no team, leave
// times, notes, markup and a unit separator in the texts, a practice counted
// by its generated total) and a built season plan whose days hold a meet,
// grouped practices, single practices, a day off and a day without a
// practice. Every id and time stamp is fixed. Committed as
// tests/fixtures/reports/practicereports.rurozu; the golden test rewrites it
// when QVL_UPDATE_GOLDENS is set.

#include "model/team_database.h"

namespace qvl::test {

TeamDatabase makePracticeReportsDatabase();

namespace practice {
inline constexpr int lions = 1;
inline constexpr int otters = 2;
inline constexpr int deletedTeam = 9;
inline constexpr int seniorGroup = 10;
inline constexpr int plan = 300;
} // namespace practice

} // namespace qvl::test
