#pragma once

// The club database of the report goldens with what the performance reports
// need besides: a spring yards meet with improvements and stored points, a
// five-column standard set with age bands, slower cuts and relays, a yards
// record set with a tie, an empty record, relay and lead-off rows and a dive
// record, and more goal times. Committed as
// tests/fixtures/reports/perfreports.rurozu; the golden test rewrites it when
// QVL_UPDATE_GOLDENS is set.

#include "model/team_database.h"

namespace qvl::test {

TeamDatabase makePerfReportDatabase();

namespace perf {
inline constexpr int springMeet = 105; // yards, 4/13/2024
} // namespace perf

} // namespace qvl::test
