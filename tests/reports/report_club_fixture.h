#pragma once

// The club database the report goldens are made from: two teams (a college
// team "LION" and a team without a code), about thirty athletes (inactive,
// mixed, without birth date, names with "&", "<", markup and accents), a
// yards meet with prelims, finals, relays, diving, DQs and lead-offs, a
// long-course and a short-course-metres meet, a future meet whose entries
// carry every flag, standards, records, goals, legacy attendance, journal and
// import log. Every id and time stamp is fixed, so the written file is the
// same on every run. Committed as tests/fixtures/reports/club.rurozu; the
// fixture test rewrites it when QVL_UPDATE_GOLDENS is set.

#include "model/team_database.h"

#include <QDateTime>
#include <QUuid>

namespace qvl::test {

// 00000000-0000-4000-8000-<n as 12 digits>.
QUuid fixtureId(int n);
// Noon of the day in the local zone, as dates read from text are.
QDateTime fixtureDay(int year, int month, int day);

TeamDatabase makeReportClubDatabase();

// Fixed ids of the records tests name.
namespace club {
inline constexpr int lions = 1;
inline constexpr int otters = 2;
inline constexpr int winterMeet = 100; // yards, prelims and finals, 3/7/2024-3/9/2024
inline constexpr int summerMeet = 101; // long course, 6/1/2024
inline constexpr int fallMeet = 102;   // short-course metres, 3/5/2024-3/8/2024
inline constexpr int futureMeet = 103; // entries with every flag, 1/15/2027
} // namespace club

} // namespace qvl::test
