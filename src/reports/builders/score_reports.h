#pragma once

// The reports of one meet's rules: its team scores and running score (laid
// out from what the scoring engine computes from stored points), the bonus
// entry check, and how the meet treats ages. Each builder has the catalog's
// builder signature.

#include "reports/context/report_context.h"
#include "reports/output/html_report.h"

namespace qvl {

HTMLReport teamScoresReport(const ReportContext& context);
HTMLReport runningScoreReport(const ReportContext& context);
HTMLReport bonusCheckReport(const ReportContext& context);
HTMLReport meetAgeGroupsReport(const ReportContext& context);


} // namespace qvl
