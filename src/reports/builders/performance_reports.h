#pragma once

// The performance reports: ranked best times (per athlete, per event, as a
// grid and through a season), improvement at a meet, high point and power
// points, the predicted meet, goal times, a time-standard set, a record set
// and the swims that beat it. Each builder has the catalog's builder
// signature, reads the database through the context and changes nothing.

#include "reports/context/report_context.h"
#include "reports/output/html_report.h"

#include <vector>

namespace qvl {

HTMLReport topTimesNameReport(const ReportContext& context);
HTMLReport topTimesEventReport(const ReportContext& context);
HTMLReport topTimesSheetReport(const ReportContext& context);
HTMLReport seasonSheetReport(const ReportContext& context);
HTMLReport improvementReport(const ReportContext& context);
HTMLReport highPointReport(const ReportContext& context);
HTMLReport powerPointsReport(const ReportContext& context);
HTMLReport predictReport(const ReportContext& context);
HTMLReport goalsReport(const ReportContext& context);
HTMLReport standardsReport(const ReportContext& context);
HTMLReport recordsReport(const ReportContext& context);
HTMLReport recordMatchReport(const ReportContext& context);

// The six cells of one relay row of Top Times by Event: the position (from
// 0) plus one, team code and quoted letter, time without course letter,
// swimmers, meet name and the swim's date (else its meet's start).
std::vector<ReportCell> topTimesRelayRow(qsizetype position, const SwimResult& result, const ReportContext& context);

} // namespace qvl
