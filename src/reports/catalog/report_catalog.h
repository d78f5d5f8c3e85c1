#pragma once

// The list of every report the program makes: id, name, group, one line of
// description, the options it takes, and the builder that turns a
// `ReportContext` into an `HTMLReport`. Also the frame builders share: how a
// report starts, and what a report that takes a meet shows without one.
//
// Builders never fail and keep nothing between calls; missing choices or data
// give a message or an empty table. A row whose builder has not been written
// yet has an empty `build`: callers show `reportNotAvailableText()` for it and
// build nothing.

#include "reports/context/report_context.h"
#include "reports/output/html_report.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace qvl {

struct ReportSpec {
    QString id; // also the key of the report's columns in the column catalog
    QString name;
    QString group;
    QString description;
    bool needsMeet = false;
    bool needsCourse = false;
    bool needsStandard = false;
    bool needsRecordSet = false;
    bool needsEvent = false;
    bool needsTopN = false;
    bool needsPointsTable = false;
    bool needsOpponents = false;
    bool needsDates = false;
    bool needsScoring = false;
    bool needsDesignator = false;
    bool needsDistance = false;
    std::function<HTMLReport(const ReportContext&)> build;

    bool isAvailable() const { return bool(build); }
};

// "This report is not available yet."
QString reportNotAvailableText();

struct ReportCatalog {
    // Every report, in catalog order, made anew on each call.
    static std::vector<ReportSpec> all();
    // The row of that id; none when no row has it.
    static std::optional<ReportSpec> spec(const QString& id);

    // Roster, setup and team builders.
    static HTMLReport athletesReport(const ReportContext& context);
    static HTMLReport registrationReport(const ReportContext& context);
    static HTMLReport medicalReport(const ReportContext& context);
    static HTMLReport teamsReport(const ReportContext& context);
    static HTMLReport codesReport(const ReportContext& context);
    static HTMLReport meetsReport(const ReportContext& context);
    static HTMLReport splashesReport(const ReportContext& context);
    static HTMLReport attendanceReport(const ReportContext& context);
    static HTMLReport journalReport(const ReportContext& context);
    static HTMLReport labelsReport(const ReportContext& context);
    static HTMLReport importLogReport(const ReportContext& context);

    // Meet-entry lists.
    static HTMLReport psychSheetReport(const ReportContext& context);
    static HTMLReport scratchListReport(const ReportContext& context);
    static HTMLReport entriesHeatLaneReport(const ReportContext& context);
    static HTMLReport entrySummaryReport(const ReportContext& context);
    static HTMLReport entryTotalsReport(const ReportContext& context);

    // Meet results.
    static HTMLReport resultsEventReport(const ReportContext& context);
    static HTMLReport resultsNameReport(const ReportContext& context);
    static HTMLReport noShowsReport(const ReportContext& context);
    static HTMLReport awardLabelsReport(const ReportContext& context);
    // Meet-day sheets.
    static HTMLReport laneTimerReport(const ReportContext& context);
    static HTMLReport entryCardsReport(const ReportContext& context);
    static HTMLReport distanceSplitsReport(const ReportContext& context);
    static HTMLReport checkInReport(const ReportContext& context);
    static HTMLReport relayLegsReport(const ReportContext& context);
    // Relays by team code, then by letter; true when `a` comes first.
    static bool relayEntryPrecedes(const MeetEntry& a, const MeetEntry& b, const ReportContext& context);
    // The style block of the timer sheets and the entry cards: one fixed
    // text, the same in both.
    static const QString& timerCardStyle();
    // The distance a split tally sheet prints: the chosen one, or the usual
    // 500 when it is missing or beyond any real race (read leniently from
    // saved settings, it would otherwise make a sheet of millions of rows).
    static qint64 tallySheetDistance(qint64 chosen);

    // The style block of the sheets that print boxes and cards (split boxes,
    // entry cards, tally sheets): one fixed text, the same in every report
    // that uses it.
    static const QString& splitBoxStyle();
};

// The start of every report: the title, the context's filter line as
// subtitle, portrait unless `landscape`, and the column keys hidden now.
HTMLReport startReport(const ReportContext& context, const QString& title, bool landscape = false);

// The start of a report that belongs to one meet. Without a meet (none
// chosen, or not found) the finished report: `shortTitle`, the subtitle "No
// meet selected" and nothing in it; `meet` stays null. With one, `title`, an
// em dash and the meet's name, and `meet` points at the meet in the
// context's index.
HTMLReport startMeetReport(const ReportContext& context, const QString& title, const QString& shortTitle,
                           const Meet*& meet);

// The date a window test looks at lies within `since` and `until`, both
// inclusive, either of them open.
bool inReportWindow(const QDateTime& date, const ReportContext& context);

} // namespace qvl
