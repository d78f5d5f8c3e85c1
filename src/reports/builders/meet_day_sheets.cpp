// The sheets printed for the deck on meet day: lane timer sheets (one block
// per heat, or one sheet per lane), deck entry cards, relay leg sheets with
// each swimmer's best leg time, the sign-in sheet of
// every session, and the blank lap tally of a distance freestyle.

#include "analysis/best_time.h"
#include "analysis/relay_seed.h"
#include "model/dates.h"
#include "model/json_coding.h"
#include "model/report_cell.h"
#include "model/swim_time.h"
#include "model/text_fields.h"
#include "reports/builders/entry_report_rows.h"
#include "reports/builders/entry_report_texts.h"
#include "reports/catalog/report_catalog.h"

#include <algorithm>
#include <map>
#include <set>

namespace qvl {

namespace meet_day_sheets {
namespace {

// The narrow dot joins the facts on one line of a card or subtitle; the wide one, with two spaces
// on each side, sets apart the parts of a heading.
const QString kMiddleDot = QStringLiteral(" \u00B7 ");
const QString kCountDot = QStringLiteral("  \u00B7  ");

// Lane numbers come from imports and sync and can hold anything. A pool has
// far fewer lanes than this; a larger number would make every heat block
// that many rows long, so such a lane counts as no lane at all.
constexpr qint64 kMaxLane = 99;

// Goes through entryTeamID, so a swimmer whose entry names no team is shown with the athlete's
// team. An unknown team gives an empty text, which cardFacts drops and a table shows as a blank
// cell.
QString teamText(const ReportContext& context, const MeetEntry& entry)
{
    const Team* team = context.index.team(entryTeamID(context, entry));
    return team ? team->code : QString();
}

// "No entries for this meet", " and team ABC" with a team filter, ".".
QString noEntriesText(const ReportContext& context)
{
    return nothingEnteredText(QStringLiteral("No entries for this meet"), context);
}

// ---------------------------------------------------------------------------
// Lane and timer sheets

// A seeded swim with a lane the sheets can print.
bool hasPrintableLane(const MeetEntry& entry)
{
    // Tests the upper limit alone, so 0 and negative lanes pass. Code that needs a real lane adds
    // its own lower test, as addHeatBlocks does.
    return entry.lane <= kMaxLane;
}

// Waits in the list of entries without a heat: never seeded, or seeded into
// a lane no sheet can show.
bool waitsForHeat(const MeetEntry& entry)
{
    // Heat 0 waits whatever its lane, and heat 2 in lane 150 waits too, while heat 2 in lane 4 is
    // printed on the sheets.
    return entry.heat < 1 || !hasPrintableLane(entry);
}

QStringList timerBoxes()
{
    // Four blanks for the three watches and the final time. Their number has to agree with
    // timerHeaders and kTimerAlign.
    return {QString(), QString(), QString(), QString()};
}

// Builds the eight cells of a timer row: four texts and then the blank boxes. An empty lane passes
// only its number and still gets all eight cells, so it lines up with the others.
std::vector<ReportCell> timerRow(QString first, QString swimmer, QString team, QString seed)
{
    std::vector<ReportCell> row{std::move(first), std::move(swimmer), std::move(team), std::move(seed)};
    for (const QString& box : timerBoxes())
        row.emplace_back(box);
    return row;
}

// One alignment for each timerHeaders column, in the same order. addLaneSheets copies the list and
// changes the first, because its first column holds an event and heat instead of a lane number.
const QStringList kTimerAlign{QStringLiteral("c"), QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("r"),
                              QStringLiteral("c"), QStringLiteral("c"), QStringLiteral("c"), QStringLiteral("c")};

QStringList timerHeaders(const QString& first)
{
    return {first,
            QStringLiteral("Swimmer / Relay"),
            QStringLiteral("Team"),
            QStringLiteral("Seed"),
            QStringLiteral("Watch 1"),
            QStringLiteral("Watch 2"),
            QStringLiteral("Watch 3"),
            QStringLiteral("Final time")};
}

qint64 laneCount(const Meet& meet, const QList<MeetEntry>& entries)
{
    // Starts from the meet's own lane count, forced into 1 to 99, and grows to the highest
    // printable lane in use. A meet with 8 lanes and a swim in lane 10 gives 10 rows; a swim in
    // lane 150 changes nothing.
    qint64 lanes = std::clamp<qint64>(meet.lanes, 1, kMaxLane);
    for (const MeetEntry& entry : entries)
        if (hasPrintableLane(entry))
            lanes = std::max(lanes, entry.lane);
    return lanes;
}

// Pairs an event with its entries for the timer sheets. The event is borrowed from the caller's
// list and the sheet builders use it without a null test, so it must be set and that list must
// outlive this struct.
struct KeptEvent {
    const MeetEvent* event = nullptr;
    QList<MeetEntry> entries;
};

// Prints one table for each heat of each event, in the events' order. Sets `printed` as soon as a
// table is added and never clears it, so the caller can tell whether anything came out.
void addHeatBlocks(HTMLReport& report, const ReportContext& context, const Meet& meet,
                   const std::vector<KeptEvent>& events, qint64 lanes, bool& printed)
{
    const bool withSwimmers = context.columnOn(QStringLiteral("Relay swimmers"));
    for (const KeptEvent& kept : events) {
        const MeetEvent& event = *kept.event;
        // A set gives each heat once and in ascending order, whatever order the entries are stored
        // in. Waiting entries add no heat, so an event with nothing seeded prints no block at all.
        std::set<qint64> heats;
        for (const MeetEntry& entry : kept.entries)
            if (!waitsForHeat(entry))
                heats.insert(entry.heat);
        for (qint64 heat : heats) {
            report.addHeading3(reportEventLabel(event, context.db) + kCountDot + QStringLiteral("Heat ")
                               + QString::number(heat) + QStringLiteral(" of ") + QString::number(heats.size()));
            std::map<qint64, const MeetEntry*> byLane;
            // When two entries share a heat and lane, try_emplace keeps the first in stored order.
            // The map points into the kept entries, which stay unchanged while the rows are built.
            for (const MeetEntry& entry : kept.entries)
                if (entry.heat == heat && entry.lane >= 1 && hasPrintableLane(entry))
                    byLane.try_emplace(entry.lane, &entry);
            std::vector<std::vector<ReportCell>> rows;
            for (qint64 lane = 1; lane <= lanes; ++lane) {
                const auto found = byLane.find(lane);
                if (found == byLane.end()) {
                    // An empty lane still gets its row, so every heat of the report has the same
                    // number of rows.
                    rows.push_back(timerRow(QString::number(lane), {}, {}, {}));
                    continue;
                }
                const MeetEntry& entry = *found->second;
                QString swimmer = entrySwimmerName(context, entry);
                // The leg names go into the swimmer cell itself, after a dash, and only when the
                // "Relay swimmers" switch is on.
                if (entry.isRelay && withSwimmers)
                    swimmer += QStringLiteral(" \u2014 ") + relaySwimmerNames(context, entry.relayLegs, &event);
                rows.push_back(timerRow(QString::number(lane), swimmer, teamText(context, entry),
                                        entrySeedText(context, entry, event, meet)));
            }
            report.addTable(timerHeaders(QStringLiteral("Lane")), std::move(rows), kTimerAlign,
                            QStringLiteral("compact timer"));
            printed = true;
        }
    }
}

// Prints one sheet for each lane with all its swims in the order of the events and, inside an
// event, of the heats. A lane without swims gets no sheet. Lanes run from 1 to `lanes`, which
// laneCount keeps at 99 or below.
void addLaneSheets(HTMLReport& report, const ReportContext& context, const Meet& meet,
                   const std::vector<KeptEvent>& events, qint64 lanes, bool& printed)
{
    for (qint64 lane = 1; lane <= lanes; ++lane) {
        std::vector<std::vector<ReportCell>> rows;
        for (const KeptEvent& kept : events) {
            QList<MeetEntry> inLane;
            for (const MeetEntry& entry : kept.entries)
                if (entry.lane == lane && entry.heat >= 1)
                    inLane.append(entry);
            // Sorted by heat alone; the stable sort keeps swims with the same heat in stored
            // order.
            std::stable_sort(inLane.begin(), inLane.end(),
                             [](const MeetEntry& a, const MeetEntry& b) { return a.heat < b.heat; });
            // The first cell names the swim on its own, for example "#12A H3", because rows from
            // different events share one table.
            for (const MeetEntry& entry : inLane)
                rows.push_back(timerRow(QLatin1Char('#') + QString::number(kept.event->number) + kept.event->letter
                                            + QStringLiteral(" H") + QString::number(entry.heat),
                                        entrySwimmerName(context, entry), teamText(context, entry),
                                        entrySeedText(context, entry, *kept.event, meet)));
        }
        if (rows.empty())
            continue;
        // The page break goes before every sheet except the first, so the report neither starts
        // nor ends with an empty page.
        if (printed)
            report.parts << QStringLiteral("<div class=\"pb\"></div>");
        report.addHeading2(QStringLiteral("Lane ") + QString::number(lane));
        QStringList headers = timerHeaders(QStringLiteral("Event / Heat"));
        // A copy, since the shared alignment list also serves the heat blocks, whose first column
        // stays centred.
        QStringList align = kTimerAlign;
        align[0] = QStringLiteral("l");
        report.addTable(headers, std::move(rows), align, QStringLiteral("compact timer"), std::nullopt, headers);
        printed = true;
    }
}

// ---------------------------------------------------------------------------
// Entry cards

// Heat ascending with the unseeded last, then the lane as stored, then the
// swimmer text.
bool cardBefore(const MeetEntry& a, const MeetEntry& b, const QString& aName, const QString& bName)
{
    // Heats below 1 all count as unseeded. Such cards come after every seeded one, and their heat
    // numbers are not compared with each other.
    const bool aSeeded = a.heat >= 1;
    const bool bSeeded = b.heat >= 1;
    if (aSeeded != bSeeded)
        return aSeeded;
    // Heat 2 lane 4 comes before heat 3 lane 1, because the lane matters only inside the same
    // heat.
    if (aSeeded && a.heat != b.heat)
        return a.heat < b.heat;
    if (a.lane != b.lane)
        return a.lane < b.lane;
    // Decides only between cards with equal heat and lane, which in an unseeded event can be all
    // of them; the cards then run by name.
    return plainOrderLess(aName, bName);
}

// The entry cards, two to a line, each printed whole.
const QString kEntryCardFlowStyle = inlineCardFlowStyle(QStringLiteral("ecards"), QStringLiteral("ecard"), 14, 10);

// Gathers the small line of a card: gender and age, team, seed, flags. A relay, or an entry whose
// athlete is unknown, has no gender and age. Pieces may be empty while they are collected and are
// cleared out before joining.
QString cardFacts(const ReportContext& context, const MeetEntry& entry, const MeetEvent& event, const Meet& meet)
{
    QStringList pieces;
    if (!entry.isRelay)
        if (const Athlete* athlete = context.athlete(entry.athleteID))
            pieces << rawValue(athlete->gender) + knownAgeSuffix(context.age(*athlete));
    pieces << teamText(context, entry);
    if (context.columnOn(QStringLiteral("Seed")))
        pieces << QStringLiteral("Seed ") + entrySeedText(context, entry, event, meet);
    QString flags;
    if (entry.isExhibition)
        flags += QLatin1Char('X');
    if (entry.isBonus)
        flags += QLatin1Char('B');
    if (entry.isAlternate)
        flags += QLatin1Char('A');
    pieces << flags;
    // Removes the empty pieces, so that a card without a team or flags shows no doubled or
    // trailing dots.
    pieces.removeAll(QString());
    return pieces.join(kMiddleDot);
}

// Writes one card as markup. Names, titles and facts all pass through escapedHtml here, because
// the caller adds the result to the page as it stands. The text starts and ends with the card's
// own div and has no white space around it, which the inline layout depends on.
QString entryCard(const ReportContext& context, const MeetEntry& entry, const QString& swimmer,
                  const MeetEvent& event, const Meet& meet)
{
    QString card = QStringLiteral("<div class=\"ecard\">");
    // Before seeding there is no heat to show, so the corner label is left out instead of reading
    // "H0".
    if (context.columnOn(QStringLiteral("Heat & lane")) && entry.heat >= 1)
        card += QStringLiteral("<span class=\"hl\">H") + QString::number(entry.heat) + QStringLiteral(" \u00B7 L")
            + QString::number(entry.lane) + QStringLiteral("</span>");
    card += QStringLiteral("<div class=\"ev\">#") + escapedHtml(QString::number(event.number) + event.letter)
        + QLatin1Char(' ') + escapedHtml(entryEventTitle(event, context)) + QStringLiteral("</div>");
    card += QStringLiteral("<div class=\"nm\">") + escapedHtml(swimmer) + QStringLiteral("</div><div class=\"mt\">")
        + escapedHtml(cardFacts(context, entry, event, meet)) + QStringLiteral("</div>");
    if (entry.isRelay && context.columnOn(QStringLiteral("Relay swimmers")))
        card += QStringLiteral("<div class=\"legs\">") + escapedHtml(relaySwimmerNames(context, entry.relayLegs, &event))
            + QStringLiteral("</div>");
    card += QStringLiteral("<div class=\"mt\" style=\"margin-top:8px\">Time: ____________   Place: ______</div></div>");
    return card;
}

// ---------------------------------------------------------------------------
// Check-in sheets

ReportCell boxCell()
{
    // Passed as markup, so the cell shows a drawn box and not the text of the tag.
    return ReportCell::html(QStringLiteral("<span class=\"box\"></span>"));
}

QString sessionHeading(const Meet& meet, qint64 number)
{
    // Session number 2 named "Finals", with a warm-up time of 7:30 but no date, reads "Session 2 —
    // Finals  ·  warm-up 7:30".
    QString heading = number <= 0 ? QStringLiteral("All events") : QStringLiteral("Session ") + QString::number(number);
    const auto session = std::find_if(meet.sessions.begin(), meet.sessions.end(),
                                      [number](const Session& s) { return s.number == number; });
    // Events can carry a session number that the meet's session list lacks. The plain heading then
    // stands alone.
    if (session == meet.sessions.end())
        return heading;
    // Number 0 keeps "All events" even if a session record with that number has a name; its date
    // and warm-up time are still added.
    if (number > 0 && !session->name.isEmpty())
        heading += QStringLiteral(" \u2014 ") + session->name;
    if (session->date)
        heading += kCountDot + sharedSlashDateFormatter().string(*session->date);
    if (!session->warmupTime.isEmpty())
        heading += kCountDot + QStringLiteral("warm-up ") + session->warmupTime;
    return heading;
}

// ---------------------------------------------------------------------------
// Relay leg sheets

// Legs past the eighth slot are not printed; the first four swim, the rest
// are alternates.
constexpr qsizetype kMaxRelaySlots = 8;
constexpr qsizetype kSwimmingLegs = 4;

const QString kEmptyBox = QStringLiteral("<span class=\"sbox\"></span>");

// Returns the stroke name to print and sets `stroke` to the one to look up a best time for. Any
// relay that is not a medley is treated as freestyle on all slots, alternates included.
QString relayLegStroke(const MeetEvent& event, qsizetype slot, Stroke& stroke)
{
    static const std::pair<Stroke, const char*> medley[] = {
        {Stroke::back, "Back"}, {Stroke::breast, "Breast"}, {Stroke::fly, "Fly"}, {Stroke::free, "Free"}};
    if (event.stroke != Stroke::im) {
        stroke = Stroke::free;
        return QStringLiteral("Free");
    }
    // A medley alternate has no fixed stroke, so the cell stays blank and `stroke` keeps the
    // caller's value. The test also keeps the index inside the four rows of the table.
    if (slot >= kSwimmingLegs)
        return {};
    stroke = medley[slot].first;
    return QString::fromLatin1(medley[slot].second);
}

QString bestLegText(const BestTime& best)
{
    // A time of 0 or less reads "NT" with no course. Otherwise the course code follows the time,
    // and an apostrophe marks a converted one.
    QString text = best.time <= 0 ? QStringLiteral("NT")
                                  : displaySwimTime(best.time) + rawValue(best.displayCourse)
            + (best.converted ? QStringLiteral("'") : QString());
    if (best.legType == LegType::leadOff)
        text += QStringLiteral(" (Lead-Off)");
    else if (best.legType == LegType::nonLeadOff)
        text += QStringLiteral(" (Relay Split)");
    return text;
}

// Prints one relay: a heading with its seed, heat and lane, then a row for each slot and the sum
// of the best leg times. Only the first four slots look up a best time and count in the sum; later
// slots are listed as alternates.
void addRelayBlock(HTMLReport& report, const ReportContext& context, const MeetEntry& entry, const MeetEvent& event,
                   const Meet& meet, qint64 legDistance, const BestTimeOptions& options)
{
    const double seed = relaySeedTime(entry, event, meet, context.db, context.index);
    QString heading = relayTeamLabel(context, entry) + QStringLiteral(" Relay  \u00B7  seed ")
        + (seed <= 0 ? QStringLiteral("NT") : displaySwimTime(seed));
    if (entry.heat >= 1)
        heading += kCountDot + QStringLiteral("heat ") + QString::number(entry.heat) + QStringLiteral(" lane ")
            + QString::number(entry.lane);
    if (entry.isExhibition)
        heading += kCountDot + QStringLiteral("exhibition");
    report.addHeading3(heading);

    // At least four rows, so a relay with no names yet still gives four legs to write on, and at
    // most eight. Six stored legs give Leg 1 to Leg 4, then Alt 1 and Alt 2.
    const qsizetype slots = std::clamp<qsizetype>(entry.relayLegs.size(), kSwimmingLegs, kMaxRelaySlots);
    double total = 0;
    bool complete = true;
    std::vector<std::vector<ReportCell>> rows;
    for (qsizetype slot = 0; slot < slots; ++slot) {
        const bool swims = slot < kSwimmingLegs;
        // There can be more rows than stored legs, so a slot past the end is treated like an empty
        // one.
        const std::optional<QUuid> id =
            slot < qsizetype(entry.relayLegs.size()) ? entry.relayLegs[size_t(slot)] : std::nullopt;
        const Athlete* athlete = context.athlete(id);
        Stroke stroke = Stroke::free;
        const QString strokeName = relayLegStroke(event, slot, stroke);
        // An empty slot gets a line to write a name on; a swimmer the database lacks gets a dash.
        QString swimmer = !id ? QStringLiteral("________________") : athlete ? athlete->displayName(context.db.preferences.nameCase)
                                                                             : QStringLiteral("\u2014");
        QString best;
        if (swims) {
            std::optional<BestTime> found;
            // Looked up with the athlete's own gender and not the event's, which matters in a
            // mixed relay. Needs a known athlete, and therefore a set ID.
            if (athlete)
                found = bestTime(*id, stroke, legDistance, false, meet.courseMode.raw, athlete->gender, context.db,
                                 context.index, options);
            if (found) {
                best = bestLegText(*found);
                total += found->time;
            } else {
                // A swimming leg without a best time adds nothing to the sum but marks it as
                // incomplete.
                complete = false;
            }
        }
        QString split = kEmptyBox;
        // A split is printed only when one above 0 is stored for this very slot. The split list is
        // optional and may be shorter than the list of legs, so both are tested before reading it.
        if (entry.relayLegSplits && slot < qsizetype(entry.relayLegSplits->size())
            && (*entry.relayLegSplits)[size_t(slot)] > 0)
            split = QStringLiteral("<span>") + displaySwimTime((*entry.relayLegSplits)[size_t(slot)])
                + QStringLiteral("</span>");
        // The first leg starts from the blocks and not from an exchange, so its takeoff cell shows
        // a dash instead of a box.
        rows.push_back({swims ? QStringLiteral("Leg ") + QString::number(slot + 1)
                              : QStringLiteral("Alt ") + QString::number(slot + 1 - kSwimmingLegs),
                        strokeName, swimmer, athlete ? knownAgeText(context.age(*athlete)) : QString(), best,
                        ReportCell::html(split),
                        ReportCell::html(slot == 0 ? QStringLiteral("<span class=\"muted\">\u2014</span>")
                                                   : kEmptyBox)});
    }
    QString totalText;
    // Rounding clears the small errors of adding decimals: legs of 25.10, 27.30, 24.05 and 22.80
    // give 99.25. When no leg has a time the cell stays empty.
    if (total > 0)
        totalText = displaySwimTime(roundedToHundredths(total))
            + (complete ? QString() : QStringLiteral(" (incomplete)"));
    const QString bestHeader = QStringLiteral("Best ") + QString::number(legDistance);
    report.addTable({QStringLiteral("Leg"), QStringLiteral("Stroke"), QStringLiteral("Swimmer"), QStringLiteral("Age"),
                     bestHeader, QStringLiteral("Split"), QStringLiteral("Takeoff")},
                    std::move(rows),
                    {QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("r"),
                     QStringLiteral("r"), QStringLiteral("c"), QStringLiteral("c")},
                    QStringLiteral("compact"),
                    std::vector<ReportCell>{QString(), QString(), QStringLiteral("Leg total"), QString(), totalText,
                                            QString(), QString()},
                    QStringList{QStringLiteral("Leg"), QStringLiteral("Stroke"), QStringLiteral("Swimmer"),
                                QStringLiteral("Age"), QStringLiteral("Best"), QStringLiteral("Split"),
                                QStringLiteral("Takeoff")});
}

} // namespace
} // namespace meet_day_sheets

// Orders relays by team code and then by relay letter. A relay without a known team compares with
// an empty code. Only the entry's own team counts, the same one that relayTeamLabel prints.
bool ReportCatalog::relayEntryPrecedes(const MeetEntry& a, const MeetEntry& b, const ReportContext& context)
{
    const Team* aTeam = context.index.team(a.teamID);
    const Team* bTeam = context.index.team(b.teamID);
    const QString aCode = aTeam ? aTeam->code : QString();
    const QString bCode = bTeam ? bTeam->code : QString();
    if (aCode != bCode)
        return plainOrderLess(aCode, bCode);
    return plainOrderLess(a.relayLetter, b.relayLetter);
}

// Collects the meet's relay entries, fixes the rules for best times once, then prints a heading
// and the relay blocks for each event. Uses startMeetReport directly because its subtitle adds the
// team's name instead of the filters line.
HTMLReport ReportCatalog::relayLegsReport(const ReportContext& context)
{
    const Meet* meet = nullptr;
    HTMLReport report =
        startMeetReport(context, QStringLiteral("Relay Leg Sheets"), QStringLiteral("Relay Leg Sheets"), meet);
    if (!meet)
        return report;
    report.subtitle = meetDatesAndCourse(*meet);
    if (const Team* team = context.team())
        report.subtitle += meet_day_sheets::kMiddleDot + team->name;

    QList<MeetEntry> relays;
    for (const MeetEntry& entry : context.meetEntries(meet->id))
        if (entry.isRelay)
            relays.append(entry);

    // These rules hold for every leg on the sheet. Times older than the meet's cut-off date are
    // left out, and so are those of other meet types if the meet restricts them. Lead-off splits
    // follow the user's preference, other relay splits are never used, and exhibition swims count.
    BestTimeOptions options;
    options.since = meet->eligibility.useTimesSince;
    if (meet->eligibility.restrictBestTimesToMeetType)
        options.meetTypeCode = meet->meetTypeCode;
    options.includeRelayLeadOff = context.db.preferences.useRelayLeadOffSplits;
    options.includeNonLeadOff = false;
    options.includeExhibition = true;

    // The style is added before any block, so the split and takeoff boxes are styled wherever they
    // appear.
    report.parts << splitBoxStyle();
    bool printed = false;
    for (const MeetEvent& event : meet->entryEvents()) {
        if (!event.isRelay || !eventPassesGender(event, context))
            continue;
        QList<MeetEntry> ofEvent = entriesOfEvent(relays, event);
        if (ofEvent.isEmpty())
            continue;
        std::stable_sort(ofEvent.begin(), ofEvent.end(), [&context](const MeetEntry& a, const MeetEntry& b) {
            return relayEntryPrecedes(a, b, context);
        });
        report.addHeading2(reportEventLabel(event, context.db));
        // A relay of 200 gives legs of 50 and one of 400 gives legs of 100. Distances below 100
        // are given legs of 25 instead of a quarter.
        const qint64 legDistance = event.distance >= 100 ? event.distance / 4 : 25;
        for (const MeetEntry& entry : ofEvent)
            meet_day_sheets::addRelayBlock(report, context, entry, event, *meet, legDistance, options);
        printed = true;
    }
    // Reached without a block when there are no relays at all, or when none belongs to an event
    // that passes the gender filter.
    if (!printed)
        report.addParagraph(nothingEnteredText(QStringLiteral("No relays entered for this meet"), context), QString());
    return report;
}

const QString& ReportCatalog::timerCardStyle()
{
    // Built on the first call and then shared, so the returned reference stays valid for later
    // callers. The timer, check-in and entry card sheets all use this block.
    static const QString style = QStringList{
        QStringLiteral("<style>"),
        QStringLiteral("table.timer td { height:22px; border-right:1px solid var(--line); }"),
        QStringLiteral("table.timer td:last-child { border-right:none; }"),
        QStringLiteral("table.timer td.box, table.timer th.box { min-width:68px; }"),
        QStringLiteral(".box { display:inline-block; width:13px; height:13px; border:1px solid #6b7480; "
                       "vertical-align:middle; }"),
        QStringLiteral(".ecards { display:grid; grid-template-columns:repeat(2, 1fr); gap:10px 14px; }"),
        QStringLiteral(".ecard { border:1.5px solid var(--navy); border-radius:6px; padding:8px 10px; "
                       "min-height:118px; page-break-inside:avoid; }"),
        QStringLiteral(".ecard .ev { font-weight:700; color:var(--navy); }"),
        QStringLiteral(".ecard .nm { font-size:13px; font-weight:600; margin-top:3px; }"),
        QStringLiteral(".ecard .mt { color:var(--muted); font-size:10px; }"),
        QStringLiteral(".ecard .hl { float:right; font-size:13px; font-weight:700; }"),
        QStringLiteral(".ecard .legs { font-size:10px; margin-top:2px; }"),
        QStringLiteral("</style>"),
    }.join(QLatin1Char('\n'));
    return style;
}

// Gathers the events with their entries, prints the seeded swims by heat or by lane, then lists
// those still waiting. Diving is left out, as it is not timed. An event without entries stays in
// the list but adds no rows.
HTMLReport ReportCatalog::laneTimerReport(const ReportContext& context)
{
    const Meet* meet = nullptr;
    HTMLReport report = startMeetSheet(context, QStringLiteral("Lane / Timer Sheets"),
                                       QStringLiteral("Lane / Timer Sheets"), meet, MeetSheetSubtitle::datesAndCourse,
                                       {timerCardStyle()});
    if (!meet)
        return report;

    const QList<MeetEntry> entries = entriesExcludingRelayOnly(context, meet->id);
    const auto entryEvents = meet->entryEvents(); // the kept events point into it
    std::vector<meet_day_sheets::KeptEvent> events;
    for (const MeetEvent& event : entryEvents)
        if (event.stroke != Stroke::diving && eventPassesGender(event, context))
            events.push_back({&event, entriesOfEvent(entries, event)});
    // Counted over all the listed entries and not only those of the kept events, so the number of
    // rows does not depend on which events passed the filter.
    const qint64 lanes = meet_day_sheets::laneCount(*meet, entries);

    bool printed = false;
    // Here a missing "By lane" switch counts as off, so the sheets are printed by heat unless it
    // is present and on.
    if (context.columnState.contains(QStringLiteral("By lane")) && context.columnState.at(QStringLiteral("By lane")))
        meet_day_sheets::addLaneSheets(report, context, *meet, events, lanes, printed);
    else
        meet_day_sheets::addHeatBlocks(report, context, *meet, events, lanes, printed);

    // Uses the same test that keeps entries out of the heat blocks, so a swim set aside there for
    // its heat or for a lane above 99 appears in this list.
    std::vector<std::vector<ReportCell>> waiting;
    for (const meet_day_sheets::KeptEvent& kept : events)
        for (const MeetEntry& entry : kept.entries)
            if (meet_day_sheets::waitsForHeat(entry))
                waiting.push_back({numberedEventTitle(*kept.event, context), entrySwimmerName(context, entry),
                                   meet_day_sheets::teamText(context, entry),
                                   entrySeedText(context, entry, *kept.event, *meet)});
    // The line saying that nothing is entered appears only when there are neither sheets nor
    // waiting entries. A meet that is not seeded yet shows the waiting list alone.
    if (!waiting.empty()) {
        report.addHeading2(QStringLiteral("Not seeded into a heat yet"));
        addCompactTable(report,
            {QStringLiteral("Event"), QStringLiteral("Swimmer / Relay"), QStringLiteral("Team"),
             QStringLiteral("Seed")},
            std::move(waiting), u"lllr");
    } else if (!printed) {
        report.addParagraph(meet_day_sheets::noEntriesText(context), QString());
    }
    report.addNote(QStringLiteral(
        "Write each watch time in its box; the final time is the middle of three watches (or the average of two)."));
    return report;
}

// Writes all the cards into one string inside a single container and adds it as one part. The flow
// style must come after the shared style: both set the display of the same class with equal
// weight, and in CSS the later rule wins.
HTMLReport ReportCatalog::entryCardsReport(const ReportContext& context)
{
    const Meet* meet = nullptr;
    HTMLReport report = startMeetSheet(context, QStringLiteral("Entry Cards"), QStringLiteral("Entry Cards"), meet,
                                       MeetSheetSubtitle::dates,
                                       {timerCardStyle(), meet_day_sheets::kEntryCardFlowStyle});
    if (!meet)
        return report;

    const QList<MeetEntry> entries = entriesExcludingRelayOnly(context, meet->id);
    QString cards = QStringLiteral("<div class=\"ecards\">");
    qsizetype count = 0;
    for (const MeetEvent& event : meet->entryEvents()) {
        if (!eventPassesGender(event, context))
            continue;
        // Each entry is paired with its swimmer text, which is worked out once and then used both
        // for sorting and on the card.
        std::vector<std::pair<MeetEntry, QString>> ofEvent;
        for (const MeetEntry& entry : entriesOfEvent(entries, event))
            ofEvent.emplace_back(entry, entrySwimmerName(context, entry));
        std::stable_sort(ofEvent.begin(), ofEvent.end(), [](const auto& a, const auto& b) {
            return meet_day_sheets::cardBefore(a.first, b.first, a.second, b.second);
        });
        for (const auto& [entry, swimmer] : ofEvent) {
            // Cards are joined with nothing between them. A space or line break would take up
            // width between two inline blocks and push the second card onto the next line.
            cards += meet_day_sheets::entryCard(context, entry, swimmer, event, *meet);
            // Counts across all events, so the message below appears only when the whole report is
            // empty.
            ++count;
        }
    }
    cards += QStringLiteral("</div>");
    // Strips the control character U+001F from the finished markup, so that no name or title can
    // carry it into the page.
    cards.remove(QChar(0x1F));
    report.parts << cards;
    if (count == 0)
        report.addParagraph(meet_day_sheets::noEntriesText(context), QString());
    return report;
}

// First ties each entry to its event and collects the session numbers, then prints one sheet for
// each session with every athlete once. Entries without an event, or whose event the meet lacks,
// are skipped.
HTMLReport ReportCatalog::checkInReport(const ReportContext& context)
{
    const Meet* meet = nullptr;
    HTMLReport report = startMeetSheet(context, QStringLiteral("Check-In"), QStringLiteral("Check-In Sheets"), meet,
                                       MeetSheetSubtitle::dates, {timerCardStyle()});
    if (!meet)
        return report;

    // Every event of the meet counts here, result events too: a session's
    // sheet lists whatever its athletes are entered in.
    std::map<QUuid, const MeetEvent*> eventsByID;
    for (const MeetEvent& event : meet->events)
        eventsByID.try_emplace(event.id, &event);
    std::vector<std::pair<MeetEntry, const MeetEvent*>> entries;
    // Kept as a set so that the sheets come out in ascending session order, each once. Numbers are
    // collected before the gender and athlete filters, so a session listed here may still print
    // nothing.
    std::set<qint64> sessions;
    for (const MeetEntry& entry : entriesExcludingRelayOnly(context, meet->id)) {
        if (!entry.eventID)
            continue;
        const auto found = eventsByID.find(*entry.eventID);
        if (found == eventsByID.end())
            continue;
        entries.emplace_back(entry, found->second);
        sessions.insert(found->second->session);
    }

    bool printed = false;
    for (qint64 session : sessions) {
        // Gathers the events of each athlete for this session only. The labels follow the stored
        // order of the entries, so one athlete may read "#4, #12A 'A'".
        std::map<QUuid, QStringList> labels;
        for (const auto& [entry, event] : entries) {
            if (event->session != session || !eventPassesGender(*event, context))
                continue;
            QString label = QLatin1Char('#') + QString::number(event->number) + event->letter;
            if (!entry.isRelay) {
                // An individual entry without an athlete has nobody to check in and adds no label.
                if (entry.athleteID)
                    labels[*entry.athleteID] << label;
                continue;
            }
            // Alternates past the fourth slot do not swim and do not check in.
            label += QStringLiteral(" '") + entry.relayLetter + QLatin1Char('\'');
            // Each named swimmer of the relay gets the label, so someone who swims only in relays
            // still appears on the sheet. Empty slots are passed over.
            for (qsizetype slot = 0; slot < std::min<qsizetype>(4, entry.relayLegs.size()); ++slot)
                if (const std::optional<QUuid>& id = entry.relayLegs[slot])
                    labels[*id] << label;
        }
        std::vector<std::pair<const Athlete*, QList<uint>>> athletes;
        // Labels whose athlete the database lacks are dropped here, together with athletes the
        // report's filters exclude. The sort key is made once for each athlete, not at every
        // comparison.
        for (const auto& [id, ignored] : labels)
            if (const Athlete* athlete = context.athlete(id); athlete && context.athletePassesFilters(*athlete))
                athletes.emplace_back(athlete, rosterSortKey(*athlete));
        if (athletes.empty())
            continue;
        // Keys are compared unit by unit from the front, and a shorter key comes before a longer
        // one that starts the same. Athletes with equal keys stay in the order of their IDs, so
        // the sheet is the same at each printing.
        std::stable_sort(athletes.begin(), athletes.end(), [](const auto& a, const auto& b) {
            return std::lexicographical_compare(a.second.cbegin(), a.second.cend(), b.second.cbegin(),
                                                b.second.cend());
        });

        // Comes after the test for an empty session, so a skipped session leaves no blank page
        // behind.
        if (printed)
            report.parts << QStringLiteral("<div class=\"pb\"></div>");
        report.addHeading2(meet_day_sheets::sessionHeading(*meet, session));
        std::vector<std::vector<ReportCell>> rows;
        for (const auto& [athlete, key] : athletes) {
            const Team* team = context.index.team(athlete->teamID);
            rows.push_back({athlete->displayName(context.db.preferences.nameCase), knownAgeText(context.age(*athlete)),
                            team ? team->code : QString(), labels[athlete->id].join(QStringLiteral(", ")),
                            meet_day_sheets::boxCell(), meet_day_sheets::boxCell(), QString()});
        }
        // Taken before the rows are moved into the table; afterwards the vector can no longer be
        // relied on for the count.
        const qsizetype count = qsizetype(rows.size());
        report.addTable({QStringLiteral("Athlete"), QStringLiteral("Age"), QStringLiteral("Team"),
                         QStringLiteral("Events"), QStringLiteral("In"), QStringLiteral("Scratch"),
                         QStringLiteral("Signature")},
                        std::move(rows),
                        {QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("l"), QStringLiteral("l"),
                         QStringLiteral("c"), QStringLiteral("c"), QStringLiteral("l")},
                        QStringLiteral("compact timer"));
        report.addNote(QString::number(count) + QStringLiteral(" athletes"));
        printed = true;
    }
    if (!printed)
        report.addParagraph(meet_day_sheets::noEntriesText(context), QString());
    return report;
}

// Accepts 1 to 10000 and turns everything else into 500, so 0, -50 and 20000 all give 500. The
// upper limit also bounds the sheet, at 200 rows of 50.
qint64 ReportCatalog::tallySheetDistance(qint64 chosen)
{
    return chosen <= 0 || chosen > 10000 ? 500 : chosen;
}

// Prints a blank form and needs no meet, so it starts with startReport and has no early return.
// Distance and course come from the context, with defaults for both.
HTMLReport ReportCatalog::distanceSplitsReport(const ReportContext& context)
{
    const qint64 distance = tallySheetDistance(context.splitDistance);
    // Without a chosen course these three distances mean a yard pool and any other a short course
    // metre pool, so 1650 gives yards and 1500 metres. A chosen course always wins.
    const bool yardDistance = distance == 500 || distance == 1000 || distance == 1650;
    const Course course = context.course.value_or(yardDistance ? Course::scy : Course::scm);
    const QString unit = course == Course::scy ? QStringLiteral("Yard") : QStringLiteral("Meter");
    // The length of the pool turns distance into laps: 100 is 4 laps in a pool of 25 and 2 laps in
    // one of 50.
    const qint64 length = course == Course::lcm ? 50 : 25;

    HTMLReport report =
        startReport(context, QString::number(distance) + QLatin1Char(' ') + unit + QStringLiteral(" Freestyle Split Recording Sheet"));
    report.subtitle = reportCourseWord(course);
    report.parts << splitBoxStyle();
    report.addParagraph(QStringLiteral("Event #: ____________     Men   /   Women   (circle one)     Lane: ______"),
                        QString());

    const QString bellCell = QStringLiteral("<td class=\"bell\" style=\"text-align:left\">\U0001F514 bell</td>");
    QString table = QStringLiteral("<table class=\"grid tally\"><thead><tr><th style=\"width:60px\">Laps</th>"
                                   "<th style=\"width:70px\">")
        + unit
        + QStringLiteral("s</th><th>Heat #: ________</th><th>Heat #: ________</th><th>Heat #: ________</th></tr>"
                         "</thead><tbody>");
    // One row for every 50 swum. A 500 in yards gives ten rows, from 2 laps at 50 to 20 laps at
    // 500.
    for (qint64 at = 50; at <= distance; at += 50) {
        // The bell stands in the row that ends where the last 50 begins, which is 450 for a 500,
        // and is repeated in all three heat columns.
        const QString cell = at == distance - 50 ? bellCell : QStringLiteral("<td></td>");
        table += QStringLiteral("<tr><td>") + QString::number(at / length) + QStringLiteral("</td><td>")
            + QString::number(at) + QStringLiteral("</td>") + cell + cell + cell + QStringLiteral("</tr>");
    }
    // A distance that is not a multiple of 50 gets a closing row of its own. For 325 in a pool of
    // 25, the loop ends at 300 and this row adds 13 laps at 325.
    if (distance % 50 != 0)
        table += QStringLiteral("<tr><td>") + QString::number(distance / length) + QStringLiteral("</td><td>")
            + QString::number(distance) + QStringLiteral("</td><td></td><td></td><td></td></tr>");
    table += QStringLiteral("</tbody></table>");
    report.parts << table;
    report.addNote(QStringLiteral("Record the split times from the scoreboard. The watch time is recorded on the usual "
                                  "lane timer sheet. The bell row marks the last-50 warning."));
    return report;
}

} // namespace qvl
