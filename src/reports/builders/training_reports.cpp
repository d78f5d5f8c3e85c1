// The practice calendar prints day by day with each practice's text;
// season plans print as one block per plan (settings, meets, days off,
// weeks), optionally followed by every planned practice; the practice groups
// page shows the pool, its lanes and every group with its athletes.

#include "reports/builders/training_reports.h"

#include "analysis/practice/practice_text.h"
#include "model/dates.h"
#include "model/day_of_week.h"
#include "model/saturating_arithmetic.h"
#include "model/training_orders.h"

#include <QLocale>

#include <algorithm>

namespace qvl {

namespace training_reports {
namespace {

// A raw HTML fragment appended straight to report.parts. How an element of class pb breaks a page
// is up to the style sheet the report is printed with, so the class name must match it.
const QString kPageBreak = QStringLiteral("<div class=\"pb\"></div>");
QString slashDate(const QDateTime& date) { return sharedSlashDateFormatter().string(date); }

// The weekdays' short names, Monday first, joined by one space.
QString weekdaysText(const std::set<DayOfWeek>& days)
{
    // The order of the result comes from this array, not from the set, which sorts by the enum's
    // own values. A set holding Friday and Monday therefore comes out with Monday first, and an
    // empty set gives an empty string.
    static const DayOfWeek mondayFirst[] = {DayOfWeek::monday, DayOfWeek::tuesday, DayOfWeek::wednesday,
                                            DayOfWeek::thursday, DayOfWeek::friday, DayOfWeek::saturday,
                                            DayOfWeek::sunday};
    QStringList names;
    for (DayOfWeek day : mondayFirst)
        if (days.count(day))
            names.append(dayOfWeekShortName(day));
    return names.join(QLatin1Char(' '));
}

// Gives the plan's team by name, or by code when the name is empty. A plan without a team id, or
// with an id that matches no team in db, gives an empty string, so its Team row prints blank.
QString planTeamText(const SeasonPlanRecord& plan, const TeamDatabase& db)
{
    if (!plan.teamID)
        return {};
    for (const Team& team : db.teams)
        if (team.id == *plan.teamID)
            return team.name.isEmpty() ? team.code : team.name;
    return {};
}

// A plan with no weeks yet reads "Not built" instead of "0 yd over 0 weeks"; two weeks adding up
// to 40000 read "40000 yd over 2 weeks".
QString plannedTotalText(const SeasonPlanRecord& plan)
{
    if (plan.weeks.empty())
        return QStringLiteral("Not built");
    return QString::number(plan.totalYards()) + QStringLiteral(" yd over ") + QString::number(plan.weeks.size())
        + QStringLiteral(" weeks");
}

// Like addDaysOff and addWeeks, returns before writing the heading when there is nothing to list,
// so a plan never shows a heading above an empty table.
void addMeets(const SeasonSetup& setup, HTMLReport& report)
{
    if (setup.meets.empty())
        return;
    // The sort works in place and setup is const, so it runs on a copy; the plan keeps its stored
    // order.
    std::vector<TrainingMeet> meets = setup.meets;
    sortTrainingMeetsByDate(meets);
    std::vector<std::vector<ReportCell>> rows;
    for (const TrainingMeet& meet : meets)
        rows.push_back({slashDate(meet.date), meet.name,
                        meet.isChampionshipMeet ? QStringLiteral("Championship (taper)") : QString()});
    report.addHeading3(QStringLiteral("Meets"));
    // The third heading is blank on purpose of layout: that column holds text for championship
    // meets and stays empty for the others. Headings, row cells and alignments must keep the same
    // count and order.
    report.addTable({QStringLiteral("Date"), QStringLiteral("Meet"), QString()}, std::move(rows),
                    {QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("l")}, QStringLiteral("compact"));
}

void addDaysOff(const SeasonSetup& setup, HTMLReport& report)
{
    const std::vector<DateBlackout>& blackouts = setup.constraints.dateBlackouts;
    if (blackouts.empty())
        return;
    std::vector<std::vector<ReportCell>> rows;
    // Rows follow the stored order of the blackouts; unlike the meets, they are not sorted here.
    for (const DateBlackout& blackout : blackouts)
        rows.push_back({dateRangeText(blackout.startDate, blackout.endDate), blackout.reason});
    report.addHeading3(QStringLiteral("Days off"));
    report.addTable({QStringLiteral("Dates"), QStringLiteral("Reason")}, std::move(rows), {},
                    QStringLiteral("compact"));
}

void addWeeks(const SeasonPlanRecord& plan, HTMLReport& report)
{
    if (plan.weeks.empty())
        return;
    std::vector<std::vector<ReportCell>> rows;
    // Sums the weeks' targets for the table's last row. The Planned total beside it comes from
    // plan.totalYards() instead, so the two figures may differ.
    qint64 targets = 0;
    for (const PlannedWeek& week : plan.weeks) {
        targets += week.targetWeeklyYards;
        QString phase = rawValue(week.phase);
        // A week scaled down eases the swimmers in.
        if (week.volumeMultiplier < 1.0)
            phase += QStringLiteral(" (adaptation)");
        // The Days cell packs the whole week into one line, with plannedDayText supplying a short
        // text per day. That function is defined further down, so the header has to declare it.
        QStringList days;
        for (const PlannedDay& day : week.days)
            days.append(plannedDayText(day));
        rows.push_back({QString::number(week.weekNumber), slashDate(week.startDate), phase,
                        QString::number(week.targetWeeklyYards), QString::number(week.totalYards()),
                        days.join(QStringLiteral(" \u00B7 "))});
    }
    report.addHeading3(QStringLiteral("Weeks"));
    report.addTable({QStringLiteral("Wk"), QStringLiteral("Starts"), QStringLiteral("Phase"), QStringLiteral("Target"),
                     QStringLiteral("Planned"), QStringLiteral("Days")},
                    std::move(rows),
                    {QStringLiteral("r"), QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("r"),
                     QStringLiteral("r"), QStringLiteral("l")},
                    QStringLiteral("compact"),
                    std::vector<ReportCell>{QString(), QString(), QStringLiteral("Total"), QString::number(targets),
                                            QString::number(plan.totalYards()), QString()});
}

// Builds "Last, First M", with the preferred name taking the place of the first name. Last name
// Lee, first name Samuel, preferred name Sam and middle name James give "Lee, Sam J"; without a
// middle name the result is "Lee, Sam".
QString athleteListName(const Athlete& athlete)
{
    QString name = athlete.lastName + QStringLiteral(", ")
        + (athlete.preferredName.isEmpty() ? athlete.firstName : athlete.preferredName);
    if (!athlete.middleName.isEmpty())
        name += QLatin1Char(' ') + athlete.middleName.left(1);
    return name;
}

void addGroupAthletes(const PracticeGroup& group, const DatabaseIndex& index, HTMLReport& report)
{
    // Points into the index's own athletes instead of copying them. The pointers hold because
    // index is const here and outlives the call.
    std::vector<const Athlete*> athletes;
    for (const QUuid& id : group.athleteIDs) {
        const auto found = index.athletes.constFind(id);
        // An id with no athlete in the index is passed over, so the table can have fewer rows than
        // the group has ids.
        if (found != index.athletes.constEnd())
            athletes.push_back(&*found);
    }
    // Sorts by roster order, not by the order the ids were added. The sort is stable, so athletes
    // that rosterOrderLess ranks equal keep the group's order.
    std::stable_sort(athletes.begin(), athletes.end(),
                     [](const Athlete* a, const Athlete* b) { return rosterOrderLess(*a, *b); });
    std::vector<std::vector<ReportCell>> rows;
    for (const Athlete* athlete : athletes)
        rows.push_back({athleteListName(*athlete), rawValue(athlete->gender), knownAgeText(athlete->age),
                        index.teamCode(athlete->teamID), athlete->groupCode});
    report.addHeading3(group.name);
    report.addTable({QStringLiteral("Athlete"), QStringLiteral("Sex"), QStringLiteral("Age"), QStringLiteral("Team"),
                     QStringLiteral("Roster group")},
                    std::move(rows),
                    {QStringLiteral("l"), QStringLiteral("c"), QStringLiteral("r"), QStringLiteral("l"),
                     QStringLiteral("l")},
                    QStringLiteral("compact"));
}

} // namespace
} // namespace training_reports

// The practice pages.
namespace training_reports {
namespace {

// Joins the parts of a subtitle and of a practice's detail line. An unnamed namespace reopened in
// the same file is the same namespace, so code further down reaches these names, and those of the
// first block, through training_reports.
const QString kPartSeparator = QStringLiteral(" \u00B7 ");
// A unit separator can reach a practice text from pasted or imported
// sheets; it means nothing on a page.
const QChar kUnitSeparator(0x001F);

// Reduces a moment to its calendar day, so that practiceWeekReport can compare days without the
// time of day taking part.
QDate dayOf(const QDateTime& moment) { return sharedGregorianCalendar().day(moment); }

// The yards the page counts for a practice: the same figure the practice
// calendar shows.
qint64 practiceEntryYards(const PracticeCalendarEntry& entry) { return displayYards(entry); }

// Wraps the text first and strips the separator from the finished HTML. Both planned practices and
// calendar entries go through here, so the two kinds of page treat their text alike.
QString practiceBlock(const QString& text) { return practiceTextBlockHTML(text).remove(kUnitSeparator); }

// Prints the practices themselves, week by week. A day with no meet, no grouped practices and no
// single practice adds nothing, not even its heading.
void addPracticePages(const SeasonPlanRecord& plan, HTMLReport& report)
{
    for (const PlannedWeek& week : plan.weeks) {
        // Every week starts a page of its own, the first one too: the plan's
        // summary stays apart from the practices.
        report.parts << kPageBreak;
        report.addHeading2(QStringLiteral("Week ") + QString::number(week.weekNumber) + QStringLiteral(" \u2014 ")
                           + rawValue(week.phase));
        for (const PlannedDay& day : week.days) {
            // Builds the heading in steps: full date, then AM or PM if the day has such a session,
            // then a dash and the zone. Grouped practices add the group's name after that.
            QString dayText = fullDateText(day.date);
            if (day.session == DaySession::am)
                dayText += QStringLiteral(" AM");
            else if (day.session == DaySession::pm)
                dayText += QStringLiteral(" PM");
            dayText += QStringLiteral(" \u2014 ") + rawValue(day.zone);
            // The order of these branches decides what a day shows: a meet hides any practices,
            // and a non-empty set of grouped practices hides the single one. An empty set falls
            // through to the single practice.
            if (day.meet) {
                report.addHeading3(dayText);
                report.addParagraph(QStringLiteral("Meet: ") + day.meet->name, QString());
            } else if (day.groupedPractices && !day.groupedPractices->empty()) {
                // Collects the keys so that they can be sorted by label, since the map iterates in
                // its own key order. The later at() cannot fail because the groups come from that
                // same map.
                std::vector<TrainingGroup> groups;
                for (const auto& [group, practice] : *day.groupedPractices)
                    groups.push_back(group);
                sortTrainingGroupsByLabel(groups);
                for (TrainingGroup group : groups) {
                    report.addHeading3(dayText + QStringLiteral(" \u2014 ") + rawValue(group));
                    report.parts << practiceBlock(practiceText(day.groupedPractices->at(group)));
                }
            } else if (day.practice) {
                report.addHeading3(dayText);
                report.parts << practiceBlock(practiceText(*day.practice));
            }
        }
    }
}

} // namespace
} // namespace training_reports

// One day's text for the Days column. The checks run from strongest to weakest: a meet, then a
// blackout, then a zone of off, each returning at once; a training day is what remains.
QString plannedDayText(const PlannedDay& day)
{
    QString text = dayOfWeekShortName(day.dayOfWeek);
    if (day.session == DaySession::am)
        text += QStringLiteral(" AM");
    else if (day.session == DaySession::pm)
        text += QStringLiteral(" PM");
    if (day.meet)
        return text + QStringLiteral(" MEET ") + day.meet->name;
    // A blackout is tested before the zone so that its reason is printed; with the checks swapped,
    // a blacked-out day whose zone is off would read just "off".
    if (day.blackoutReason)
        return text + QStringLiteral(" off (") + *day.blackoutReason + QLatin1Char(')');
    if (day.zone == EnergyZone::off)
        return text + QStringLiteral(" off");
    // A training day grows left to right: an AM day with 5000 yards and grouped practices reads as
    // weekday, AM, zone, 5000, (groups). Yards below 1 are left out, so no zero is printed.
    text += QLatin1Char(' ') + rawValue(day.zone);
    if (const qint64 yards = day.yards(); yards >= 1)
        text += QLatin1Char(' ') + QString::number(yards);
    if (day.groupedPractices && !day.groupedPractices->empty())
        text += QStringLiteral(" (groups)");
    return text;
}

// Writes one plan in a fixed order: name, settings, meets, days off, weeks and, on request, the
// practices. It adds no page break before itself; a caller that prints several plans has to
// separate them.
void addSeasonPlanBody(const SeasonPlanRecord& plan, HTMLReport& report, const TeamDatabase& db,
                       bool includePractices)
{
    const SeasonSetup& setup = plan.setup;
    report.addHeading2(plan.displayName());
    report.addKeyValueTable({
        {QStringLiteral("Season"), dateRangeText(setup.startDate, setup.endDate)},
        {QStringLiteral("Team"), training_reports::planTeamText(plan, db)},
        {QStringLiteral("Level"), rawValue(setup.level)},
        {QStringLiteral("Peak weekly yards"), QString::number(setup.peakWeeklyYards)},
        {QStringLiteral("Practice days"), training_reports::weekdaysText(setup.practiceDays)},
        {QStringLiteral("Default practice"), QString::number(setup.defaultPracticeMinutes) + QStringLiteral(" min")},
        {QStringLiteral("Two-a-days"), setup.twoADaySchedule.summary()},
        {QStringLiteral("Rest spacing"), rawValue(setup.constraints.restSpacing)},
        {QStringLiteral("Planned total"), training_reports::plannedTotalText(plan)},
    });
    training_reports::addMeets(setup, report);
    training_reports::addDaysOff(setup, report);
    training_reports::addWeeks(plan, report);
    if (includePractices)
        training_reports::addPracticePages(plan, report);
}

HTMLReport seasonPlanReport(const ReportContext& context)
{
    // Copies the matching plans because they are sorted in place and the database is const.
    // Without a chosen team all plans pass; with one, a plan that has no team is left out.
    std::vector<SeasonPlanRecord> plans;
    for (const SeasonPlanRecord& plan : context.db.seasonPlans)
        if (!context.teamID || plan.teamID == context.teamID)
            plans.push_back(plan);
    sortSeasonPlanRecordsByStartDate(plans);

    // The pointer may be null, in which case the subtitle reads "All teams".
    const Team* team = context.team();
    HTMLReport report(QStringLiteral("Season Plans"), team ? team->name : QStringLiteral("All teams"));
    report.landscape = true;
    if (plans.empty()) {
        report.addNote(QStringLiteral("No saved season plans."));
        return report;
    }
    // Puts breaks between plans and none before the first: three plans get two breaks. The title
    // and the first plan therefore stay together.
    bool first = true;
    for (const SeasonPlanRecord& plan : plans) {
        if (!first)
            report.parts << training_reports::kPageBreak;
        first = false;
        addSeasonPlanBody(plan, report, context.db);
    }
    return report;
}

// Prints a single plan given directly, without filtering or sorting. The season's dates take the
// subtitle's place, where seasonPlanReport names the team.
HTMLReport seasonPlanPrintReport(const SeasonPlanRecord& plan, const TeamDatabase& db, bool includePractices)
{
    HTMLReport report(QStringLiteral("Season Plan \u2014 ") + plan.displayName(),
                      dateRangeText(plan.setup.startDate, plan.setup.endDate));
    report.landscape = true;
    addSeasonPlanBody(plan, report, db, includePractices);
    return report;
}

// Shows practice text as it was laid out: pre-wrap keeps line breaks and runs of spaces while
// still wrapping long lines. The text is escaped before it is joined to the tags, so a "<" in a
// practice prints as a character and does not start an element.
QString practiceTextBlockHTML(const QString& text)
{
    return QStringLiteral("<pre style=\"font-family:Menlo,Monaco,monospace;font-size:10.5px;white-space:pre-wrap;"
                          "margin:4px 0 10px;padding:6px 8px;border:1px solid #d5dbe3;border-radius:4px;"
                          "background:#fafbfd;\">")
        + escapedHtml(text) + QStringLiteral("</pre>");
}

// Prefers the team as it stands in the database, so a renamed team shows its new name. The name
// stored with the entry serves when the database has no teams, the entry has no team id, or the id
// matches none.
QString practiceEntryTeamLabel(const PracticeCalendarEntry& entry, const TeamDatabase& db)
{
    if (db.teams.isEmpty() || !entry.teamID)
        return entry.teamNameSnapshot;
    for (const Team& team : db.teams)
        if (team.id == *entry.teamID)
            return team.name.isEmpty() ? team.code : team.name;
    return entry.teamNameSnapshot;
}

// Gives an empty string both for no id and for an id that matches no group; appendPracticeEntry
// then leaves the Group part out. Unlike a team, a group has no stored name to fall back on here.
QString practiceGroupName(const std::optional<QUuid>& groupID, const TeamDatabase& db)
{
    if (!groupID)
        return {};
    for (const PracticeGroup& group : db.practiceGroups)
        if (group.id == *groupID)
            return group.name;
    return {};
}

// Entries at 06:00 and 17:30 on one date share the start of that day as their key, so they land in
// one list. The map is ordered, so walking it gives the days from earliest to latest. Within a day
// the entries keep their incoming order until sortPracticeCalendarEntries runs.
std::map<QDateTime, QList<PracticeCalendarEntry>> groupPracticeEntriesByDay(const QList<PracticeCalendarEntry>& entries)
{
    std::map<QDateTime, QList<PracticeCalendarEntry>> days;
    for (const PracticeCalendarEntry& entry : entries)
        days[sharedGregorianCalendar().startOfDay(entry.date)].append(entry);
    return days;
}

void sortPracticeCalendarEntries(QList<PracticeCalendarEntry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const PracticeCalendarEntry& a, const PracticeCalendarEntry& b) {
                         // The order is by creation time, not by session: a PM practice created
                         // before the AM one prints first. Entries created at the same moment keep
                         // the order they came in, because the sort is stable.
                         return a.createdAt < b.createdAt;
                     });
}

void appendPracticeEntry(const PracticeCalendarEntry& entry, HTMLReport& report, const TeamDatabase& db)
{
    report.addHeading3(entry.title.isEmpty() ? QStringLiteral("Practice") : entry.title);

    // Gathers the parts that have something to say, then joins them, so a missing session, group,
    // team or yardage leaves no stray separator. The source is added without a check.
    QStringList details;
    if (entry.session == DaySession::am)
        details << QStringLiteral("AM");
    else if (entry.session == DaySession::pm)
        details << QStringLiteral("PM");
    if (const QString group = practiceGroupName(entry.groupID, db); !group.isEmpty())
        details << QStringLiteral("Group: ") + group;
    if (const QString team = practiceEntryTeamLabel(entry, db); !team.isEmpty())
        details << QStringLiteral("Team: ") + team;
    if (const qint64 yards = training_reports::practiceEntryYards(entry); yards >= 1)
        details << QString::number(yards) + QStringLiteral(" yd");
    details << rawValue(entry.source);
    report.addParagraph(details.join(training_reports::kPartSeparator), QStringLiteral("muted"));

    if (!entry.body.isEmpty())
        report.parts << training_reports::practiceBlock(entry.body);
    if (!entry.leaveTimeBlocks.isEmpty()) {
        report.addParagraph(QStringLiteral("Leave times"), QStringLiteral("muted"));
        QStringList sets;
        // Numbers the sets from 1 while the list counts from 0. Two blocks A and B give "Set 1:"
        // above A, a blank line, then "Set 2:" above B, all in one framed block.
        for (qsizetype i = 0; i < entry.leaveTimeBlocks.size(); ++i)
            sets << QStringLiteral("Set ") + QString::number(i + 1) + QStringLiteral(":\n")
                    + entry.leaveTimeBlocks.at(i);
        report.parts << training_reports::practiceBlock(sets.join(QStringLiteral("\n\n")));
    }
    if (!entry.notes.isEmpty())
        report.addNote(QStringLiteral("Notes: ") + entry.notes);
}

// The shared end of the calendar and week reports: callers do the filtering and pass what is left.
// Entries may come in any order, since they are grouped and sorted here.
HTMLReport practiceListReport(const QString& title, const QString& subtitle,
                              const QList<PracticeCalendarEntry>& entries, const TeamDatabase& db)
{
    HTMLReport report(title, subtitle);
    if (entries.isEmpty()) {
        report.addNote(QStringLiteral("No practices on the calendar for this period."));
        return report;
    }
    // The map is left non-const so that each day's list can be sorted in place. The sort has to
    // come before the printing loop below, which takes the lists as they stand.
    std::map<QDateTime, QList<PracticeCalendarEntry>> days = groupPracticeEntriesByDay(entries);
    for (auto& [day, dayEntries] : days)
        sortPracticeCalendarEntries(dayEntries);

    // The summary appears from two days up; for a single day it would repeat what that day's own
    // section shows.
    if (days.size() >= 2) {
        // Yards come from stored texts; a sum of absurd values stops at the
        // end of the range instead of wrapping.
        std::vector<std::vector<ReportCell>> rows;
        // Every entry belongs to exactly one day, so entries.size() in the last row equals the sum
        // of the Practices column. A day below 1 yard has a blank cell, while the total is printed
        // even when it is 0.
        qint64 totalYards = 0;
        for (const auto& [day, dayEntries] : days) {
            qint64 dayYards = 0;
            for (const PracticeCalendarEntry& entry : dayEntries)
                dayYards = saturatingAdd(dayYards, training_reports::practiceEntryYards(entry));
            totalYards = saturatingAdd(totalYards, dayYards);
            rows.push_back({fullDateText(day), QString::number(dayEntries.size()),
                            dayYards >= 1 ? QString::number(dayYards) : QString()});
        }
        report.addHeading2(QStringLiteral("Summary"));
        report.addTable({QStringLiteral("Day"), QStringLiteral("Practices"), QStringLiteral("Yards")}, std::move(rows),
                        {QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("r")}, QStringLiteral("compact"),
                        std::vector<ReportCell>{QStringLiteral("Total"), QString::number(entries.size()),
                                                QString::number(totalYards)});
    }
    for (const auto& [day, dayEntries] : days) {
        report.addHeading2(fullDateText(day));
        for (const PracticeCalendarEntry& entry : dayEntries)
            appendPracticeEntry(entry, report, db);
    }
    return report;
}

// Filters by team and by an optional range of days, either end of which may be missing. With a
// team chosen, an entry that has no team is left out.
HTMLReport practiceCalendarReport(const ReportContext& context)
{
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    // Both limits are cut to the start of their day, as is each entry's date below, which makes
    // the range inclusive at both ends. With until at 09:00 on a date, a practice at 18:00 that
    // day is still kept, because both reduce to the same moment.
    const std::optional<QDateTime> since =
        context.since ? std::optional(calendar.startOfDay(*context.since)) : std::nullopt;
    const std::optional<QDateTime> until =
        context.until ? std::optional(calendar.startOfDay(*context.until)) : std::nullopt;

    QList<PracticeCalendarEntry> kept;
    for (const PracticeCalendarEntry& entry : context.db.practiceEntries) {
        if (context.teamID && entry.teamID != context.teamID)
            continue;
        const QDateTime day = calendar.startOfDay(entry.date);
        if (since && day < *since)
            continue;
        if (until && day > *until)
            continue;
        kept.append(entry);
    }

    // The range is worded by which limits are set: both give a date range, one gives "from" or
    // "through", and none adds nothing. An unnamed team is skipped too, so no empty part gets a
    // separator.
    QStringList subtitle;
    if (const Team* team = context.team(); team && !team->name.isEmpty())
        subtitle << team->name;
    if (since && until)
        subtitle << dateRangeText(*since, *until);
    else if (since)
        subtitle << QStringLiteral("from ") + training_reports::slashDate(*since);
    else if (until)
        subtitle << QStringLiteral("through ") + training_reports::slashDate(*until);
    return practiceListReport(QStringLiteral("Practice Calendar"), subtitle.join(training_reports::kPartSeparator), kept,
                              context.db);
}

// Keeps the entries of the seven days around the given moment. It does no filtering by team:
// entries has to hold the wanted scope already, and scopeLabel merely names it in the subtitle.
HTMLReport practiceWeekReport(const QDateTime& containing, const QList<PracticeCalendarEntry>& entries,
                              const TeamDatabase& db, const QString& scopeLabel)
{
    // The week the practice manager shows: it starts on the locale's first
    // weekday.
    const QDateTime weekStart = sharedGregorianCalendar().startOfWeek(containing, QLocale().firstDayOfWeek());
    const QDate first = training_reports::dayOf(weekStart);
    // Six days on, because both ends count: a week starting on the 3rd runs through the 9th. If
    // the date falls outside what QDate can hold, the week shrinks to its first day.
    QDate last = first.addDays(6);
    if (!last.isValid())
        last = first;
    QList<PracticeCalendarEntry> kept;
    // With an invalid first day nothing is kept, and practiceListReport prints its note about an
    // empty period. Each entry's day is checked for validity as well before it is compared.
    if (first.isValid())
        for (const PracticeCalendarEntry& entry : entries) {
            const QDate entryDay = training_reports::dayOf(entry.date);
            if (entryDay.isValid() && entryDay >= first && entryDay <= last)
                kept.append(entry);
        }

    QStringList subtitle;
    if (!scopeLabel.isEmpty())
        subtitle << scopeLabel;
    // dateRangeText takes moments, so the last day is turned back into one at its local start. An
    // empty range is left out of the subtitle.
    if (const QString range = dateRangeText(weekStart, last.startOfDay(Qt::LocalTime)); !range.isEmpty())
        subtitle << range;
    return practiceListReport(QStringLiteral("Practice Week"), subtitle.join(training_reports::kPartSeparator), kept,
                              db);
}

// A group without a team counts as open to any team and is shown whichever team is chosen. This
// differs from plans and calendar entries, which are left out of a team's report when they have no
// team.
bool practiceGroupIsShown(const PracticeGroup& group, const std::optional<QUuid>& teamID)
{
    return !teamID || !group.teamID || *group.teamID == *teamID;
}

// The cells must stay in the order of the column headings in practiceGroupsReport. A null team
// reads "Any", and the last cell counts the stored ids without looking them up.
std::vector<ReportCell> practiceGroupRow(const PracticeGroup& group, const DatabaseIndex& index)
{
    const Team* team = index.team(group.teamID);
    return {group.name, rawValue(group.canonicalGroup), team ? team->code : QStringLiteral("Any"),
            training_reports::weekdaysText(group.splitDays), QString::number(group.athleteIDs.size())};
}

HTMLReport practiceGroupsReport(const TeamDatabase& db, const DatabaseIndex& index, const std::optional<QUuid>& teamID)
{
    const Team* team = index.team(teamID);
    HTMLReport report(QStringLiteral("Practice Groups"), team ? team->name : QStringLiteral("All teams"));

    // Without a saved facility a default-built one stands in, so the Facility section is printed
    // either way. An empty pool name shows as a dash.
    const FacilitySetup setup = db.facilitySetup.value_or(FacilitySetup{});
    report.addHeading2(QStringLiteral("Facility"));
    report.addKeyValueTable({
        {QStringLiteral("Pool"), setup.facilityName.isEmpty() ? QStringLiteral("\u2014") : setup.facilityName},
        {QStringLiteral("Course"), rawValue(setup.course)},
        {QStringLiteral("Lanes"), QString::number(setup.totalLanes)},
        {QStringLiteral("Default swimmers"), QString::number(setup.defaultSwimmerCount)},
    });
    if (!setup.laneAssignments.empty()) {
        // Sorted as a copy, which leaves the saved lane order alone. With no lanes assigned the
        // table is left out, although the Lanes count above it still prints.
        std::vector<LaneAssignment> lanes = setup.laneAssignments;
        sortLaneAssignments(lanes);
        std::vector<std::vector<ReportCell>> rows;
        for (const LaneAssignment& lane : lanes)
            rows.push_back({QString::number(lane.laneNumber), rawValue(lane.group), QString::number(lane.swimmerCount)});
        report.addTable({QStringLiteral("Lane"), QStringLiteral("Group"), QStringLiteral("Swimmers")}, std::move(rows),
                        {QStringLiteral("r"), QStringLiteral("l"), QStringLiteral("r")}, QStringLiteral("compact"));
    }

    // Pointers into db, which is const and stays alive through the call, spare a copy of each
    // group. The filtered list feeds both the table and the athlete sections, so the two show
    // groups in the same order.
    std::vector<const PracticeGroup*> groups;
    for (const PracticeGroup& group : db.practiceGroups)
        if (practiceGroupIsShown(group, teamID))
            groups.push_back(&group);
    report.addHeading2(QStringLiteral("Groups"));
    if (groups.empty()) {
        report.addNote(QStringLiteral("No practice groups."));
        return report;
    }
    std::vector<std::vector<ReportCell>> rows;
    for (const PracticeGroup* group : groups)
        rows.push_back(practiceGroupRow(*group, index));
    report.addTable({QStringLiteral("Group"), QStringLiteral("Plans as"), QStringLiteral("Team"),
                     QStringLiteral("Split days"), QStringLiteral("Athletes")},
                    std::move(rows),
                    {QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("l"),
                     QStringLiteral("r")});
    // A group with no athlete ids has its row in the table above but gets no section of its own.
    for (const PracticeGroup* group : groups)
        if (!group->athleteIDs.empty())
            training_reports::addGroupAthletes(*group, index, report);
    return report;
}

// Passes the context's database, index and team to the overload above, so both ways in give the
// same page.
HTMLReport practiceGroupsReport(const ReportContext& context)
{
    return practiceGroupsReport(context.db, context.index, context.teamID);
}

} // namespace qvl
