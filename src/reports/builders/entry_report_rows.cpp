/*
 * Picks the events and entries a meet report lists and builds the head, titles and tables around
 * them. eventsWithEntries joins the gender filter with entriesOfEvent, so an event gets into its
 * result only when it suits the filter and has entries. A sheet starts with startMeetSheet, which
 * obtains the meet through startMeetReport and leaves it in the caller's pointer. Filters,
 * preferences and the chosen team all come in through the context, and nothing is kept here
 * between calls.
 */
#include "reports/builders/entry_report_rows.h"

#include "model/dates.h"
#include "model/enums.h"
#include "reports/catalog/report_catalog.h"

namespace qvl {

bool eventPassesGender(const MeetEvent& event, const ReportContext& context)
{
    return !context.gender || event.gender == *context.gender || event.gender == Gender::mixed;
}

const MeetEvent* eventByID(const Meet& meet, const std::optional<QUuid>& id)
{
    if (!id)
        return nullptr;
    for (const MeetEvent& event : meet.events)
        if (event.id == *id)
            return &event;
    return nullptr;
}

QList<MeetEntry> entriesOfEvent(const QList<MeetEntry>& entries, const MeetEvent& event)
{
    QList<MeetEntry> kept;
    // An entry without an event holds an empty optional, which never equals an ID, so it is listed
    // under no event.
    for (const MeetEntry& entry : entries)
        if (entry.eventID == event.id)
            kept.append(entry);
    return kept;
}

std::vector<const MeetEntry*> entriesOfEvent(const SharedList<MeetEntry>& entries, const MeetEvent& event)
{
    std::vector<const MeetEntry*> kept;
    for (const MeetEntry& entry : entries)
        if (entry.eventID == event.id)
            kept.push_back(&entry);
    return kept;
}

std::vector<EventEntries> eventsWithEntries(const std::vector<MeetEvent>& events, const QList<MeetEntry>& entries,
                                            const ReportContext& context)
{
    std::vector<EventEntries> listed;
    // Loops by reference because the address stored below must be that of the element in the
    // caller's vector, not of a loop copy.
    for (const MeetEvent& event : events) {
        if (!eventPassesGender(event, context))
            continue;
        QList<MeetEntry> ofEvent = entriesOfEvent(entries, event);
        if (!ofEvent.isEmpty())
            listed.push_back({&event, std::move(ofEvent)});
    }
    return listed;
}

QString entryEventTitle(const MeetEvent& event, const ReportContext& context)
{
    return event.title(context.db.preferences.genderDesignation, context.db.preferences.openDesignation);
}

QString numberedEventTitle(const MeetEvent& event, const ReportContext& context)
{
    return QLatin1Char('#') + QString::number(event.number) + event.letter + QLatin1Char(' ')
        + entryEventTitle(event, context);
}

QString meetDatesAndCourse(const Meet& meet)
{
    return dateRangeText(meet.startDate, meet.endDate) + QStringLiteral(" \u00B7 ")
        + courseOptionLabel(meet.courseMode.raw);
}

HTMLReport startMeetSheet(const ReportContext& context, const QString& title, const QString& shortTitle,
                          const Meet*& meet, MeetSheetSubtitle subtitle, const QStringList& styles)
{
    HTMLReport report = startMeetReport(context, title, shortTitle, meet);
    // Without a meet the report goes back as startMeetReport left it. Callers test the same
    // pointer and return at once.
    if (!meet)
        return report;
    switch (subtitle) {
    case MeetSheetSubtitle::dates:
        report.subtitle = dateRangeText(meet->startDate, meet->endDate);
        break;
    case MeetSheetSubtitle::datesAndCourse:
        report.subtitle = meetDatesAndCourse(*meet);
        break;
    }
    // Has to follow the switch: it appends to the subtitle, and setting the subtitle later would
    // wipe the filters out.
    appendFilterDescription(report, context);
    report.parts << styles;
    return report;
}

void addCompactTable(HTMLReport& report, QStringList headers, std::vector<std::vector<ReportCell>> rows,
                     QStringView align)
{
    QStringList columns;
    // One letter becomes one column's alignment, so "lllr" serves a table of exactly four columns,
    // the last one right-aligned.
    for (const QChar letter : align)
        columns << QString(letter);
    report.addTable(std::move(headers), std::move(rows), std::move(columns), QStringLiteral("compact"));
}

void appendFilterDescription(HTMLReport& report, const ReportContext& context)
{
    const QString filters = context.filterDescription();
    if (!filters.isEmpty())
        report.subtitle += QStringLiteral(" \u00B7 ") + filters;
}

QString nothingEnteredText(const QString& lead, const ReportContext& context)
{
    QString text = lead;
    if (const Team* team = context.team())
        text += QStringLiteral(" and team ") + team->code;
    // The full stop is added here, so `lead` has to come without one.
    return text + QLatin1Char('.');
}

// With a column gap of 14, each card is 50% less 7 pixels wide, and two cards plus the 14 pixel
// margin make exactly 100%. The halving is integer division, so the gap has to be even for that
// sum to hold. The calls to arg fill the lowest remaining marker first, so their order must follow
// %3, %4, %5. Reads no globals, which lets a constant in another source file be built from it
// during static initialisation.
QString inlineCardFlowStyle(const QString& listClass, const QString& cardClass, int columnGap, int rowGap)
{
    // Half the gap comes off each card's width, so that two cards and the
    // gap between them fill the line.
    return QStringLiteral("<style>\n"
                          ".%1 { display:block; }\n"
                          ".%1 .%2 { display:inline-block; box-sizing:border-box; width:calc(50% - %3px); "
                          "margin:0 0 %4px; vertical-align:top; }\n"
                          ".%1 .%2:nth-child(odd) { margin-right:%5px; }\n"
                          "</style>")
        .arg(listClass, cardClass)
        .arg(columnGap / 2)
        .arg(rowGap)
        .arg(columnGap);
}

} // namespace qvl
