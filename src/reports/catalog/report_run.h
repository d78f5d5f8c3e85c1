#pragma once

// One run of a catalog report from the Reports page's settings: the report's
// effective option groups, the context its builder receives, and the build
// itself with the report's hidden columns in force. Opening the finished
// report is the caller's; the report tool runs reports through the same code
// so that it builds exactly what the page builds.

#include "reports/catalog/report_catalog.h"
#include "reports/settings/report_filter_set.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace qvl {

// What the page keeps beside its filter set for a run.
struct ReportRunChoices {
    std::optional<QUuid> meetID;    // the meet of reports that need one
    std::optional<QUuid> anyMeetID; // the optional meet of reports that may take one
    // Only their calendar days count: `since` runs from the start of its
    // day, `until` to the end of its day.
    std::optional<QDateTime> since;
    std::optional<QDateTime> until;
    QString logoDataURI;
};

// Offered for every report: the page layout group, which has no filter of
// its own.
inline constexpr std::int64_t reportPageLayoutGroupBit = 1LL << 22;
// Offered to reports that take a top-N choice.
inline constexpr std::int64_t reportTopNGroupBit = 1LL << 18;

// The groups the page offers for the report: the table's groups with the
// date range for reports that need dates, the top-N choice for reports that
// need it, no optional meet for reports that need a meet, and the page
// layout group always.
ReportOptionGroups reportsPageOptionGroups(const ReportSpec& spec);

// The context the report's builder receives from the settings, over a copy
// of `database`. A top-N of 0 or less is unlimited (100000); a report that
// needs a split distance but no course is measured in yards for 500, 1000
// and 1650 and in metres otherwise; a "Splits" column choice overrides the
// splits switch.
ReportContext reportRunContext(const ReportSpec& spec, const ReportFilterSet& filters, const TeamDatabase& database,
                               const ReportRunChoices& choices);

// Builds the report: the context above, the report's hidden columns set only
// while its builder runs (also when the builder throws), then the page
// layout and the logo. The report must have a builder. Exceptions of the
// builder pass through.
HTMLReport runCatalogReport(const ReportSpec& spec, const ReportFilterSet& filters, const TeamDatabase& database,
                            const ReportRunChoices& choices);

// Whether the Reports page lets the report run: a report that needs a meet
// needs one chosen, a report that needs a record set needs one, and a
// report that needs a designator needs a standard set. A report without a
// builder never runs.
bool reportCanRun(const ReportSpec& spec, const ReportFilterSet& filters, const std::optional<QUuid>& meetID);

} // namespace qvl
