/*
 * Turns one team's entries at one meet into the records of a CL2 file. A first pass filters the
 * meet's entries and splits them into individual entries, relays and distinct athlete IDs; its
 * counts go into the team record before the lists are sorted and written, individuals ahead of
 * relays. Records gather in one list, because the closing record is counted from it and the check
 * characters go on last. A second function repeats the filter to report what this format drops.
 */
#include "formats/sdif/sdif_entries_writer.h"

#include "analysis/athlete_ages.h"
#include "analysis/best_time.h"
#include "analysis/entry_time.h"
#include "formats/hytek/hy3_builders.h"
#include "formats/hytek/hy3_entries_writer.h"
#include "formats/sdif/sdif_builders.h"
#include "model/saturating_arithmetic.h"
#include "model/text_fields.h"

#include <QSet>

#include <algorithm>

namespace qvl {

namespace {

// The result points into `database.coaches`, so it holds only while that list stays unchanged;
// null when the team has no coach.
const Coach* firstCoach(const Team& team, const TeamDatabase& database)
{
    for (const Coach& coach : database.coaches) {
        if (coach.teamID == team.id)
            return &coach;
    }
    return nullptr;
}

} // namespace

QString writeSDIFEntries(const Meet& meet, const Team& team, const TeamDatabase& database, const DatabaseIndex& index,
                         bool includeRelays, bool includeEntryTimes, const QDateTime& today)
{
    const Coach* coach = firstCoach(team, database);
    const QString contact = coach ? trimmedSpacesAndTabs(coach->firstName + u' ' + coach->lastName) : QString();
    QStringList lines;
    lines << sdifA0Line(QStringLiteral("01"), contact, QString(), today) << sdifB1Line(meet, QStringLiteral("9"));

    const std::vector<MeetEvent> events = meet.entryEvents();

    std::vector<MeetEntry> individual;
    std::vector<MeetEntry> relays;
    QList<QUuid> athleteIDs;
    QSet<QUuid> seen;
    for (const MeetEntry& entry : index.entriesByMeet.value(meet.id)) {
        if (!isUnscratched(entry, team, index) || !meetEvent(entry.eventID, events))
            continue;
        if (entry.isRelay) {
            relays.push_back(entry);
            continue;
        }
        individual.push_back(entry);
        // `seen` gives an athlete with three entries one place in `athleteIDs`, so C2 counts that
        // athlete once and the loop below writes the entries once.
        if (entry.athleteID && !seen.contains(*entry.athleteID)) {
            seen.insert(*entry.athleteID);
            athleteIDs.append(*entry.athleteID);
        }
    }

    lines << sdifC1Line(team)
          << sdifC2Line(team, coach, qint64(individual.size()), qint64(athleteIDs.size()), qint64(relays.size()));

    QList<Athlete> athletes;
    for (const QUuid& id : std::as_const(athleteIDs)) {
        if (const Athlete* athlete = index.athlete(id))
            athletes.append(*athlete);
    }
    sortAthletesByLastFirst(athletes);

    for (const Athlete& athlete : std::as_const(athletes)) {
        const qint64 age = ageAtMeet(athlete, meet);
        std::vector<MeetEntry> entries;
        for (const MeetEntry& entry : individual) {
            if (entry.athleteID == athlete.id)
                entries.push_back(entry);
        }
        sortEntries(entries, events, entryPrecedesByEventNumber);
        bool first = true;
        for (const MeetEntry& entry : entries) {
            const MeetEvent* event = meetEvent(entry.eventID, events);
            if (!event)
                continue;
            // A dive has no seed time: written as none in the meet's course,
            // its board in the distance as every diving line is.
            const bool diving = event->stroke == Stroke::diving;
            const EntryTime time = diving ? EntryTime() : entryTime(athlete, *event, meet, &entry, database, index);
            // The time as swum in its own course, never a converted one.
            const double seed = includeEntryTimes && !diving ? time.sourceTime.value_or(time.time) : 0.0;
            const Course course = diving ? meet.course() : time.sourceCourse.value_or(time.course);
            // `seed` is a plain number, so the optional parameter is set even at 0, which comes
            // out as "NT"; none would leave the seed blank.
            lines << sdifD0Line(athlete, age, *event, course, nullptr, nullptr, nullptr, std::nullopt, seed);
            if (first)
                lines << sdifD3Line(athlete);
            first = false;
        }
    }

    if (includeRelays) {
        sortEntries(relays, events, relayEntryPrecedes);
        const Course meetCourse = meet.course();
        for (const MeetEntry& entry : relays) {
            const MeetEvent* event = meetEvent(entry.eventID, events);
            if (!event)
                continue;
            std::vector<std::pair<qint64, Athlete>> legs;
            qint64 totalAge = 0;
            // A leg keeps its slot number, not its place in `legs`: with slots 1, 3 and 4 filled
            // the orders are 1, 3 and 4 and the leg count is 3. Slots past the fourth are ignored.
            for (size_t slot = 0; slot < std::min<size_t>(entry.relayLegs.size(), 4); ++slot) {
                if (const Athlete* athlete = index.athlete(entry.relayLegs[slot])) {
                    legs.emplace_back(qint64(slot) + 1, *athlete);
                    totalAge = saturatingAdd(totalAge, ageAtMeet(*athlete, meet));
                }
            }
            double seed = 0;
            if (includeEntryTimes) {
                // The entry's own time wins. The team's best is looked up only without one, and in
                // the meet's course, so `course` below can fall back to that course. With neither,
                // 0 stays.
                if (entry.customTime) {
                    seed = *entry.customTime;
                } else if (const auto best = bestRelayTime(team.id, event->stroke, event->distance, event->gender,
                                                           meetCourse, database, index)) {
                    seed = best->time;
                }
            }
            const Course course = entry.customTime && entry.customCourse ? *entry.customCourse : meetCourse;
            lines << sdifE0Line(team, entry.relayLetter, *event, qint64(legs.size()), totalAge, course, nullptr,
                                nullptr, nullptr, std::nullopt, seed);
            for (const auto& [order, athlete] : legs)
                lines << sdifF0Line(team, entry.relayLetter, athlete, ageAtMeet(athlete, meet), order, order,
                                    meetCourse, 0);
        }
    }

    // The argument is built before the append, so Z0 counts the records above it and not itself.
    lines << sdifZ0Line(lines, QStringLiteral("01"));
    // The check characters are computed from the finished columns, so no record may change after
    // this step.
    return hy3FileText(sdifCheckedRecords(lines));
}

QStringList sdifEntriesLeftOut(const Meet& meet, const Team& team, const DatabaseIndex& index, bool includeRelays)
{
    const std::vector<MeetEvent> events = meet.entryEvents();
    qint64 seeded = 0;
    for (const MeetEntry& entry : index.entriesByMeet.value(meet.id)) {
        // These tests have to stay in step with the writer's, or the note would count entries that
        // the file does not hold at all.
        if (!isUnscratched(entry, team, index) || (entry.isRelay && !includeRelays))
            continue;
        const MeetEvent* event = meetEvent(entry.eventID, events);
        if (!event)
            continue;
        // Either number is enough, and an entry with both counts once.
        if (entry.heat > 0 || entry.lane > 0)
            ++seeded;
    }
    QStringList notes;
    if (seeded > 0)
        notes << QStringLiteral("The heat and lane of %L1 %2 in the HY3 file only: the CL2 entries file gives no "
                                "seeding.")
                     .arg(seeded)
                     .arg(seeded == 1 ? QStringLiteral("entry are") : QStringLiteral("entries are"));
    return notes;
}

} // namespace qvl
