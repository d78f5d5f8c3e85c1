#pragma once

// The report tool's work without its window: reading the arguments, opening
// a database file the way the store opens it, and running one catalog report
// the way the Reports page runs it: the arguments become the page's filter
// set and run choices, and the page's own run code builds the report. The
// golden tests build their reports through the same code.

#include "model/team_database.h"
#include "reports/catalog/report_run.h"
#include "reports/output/html_report.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace qvl::tools {

struct ReportRequest {
    QString databasePath;
    QString reportID;
    QString meetName;                                // empty: no meet
    std::vector<std::pair<QString, QString>> fields; // --set field=value, in order
    std::map<QString, bool> columns;                 // --columns key=0|1,...
    std::optional<QDateTime> now;                    // --now: the moment reports take as now
    QString htmlPath;
    QString csvPath;
    QString pdfPath;
    bool list = false;
    // --season-plan NAME: the season planner's print of the saved plan of
    // that name instead of a catalog report; --with-practices adds every
    // planned practice.
    QString seasonPlanName;
    bool withPractices = false;
    // --attendance-report CODE: the attendance pages' athlete report for
    // every active athlete of the team of that code, over the team's
    // sessions.
    QString attendanceTeamCode;
    // Builds even a report the page's Run button would not start (a needed
    // meet, record set or standard set missing): for tests of what the
    // builder says then. No option sets it.
    bool skipRunCheck = false;
};

// The usage text.
QString reportToolUsage();

// The request, or the message for arguments that cannot be read.
std::variant<ReportRequest, QString> parseReportArguments(const QStringList& arguments);

// Reads and decodes the file and runs the load-time repairs, as opening it
// in the application does. Throws Error when it cannot be read or decoded.
TeamDatabase openReportDatabase(const QString& path);

// "id<TAB>group<TAB>name" per catalog row, and "(not available yet)" after
// rows without a builder.
QStringList reportCatalogListing();

// The report's row with the page settings the request stands for.
struct ReportRun {
    ReportSpec spec;
    ReportFilterSet filters;
    ReportRunChoices choices;
};

// The page settings of the request, or the message for an unknown report,
// meet, field or value, or a report not available yet. Whether the page
// would let the report run is not judged here.
std::variant<ReportRun, QString> reportRunFor(const TeamDatabase& database, const ReportRequest& request);

// The season planner's print of the plan the request names, or the message
// for a name no saved plan has.
std::variant<HTMLReport, QString> buildSeasonPlanPrint(const TeamDatabase& database, const ReportRequest& request);

// The athlete attendance report the request names, or the message for a
// team code no team has.
std::variant<HTMLReport, QString> buildAthleteAttendancePrint(const TeamDatabase& database,
                                                              const ReportRequest& request);

// The built report, or the message for the refusals above and, unless
// `skipRunCheck`, for a report the page would not run. The report clock is pinned to `now` while it is built.
std::variant<HTMLReport, QString> buildCatalogReport(const TeamDatabase& database, const ReportRequest& request);

} // namespace qvl::tools
