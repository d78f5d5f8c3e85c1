/*
 * Turns one team's entries for a meet into the text of an HY3 entries file. The meet and team
 * lines come first, then each athlete's line with a pair of lines per individual entry, then, when
 * asked for, the relay entries with their swimmers. A first pass over the selected entries
 * collects the athletes and splits individual from relay entries; the athletes are then sorted and
 * numbered. Those numbers tie the athlete, entry and relay swimmer lines together, so they must be
 * settled before any of these is written. The free functions pick, look up and order entries for
 * this.
 */
#include "formats/hytek/hy3_entries_writer.h"

#include "analysis/athlete_ages.h"
#include "analysis/best_time.h"
#include "analysis/entry_time.h"
#include "formats/hytek/hy3_builders.h"
#include "formats/hytek/internal/hy3_event_columns.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>

namespace qvl {

namespace hy3_entries_writer {
namespace {

using hytek::HY3EventColumns;

// An entry whose event is not found counts as number 0 here; the writer later skips such entries.
qint64 eventNumberOf(const MeetEntry& entry, const std::vector<MeetEvent>& events)
{
    const MeetEvent* event = meetEvent(entry.eventID, events);
    return event ? event->number : 0;
}

// Unicode code-point order, which UTF-16 order breaks for characters beyond
// the basic plane.
bool precedesByCodePoint(const QString& a, const QString& b)
{
    // For example U+1D400 starts with the unit 0xD835 in UTF-16 and would sort before U+FF21,
    // although its code point is higher.
    const QList<uint> x = a.toUcs4();
    const QList<uint> y = b.toUcs4();
    return std::lexicographical_compare(x.cbegin(), x.cend(), y.cbegin(), y.cend());
}

// The head coach wins wherever it stands in the list, otherwise the team's first coach. Null when
// the team has none, which makes hy3C3Line use the team's own phone and e-mail. The pointer leads
// into `database.coaches` and holds only while that list is unchanged.
const Coach* contactCoach(const Team& team, const TeamDatabase& database)
{
    const Coach* first = nullptr;
    for (const Coach& coach : database.coaches) {
        if (coach.teamID != team.id)
            continue;
        if (coach.isHead)
            return &coach;
        if (!first)
            first = &coach;
    }
    return first;
}

QString strokeLetter(const MeetEvent& event)
{
    // Only individual diving goes by board: a 3 m event gives "G", while a diving relay keeps the
    // stroke's own "F".
    if (event.stroke == Stroke::diving && !event.isRelay)
        return hy3DivingStrokeLetter(event.diveBoard);
    return hy3StrokeOrdinalLetter(event.stroke);
}

HY3EventColumns eventColumns(const MeetEvent& event, Course seedCourse, double seedTime)
{
    HY3EventColumns columns;
    // An individual diving event has its number of dives in the distance column, so 6 dives are
    // written as 6; a negative count becomes 0.
    columns.distance = event.stroke == Stroke::diving && !event.isRelay ? std::max<qint64>(event.numDives, 0)
                                                                        : event.distance;
    columns.strokeLetter = strokeLetter(event);
    columns.lowAge = event.lowAge;
    columns.highAge = event.highAge;
    columns.fee = event.fee;
    columns.eventNumber = event.number;
    columns.eventLetter = event.letter;
    columns.seedCourse = seedCourse;
    columns.seedTime = seedTime;
    return columns;
}

} // namespace
} // namespace hy3_entries_writer

// The entry's own team decides. An entry naming another team is refused even if its athlete
// belongs to this one; the athlete's team counts only when the entry names none. An unset scratch
// flag means not scratched.
bool isUnscratched(const MeetEntry& entry, const Team& team, const DatabaseIndex& index)
{
    if (entry.isScratched.value_or(false))
        return false;
    if (entry.teamID == team.id)
        return true;
    if (entry.teamID)
        return false;
    const Athlete* athlete = index.athlete(entry.athleteID);
    return athlete && athlete->teamID == team.id;
}

// The result points into `events`, so the vector must outlive it and not be changed meanwhile.
const MeetEvent* meetEvent(const std::optional<QUuid>& id, const std::vector<MeetEvent>& events)
{
    if (!id)
        return nullptr;
    const auto it = std::find_if(events.cbegin(), events.cend(), [&](const MeetEvent& e) { return e.id == *id; });
    return it == events.cend() ? nullptr : &*it;
}

bool entryPrecedesByEventNumber(const MeetEntry& a, const MeetEntry& b, const std::vector<MeetEvent>& events)
{
    return hy3_entries_writer::eventNumberOf(a, events) < hy3_entries_writer::eventNumberOf(b, events);
}

bool relayEntryPrecedes(const MeetEntry& a, const MeetEntry& b, const std::vector<MeetEvent>& events)
{
    const qint64 x = hy3_entries_writer::eventNumberOf(a, events);
    const qint64 y = hy3_entries_writer::eventNumberOf(b, events);
    if (x != y)
        return x < y;
    return hy3_entries_writer::precedesByCodePoint(a.relayLetter, b.relayLetter);
}

void sortEntries(std::vector<MeetEntry>& entries, const std::vector<MeetEvent>& events, EntryOrdering precedes)
{
    // Stable, so that entries with equal keys, such as two in the same event, keep their given
    // order. `precedes` must be a strict "less than", false for equal entries.
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const MeetEntry& a, const MeetEntry& b) { return precedes(a, b, events); });
}

QString writeHY3MeetEntries(const Meet& meet, const Team& team, const TeamDatabase& database,
                            const DatabaseIndex& index, bool includeRelays, bool includeEntryTimes,
                            const QDateTime& now)
{
    QStringList lines;
    lines << hy3A1Line(QStringLiteral("02"), QStringLiteral("Meet Entries"), database.name, now)
          << hy3B1Line(meet.name, meet.location, meet.startDate, meet.endDate, meet.ageUpDate)
          << hy3B2Line(meet.course(), meet.courseMode.raw, meet.fees.athleteSurcharge) << hy3C1Line(team)
          << hy3C2Line(team) << hy3C3Line(team, hy3_entries_writer::contactCoach(team, database));

    std::vector<MeetEntry> selected;
    for (const MeetEntry& entry : index.entriesByMeet.value(meet.id)) {
        if (isUnscratched(entry, team, index))
            selected.push_back(entry);
    }
    // Held for the whole function, because every event pointer below leads into it.
    const std::vector<MeetEvent> events = meet.entryEvents();

    // The file's athletes: those of the entries and of their relay legs, in
    // order of first appearance, whatever the relays switch says.
    QList<QUuid> athleteIDs;
    QSet<QUuid> seen;
    const auto take = [&](const std::optional<QUuid>& id) {
        if (id && !seen.contains(*id)) {
            seen.insert(*id);
            athleteIDs.append(*id);
        }
    };
    QHash<QUuid, std::vector<MeetEntry>> individualEntries;
    std::vector<MeetEntry> relayEntries;
    for (const MeetEntry& entry : selected) {
        take(entry.athleteID);
        for (const auto& leg : entry.relayLegs)
            take(leg);
        // Comes after the athletes are taken: an entry without an event still gives its athletes
        // their D1 lines, but no entry line.
        if (!entry.eventID)
            continue;
        if (entry.isRelay)
            relayEntries.push_back(entry);
        else if (entry.athleteID)
            individualEntries[*entry.athleteID].push_back(entry);
    }
    QList<Athlete> athletes;
    // An id the index does not know is dropped here and so gets no number; a relay leg with that
    // id becomes an empty slot below.
    for (const QUuid& id : std::as_const(athleteIDs)) {
        if (const Athlete* athlete = index.athlete(id))
            athletes.append(*athlete);
    }
    sortAthletesByLastFirst(athletes);
    QHash<QUuid, qint64> numbers;
    for (qsizetype i = 0; i < athletes.size(); ++i)
        numbers.insert(athletes[i].id, qint64(i) + 1);

    for (const Athlete& athlete : std::as_const(athletes)) {
        const qint64 number = numbers.value(athlete.id);
        lines << hy3D1Line(athlete, number, ageAtMeet(athlete, meet));
        // An athlete who is only on relays gets an empty list, hence a D1 line with no entries
        // after it.
        std::vector<MeetEntry> entries = individualEntries.value(athlete.id);
        sortEntries(entries, events, entryPrecedesByEventNumber);
        for (const MeetEntry& entry : entries) {
            const MeetEvent* event = meetEvent(entry.eventID, events);
            if (!event)
                continue;
            const EntryTime time = entryTime(athlete, *event, meet, &entry, database, index);
            // The time as swum in its own course, never a converted one.
            const double seed = includeEntryTimes ? time.sourceTime.value_or(time.time) : 0.0;
            // Falls back as the seed does, so that time and course match: 25.00 swum in yards and
            // converted to 27.80 goes out as 25.00 with "Y". The course is written even when the
            // times are left out.
            const Course course = time.sourceCourse.value_or(time.course);
            // The flags take the last 45 of the 128 columns, so the head and event columns
            // together must fill exactly 83. hy3FinishedLine pads or cuts only at the end and
            // would not put shifted flags back in place.
            lines << hy3FinishedLine(hytek::hy3E1Head(athlete.gender, number, athlete.lastName, event->gender,
                                                                      hytek::hy3NamesBoysAndGirls(event, false))
                                     + hy3_entries_writer::eventColumns(*event, course, seed).text()
                                     + hy3E1EntryFlags(entry.isExhibition, std::nullopt))
                  << hy3SeedLine(entry.heat, entry.lane, QStringLiteral("E2P"));
        }
    }

    if (includeRelays) {
        sortEntries(relayEntries, events, relayEntryPrecedes);
        const Course meetCourse = meet.course();
        for (const MeetEntry& entry : relayEntries) {
            const MeetEvent* event = meetEvent(entry.eventID, events);
            if (!event)
                continue;
            double seed = 0;
            if (includeEntryTimes) {
                // The entry's own time goes before the team's best relay time in the meet's
                // course; with neither, the seed stays 0.
                if (entry.customTime) {
                    seed = *entry.customTime;
                } else if (const auto best = bestRelayTime(team.id, event->stroke, event->distance, event->gender,
                                                           meetCourse, database, index)) {
                    seed = best->time;
                }
            }
            const Course course = entry.customCourse.value_or(meetCourse);
            hy3_entries_writer::HY3EventColumns columns = hy3_entries_writer::eventColumns(*event, course, seed);
            // eventColumns goes by the event's relay flag, but this list by the entry's. Setting
            // both columns again keeps a relay entry in a diving event not flagged as a relay from
            // getting a dive count and board letter.
            columns.distance = event->distance;
            columns.strokeLetter = hy3StrokeOrdinalLetter(event->stroke);
            lines << hy3FinishedLine(hytek::hy3F1Head(team.code, entry.relayLetter, event->gender,
                                                      hytek::hy3NamesBoysAndGirls(event, false)) + columns.text()
                                     + hy3E1EntryFlags(entry.isExhibition, std::nullopt))
                  << hy3SeedLine(entry.heat, entry.lane, QStringLiteral("F2P"));

            std::vector<HY3Leg> legs;
            bool anyLeg = false;
            for (size_t slot = 0; slot < std::min<size_t>(entry.relayLegs.size(), 4); ++slot) {
                const Athlete* athlete = index.athlete(entry.relayLegs[slot]);
                if (athlete && numbers.contains(athlete->id)) {
                    legs.emplace_back(std::make_pair(*athlete, numbers.value(athlete->id)));
                    anyLeg = true;
                } else {
                    // The empty slot holds the place, since hy3F3Line numbers legs by position:
                    // with only legs 3 and 4 known they are written as 3 and 4, not 1 and 2.
                    legs.emplace_back(std::nullopt);
                }
            }
            // Without a known leg the line would hold nothing but its record code and checksum.
            if (anyLeg)
                lines << hy3F3Line(legs, std::nullopt);
        }
    }
    return hy3FileText(lines);
}

} // namespace qvl
