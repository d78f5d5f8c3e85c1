#pragma once

// The result reports of one meet (results with points and team scores, the
// medal table, the meet summary) and of a season (points per athlete and
// meet, each athlete's season swims, the season summary). Each builder has
// the catalog's builder signature.

#include "reports/builders/report_scoring.h"
#include "reports/context/report_context.h"
#include "reports/output/html_report.h"

#include <QSet>

#include <vector>

namespace qvl {

HTMLReport resultsScoredReport(const ReportContext& context);
HTMLReport medalCountReport(const ReportContext& context);
HTMLReport meetSummaryReport(const ReportContext& context);
HTMLReport seasonPointsReport(const ReportContext& context);
HTMLReport seasonResultsReport(const ReportContext& context);
HTMLReport seasonSummaryReport(const ReportContext& context);

// The season's meets: every meet of the database starting on or after the
// start of `since`'s day and not after `until` (as stored), earliest first,
// equal starts in database order.
std::vector<Meet> seasonMeets(const ReportContext& context);
// "M/d/yyyy – M/d/yyyy" from the context's dates, else the first and last
// meet's start; a missing side is empty; "All dates" when both are missing.
QString seasonRangeText(const ReportContext& context, const std::vector<Meet>& meets);

// "Winter Champi 1/5/2024": the first two words of three or more characters
// cut to six, else the whole name, then the start date.
QString seasonMeetColumnTitle(const Meet& meet);

// The points of season swims, each meet scored at most once per report.
class SeasonPoints {
public:
    explicit SeasonPoints(const ReportContext& context) : context(context) {}
    double points(const SwimResult& swim);

private:
    const ReportContext& context;
    QHash<QUuid, MeetScores> scoresByMeet;
};

// An athlete's season swims: individual swims (relays and later relay legs
// left out, any status) in index order, and the relays the athlete swam a leg
// of, whatever team swam them, in database order.
struct SeasonSwims {
    QList<SwimResult> individual;
    QList<SwimResult> relays;
};

// The season swims of every athlete, gathered in one pass over the results.
class SeasonSwimIndex {
public:
    SeasonSwimIndex(const ReportContext& context, const std::vector<Meet>& meets);
    SeasonSwims swimsOf(const Athlete& athlete) const;

private:
    const ReportContext& context;
    QSet<QUuid> meetIDs;
    QHash<QUuid, QList<SwimResult>> relaysByAthlete;
};

} // namespace qvl
