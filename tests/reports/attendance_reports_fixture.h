#pragma once

// The database the goldens of the attendance reports are made from: two
// teams stored out of code order ("B2" Bears, then "A1" Aces), athletes whose
// names sort differently with and without case ("anna" before "Baker"), an
// inactive athlete, a name with markup, and practice sessions of March 2024
// on both sides of the change to summer time (10 March): a day whose PM
// session is stored before its AM session, partial, tardy and absence codes,
// a token of no code, notes, and a session of a team that was removed. The
// database keeps the factory codes. Every id and time stamp is fixed.
// Committed as tests/fixtures/reports/attendancereports.rurozu; the golden
// test rewrites it when QVL_UPDATE_GOLDENS is set.

#include "model/team_database.h"

namespace qvl::test {

TeamDatabase makeAttendanceReportsDatabase();

// The first moment of the day, as the store keeps session dates.
QDateTime attendanceDay(int year, int month, int day);

namespace attendance {
inline constexpr int bears = 1;  // "B2"
inline constexpr int aces = 2;   // "A1"
inline constexpr int removedTeam = 9;
inline constexpr int ada = 10;   // Aces: Lane, Ada
inline constexpr int anna = 11;  // Aces: anna, Marie
inline constexpr int baker = 12; // Aces: Baker, Ben
inline constexpr int cole = 13;  // Aces, inactive: Cole, Max
inline constexpr int dean = 14;  // Aces: Dean, <b>&"x
inline constexpr int eve = 20;   // Bears: Evans, Eve
inline constexpr int finn = 21;  // Bears: Ford, Finn Q
} // namespace attendance

} // namespace qvl::test
