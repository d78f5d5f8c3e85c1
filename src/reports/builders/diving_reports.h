#pragma once

// The diving reports: one printable dive sheet per entered diver and diving
// event of a meet, a meet's diving results with each dive's score, and the
// dive table for the database's board. Each builder has the catalog's
// builder signature.

#include "model/swim_result.h"
#include "reports/context/report_context.h"
#include "reports/output/html_report.h"

#include <QList>

#include <vector>

namespace qvl {

HTMLReport diveSheetsReport(const ReportContext& context);
HTMLReport divingResultsReport(const ReportContext& context);
HTMLReport diveCatalogReport(const ReportContext& context);

// Placed results first by place; equal places and unplaced results among
// themselves by sheet total, highest first. Stable.
void sortDivingResults(QList<SwimResult>& results);
// A diving, non-relay result of the chosen team: its own team, or, failing
// that, its athlete's primary team.
bool isReportedDivingResult(const SwimResult& result, const ReportContext& context);
// The cell of dive `index` (from 0) of a sheet: code and DD over the dive's
// score ("F" for a failed dive); empty past the sheet's end.
ReportCell diveScoreCell(qsizetype index, const std::vector<DiveScore>& sheet);
// Appends the tables of one group of diving results, round by round.
void addDivingResultsGroup(HTMLReport& report, const QList<SwimResult>& results, const ReportContext& context);

} // namespace qvl
