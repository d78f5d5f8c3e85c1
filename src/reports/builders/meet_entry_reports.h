#pragma once

// The reports a coach prints around a meet's entries: the event program,
// who may swim what, the entries by event and by athlete, the athlete ×
// event grid, the fees owed, entries across several meets, split sheets,
// the lane lineup and who is or is not entered. Each builder has the
// catalog's builder signature, reads the context only and never fails.

#include "reports/context/report_context.h"
#include "reports/output/html_report.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qvl {

HTMLReport meetEventsReport(const ReportContext& context);
HTMLReport eligibilityReport(const ReportContext& context);
HTMLReport entriesEventReport(const ReportContext& context);
HTMLReport entriesNameReport(const ReportContext& context);
// Also what the entries spreadsheet page prints.
HTMLReport entriesSheetReport(const ReportContext& context);
HTMLReport feesReport(const ReportContext& context);
HTMLReport multiMeetReport(const ReportContext& context);
HTMLReport splitSheetsReport(const ReportContext& context);
HTMLReport dualLineupReport(const ReportContext& context);
HTMLReport notEnteredReport(const ReportContext& context);

// A meet is a column of the multiple-meets report: its start lies within
// `since` and `until` (both inclusive, either open) and it has an entry.
bool multiMeetIncludes(const ReportContext& context, const Meet& meet);
// The athlete's row over the column meets: the display name, per meet the
// number of entries naming the athlete (own or relay leg; relay-only
// markers are no entry into an event) or "" for none, then the total; none
// when every count is 0.
std::optional<QStringList> multiMeetRow(const ReportContext& context, const Athlete& athlete,
                                        const std::vector<Meet>& meets);

// The seven cells of a lineup row: heat, lane, swimmer or relay, age, team,
// entry time and the exhibition flag.
QStringList dualLineupRow(const MeetEntry& entry, const ReportContext& context, const MeetEvent& event,
                          const Meet& meet);

// One line of the entered list: the escaped name and the number of the
// athlete's own entries into events ("3 ind").
QString enteredAthleteLine(const Athlete& athlete, const SharedList<MeetEntry>& entries);

// Lengths of the pool an event of `distance` is swum in, and the boxes a
// split sheet prints for it: every length, or only the finish box once an
// event is longer than any real race.
struct SplitBoxPlan {
    qint64 lengths = 1;   // at least 1
    bool finishOnly = false;
};
SplitBoxPlan splitBoxPlan(qint64 distance, qint64 poolLength);

} // namespace qvl
