/*
 * Turns a spec, the saved filters and the choices of one run into a `ReportContext`, then builds
 * the report from it. `reportCanRun` comes first, as `runCatalogReport` calls the builder without
 * checking it. The context grows in steps: a base from the spec's options, then `makeContext`,
 * then the column state, which also decides the hidden columns during the build.
 */
#include "reports/catalog/report_run.h"

#include "model/dates.h"
#include "reports/columns/report_column_catalog.h"

#include <QTimeZone>

namespace qvl {

namespace report_run {
namespace {

using G = ReportOptionGroups;

QDateTime dayStart(const QDateTime& moment)
{
    return sharedGregorianCalendar().startOfDay(moment);
}

// The last second of the moment's day, so that anything on that day counts.
QDateTime dayEnd(const QDateTime& moment)
{
    const QDateTime start = dayStart(moment);
    const QDateTime next = start.date().addDays(1).startOfDay(start.timeZone());
    return next.isValid() ? next.addSecs(-1) : start;
}

} // namespace
} // namespace report_run

// Adds the page layout to every report's groups, and top N where the spec asks for it.
ReportOptionGroups reportsPageOptionGroups(const ReportSpec& spec)
{
    ReportOptionGroups groups = reportOptionGroups(spec);
    std::int64_t raw = groups.rawValue() | reportPageLayoutGroupBit;
    if (spec.needsTopN)
        raw |= reportTopNGroupBit;
    return ReportOptionGroups(raw);
}

ReportContext reportRunContext(const ReportSpec& spec, const ReportFilterSet& filters, const TeamDatabase& database,
                               const ReportRunChoices& choices)
{
    const ReportOptionGroups groups = reportsPageOptionGroups(spec);

    ReportContext base;
    base.db = database;
    // Built from `base.db`, so `db` has to be set before it.
    base.index = DatabaseIndex(base.db);
    base.perTeam = 3;
    base.byEvent = true;
    if (spec.needsMeet)
        base.meetID = choices.meetID;
    else if (groups.contains(report_run::G::meet))
        base.meetID = choices.anyMeetID;
    if (spec.needsCourse)
        base.course = filters.course;
    if (groups.contains(report_run::G::dateRange)) {
        // A missing or invalid date leaves this end of the range open.
        if (choices.since && choices.since->isValid())
            base.since = report_run::dayStart(*choices.since);
        if (choices.until && choices.until->isValid())
            base.until = report_run::dayEnd(*choices.until);
    }
    base.standardSetID = filters.standardID;
    base.recordSetID = filters.recordSetID;
    // Zero or a negative number means no real limit.
    base.topN = filters.topN >= 1 ? filters.topN : 100000;
    base.eventKey = filters.eventKey;
    base.pointsTable = filters.pointsTable;
    if (filters.opponentID)
        base.opponentTeamIDs = {*filters.opponentID};
    if (spec.needsScoring)
        base.scoringFormat = filters.scoringFormat;
    if (spec.needsDesignator)
        base.designatorIndex = filters.designatorIndex;
    base.splitDistance = filters.splitDistance;
    base.splitStyle = filters.splitStyle(spec.id);
    if (spec.needsDistance && !spec.needsCourse) {
        // The course follows the distance the sheet will print.
        const qint64 d = ReportCatalog::tallySheetDistance(filters.splitDistance);
        // 500, 1000 and 1650 give `scy`; any other distance, such as 800 or 1500, gives `scm`.
        base.course = (d == 500 || d == 1000 || d == 1650) ? Course::scy : Course::scm;
    }

    ReportContext context = filters.makeContext(groups, base);

    std::optional<std::map<QString, bool>> stored;
    if (const auto found = filters.columns.find(spec.id); found != filters.columns.end())
        stored = found->second;
    context.columnState = reportColumnState(spec.id, stored, filters.includeSplits);
    // A report with a "Splits" column follows that column's state; others keep what `makeContext`
    // set.
    if (const auto splits = context.columnState.find(QStringLiteral("Splits")); splits != context.columnState.end())
        context.includeSplits = splits->second;
    return context;
}

// `spec.build` must not be empty here.
HTMLReport runCatalogReport(const ReportSpec& spec, const ReportFilterSet& filters, const TeamDatabase& database,
                            const ReportRunChoices& choices)
{
    const ReportContext context = reportRunContext(spec, filters, database, choices);
    std::optional<HTMLReport> report;
    {
        // Emptied again however the builder ends, so a failed report never
        // hides columns of the next one.
        const ActiveHiddenColumnsScope hidden(hiddenColumnKeys(spec.id, context.columnState));
        report.emplace(spec.build(context));
    }
    // Set after the build, so these replace whatever page options and logo the builder left.
    report->pageOptions = filters.page;
    report->logoDataURI = choices.logoDataURI;
    return std::move(*report);
}

// Only choices a report cannot do without are tested; a missing course, event or date does not
// stop it.
bool reportCanRun(const ReportSpec& spec, const ReportFilterSet& filters, const std::optional<QUuid>& meetID)
{
    if (!spec.isAvailable())
        return false;
    if (spec.needsMeet && !meetID)
        return false;
    if (spec.needsRecordSet && !filters.recordSetID)
        return false;
    if (spec.needsDesignator && !filters.standardID)
        return false;
    return true;
}

} // namespace qvl
