// The meet-entry lists: the psych sheet, the scratch list, entries by heat
// and lane, one card per athlete with counts and fees, and the entry totals
// against the meet's limits.

#include "analysis/eligibility_engine.h"
#include "analysis/entry_time.h"
#include "analysis/relay_seed.h"
#include "model/dates.h"
#include "model/json_coding.h"
#include "model/swim_time.h"
#include "model/text_fields.h"
#include "reports/builders/entry_report_rows.h"
#include "reports/builders/entry_report_texts.h"
#include "reports/catalog/report_catalog.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace qvl {

namespace entry_list_reports {
namespace {

const QString kMiddleDot = QStringLiteral(" \u00B7 ");
// Wider than kMiddleDot: two spaces on each side set the counts apart in headings that already use
// the narrow dot.
const QString kCountDot = QStringLiteral("  \u00B7  ");

// Empty when there is no team ID or the index does not know it. The scratch list relies on this to
// gather such entries under "No team".
QString teamCodeOf(const ReportContext& context, const std::optional<QUuid>& teamID)
{
    const Team* team = context.index.team(teamID);
    return team ? team->code : QString();
}

// ---------------------------------------------------------------------------
// Psych sheet

// "  — cut SCY 1:02.00 / LCM 1:10.00" from the faster-than cuts; slower-than
// bounds are never shown.
QString psychCutText(const QualifyingTimes& q)
{
    if (!hasQualifyingTimes(q))
        return {};
    QStringList parts;
    const std::pair<const char*, double> cuts[] = {{"SCY", q.fasterY}, {"SCM", q.fasterS}, {"LCM", q.fasterL}};
    // A cut of 0 or below is not set and is left out, label included.
    for (const auto& [label, cut] : cuts)
        if (cut > 0)
            parts << QString::fromLatin1(label) + QLatin1Char(' ') + displaySwimTime(cut);
    // With none of the three cuts set the heading gets nothing, not a lone "cut".
    if (parts.isEmpty())
        return {};
    return QStringLiteral("  \u2014 cut ") + parts.join(QStringLiteral(" / "));
}

// One line of the individual psych table, worked out before sorting so that each seed is looked up
// once and not at every comparison.
struct PsychRow {
    QString name;
    qint64 age = 0;
    QString team;
    // The sort key; 0 means unseeded. What gets printed is seedText, so the two must come from the
    // same entry.
    double seed = 0;
    QString seedText;
    QString proof;
    QString heatLane;
    // Already markup. It is appended to the escaped name as it is and must not be escaped again.
    QString flags;
};

// Seeded rows by time, then the unseeded; equal seeds by `key`.
template <typename Row, typename Key>
void sortBySeed(std::vector<Row>& rows, Key key)
{
    // Works on any row type with a `seed` member. Seeds 62.5, 0, 60.1 and 0 come out as 60.1, 62.5
    // and then the two unseeded rows by key; without the first test the zeros would lead the list
    // as the fastest times.
    std::stable_sort(rows.begin(), rows.end(), [&key](const Row& a, const Row& b) {
        const bool aSeeded = a.seed > 0;
        const bool bSeeded = b.seed > 0;
        if (aSeeded != bSeeded)
            return aSeeded;
        if (aSeeded && a.seed != b.seed)
            return a.seed < b.seed;
        return plainOrderLess(key(a), key(b));
    });
}

// An entry whose athlete is found gets time, text and proof from one entryTime result. Any other
// entry falls back on what was typed into it and has no age or proof.
PsychRow psychRow(const ReportContext& context, const MeetEntry& entry, const MeetEvent& event, const Meet& meet)
{
    PsychRow row;
    row.team = teamCodeOf(context, entryTeamID(context, entry));
    row.heatLane = heatLaneText(entry);
    row.flags = flagsCell(context, entry);
    if (const Athlete* athlete = context.athlete(entry.athleteID)) {
        row.name = athlete->displayName(context.db.preferences.nameCase);
        row.age = context.age(*athlete);
        const EntryTime e = entryTime(*athlete, event, meet, &entry, context.db, context.index);
        row.seed = e.time;
        row.seedText = entryTimeSeedText(e);
        row.proof = e.proof;
    } else {
        // An entry with neither an athlete nor a typed name still gets a row, under an em dash.
        row.name = entry.manualAthleteName.value_or(QStringLiteral("\u2014"));
        // Only the sort uses this number. Without a custom time it is 0, which puts the entry
        // among the unseeded.
        row.seed = entry.customTime.value_or(0);
        row.seedText = entrySeedText(context, entry, event, meet);
    }
    return row;
}

void addPsychIndividualTable(HTMLReport& report, const ReportContext& context, const QList<MeetEntry>& entries,
                             const MeetEvent& event, const Meet& meet)
{
    std::vector<PsychRow> rows;
    for (const MeetEntry& entry : entries)
        rows.push_back(psychRow(context, entry, event, meet));
    sortBySeed(rows, [](const PsychRow& r) { return r.name; });
    std::vector<std::vector<ReportCell>> cells;
    // The number is the place in the sorted list, so equal seeds get successive numbers and
    // unseeded rows are counted on.
    for (size_t i = 0; i < rows.size(); ++i) {
        const PsychRow& r = rows[i];
        // Only the name is escaped, as the flags are markup. The seven cells follow the headers
        // and the seven alignment letters below.
        cells.push_back({QString::number(i + 1),
                         ReportCell::html(QStringLiteral("<span>") + escapedHtml(r.name) + r.flags
                                          + QStringLiteral("</span>")),
                         r.age >= 1 ? QString::number(r.age) : QString(), r.team, r.seedText, r.proof, r.heatLane});
    }
    addCompactTable(report,
        {QStringLiteral("#"), QStringLiteral("Name"), QStringLiteral("Age"), QStringLiteral("Team"),
         QStringLiteral("Seed"), QStringLiteral("Proof of time"), QStringLiteral("H/L")},
        std::move(cells), u"rlrlrlc");
}

// Holds its own copy of the entry, so that flags, heat and lane, and legs move along with the seed
// when the rows are sorted.
struct PsychRelayRow {
    MeetEntry entry;
    double seed = 0;
    QString label;
};

void addPsychRelayTable(HTMLReport& report, const ReportContext& context, const QList<MeetEntry>& entries,
                        const MeetEvent& event, const Meet& meet)
{
    std::vector<PsychRelayRow> rows;
    // Seed and label are fetched once per relay here; the sort below then compares only stored
    // values.
    for (const MeetEntry& entry : entries)
        rows.push_back({entry, relaySeedTime(entry, event, meet, context.db, context.index),
                        relayTeamLabel(context, entry)});
    sortBySeed(rows, [](const PsychRelayRow& r) { return r.label; });
    std::vector<std::vector<ReportCell>> cells;
    for (size_t i = 0; i < rows.size(); ++i) {
        const PsychRelayRow& r = rows[i];
        // A seed of 0 or below is passed on as plain 0, so a negative value never reaches the time
        // format.
        cells.push_back({QString::number(i + 1),
                         ReportCell::html(QStringLiteral("<b>") + escapedHtml(r.label) + QStringLiteral("</b>")
                                          + flagsCell(context, r.entry)),
                         displaySwimTime(r.seed > 0 ? r.seed : 0), heatLaneText(r.entry),
                         relaySwimmerNames(context, r.entry.relayLegs, &event)});
    }
    addCompactTable(report,
        {QStringLiteral("#"), QStringLiteral("Relay"), QStringLiteral("Seed"), QStringLiteral("H/L"),
         QStringLiteral("Swimmers")},
        std::move(cells), u"rlrcl");
}

// ---------------------------------------------------------------------------
// Entries by heat and lane

// Heat (unassigned last), lane, the relay letter on relay events, then the
// athlete's name.
bool entryHeatLaneOrder(const MeetEntry& a, const MeetEntry& b, const MeetEvent& event, const ReportContext& context)
{
    // Entries without a heat get the largest key, so heats 2, 0 and 1 come out as 1, 2 and then
    // the unassigned one.
    const auto heatKey = [](const MeetEntry& e) {
        return e.heat >= 1 ? e.heat : std::numeric_limits<qint64>::max();
    };
    if (heatKey(a) != heatKey(b))
        return heatKey(a) < heatKey(b);
    // Lanes compare as stored: an unset lane of 0 comes before lane 1 of the same heat.
    if (a.lane != b.lane)
        return a.lane < b.lane;
    // Letters are compared on relay events only; entries of individual events go straight on to
    // the names.
    if (event.isRelay && a.relayLetter != b.relayLetter)
        return plainOrderLess(a.relayLetter, b.relayLetter);
    return plainOrderLess(context.index.athleteName(a.athleteID), context.index.athleteName(b.athleteID));
}

// For heats and lanes, where 0 means not assigned. A dash keeps a missing heat from being read as
// heat 0.
QString dashWhenUnset(qint64 value)
{
    return value >= 1 ? QString::number(value) : QStringLiteral("\u2014");
}

// The cells must stay in the order of the seven headers in entriesHeatLaneReport. `position`
// counts from 0 and is printed from 1; the age is blank when no athlete is found.
std::vector<ReportCell> heatLaneEntryRow(qsizetype position, const MeetEntry& entry, const ReportContext& context,
                                         const MeetEvent& event, const Meet& meet)
{
    const Athlete* athlete = context.athlete(entry.athleteID);
    return {QString::number(position + 1),
            ReportCell::html(QStringLiteral("<span>") + escapedHtml(entrySwimmerName(context, entry))
                             + flagsCell(context, entry) + QStringLiteral("</span>")),
            athlete ? knownAgeText(context.age(*athlete)) : QString(),
            teamCodeOf(context, entryTeamID(context, entry)),
            dashWhenUnset(entry.heat),
            dashWhenUnset(entry.lane),
            entrySeedText(context, entry, event, meet)};
}

QString roundsLabel(const QString& rounds)
{
    // Finals alone need no mention. The caller checks for the empty text and leaves the part out,
    // separator included.
    if (rounds == QLatin1String("F"))
        return {};
    if (rounds == QLatin1String("PF"))
        return QStringLiteral("Prelims / Finals");
    // Any value other than "F" and "PF" gets this label.
    return QStringLiteral("Prelims / Semis / Finals");
}

void addHeatLaneRelayTable(HTMLReport& report, const ReportContext& context, const QList<MeetEntry>& entries,
                           const MeetEvent& event, const Meet& meet)
{
    const bool legsShown = context.columnOn(QStringLiteral("Relay swimmers"));
    // Stroke tags need both an IM relay and the column switched on; a freestyle relay shows plain
    // leg numbers.
    const bool medley = event.stroke == Stroke::im && context.columnOn(QStringLiteral("Medley strokes"));
    // Leg lines are ordinary rows of the four-column table: the text goes in the first cell, and
    // three empty cells keep the row as wide as the relay's own.
    const auto legRow = [](const QString& markup) {
        return std::vector<ReportCell>{ReportCell::html(markup), QString(), QString(), QString()};
    };
    std::vector<std::vector<ReportCell>> rows;
    for (const MeetEntry& entry : entries) {
        const double seed = relaySeedTime(entry, event, meet, context.db, context.index);
        rows.push_back({ReportCell::html(QStringLiteral("<b>") + escapedHtml(entry.relayLetter)
                                         + QStringLiteral(" Relay</b> <span class=\"muted\">")
                                         + escapedHtml(teamCodeOf(context, entry.teamID)) + QStringLiteral("</span>")
                                         + flagsCell(context, entry)),
                        dashWhenUnset(entry.heat), dashWhenUnset(entry.lane), displaySwimTime(seed > 0 ? seed : 0)});
        // With the swimmers' column off a relay takes one row, and its legs are not looked at.
        if (!legsShown)
            continue;
        // Lists at most four legs, or fewer when the entry stores fewer; positions from the fifth
        // on are not shown in this table.
        const qsizetype slots = std::min<qsizetype>(qsizetype(entry.relayLegs.size()), 4);
        bool anyNamed = false;
        for (qsizetype i = 0; i < slots; ++i)
            anyNamed = anyNamed || entry.relayLegs[size_t(i)].has_value();
        if (!anyNamed)
            rows.push_back(legRow(QStringLiteral("<span class=\"muted\">   No swimmers assigned.</span>")));
        for (qsizetype i = 0; i < slots; ++i) {
            QString label = QStringLiteral("<span class=\"muted\">   Leg ") + QString::number(i + 1);
            if (medley)
                label += kMiddleDot + relayLegStrokeTag(event, i, context);
            // A leg for which no athlete comes back keeps its line with an em dash, so the numbers
            // of the other legs stay right.
            const Athlete* swimmer = context.athlete(entry.relayLegs[size_t(i)]);
            label += QStringLiteral("</span> ")
                + (swimmer ? escapedHtml(swimmer->displayName(context.db.preferences.nameCase)) : QStringLiteral("\u2014"));
            rows.push_back(legRow(label));
        }
    }
    addCompactTable(report,
        {QStringLiteral("Relay / Swimmers"), QStringLiteral("Heat"), QStringLiteral("Lane"), QStringLiteral("Seed")},
        std::move(rows), u"lccr");
}

// ---------------------------------------------------------------------------
// Entry summary

QString genderLetter(Gender gender)
{
    return rawValue(gender);
}

// Athlete ids in the order they first appear: an entry's athlete, then the
// first four legs of a relay.
QList<QUuid> summaryAthleteIDs(const QList<MeetEntry>& entries)
{
    // The list keeps the order of first appearance, and the set beside it only answers whether an
    // ID is already there.
    QList<QUuid> ids;
    QSet<QUuid> seen;
    const auto add = [&](const std::optional<QUuid>& id) {
        if (id && !seen.contains(*id)) {
            seen.insert(*id);
            ids.append(*id);
        }
    };
    for (const MeetEntry& entry : entries) {
        add(entry.athleteID);
        // Fifth and later positions do not bring an athlete into the summary. summaryCard still
        // shows them for an athlete who is here through another entry.
        const size_t slots = std::min<size_t>(entry.relayLegs.size(), 4);
        for (size_t i = 0; i < slots; ++i)
            add(entry.relayLegs[i]);
    }
    return ids;
}

// Filled by summaryCard, card by card. An athlete without a card adds nothing, so the sums match
// the cards above them.
struct TeamTotals {
    qint64 athletes = 0;
    qint64 individualEntries = 0;
    qint64 overLimit = 0;
    // Event fees plus the surcharge per athlete. Relay fees are not in it; entrySummaryReport adds
    // those up separately.
    double individualFees = 0;
};

// One athlete's card, or "" when the athlete has no row to show.
QString summaryCard(const Athlete& athlete, const QList<MeetEntry>& entries, const Meet& meet,
                    const ReportContext& context, TeamTotals& totals)
{
    QString rows;
    double fees = 0;
    qint64 individualCount = 0;
    for (const MeetEntry& entry : entries) {
        if (entry.isRelay || entry.athleteID != athlete.id)
            continue;
        // Counted before the event is looked up, so an entry whose event is not in the meet still
        // counts, though it gets no row and no event fee.
        ++individualCount;
        const MeetEvent* event = eventByID(meet, entry.eventID);
        if (!event)
            continue;
        // Opens a table row and its second cell, which are closed only after the optional heat and
        // lane. Any new branch in between must leave both open.
        rows += QStringLiteral("<tr><td>#") + escapedHtml(QString::number(event->number) + event->letter)
            + QLatin1Char(' ') + escapedHtml(entryEventTitle(*event, context)) + QStringLiteral("</td><td class=\"t\">")
            + escapedHtml(entrySeedText(context, entry, *event, meet)) + flagTagCell(entry);
        if (entry.heat >= 1)
            rows += QStringLiteral(" <span class=\"muted\">") + heatLaneText(entry) + QStringLiteral("</span>");
        rows += QStringLiteral("</td></tr>");
        fees += individualEventFee(*event, meet);
    }
    for (const MeetEntry& entry : entries) {
        if (!entry.isRelay)
            continue;
        // Looks at up to eight positions: the four legs and up to four after them, which are shown
        // as alternates.
        const size_t slots = std::min<size_t>(entry.relayLegs.size(), 8);
        const auto end = entry.relayLegs.begin() + qsizetype(slots);
        // The ID is wrapped in an optional to match the type of the legs; an empty leg never
        // equals it.
        if (std::find(entry.relayLegs.begin(), end, std::optional<QUuid>(athlete.id)) == end)
            continue;
        const MeetEvent* event = eventByID(meet, entry.eventID);
        if (!event)
            continue;
        // Counted from 0. The search above has found the athlete within the first eight positions,
        // so this one ends on the same position and never at the end of the list.
        const qsizetype position = qsizetype(
            std::find(entry.relayLegs.begin(), entry.relayLegs.end(), std::optional<QUuid>(athlete.id))
            - entry.relayLegs.begin());
        QString legText;
        // Positions 0 to 3 are swum: position 2 prints "leg 3" with its stroke if there is one,
        // while position 5 prints "alternate".
        if (position < 4) {
            legText = QStringLiteral("leg ") + QString::number(position + 1);
            const QString tag = relayLegStrokeTag(*event, position, context);
            if (!tag.isEmpty())
                legText += kMiddleDot + tag;
        } else {
            legText = QStringLiteral("alternate");
        }
        const double seed = relaySeedTime(entry, *event, meet, context.db, context.index);
        // The row names the relay by its letter and gives the relay's seed, not a time of the
        // athlete. No fee is added, because a relay is charged once and not once per swimmer.
        rows += QStringLiteral("<tr><td>#") + escapedHtml(QString::number(event->number) + event->letter)
            + QLatin1Char(' ') + escapedHtml(eventDisplayName(event->stroke, event->distance, event->isRelay))
            + QStringLiteral(" '") + escapedHtml(entry.relayLetter) + QStringLiteral("' <span class=\"muted\">")
            + legText + QStringLiteral("</span></td><td class=\"t\">")
            + escapedHtml(displaySwimTime(seed > 0 ? seed : 0)) + flagTagCell(entry) + QStringLiteral("</td></tr>");
    }
    // Returns before the totals are touched. Moving this below them would count athletes whose
    // card is not printed.
    if (rows.isEmpty())
        return {};

    // Taken from the index for this athlete and meet, not from the entries passed in, so the foot
    // can count more entries than the card has rows.
    const EligibilityEngine::EntryCounts counts =
        EligibilityEngine::entryCounts(athlete.id, meet.id, std::nullopt, context.index);
    const QString status = EligibilityEngine::entryLimitStatus(counts.individual, counts.relay, meet, nullptr);
    if (status == QLatin1String("over"))
        ++totals.overLimit;
    // Charged once per athlete and only with an individual entry. Two events at $5 and a surcharge
    // of $3 make $13; an athlete with relays only has no fees on the card.
    if (individualCount > 0)
        fees += athleteSurchargeFee(meet);
    totals.individualFees += fees;
    totals.individualEntries += individualCount;
    ++totals.athletes;

    QStringList meta;
    meta << genderLetter(athlete.gender) << (context.age(athlete) >= 1 ? QStringLiteral("age ") + knownAgeText(context.age(athlete)) : QString())
         << context.index.teamCode(athlete.teamID) << athlete.schoolYear;
    if (!athlete.registrationID.isEmpty())
        meta << QStringLiteral("ID ") + athlete.registrationID;
    // Age, team code and school year may be empty. They are removed before joining so that no two
    // dots stand side by side.
    meta.removeAll(QString());

    QString mark;
    if (status == QLatin1String("over"))
        mark = QStringLiteral(" <span class=\"warn\">OVER LIMIT</span>");
    else if (status == QLatin1String("max"))
        mark = QStringLiteral(" <span class=\"muted\">at limit</span>");
    // This text is markup because of the limit mark, so it goes into the card unescaped. Nothing
    // typed by a user may be added to it without escaping.
    QString foot = QString::number(counts.individual) + QStringLiteral(" individual \u00B7 ")
        + QString::number(counts.relay) + QStringLiteral(" relay") + mark;
    if (fees > 0)
        foot += QStringLiteral(" \u00B7 fees ") + dollarText(fees);
    // Name and details are escaped here, once. The rows were escaped part by part as they were
    // built and must go in as they are.
    return QStringLiteral("<div class=\"card\"><h4>") + escapedHtml(athlete.displayName(context.db.preferences.nameCase))
        + QStringLiteral("</h4><div class=\"meta\">") + escapedHtml(meta.join(kMiddleDot))
        + QStringLiteral("</div><table>") + rows + QStringLiteral("</table><div class=\"foot\">") + foot
        + QStringLiteral("</div></div>");
}

// ---------------------------------------------------------------------------
// Entry totals

bool legsHold(const RelayLegs& legs, const QUuid& id)
{
    // Only the first four positions count as swimming, so an alternate's relay does not use up the
    // athlete's relay limit in the entry totals.
    const size_t slots = std::min<size_t>(legs.size(), 4);
    return std::find(legs.begin(), legs.begin() + qsizetype(slots), std::optional<QUuid>(id))
        != legs.begin() + qsizetype(slots);
}

ReportCell countCell(qint64 count, bool warn)
{
    // Tested before the warning, so a zero is always muted.
    if (count == 0)
        return ReportCell::html(QStringLiteral("<span class=\"muted\">0</span>"));
    if (warn)
        return ReportCell::html(QStringLiteral("<span class=\"warn\">") + QString::number(count)
                                + QStringLiteral("</span>"));
    return ReportCell::html(QStringLiteral("<span>") + QString::number(count) + QStringLiteral("</span>"));
}

// The athlete cards, two to a line, each printed whole.
const QString kCardFlowStyle = inlineCardFlowStyle(QStringLiteral("cards"), QStringLiteral("card"), 12, 8);

} // namespace
} // namespace entry_list_reports

const QString& ReportCatalog::splitBoxStyle()
{
    // Built on the first call and kept for the rest of the run, which is why a reference can be
    // returned. The rules for .cards and .card lay out the markup from summaryCard, so class names
    // must change in both places.
    static const QString style = QStringList{
        QStringLiteral("<style>"),
        QStringLiteral(".sbox { display:inline-block; width:44px; height:24px; border:1px solid #8a94a0; margin:1px; "
                       "position:relative; vertical-align:top; }"),
        QStringLiteral(".sbox i { position:absolute; top:0; left:2px; font-size:7px; font-style:normal; "
                       "color:#8a94a0; }"),
        QStringLiteral(".sbox.fin { width:66px; border:1.5px solid #1b1f24; }"),
        QStringLiteral(".sbox.fin i { color:#1b1f24; font-weight:600; }"),
        QStringLiteral(".sleg { margin:2px 0; }"),
        QStringLiteral(".sname { display:inline-block; width:170px; vertical-align:top; padding-top:5px; }"),
        QStringLiteral("table.splits td { vertical-align:top; }"),
        QStringLiteral(".cards { display:grid; grid-template-columns:repeat(2, 1fr); gap:8px 12px; }"),
        QStringLiteral(".card { border:1px solid var(--line); background:var(--zebra); padding:6px 8px; "
                       "page-break-inside:avoid; }"),
        QStringLiteral(".card h4 { margin:0 0 2px; font-size:12px; }"),
        QStringLiteral(".card .meta { color:var(--muted); font-size:9.5px; margin-bottom:4px; border-bottom:1px "
                       "solid var(--line); padding-bottom:3px; }"),
        QStringLiteral(".card table { width:100%; border-collapse:collapse; }"),
        QStringLiteral(".card td { padding:1px 2px; font-size:10.5px; }"),
        QStringLiteral(".card td.t { text-align:right; font-variant-numeric:tabular-nums; font-weight:600; "
                       "white-space:nowrap; }"),
        QStringLiteral(".card .foot { margin-top:3px; font-size:9.5px; color:var(--muted); }"),
        QStringLiteral(".tally td, .tally th { border:1px solid #6b7480; text-align:center; height:20px; }"),
        QStringLiteral(".tally th { background:var(--band); }"),
        QStringLiteral(".bell { color:#b3261e; font-weight:700; }"),
        QStringLiteral("</style>"),
    }.join(QLatin1Char('\n'));
    return style;
}

HTMLReport ReportCatalog::psychSheetReport(const ReportContext& context)
{
    // Set by startMeetReport. While it is null there is nothing to list, and the report goes back
    // as that call made it.
    const Meet* meet = nullptr;
    HTMLReport report = startMeetReport(context, QStringLiteral("Psych Sheet"), QStringLiteral("Psych Sheet"), meet);
    if (!meet)
        return report;
    report.subtitle = dateRangeText(meet->startDate, meet->endDate) + entry_list_reports::kMiddleDot + meet->location
        + entry_list_reports::kMiddleDot + courseOptionLabel(meet->courseMode.raw);
    // Appended after the subtitle is set, since the assignment above replaces whatever was there.
    if (const Team* team = context.team())
        report.subtitle += entry_list_reports::kMiddleDot + team->code + QStringLiteral(" only");

    const QList<MeetEntry> entries = entriesExcludingRelayOnly(context, meet->id);
    // Kept in a local for the whole loop, because the pairs below hand back pointers to events and
    // not copies.
    const std::vector<MeetEvent> events = meet->entryEvents();
    qint64 listed = 0;
    for (const auto& [listedEvent, ofEvent] : eventsWithEntries(events, entries, context)) {
        const MeetEvent& event = *listedEvent;
        report.addHeading3(reportEventLabel(event, context.db) + entry_list_reports::psychCutText(event.qualifying));
        // The two tables differ in columns and in the tie-break: relays of equal seed go by label,
        // swimmers by name.
        if (event.isRelay)
            entry_list_reports::addPsychRelayTable(report, context, ofEvent, event, *meet);
        else
            entry_list_reports::addPsychIndividualTable(report, context, ofEvent, event, *meet);
        // A relay counts as one entry here, whatever the number of its swimmers.
        listed += ofEvent.size();
    }
    report.addNote(QString::number(listed)
                   + QStringLiteral(" entries \u00B7 * below the cut \u00B7 X exhibition \u00B7 B bonus \u00B7 A "
                                    "alternate"));
    return report;
}

HTMLReport ReportCatalog::scratchListReport(const ReportContext& context)
{
    const Meet* meet = nullptr;
    HTMLReport report = startMeetSheet(context, QStringLiteral("Scratch List"), QStringLiteral("Scratch List"), meet,
                                       MeetSheetSubtitle::dates);
    if (!meet)
        return report;

    QList<MeetEntry> scratched;
    // The flag is optional, and an entry without it counts as not scratched.
    for (const MeetEntry& entry : context.meetEntries(meet->id))
        if (entry.isScratched.value_or(false))
            scratched.append(entry);
    if (scratched.isEmpty()) {
        QString text = QStringLiteral("No scratched entries");
        if (const Team* team = context.team())
            text += QStringLiteral(" for ") + team->code;
        // The hint is there because an empty list can also mean that the Include switch kept
        // scratched entries out of the context.
        report.addParagraph(text + QStringLiteral(". Turn on Include \u25B8 Scratched entries if it is off."), {});
        return report;
    }

    // Groups by team code in the order they first appear, then sorted; the
    // entries of a group keep their stored order until sorted below.
    QStringList keys;
    std::vector<QList<MeetEntry>> groups;
    for (const MeetEntry& entry : scratched) {
        const QString key = entry_list_reports::teamCodeOf(context, entryTeamID(context, entry));
        // `keys` and `groups` run in parallel: the place of a code in one is the place of its
        // entries in the other, so both must grow together.
        qsizetype at = keys.indexOf(key);
        if (at < 0) {
            keys << key;
            groups.emplace_back();
            at = keys.size() - 1;
        }
        groups[size_t(at)].append(entry);
    }
    // Sorts positions instead of the lists themselves, which keeps the two in step. Entries of
    // teams B, A, B give keys B, A with 2 and 1 entries, and the order 1, 0 prints A first.
    std::vector<size_t> order(groups.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&keys](size_t a, size_t b) { return plainOrderLess(keys[qsizetype(a)], keys[qsizetype(b)]); });

    // An entry whose event is not in the meet gets number 0 and so comes first in its group, ahead
    // of events numbered from 1.
    const auto eventNumber = [meet](const MeetEntry& entry) {
        const MeetEvent* event = eventByID(*meet, entry.eventID);
        return event ? event->number : 0;
    };
    for (size_t g : order) {
        QList<MeetEntry> group = groups[g];
        // By event number, then by swimmer or relay name within the event; what is still equal
        // keeps its stored order.
        std::stable_sort(group.begin(), group.end(), [&](const MeetEntry& a, const MeetEntry& b) {
            const qint64 na = eventNumber(a);
            const qint64 nb = eventNumber(b);
            if (na != nb)
                return na < nb;
            return plainOrderLess(entrySwimmerName(context, a), entrySwimmerName(context, b));
        });
        const QString& key = keys[qsizetype(g)];
        // One entry reads "1 scratch", three read "3 scratches".
        report.addHeading3((key.isEmpty() ? QStringLiteral("No team") : key) + entry_list_reports::kCountDot
                           + QString::number(group.size()) + QStringLiteral(" scratch")
                           + (group.size() == 1 ? QString() : QStringLiteral("es")));
        std::vector<std::vector<ReportCell>> rows;
        for (const MeetEntry& entry : group) {
            const MeetEvent* event = eventByID(*meet, entry.eventID);
            // A relay has no single swimmer, so no athlete is looked up and the age stays blank.
            const Athlete* athlete = entry.isRelay ? nullptr : context.athlete(entry.athleteID);
            // The seed text needs the event. Without one the row keeps its name and heat, with a
            // dash for the event and a blank seed.
            rows.push_back({event ? numberedEventTitle(*event, context) : QStringLiteral("\u2014"),
                            entrySwimmerName(context, entry),
                            athlete ? knownAgeText(context.age(*athlete)) : QString(),
                            event ? entrySeedText(context, entry, *event, *meet) : QString(), heatLaneText(entry)});
        }
        addCompactTable(report,
            {QStringLiteral("Event"), QStringLiteral("Swimmer / Relay"), QStringLiteral("Age"), QStringLiteral("Seed"),
             QStringLiteral("Heat/Lane")},
            std::move(rows), u"llrrc");
    }
    return report;
}

HTMLReport ReportCatalog::entriesHeatLaneReport(const ReportContext& context)
{
    const Meet* meet = nullptr;
    HTMLReport report =
        startMeetReport(context, QStringLiteral("Entries by Event"), QStringLiteral("Entries by Event"), meet);
    if (!meet)
        return report;
    // Only the first character of the stored course mode decides the course named here.
    report.subtitle = dateRangeText(meet->startDate, meet->endDate) + entry_list_reports::kMiddleDot + meet->location
        + QStringLiteral(" \u00B7 Course: ") + reportCourseWord(courseFromCode(meet->courseMode.raw.left(1)));
    if (const Team* team = context.team())
        report.subtitle += entry_list_reports::kMiddleDot + team->name;

    const QList<MeetEntry> entries = entriesExcludingRelayOnly(context, meet->id);
    const std::vector<MeetEvent> events = meet->entryEvents();
    // Taken by plain reference and not as const, because the entries of each event are sorted in
    // place below.
    for (auto& [listedEvent, ofEvent] : eventsWithEntries(events, entries, context)) {
        const MeetEvent& event = *listedEvent;
        std::stable_sort(ofEvent.begin(), ofEvent.end(), [&](const MeetEntry& a, const MeetEntry& b) {
            return entry_list_reports::entryHeatLaneOrder(a, b, event, context);
        });
        QStringList details;
        const QString rounds = entry_list_reports::roundsLabel(event.rounds);
        if (!rounds.isEmpty())
            details << rounds;
        // The age range is always added, so the heading does not end in a bare separator when the
        // rounds are left out.
        details << ageRangeLabel(event.lowAge, event.highAge);
        // An event 12 with letter A and three entries starts "Event 12A" and goes on with the
        // title, "3 entries" and the details; a single entry reads "1 entry".
        report.addHeading3(QStringLiteral("Event ") + QString::number(event.number) + event.letter
                           + QStringLiteral(" \u2013 ") + entryEventTitle(event, context)
                           + entry_list_reports::kCountDot + QString::number(ofEvent.size()) + QStringLiteral(" entr")
                           + (ofEvent.size() == 1 ? QStringLiteral("y") : QStringLiteral("ies"))
                           + entry_list_reports::kCountDot + details.join(entry_list_reports::kMiddleDot));
        // Relays need extra rows for their legs and have no age or name column, so they get their
        // own table from entries sorted the same way.
        if (event.isRelay) {
            entry_list_reports::addHeatLaneRelayTable(report, context, ofEvent, event, *meet);
            continue;
        }
        std::vector<std::vector<ReportCell>> rows;
        for (qsizetype i = 0; i < ofEvent.size(); ++i)
            rows.push_back(entry_list_reports::heatLaneEntryRow(i, ofEvent[i], context, event, *meet));
        addCompactTable(report,
            {QStringLiteral("#"), QStringLiteral("Name"), QStringLiteral("Age"), QStringLiteral("Team"),
             QStringLiteral("Heat"), QStringLiteral("Lane"), QStringLiteral("Seed")},
            std::move(rows), u"rlrlccr");
    }
    return report;
}

HTMLReport ReportCatalog::entrySummaryReport(const ReportContext& context)
{
    const Meet* meet = nullptr;
    // Two style blocks go in with the sheet: the shared one with the card rules and the one that
    // sets how cards flow in print.
    HTMLReport report = startMeetSheet(context, QStringLiteral("Meet Entries"), QStringLiteral("Meet Entry Summary"),
                                       meet, MeetSheetSubtitle::datesAndCourse,
                                       {splitBoxStyle(), entry_list_reports::kCardFlowStyle});
    if (!meet)
        return report;

    const QList<MeetEntry> entries = entriesExcludingRelayOnly(context, meet->id);
    QList<Athlete> athletes;
    // The filters have to be applied again here, because the athlete IDs come from the entries and
    // include relay swimmers.
    for (const QUuid& id : entry_list_reports::summaryAthleteIDs(entries))
        if (const Athlete* athlete = context.athlete(id); athlete && context.athletePassesFilters(*athlete))
            athletes.append(*athlete);
    // Puts the cards in name order, replacing the order of first appearance from
    // summaryAthleteIDs.
    std::stable_sort(athletes.begin(), athletes.end(), athleteLastFirstAscending);

    const EligibilityRules& rules = meet->eligibility;
    QStringList limits;
    // A limit of 0 means none, and with no limit at all the whole line is dropped.
    if (rules.maxIndividualEntries > 0)
        limits << QString::number(rules.maxIndividualEntries) + QStringLiteral(" individual");
    if (rules.maxRelayEntries > 0)
        limits << QString::number(rules.maxRelayEntries) + QStringLiteral(" relay");
    if (rules.maxCombinedEntries > 0)
        limits << QString::number(rules.maxCombinedEntries) + QStringLiteral(" combined");
    if (!limits.isEmpty())
        report.addParagraph(QStringLiteral("Entry limits per athlete: ") + limits.join(entry_list_reports::kMiddleDot),
                            QStringLiteral("muted"));

    entry_list_reports::TeamTotals totals;
    QString cards = QStringLiteral("<div class=\"cards\">");
    // Each call returns a card and also adds to `totals`, so the figures below are complete only
    // after this loop.
    for (const Athlete& athlete : athletes)
        cards += entry_list_reports::summaryCard(athlete, entries, *meet, context, totals);
    cards += QStringLiteral("</div>");
    // The cards go straight into the report's parts and not through a table or paragraph call, so
    // U+001F is taken out here once for all of them.
    cards.remove(QChar(0x1F));
    report.parts << cards;

    qint64 relays = 0;
    double relayFees = 0;
    for (const MeetEntry& entry : entries) {
        if (!entry.isRelay)
            continue;
        // A relay whose event is not in the meet is still counted, but no fee can be worked out
        // for it.
        ++relays;
        if (const MeetEvent* event = eventByID(*meet, entry.eventID))
            relayFees += relayEventFee(*event, *meet);
    }
    // Added once for the whole report, however many athletes or teams it covers.
    const double surcharges = meet->fees.teamSurcharge + meet->fees.facilitySurcharge;
    report.addHeading2(QStringLiteral("Totals"));
    // The total due is the sum of the three money lines above it: individual fees of $240, relay
    // fees of $60 and surcharges of $25 give $325.
    report.addKeyValueTable({
        {QStringLiteral("Athletes"), QString::number(totals.athletes)},
        {QStringLiteral("Individual entries"), QString::number(totals.individualEntries)},
        {QStringLiteral("Relays"), QString::number(relays)},
        {QStringLiteral("Athletes over a limit"),
         totals.overLimit > 0 ? QString::number(totals.overLimit) : QStringLiteral("none")},
        {QStringLiteral("Individual fees + surcharges"), dollarText(totals.individualFees)},
        {QStringLiteral("Relay fees"), dollarText(relayFees)},
        {QStringLiteral("Team + facility surcharge"), dollarText(surcharges)},
        {QStringLiteral("Total due"), dollarText(totals.individualFees + relayFees + surcharges)},
    });
    report.addNote(QStringLiteral("X exhibition \u00B7 B bonus \u00B7 A alternate \u00B7 heat/lane after the seed when "
                                  "assigned"));
    return report;
}

HTMLReport ReportCatalog::entryTotalsReport(const ReportContext& context)
{
    const Meet* meet = nullptr;
    HTMLReport report =
        startMeetReport(context, QStringLiteral("Event Entry Totals"), QStringLiteral("Event Entry Totals"), meet);
    if (!meet)
        return report;
    // May be null when no single team is chosen. The subtitle and the header of the per-event
    // table then use general words.
    const Team* team = context.team();
    report.subtitle = team ? team->name : QStringLiteral("All teams");
    appendFilterDescription(report, context);

    // Every entry of the meet counts here, scratched and relay-only ones
    // included, whatever the team filter.
    const auto all = context.index.entriesByMeet.value(meet->id);
    const std::optional<BonusEntryRule>& bonusRule = meet->bonusRule;
    const bool ruleOn = bonusRule && bonusRule->isOn;
    // The column also appears with the rule off as soon as one entry of the meet is marked as
    // bonus, so that such entries are not hidden.
    const bool bonusShown =
        ruleOn || std::any_of(all.begin(), all.end(), [](const MeetEntry& e) { return e.isBonus; });
    const EligibilityRules& rules = meet->eligibility;

    if (rules.maxIndividualEntries >= 1)
        report.addParagraph(QStringLiteral("Individual entry limit: ") + QString::number(rules.maxIndividualEntries)
                                + QStringLiteral(" per athlete"),
                            QStringLiteral("warn"));
    else
        report.addParagraph(QStringLiteral("No individual per-athlete entry limit set for this meet."),
                            QStringLiteral("muted"));
    if (rules.maxRelayEntries >= 1)
        report.addParagraph(QStringLiteral("Relay entry limit: ") + QString::number(rules.maxRelayEntries)
                                + QStringLiteral(" per athlete"),
                            QStringLiteral("warn"));
    if (ruleOn)
        report.addParagraph(QStringLiteral("Bonus entries: ") + bonusRule->tiersSummary(), QStringLiteral("muted"));

    // Read from the stored switches directly, so a missing entry counts as off and the full list
    // is the default.
    const bool overOnly = [&] {
        const auto found = context.columnState.find(QStringLiteral("Over only"));
        return found != context.columnState.end() && found->second;
    }();
    std::vector<std::vector<ReportCell>> rows;
    // Added up from the rows that are kept. With "Over only" on, the footer therefore covers just
    // the athletes shown.
    qint64 sumIndividual = 0, sumBonus = 0, sumRelay = 0;
    for (const Athlete& athlete : context.athletes()) {
        qint64 individual = 0, bonus = 0, relay = 0;
        for (const MeetEntry& entry : all) {
            // An individual entry without an event ID is not counted. Bonus entries are part of
            // the individual count, not an addition to it.
            if (!entry.isRelay && entry.athleteID == athlete.id && entry.eventID) {
                ++individual;
                if (entry.isBonus)
                    ++bonus;
            }
            // One relay counts once, even when the athlete swims in both its prelim and its other
            // legs.
            if (entry.isRelay
                && (entry_list_reports::legsHold(entry.relayLegs, athlete.id)
                    || (entry.prelimRelayLegs && entry_list_reports::legsHold(*entry.prelimRelayLegs, athlete.id))))
                ++relay;
        }
        // Reaching a limit is not going over it: with a limit of 4, 4 entries pass and 5 do not. A
        // limit below 1 is no limit.
        const bool individualOver = rules.maxIndividualEntries >= 1 && individual > rules.maxIndividualEntries;
        // The combined limit can be broken alone: 3 individual and 3 relay entries against a
        // combined limit of 5 are over, even if each count is within its own.
        const bool over = individualOver || (rules.maxRelayEntries >= 1 && relay > rules.maxRelayEntries)
            || (rules.maxCombinedEntries >= 1 && individual + relay > rules.maxCombinedEntries);
        if (overOnly && !over)
            continue;
        // The number comes from the rows kept so far, so it runs without gaps when athletes are
        // left out.
        std::vector<ReportCell> row{
            QString::number(rows.size() + 1), athlete.displayName(context.db.preferences.nameCase), entry_list_reports::genderLetter(athlete.gender),
            knownAgeText(context.age(athlete)), entry_list_reports::countCell(individual, individualOver)};
        // Must stay between the individual and relay cells, where the header, alignment and footer
        // below put the same column.
        if (bonusShown)
            row.push_back(entry_list_reports::countCell(bonus, false));
        row.push_back(entry_list_reports::countCell(relay, false));
        row.push_back(ReportCell::html(QStringLiteral("<b>") + QString::number(individual + relay)
                                       + QStringLiteral("</b>")));
        // Individual places still open, never below 0: with a limit of 4, 3 entries leave 1 and 5
        // leave 0. Without a limit the cell is blank, as 0 would read as full.
        row.push_back(rules.maxIndividualEntries >= 1
                          ? QString::number(std::max<qint64>(rules.maxIndividualEntries - individual, 0))
                          : QString());
        rows.push_back(std::move(row));
        sumIndividual += individual;
        sumBonus += bonus;
        sumRelay += relay;
    }
    if (overOnly && rows.empty())
        report.addParagraph(QStringLiteral("No athlete is over a limit."), {});

    QStringList headers{QStringLiteral("#"), QStringLiteral("Athlete"), QStringLiteral("G"), QStringLiteral("Age"),
                        QStringLiteral("Ind")};
    QStringList align{QStringLiteral("r"), QStringLiteral("l"), QStringLiteral("c"), QStringLiteral("r"),
                      QStringLiteral("r")};
    // Built while `rows` still holds its rows; the count would be lost once they are moved into
    // the table.
    std::vector<ReportCell> footer{QString(),
                                   QStringLiteral("Totals \u2014 ") + QString::number(rows.size())
                                       + QStringLiteral(" athletes"),
                                   QString(), QString(), QString::number(sumIndividual)};
    // Headers, alignments and footer each get their bonus part here, in step with the rows; if one
    // is missed, the later columns shift.
    if (bonusShown) {
        headers << QStringLiteral("Bonus");
        align << QStringLiteral("r");
        footer.push_back(QString::number(sumBonus));
    }
    headers << QStringLiteral("Relay") << QStringLiteral("Total") << QStringLiteral("Open");
    align << QStringLiteral("r") << QStringLiteral("r") << QStringLiteral("r");
    footer.push_back(QString::number(sumRelay));
    footer.push_back(QString::number(sumIndividual + sumRelay));
    footer.push_back(QString());
    report.addTable(headers, std::move(rows), align, QStringLiteral("compact"), std::move(footer));

    if (!context.columnOn(QStringLiteral("Per event")))
        return report;
    report.addHeading2(QStringLiteral("Entries per event"));
    // Unlike `all`, this list comes through the context, so the table can set the report's own
    // entries beside the count for the whole meet.
    const SharedList<MeetEntry> teamEntries = context.meetEntries(meet->id);
    std::vector<std::vector<ReportCell>> eventRows;
    for (const MeetEvent& event : meet->entryEvents()) {
        // Events are left out by gender only. An event without entries keeps its row, with zeros.
        if (!eventPassesGender(event, context))
            continue;
        const auto ofEvent = [&event](const MeetEntry& e) { return e.eventID == event.id; };
        const qint64 teamCount = std::count_if(teamEntries.begin(), teamEntries.end(), ofEvent);
        const qint64 allCount = std::count_if(all.begin(), all.end(), ofEvent);
        // A cap below 1 means none. The cap cell is then blank and the count is never marked; with
        // a cap of 4, a count of 5 is marked and 4 is not.
        const bool capped = event.maxEntriesPerTeam >= 1;
        const QString countText = QString::number(teamCount);
        eventRows.push_back(
            {QString::number(event.number) + event.letter, entryEventTitle(event, context),
             ReportCell::html((capped && teamCount > event.maxEntriesPerTeam ? QStringLiteral("<span class=\"warn\">")
                                                                             : QStringLiteral("<span>"))
                              + countText + QStringLiteral("</span>")),
             QString::number(allCount), capped ? QString::number(event.maxEntriesPerTeam) : QString()});
    }
    // The columns are named twice, in the headers and in the last list, with the alignments
    // between them. A new column has to go into all three at the same place.
    report.addTable({QStringLiteral("#"), QStringLiteral("Event"), team ? team->code : QStringLiteral("Entries"),
                     QStringLiteral("All teams"), QStringLiteral("Per-team cap")},
                    std::move(eventRows),
                    {QStringLiteral("r"), QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("r"),
                     QStringLiteral("r")},
                    QStringLiteral("compact"), std::nullopt,
                    QStringList{QStringLiteral("Event #"), QStringLiteral("Event name"), QStringLiteral("Team entries"),
                                QStringLiteral("All teams"), QStringLiteral("Per-team cap")});
    return report;
}

} // namespace qvl
