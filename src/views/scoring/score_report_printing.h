#pragma once

// How the Scoring page prints: it makes a print request (the report
// context it fixes for its two reports, and which report) and hands it to
// the printer hook. The builders of the two score reports and the report
// window live elsewhere; the code that has them sets the hook at start-up,
// and each request then opens a new report window. While no hook is set the
// page leaves both print buttons out.

#include "reports/context/report_context.h"
#include "reports/output/html_report.h"

#include <functional>

namespace qvl {

// The two reports the page prints.
enum class ScoreReport {
    teamScores,   // "Print team scores": the "Team Scores" report
    runningScore, // "Print running score": the "Running Score by Event" report
};

struct ScorePrintRequest {
    ScoreReport report = ScoreReport::teamScores;
    // Holds the database copy and its index; the report window takes the
    // database's name and preferences from `context.db`.
    ReportContext context;
};

struct ScoreReportHooks {
    // Builds the request's report and opens it in a window of its own.
    std::function<void(const ScorePrintRequest&)> print;

    bool available() const { return bool(print); }
};

// The hooks in use; set once at start-up, before the page is made. Main
// thread only.
const ScoreReportHooks& scoreReportHooks();
void setScoreReportHooks(ScoreReportHooks hooks);

// The request's report, built from its context.
HTMLReport buildScoreReport(const ScorePrintRequest& request);

// Hooks that build each request's report and hand it, with the request's
// database (for its name and preferences), to `open`, which shows it in a
// new report window.
ScoreReportHooks scoreReportPrinter(std::function<void(const HTMLReport&, const TeamDatabase&)> open);

} // namespace qvl
