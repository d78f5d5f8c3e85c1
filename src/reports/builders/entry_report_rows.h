#pragma once

// What the meet-entry lists and the meet-day sheets build their rows and
// pages from: the events a report lists with the entries of each, the
// event's title as a row shows it, the meet's dates and course and the
// filters line under the title, their compact tables, the line shown when
// nothing is entered and the style that keeps a card whole across pages.
// Read-only; never fail.

#include "model/meet.h"
#include "model/meet_entry.h"
#include "model/meet_event.h"
#include "reports/context/report_context.h"
#include "reports/output/html_report.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace qvl {

// The event's gender suits the report's gender filter; mixed events suit
// every filter.
bool eventPassesGender(const MeetEvent& event, const ReportContext& context);

// The meet's event with this ID; null without an ID or when the meet has no
// such event.
const MeetEvent* eventByID(const Meet& meet, const std::optional<QUuid>& id);

// The entries of `entries` for the event, in their order.
QList<MeetEntry> entriesOfEvent(const QList<MeetEntry>& entries, const MeetEvent& event);
// The same read in place: the entries' addresses, valid while the list is
// unchanged.
std::vector<const MeetEntry*> entriesOfEvent(const SharedList<MeetEntry>& entries, const MeetEvent& event);

// One event of the meet's entry events (in their order) that passes the
// gender filter, with its entries; events without entries are left out.
struct EventEntries {
    const MeetEvent* event;
    QList<MeetEntry> entries;
};
// The events point into `events`, which must outlive the result.
std::vector<EventEntries> eventsWithEntries(const std::vector<MeetEvent>& events, const QList<MeetEntry>& entries,
                                            const ReportContext& context);

// The event's title with the database's gender and open designations.
QString entryEventTitle(const MeetEvent& event, const ReportContext& context);
// "#12A Women 100 Freestyle": the number, letter and title of an entry's
// event.
QString numberedEventTitle(const MeetEvent& event, const ReportContext& context);

// "Mar 3 – 5, 2025 · Short Course Yards": the meet's dates and course, as a
// sheet's subtitle starts.
QString meetDatesAndCourse(const Meet& meet);

// What a meet sheet's subtitle names before its filters line.
enum class MeetSheetSubtitle {
    dates,          // the meet's dates
    datesAndCourse, // the meet's dates and course
};
// The head of a sheet of the context's meet: as `startMeetReport`, and for
// a meet that is there the subtitle, the filters line and `styles`.
HTMLReport startMeetSheet(const ReportContext& context, const QString& title, const QString& shortTitle,
                          const Meet*& meet, MeetSheetSubtitle subtitle, const QStringList& styles = {});

// Adds a compact table: `align` gives one letter a column, "l", "r" or "c"
// (left, right, centred).
void addCompactTable(HTMLReport& report, QStringList headers, std::vector<std::vector<ReportCell>> rows,
                     QStringView align);

// Adds " · " and the report's filter description to the subtitle, when
// there is one.
void appendFilterDescription(HTMLReport& report, const ReportContext& context);

// `lead` (“No entries for this meet”), " and team ABC" with a team filter,
// then ".".
QString nothingEnteredText(const QString& lead, const ReportContext& context);

// The cards of `listClass` as inline blocks, two to a line, `columnGap`
// pixels apart and `rowGap` pixels above the next line. The shared style
// block lays the cards out in a grid, but the printing engine splits grid
// items across pages whatever they ask for; an inline block is one unit of
// its line and always prints whole.
QString inlineCardFlowStyle(const QString& listClass, const QString& cardClass, int columnGap, int rowGap);

} // namespace qvl
