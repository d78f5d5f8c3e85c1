/*
 * Keeps one shared set of print hooks and picks the builder for a requested report. The printer
 * made at the end joins the two: each call builds the report, then passes it on with the request's
 * database.
 */
#include "views/scoring/score_report_printing.h"

#include "reports/builders/score_reports.h"

#include <utility>

namespace qvl {

namespace {

// A function-local static exists from its first use, whatever order other statics are set up in.
ScoreReportHooks& hooks()
{
    static ScoreReportHooks value;
    return value;
}

} // namespace

const ScoreReportHooks& scoreReportHooks()
{
    return hooks();
}

void setScoreReportHooks(ScoreReportHooks value)
{
    hooks() = std::move(value);
}

HTMLReport buildScoreReport(const ScorePrintRequest& request)
{
    switch (request.report) {
    case ScoreReport::runningScore: return runningScoreReport(request.context);
    case ScoreReport::teamScores: break;
    }
    return teamScoresReport(request.context);
}

ScoreReportHooks scoreReportPrinter(std::function<void(const HTMLReport&, const TeamDatabase&)> open)
{
    return {[open = std::move(open)](const ScorePrintRequest& request) {
        open(buildScoreReport(request), request.context.db);
    }};
}

} // namespace qvl
