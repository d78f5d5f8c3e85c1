#pragma once

// The report tool's work without its window: reading the arguments, opening
// a database file the way the store opens it, and building one catalog
// report with the context, column state and hidden columns the Reports page
// gives a run. The golden tests build their reports through the same code.

#include "model/team_database.h"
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

// The built report, or the message for an unknown report, meet or field, or
// a report not available yet.
std::variant<HTMLReport, QString> buildCatalogReport(const TeamDatabase& database, const ReportRequest& request);

} // namespace qvl::tools
