#pragma once

// The reports that hold swims against a yardstick: the cuts of a standard
// set each athlete has made (with the next cut and the near misses), the
// swims of one meet that made a cut, every swim of a meet against its seed,
// and each athlete's best time per event against the previous best and the
// standards. Each builder has the catalog's builder signature.

#include "reports/context/report_context.h"
#include "reports/output/html_report.h"

namespace qvl {

HTMLReport cutsAchievedReport(const ReportContext& context);
HTMLReport standardsAtMeetReport(const ReportContext& context);
HTMLReport seedVsSwumReport(const ReportContext& context);
HTMLReport bestTimesAthleteReport(const ReportContext& context);

} // namespace qvl
