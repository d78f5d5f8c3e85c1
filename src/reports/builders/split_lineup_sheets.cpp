// The sheets printed per heat from a meet's entries: split sheets with a
// box per length, and the lane lineup of a dual meet.

#include "reports/builders/meet_entry_reports.h"

#include "analysis/eligibility_engine.h"
#include "analysis/entry_time.h"
#include "analysis/relay_seed.h"
#include "model/dates.h"
#include "model/json_coding.h"
#include "model/swim_time.h"
#include "model/text_fields.h"
#include "reports/builders/entry_report_rows.h"
#include "reports/builders/entry_report_texts.h"
#include "reports/builders/meet_entry_report_helpers.h"
#include "reports/catalog/report_catalog.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace qvl {

namespace split_lineup_sheets {
using meet_entry_report_helpers::align;
using meet_entry_report_helpers::kDot;
using meet_entry_report_helpers::texts;
namespace {

// ---------------------------------------------------------------------------
// Split sheets

constexpr qint64 kMostSplitLengths = 400;

// One box of the split column, with its label in small type. Callers pass the distance swum so
// far, so the labels grow along the row.
QString splitBox(qint64 label)
{
    return QStringLiteral("<span class=\"sbox\"><i>") + QString::number(label) + QStringLiteral("</i></span>");
}

// The last box of a row. It has its own style class and the word "finish" after the distance.
QString finishBox(qint64 label)
{
    return QStringLiteral("<span class=\"sbox fin\"><i>") + QString::number(label)
        + QStringLiteral(" finish</i></span>");
}

QString splitTagLetters(const MeetEntry& entry)
{
    return entry.flagLetters();
}

// Builds one table row as HTML text. Names, tags and seed times are escaped here because the
// string goes into the page directly, not through a table cell. The order of the cells must match
// the header written in splitSheetsReport: swimmer, seed, heat and lane, splits.
QString individualSplitRow(const ReportContext& context, const MeetEntry& entry, const MeetEvent& event,
                           const Meet& meet, const SplitBoxPlan& plan, qint64 pool)
{
    QString name;
    QString seed;
    if (const Athlete* athlete = context.athlete(entry.athleteID)) {
        name = athlete->displayName(context.db.preferences.nameCase);
        seed = entryTimeSeedText(entryTime(*athlete, event, meet, &entry, context.db, context.index));
    } else {
        // The entry names no known athlete, so the name typed into it is used, or a dash if there
        // is none, and the seed can only be the entry's custom time.
        name = entry.manualAthleteName.value_or(QStringLiteral("\u2014"));
        seed = displaySwimTime(entry.customTime.value_or(0));
    }
    QString row = QStringLiteral("<tr><td><b>") + escapedHtml(name) + QStringLiteral("</b>");
    const QString tags = splitTagLetters(entry);
    if (!tags.isEmpty())
        row += QStringLiteral(" <span class=\"tag\">") + escapedHtml(tags) + QStringLiteral("</span>");
    row += QStringLiteral("</td><td class=\"ar\">") + escapedHtml(seed) + QStringLiteral("</td><td class=\"ac\">")
        + heatLaneText(entry) + QStringLiteral("</td><td>");
    // Boxes for all lengths but the last, which is the finish box. A 100 in a 25 pool has 4
    // lengths: boxes 25, 50 and 75, then "100 finish". With finishOnly set, just the finish box is
    // printed.
    if (!plan.finishOnly)
        for (qint64 k = 1; k < plan.lengths; ++k)
            row += splitBox(k * pool);
    row += finishBox(plan.lengths * pool);
    return row + QStringLiteral("</td></tr>");
}

// Builds one row for a relay, with a line inside the last cell for each of its four legs. The box
// labels run on over the whole relay instead of starting again with each swimmer.
QString relaySplitRow(const ReportContext& context, const MeetEntry& entry, const MeetEvent& event,
                      const Meet& meet, const SplitBoxPlan& plan, qint64 pool)
{
    const Team* team = context.index.team(entry.teamID);
    const double seed = relaySeedTime(entry, event, meet, context.db, context.index);
    QString row = QStringLiteral("<tr><td><b>") + escapedHtml(team ? team->code : QString()) + QStringLiteral(" '")
        + escapedHtml(entry.relayLetter) + QStringLiteral("'</b></td><td class=\"ar\">")
        + escapedHtml(displaySwimTime(seed > 0 ? seed : 0)) + QStringLiteral("</td><td class=\"ac\">")
        + heatLaneText(entry) + QStringLiteral("</td><td>");
    // The event distance covers the whole relay, so each leg gets a quarter of the lengths. A 200
    // relay in a 25 pool has 8 lengths, 2 per leg.
    const qint64 perLeg = plan.lengths >= 4 ? plan.lengths / 4 : 1;
    for (qint64 leg = 0; leg < 4; ++leg) {
        // The entry may hold fewer than four legs; a missing one is treated like an unfilled one.
        const std::optional<QUuid> id = size_t(leg) < entry.relayLegs.size() ? entry.relayLegs[size_t(leg)]
                                                                              : std::optional<QUuid>();
        QString name;
        // An unfilled leg gets a blank line to write a name on, while an id that leads to no
        // athlete gets a dash.
        if (!id)
            name = QStringLiteral("________________");
        else if (const Athlete* swimmer = context.athlete(id))
            name = swimmer->displayName(context.db.preferences.nameCase);
        else
            name = QStringLiteral("\u2014");
        row += QStringLiteral("<div class=\"sleg\"><span class=\"sname\">") + QString::number(leg + 1)
            + QStringLiteral(". ") + escapedHtml(name);
        const QString stroke = relayLegStrokeTag(event, leg, context);
        if (!stroke.isEmpty())
            row += QStringLiteral(" <span class=\"muted\">") + stroke + QStringLiteral("</span>");
        row += QStringLiteral("</span>");
        // With 2 lengths per leg in a 25 pool, the first leg shows 25 and 50 and the second 75 and
        // 100. The last leg leaves out its final length, showing 175 only, because the finish box
        // for 200 follows.
        if (!plan.finishOnly)
            for (qint64 length = leg * perLeg + 1; length <= (leg + 1) * perLeg; ++length)
                if (leg < 3 || length < (leg + 1) * perLeg)
                    row += splitBox(length * pool);
        // This stands outside the finishOnly check, so the finish box is printed in either case.
        if (leg == 3)
            row += finishBox(4 * perLeg * pool);
        row += QStringLiteral("</div>");
    }
    return row + QStringLiteral("</td></tr>");
}

} // namespace
} // namespace split_lineup_sheets

// Works out how many lengths a race has and whether each gets a box. The division rounds down and
// the result is at least 1; a pool length of 0 or less also gives 1 instead of a division by zero.
// 500 in a 25 pool gives 20.
SplitBoxPlan splitBoxPlan(qint64 distance, qint64 poolLength)
{
    SplitBoxPlan plan;
    plan.lengths = poolLength > 0 ? std::max<qint64>(distance / poolLength, 1) : 1;
    // Imports and sync can leave any distance on an event; past any real race
    // a box per length would make a page of millions of boxes.
    plan.finishOnly = plan.lengths > split_lineup_sheets::kMostSplitLengths;
    return plan;
}

// ---------------------------------------------------------------------------
// Split sheets

HTMLReport splitSheetsReport(const ReportContext& context)
{
    // startMeetReport sets this pointer. If it is still null afterwards there is no meet to print,
    // and the report is returned as it came back.
    const Meet* meet = nullptr;
    HTMLReport report = startMeetReport(context, QStringLiteral("Split Sheets"), QStringLiteral("Split Sheets"), meet);
    if (!meet)
        return report;
    // Only the first letter of the course mode decides the course.
    const Course course = courseFromCode(meet->courseMode.raw.left(1));
    const Team* team = context.team();
    report.subtitle =
        dateRangeText(meet->startDate, meet->endDate) + split_lineup_sheets::kDot + reportCourseWord(course);
    if (team)
        report.subtitle += split_lineup_sheets::kDot + team->name;
    report.landscape = false;
    // The style for the boxes goes in once, ahead of the sheets that use its classes.
    report.parts << ReportCatalog::splitBoxStyle();

    const QList<MeetEntry> entries = entriesExcludingRelayOnly(context, meet->id);
    // Long course pools are 50 long; any other course is treated as 25.
    const qint64 pool = course == Course::lcm ? 50 : 25;
    bool anySheet = false;
    for (const MeetEvent& event : meet->entryEvents()) {
        if (event.isDiving() || !eventPassesGender(event, context))
            continue;
        QList<MeetEntry> ofEvent = entriesOfEvent(entries, event);
        if (ofEvent.isEmpty())
            continue;
        // Sorted by heat, then lane, which is the order in which the sheets are used at the pool.
        // The relay letter decides between entries that share both, such as relays not yet placed
        // in a heat.
        std::stable_sort(ofEvent.begin(), ofEvent.end(), [](const MeetEntry& a, const MeetEntry& b) {
            if (a.heat != b.heat)
                return a.heat < b.heat;
            if (a.lane != b.lane)
                return a.lane < b.lane;
            return plainOrderLess(a.relayLetter, b.relayLetter);
        });
        const SplitBoxPlan plan = splitBoxPlan(event.distance, pool);
        // The heading names the lengths, as in "4 lengths of 25", with the singular for a single
        // length.
        report.addHeading3(reportEventLabel(event, context.db) + QStringLiteral("  \u00B7  ")
                           + QString::number(plan.lengths) + QStringLiteral(" length")
                           + (plan.lengths >= 2 ? QStringLiteral("s") : QString()) + QStringLiteral(" of ")
                           + QString::number(pool));
        QString sheet = QStringLiteral(
            "<table class=\"grid splits\"><thead><tr><th>Swimmer / Relay</th><th class=\"ar\">Seed</th><th "
            "class=\"ac\">H/L</th><th>Splits</th></tr></thead><tbody>");
        for (const MeetEntry& entry : ofEvent)
            sheet += event.isRelay ? split_lineup_sheets::relaySplitRow(context, entry, event, *meet, plan, pool)
                                   : split_lineup_sheets::individualSplitRow(context, entry, event, *meet, plan, pool);
        sheet += QStringLiteral("</tbody></table>");
        // Strips the control character U+001F from the finished sheet in one go, whichever cell it
        // came in with.
        sheet.remove(QChar(0x1F));
        report.parts << sheet;
        anySheet = true;
    }
    // Shown when no event produced a sheet, whether for lack of entries or because its events were
    // diving or excluded by the gender filter.
    if (!anySheet)
        report.addParagraph(QStringLiteral("No entries for this meet")
                                + (team ? QStringLiteral(" and team ") + team->code : QString()) + QLatin1Char('.'),
                            QString());
    return report;
}

// ---------------------------------------------------------------------------
// Dual meet lineup

QStringList dualLineupRow(const MeetEntry& entry, const ReportContext& context, const MeetEvent& event,
                          const Meet& meet)
{
    // Both lookups may find nothing: without an athlete the age and time stay blank, and without a
    // team the team cell does. The function always returns seven cells, in the order of the
    // headers in dualLineupReport.
    const Athlete* athlete = context.athlete(entry.athleteID);
    const Team* team = context.index.team(entryTeamID(context, entry));
    QString who;
    QString age;
    QString time;
    if (event.isRelay) {
        who = relayTeamLabel(context, entry);
        if (context.columnOn(QStringLiteral("Relay swimmers")))
            who += QStringLiteral(" \u2014 ") + context.entryRelayLegNames(entry.relayLegs, event);
        // A relay shows a time only if a custom one above 0 was entered; unlike on the split
        // sheets, no seed is worked out from the swimmers.
        if (entry.customTime && *entry.customTime > 0)
            time = displaySwimTime(*entry.customTime);
    } else {
        who = context.index.athleteName(entry.athleteID);
        if (athlete) {
            age = knownAgeText(context.age(*athlete));
            time = entryTimeSeedText(entryTime(*athlete, event, meet, &entry, context.db, context.index));
        }
    }
    // Heat and lane numbers below 1 mean not yet assigned and are printed as blanks.
    return {entry.heat >= 1 ? QString::number(entry.heat) : QString(),
            entry.lane >= 1 ? QString::number(entry.lane) : QString(),
            who,
            age,
            team ? team->code : QString(),
            time,
            entry.isExhibition ? QStringLiteral("Exh") : QString()};
}

// Prints a table for each event that has entries, in the order of the meet's events. Diving events
// are not skipped here, as they are for the split sheets.
HTMLReport dualLineupReport(const ReportContext& context)
{
    const Meet* meet = nullptr;
    HTMLReport report =
        startMeetReport(context, QStringLiteral("Dual Meet Lineup"), QStringLiteral("Dual Meet Lineup"), meet);
    if (!meet)
        return report;
    report.subtitle =
        dateRangeText(meet->startDate, meet->endDate) + split_lineup_sheets::kDot + context.filterDescription();
    // Kept for the whole function, because the loop below works with pointers to entries instead
    // of copies.
    const SharedList<MeetEntry> entries = context.meetEntries(meet->id);
    for (const MeetEvent& event : meet->entryEvents()) {
        std::vector<const MeetEntry*> ofEvent = entriesOfEvent(entries, event);
        if (ofEvent.empty())
            continue;
        // Orders by heat and then lane. Entries with the same heat and lane, including those with
        // neither assigned, keep their previous order.
        std::stable_sort(ofEvent.begin(), ofEvent.end(), [](const MeetEntry* a, const MeetEntry* b) {
            return a->heat != b->heat ? a->heat < b->heat : a->lane < b->lane;
        });
        report.addHeading3(reportEventLabel(event, context.db));
        std::vector<std::vector<ReportCell>> rows;
        for (const MeetEntry* entry : ofEvent) {
            const QStringList cells = dualLineupRow(*entry, context, event, *meet);
            // Builds the row's cells straight from the range of strings.
            rows.emplace_back(cells.cbegin(), cells.cend());
        }
        // The last column has a blank title in the first list and is called "Flags" in the second;
        // both lists need seven names to match the rows.
        report.addTable(
            split_lineup_sheets::texts({"Heat", "Lane", "Swimmer / Relay", "Age", "Team", "Entry time", ""}),
            std::move(rows), split_lineup_sheets::align({"c", "c", "l", "r", "l", "r", "c"}), QStringLiteral("compact"),
            std::nullopt,
            split_lineup_sheets::texts({"Heat", "Lane", "Swimmer / Relay", "Age", "Team", "Entry time", "Flags"}));
    }
    return report;
}

} // namespace qvl
