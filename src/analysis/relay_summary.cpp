/*
 * Builds a plain-text report of the relay entries in a meet. relaySummaryText selects the entries,
 * walks the meet's events in their own order and passes each matching entry to appendRelayLines,
 * which writes a head line, the legs through relayLegLines, and then alternates, aggregate and
 * notes where there are some. The lines collect in one QStringList that is joined at the end.
 * Seeds and leg bests come from the relay seed functions, so the report formats and sums their
 * results but picks no times itself.
 */
#include "analysis/relay_summary.h"

#include "analysis/relay_seed.h"
#include "model/dates.h"
#include "model/relay_leg_names.h"
#include "model/swim_time.h"
#include "model/team_database.h"

#include <algorithm>

namespace qvl {

namespace relay_summary {
namespace {

// Six is the length of "Breast", the longest medley label, so no label that relayLegLabel gives
// for legs 0 to 3 is cut.
constexpr qsizetype kLabelWidth = 6;

QString courseLetter(Course course)
{
    return rawValue(course);
}

// A time with its course letter and, when converted, an apostrophe.
QString timeWithCourse(double time, Course course, bool converted)
{
    // Written as a negation so that NaN also gives "NT"; `time <= 0` would let it through.
    if (!(time > 0))
        return QStringLiteral("NT");
    return displaySwimTime(time) + courseLetter(course) + (converted ? QStringLiteral("'") : QString());
}

QString teamCodeOf(const MeetEntry& entry, const DatabaseIndex& index)
{
    return index.teamCode(entry.teamID);
}

// Builds the head line of one relay, such as "  ABC 'A' — seed (source)  H2/L4  [Exh]  [SCR]". The
// parts after the seed are independent of one another, so an entry can carry both marks.
QString relayLine(const MeetEntry& entry, const MeetEvent& event, const Meet& meet, const TeamDatabase& database,
                  const DatabaseIndex& index)
{
    QString line = QStringLiteral("  ") + teamCodeOf(entry, index) + QStringLiteral(" '") + entry.relayLetter
        + QStringLiteral("'");
    // Without a seed the line ends in a bare "NT". A seed whose time is not above 0 also prints
    // "NT", but keeps its source in parentheses.
    if (const std::optional<RelayEntrySeed> seed = relayEntrySeed(entry, event, meet, database, index))
        line += QStringLiteral(" \u2014 ") + timeWithCourse(seed->time, seed->course, seed->converted)
            + QStringLiteral(" (") + seed->source + u')';
    else
        line += QStringLiteral(" \u2014 NT");
    // One of the two is enough, so heat 2 without a lane prints as "H2/L0".
    if (entry.heat > 0 || entry.lane > 0)
        line += QStringLiteral("  H") + QString::number(entry.heat) + QStringLiteral("/L")
            + QString::number(entry.lane);
    if (entry.isExhibition)
        line += QStringLiteral("  [Exh]");
    // The flag is optional; an unset one counts as not scratched.
    if (entry.isScratched.value_or(false))
        line += QStringLiteral("  [SCR]");
    return line;
}

// Appends everything the report says about one entry. The alternates and the aggregate are taken
// from entry.relayLegs, never from the prelim line-up, even when both line-ups are listed.
void appendRelayLines(QStringList& lines, const MeetEntry& entry, const MeetEvent& event, const Meet& meet,
                      const TeamDatabase& database, const DatabaseIndex& index)
{
    lines.append(relayLine(entry, event, meet, database, index));

    const RelayLegs prelims = entry.prelimRelayLegs.value_or(RelayLegs{});
    // Looks for a filled slot, not just a stored line-up: an absent line-up and one with nothing
    // but empty slots both count as no prelim legs.
    const bool hasPrelimLegs = std::any_of(prelims.begin(), prelims.end(),
                                           [](const std::optional<QUuid>& slot) { return slot.has_value(); });
    // Two blocks need both conditions. An event with rounds "F" shows a single line-up even if
    // prelim legs are stored, and an event with other rounds but no prelim legs shows one block
    // without headings, indented by 4 instead of 6.
    if (event.rounds != QLatin1String("F") && hasPrelimLegs) {
        const QString indent(6, u' ');
        lines.append(QStringLiteral("    Prelims:"));
        // Splits are left out here because the entry holds one set of them, and it is printed with
        // the finals legs; passing true would show the same splits twice.
        lines.append(relayLegLines(entry, event, meet, prelims, false, indent, database, index));
        lines.append(QStringLiteral("    Finals:"));
        lines.append(relayLegLines(entry, event, meet, entry.relayLegs, true, indent, database, index));
    } else {
        lines.append(relayLegLines(entry, event, meet, entry.relayLegs, true, QString(4, u' '), database, index));
    }

    QStringList alternates;
    // Slots 0 to 3 swim, so alternates start at index 4. An empty slot is skipped, while a filled
    // slot whose athlete is not found still shows as a dash.
    for (size_t i = 4; i < entry.relayLegs.size(); ++i) {
        if (const std::optional<QUuid>& slot = entry.relayLegs[i]) {
            const Athlete* athlete = index.athlete(slot);
            alternates.append(athlete ? athlete->displayName() : QStringLiteral("\u2014"));
        }
    }
    if (!alternates.isEmpty())
        lines.append(QStringLiteral("    Alternates: ") + alternates.join(QStringLiteral(", ")));

    if (entry.relayLegs.size() >= 4) {
        double sum = 0;
        bool complete = true;
        // Stops at the first leg without a best, since a sum of fewer than four legs would look
        // like a relay time that is too fast.
        for (qsizetype leg = 0; leg < 4 && complete; ++leg) {
            const std::optional<BestTime> best =
                relayLegBest(entry.relayLegs[size_t(leg)], leg, event, meet, database, index);
            complete = best.has_value();
            if (best)
                sum += best->time;
        }
        // Rounded once, after adding: 24.10 + 27.35 + 23.48 + 21.07 gives 96.00, without the small
        // binary error that adding doubles can leave.
        if (complete)
            lines.append(QStringLiteral("    Aggregate of leg bests: ") + displaySwimTime(roundedToHundredths(sum)));
    }

    const QString notes = notesWithoutLegNames(entry);
    // Line feeds become " / " to keep the notes on one report line, so "a" and "b" on two lines
    // read "a / b". The copy is needed because replace() changes the string it is called on.
    if (!notes.isEmpty())
        lines.append(QStringLiteral("    Notes: ") + QString(notes).replace(u'\n', QStringLiteral(" / ")));
}

} // namespace
} // namespace relay_summary

// The index is zero-based. A medley index outside 0 to 3 does not fail but falls through to the
// numbered form, so 4 gives "Leg 5".
QString relayLegLabel(const MeetEvent& event, qsizetype index)
{
    static const QStringList kMedleyLabels{QStringLiteral("Back"), QStringLiteral("Breast"), QStringLiteral("Fly"),
                                           QStringLiteral("Free")};
    if (event.stroke == Stroke::im && index >= 0 && index < kMedleyLabels.size())
        return kMedleyLabels.at(index);
    return QStringLiteral("Leg ") + QString::number(qint64(index) + 1);
}

// Always returns four lines, whatever the size of `legs`. The line-up comes from `legs`, whereas
// fallback names and splits come from `entry`, so a caller can pass the prelim legs with the same
// entry.
QStringList relayLegLines(const MeetEntry& entry, const MeetEvent& event, const Meet& meet, const RelayLegs& legs,
                          bool includeSplits, const QString& indent, const TeamDatabase& database,
                          const DatabaseIndex& index)
{
    QStringList lines;
    for (qsizetype i = 0; i < 4; ++i) {
        // The fixed label width lines the names up in a column: "Back" gets two spaces of padding,
        // "Breast" none.
        QString line = indent + QString::number(i + 1) + QStringLiteral(". ")
            + relayLegLabel(event, i).leftJustified(relay_summary::kLabelWidth, u' ', true) + u' ';
        // A line-up may be shorter than four; a missing slot is treated like an empty one instead
        // of being read out of range.
        const std::optional<QUuid> slot = size_t(i) < legs.size() ? legs[size_t(i)] : std::nullopt;
        if (const Athlete* athlete = index.athlete(slot)) {
            line += athlete->displayName();
            if (const std::optional<BestTime> best = relayLegBest(athlete->id, i, event, meet, database, index)) {
                line += QStringLiteral("  (") +
                        relay_summary::timeWithCourse(best->time, best->displayCourse, best->converted);
                // Marks a best that was swum as a later relay leg, so that it is not read as a
                // time from a normal start.
                if (best->legType == LegType::nonLeadOff)
                    line += QStringLiteral(" split");
                line += u')';
            }
        } else {
            // Reached when the slot gives no athlete. The name depends on the entry and the leg
            // number alone, so the prelims and finals blocks show the same fallback for the same
            // leg.
            const QString name = legName(entry, i);
            line += name.isEmpty() ? QStringLiteral("not named") : name;
        }
        // The split list may be absent or shorter than four, and a value of 0 or less counts as
        // not recorded; in these cases the line ends without a split.
        if (includeSplits && entry.relayLegSplits && size_t(i) < entry.relayLegSplits->size()
            && (*entry.relayLegSplits)[size_t(i)] > 0)
            line += QStringLiteral("  split ") + displaySwimTime((*entry.relayLegSplits)[size_t(i)]);
        lines.append(line);
    }
    return lines;
}

QString relaySummaryText(const QUuid& meetID, const std::optional<QUuid>& teamID, const TeamDatabase& database,
                         const DatabaseIndex& index)
{
    const Meet* meet = index.meet(meetID);
    if (!meet)
        return {};

    QStringList lines;
    lines.append(QStringLiteral("RELAYS \u2014 ") + meet->name);
    QString second = dateRangeText(meet->startDate, meet->endDate) + QStringLiteral(" \u00B7 ")
        + courseOptionLabel(meet->courseMode.raw);
    // A team without a name is shown by its code. When no team is found, the line ends after the
    // course.
    if (const Team* team = index.team(teamID))
        second += QStringLiteral(" \u00B7 ") + (team->name.isEmpty() ? team->code : team->name);
    lines.append(second);
    if (!meet->location.isEmpty())
        lines.append(meet->location);
    lines.append(QString());

    // Filtered once up front, so the loop over events below searches just the relays that can
    // appear. Without a team ID the relays of every team pass.
    std::vector<MeetEntry> relays;
    for (const MeetEntry& e : index.entriesByMeet.value(meetID)) {
        if (e.isRelay && (!teamID || e.teamID == teamID))
            relays.push_back(e);
    }

    qsizetype total = 0;
    const Preferences& prefs = database.preferences;
    for (const MeetEvent& event : meet->entryEvents()) {
        if (!event.isRelay)
            continue;
        std::vector<MeetEntry> ofEvent;
        for (const MeetEntry& e : relays) {
            // An entry whose event is not a relay event from entryEvents() matches nothing here,
            // so it is neither printed nor counted in the total.
            if (e.eventID == event.id)
                ofEvent.push_back(e);
        }
        if (ofEvent.empty())
            continue;
        // By team code, then letter, in code-point order (UTF-16 order
        // differs above the basic plane).
        std::stable_sort(ofEvent.begin(), ofEvent.end(), [&](const MeetEntry& a, const MeetEntry& b) {
            const QList<uint> teamA = relay_summary::teamCodeOf(a, index).toUcs4();
            const QList<uint> teamB = relay_summary::teamCodeOf(b, index).toUcs4();
            // The letter decides only within one team code, so 'A' comes before 'B' there. Entries
            // equal in both keep the order in which they were collected.
            if (teamA != teamB)
                return teamA < teamB;
            return a.relayLetter.toUcs4() < b.relayLetter.toUcs4();
        });
        lines.append(u'#' + QString::number(event.number) + event.letter + u' '
                     + event.title(prefs.genderDesignation, prefs.openDesignation));
        for (const MeetEntry& entry : ofEvent) {
            relay_summary::appendRelayLines(lines, entry, event, *meet, database, index);
            ++total;
        }
        // The blank line separates this event from the next one, or from the closing count.
        lines.append(QString());
    }

    // Counts printed relays, not events, and takes the plural from that: "1 relay", "2 relays".
    if (total == 0)
        lines.append(QStringLiteral("No relays entered."));
    else
        lines.append(QString::number(total) + QStringLiteral(" relay") + (total == 1 ? QString() : QStringLiteral("s")));
    return lines.join(u'\n');
}

} // namespace qvl
