#pragma once
// Where the entries pages send a report to be shown: the report window
// lives above the pages' models, so the code that has it sets the opener at
// start-up. While none is set, printing does nothing. Main thread only.

#include "model/team_database.h"
#include "reports/output/html_report.h"

#include <functional>

namespace qvl {

// Opens a built report in a window of its own, with the database for its
// name and preferences.
using EntriesReportOpener = std::function<void(const HTMLReport&, const TeamDatabase&)>;
void setEntriesReportOpener(EntriesReportOpener opener);
const EntriesReportOpener& entriesReportOpener();

} // namespace qvl
