/*
 * Turns lineups into meet entries and can fill the relay events of a meet for one team in a single
 * run. buildRelaysForAllEvents goes through the events in a sorted order; for each it narrows the
 * swimmers, has candidates and lineups made, and hands them to writeRelayLineups, which replaces
 * the team's relays in that event. Two tallies run across the events, relays per athlete and
 * swimmers already used in an age group, so the order of events decides who is still free later
 * on.
 */
#include "analysis/relay_entries.h"

#include "analysis/athlete_ages.h"
#include "analysis/eligibility_engine.h"
#include "model/age_group_system.h"
#include "model/swim_time.h"
#include "model/team_database.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace qvl {

namespace {

// The letter is left out: A, B and C relays of a team in one event all match, and code that means
// one relay compares the letter as well.
bool isSlot(const MeetEntry& e, const QUuid& meetID, const QUuid& eventID, const QUuid& teamID)
{
    return e.isRelay && e.meetID == meetID && e.eventID == eventID && e.teamID == teamID;
}

// An empty place does not count as holding someone: without the first test an empty athlete would
// equal an empty leg.
bool holdsAthlete(const RelayLegs& legs, const std::optional<QUuid>& athlete)
{
    return athlete && std::find(legs.begin(), legs.end(), athlete) != legs.end();
}

// "E|200|F": events of every age group that share stroke, distance and gender.
QString relayKey(const MeetEvent& event)
{
    return rawValue(event.stroke) + u'|' + QString::number(event.distance) + u'|' + rawValue(event.gender);
}

bool isAgeLimited(const MeetEvent& event)
{
    return event.lowAge > 0 || event.highAge < 99;
}

// Earlier events pick first, which matters under a limit per athlete:
// medleys, then short before long, young age groups before old, open last.
bool buildsBefore(const MeetEvent& a, const MeetEvent& b)
{
    const bool aMedley = a.stroke == Stroke::im;
    const bool bMedley = b.stroke == Stroke::im;
    if (aMedley != bMedley)
        return aMedley;
    if (a.distance != b.distance)
        return a.distance < b.distance;
    if (a.highAge != b.highAge)
        return a.highAge < b.highAge;
    if (a.lowAge != b.lowAge)
        return a.lowAge < b.lowAge;
    return a.number < b.number;
}

} // namespace

QList<MeetEntry> relayEntries(const std::vector<RelayLineup>& lineups, const QUuid& meetID, const QUuid& eventID,
                              const QUuid& teamID, const QDateTime& createdAt)
{
    QList<MeetEntry> entries;
    for (const RelayLineup& lineup : lineups) {
        MeetEntry e;
        e.meetID = meetID;
        e.eventID = eventID;
        e.teamID = teamID;
        e.isRelay = true;
        e.relayLetter = lineup.letter;
        for (const RelayLineupLeg& leg : lineup.legs)
            e.relayLegs.push_back(leg.athleteID);
        e.customTime = roundedToHundredths(lineup.total);
        e.createdAt = createdAt;
        entries.append(std::move(e));
    }
    return entries;
}

qsizetype writeRelayLineups(const std::vector<RelayLineup>& lineups, const QUuid& meetID, const QUuid& eventID,
                            const QUuid& teamID, TeamDatabase& database, const QDateTime& createdAt)
{
    const QList<MeetEntry> written = relayEntries(lineups, meetID, eventID, teamID, createdAt);
    QSet<QString> letters;
    for (const MeetEntry& n : written)
        letters.insert(n.relayLetter);

    SharedList<MeetEntry>& entries = database.entries;
    // With no lineups the set of letters is empty and every relay of the team in this event goes;
    // buildRelaysForAllEvents skips events without a lineup, so there the old relays stay.
    entries.removeIf([&](const MeetEntry& e) {
        return isSlot(e, meetID, eventID, teamID) && !letters.contains(e.relayLetter);
    });

    for (const MeetEntry& n : written) {
        const auto found = std::find_if(entries.begin(), entries.end(), [&](const MeetEntry& e) {
            return isSlot(e, meetID, eventID, teamID) && e.relayLetter == n.relayLetter;
        });
        if (found == entries.end()) {
            entries.append(n);
            continue;
        }
        MeetEntry& e = *found;
        // The first four places are replaced, and places from the fifth on are alternates: A B C D
        // with alternates E F, rewritten as B E G H, becomes B E G H F. A, C and D are not turned
        // into alternates.
        RelayLegs legs(n.relayLegs.begin(), n.relayLegs.begin() + std::min<size_t>(4, n.relayLegs.size()));
        for (size_t i = 4; i < e.relayLegs.size(); ++i) {
            // An alternate who now swims a leg is no longer an alternate;
            // empty alternate slots keep their places.
            if (!holdsAthlete(n.relayLegs, e.relayLegs[i]))
                legs.push_back(e.relayLegs[i]);
        }
        e.relayLegs = std::move(legs);
        e.customTime = n.customTime;
        e.customCourse.reset();
        e.prelimRelayLegs.reset();
        e.relayLegSplits.reset();
        e.isScratched.reset();
        // Copied out because e refers into the list that removeIf is about to rearrange, so the
        // predicate must not read the ID through it. Further entries with the same letter go,
        // which leaves one per letter.
        const QUuid keptID = e.id;
        entries.removeIf([&](const MeetEntry& other) {
            return other.id != keptID && isSlot(other, meetID, eventID, teamID) && other.relayLetter == n.relayLetter;
        });
    }
    return qsizetype(lineups.size());
}

QList<Athlete> relayEventSwimmers(const MeetEvent& event, const Meet& meet, const QUuid& teamID,
                                  const TeamDatabase& database)
{
    QList<Athlete> athletes =
        EligibilityEngine::eligibleAthletes(event, meet, teamID, database, false, false, QSet<QUuid>{});
    const AgeRange band = AgeRange::forEvent(event.lowAge, event.highAge);
    const bool masters = band.min && band.max && *band.min >= 72;
    const bool rulesDecide = meet.ageSettings && meet.ageSettings->filterEntries;
    // A closed band starting at 72 or above is not applied to the age of a single swimmer, nor is
    // any band when the meet's own age settings filter entries; the eligibility result then stands
    // as it is.
    if ((!band.min && !band.max) || masters || rulesDecide)
        return athletes;
    athletes.removeIf([&](const Athlete& athlete) {
        const qint64 age = ageAtMeet(athlete, meet);
        // A band of 11 to 12 keeps ages 11 and 12. An age below 1 is dropped even where the band
        // has no lower bound.
        return age < 1 || (band.min && age < *band.min) || (band.max && age > *band.max);
    });
    return athletes;
}

RelayBuildCounts buildRelaysForAllEvents(const QUuid& meetID, const QUuid& teamID, qsizetype count,
                                         bool useNonLeadOff, qint64 maxRelaysPerAthlete, bool emptyEventsOnly,
                                         TeamDatabase& database, const QDateTime& createdAt)
{
    const auto meetIt = std::find_if(database.meets.cbegin(), database.meets.cend(),
                                     [&](const Meet& m) { return m.id == meetID; });
    if (meetIt == database.meets.cend())
        return {};
    const Meet meet = *meetIt;
    const DatabaseIndex index(database);
    const std::vector<qint64> legOrder = database.preferences.bestRelayOrder;

    std::vector<MeetEvent> events;
    for (const MeetEvent& e : meet.entryEvents()) {
        if (e.isRelay && e.stroke != Stroke::diving)
            events.push_back(e);
    }
    std::stable_sort(events.begin(), events.end(), buildsBefore);

    // A count of 0 or less still asks for one relay per event, whereas a limit of 0 or less per
    // athlete means no limit.
    const qsizetype wanted = std::max<qsizetype>(count, 1);
    const bool limited = maxRelaysPerAthlete > 0;
    QHash<QUuid, qint64> relaysPerAthlete;
    QHash<QString, QSet<QUuid>> ageGroupSwimmers;
    RelayBuildCounts counts;

    for (const MeetEvent& event : events) {
        if (emptyEventsOnly
            && std::any_of(database.entries.cbegin(), database.entries.cend(),
                           [&](const MeetEntry& e) { return isSlot(e, meet.id, event.id, teamID); }))
            continue;
        const QString key = relayKey(event);
        // A copy of the stored set, so swimmers at their limit can be added for this event without
        // changing what is kept under the key.
        QSet<QUuid> excluded = ageGroupSwimmers.value(key);
        if (limited) {
            for (auto it = relaysPerAthlete.cbegin(); it != relaysPerAthlete.cend(); ++it) {
                if (it.value() >= maxRelaysPerAthlete)
                    excluded.insert(it.key());
            }
        }
        QList<Athlete> athletes = relayEventSwimmers(event, meet, teamID, database);
        athletes.removeIf([&](const Athlete& a) { return excluded.contains(a.id); });
        // Each athlete's leg times depend on nothing but the athlete, so one
        // search per event serves every relay built in it.
        QList<RelayCandidate> candidates =
            relayCandidates(event, athletes, meet, database, index, useNonLeadOff);
        const bool mixed = event.gender == Gender::mixed;

        std::vector<RelayLineup> lineups;
        if (!limited) {
            lineups = buildRelayLineups(candidates, wanted, event, legOrder, mixed);
        } else {
            // One lineup at a time, so the tallies go up as swimmers are placed. buildRelayLineups
            // letters a single lineup A each time, hence the new letter by round. Those placed
            // leave the candidates, so a tally grows by at most 1 per event and the test made
            // before the event is enough to hold the limit.
            for (qsizetype r = 0; r < wanted; ++r) {
                std::vector<RelayLineup> one = buildRelayLineups(candidates, 1, event, legOrder, mixed);
                if (one.empty())
                    break;
                RelayLineup lineup = std::move(one.front());
                lineup.letter = relayLetterAt(r);
                QSet<QUuid> placed;
                for (const RelayLineupLeg& leg : lineup.legs) {
                    placed.insert(leg.athleteID);
                    ++relaysPerAthlete[leg.athleteID];
                }
                candidates.removeIf([&](const RelayCandidate& c) { return placed.contains(c.athleteID); });
                lineups.push_back(std::move(lineup));
            }
        }
        if (lineups.empty())
            continue;
        // Open events add nothing here but still read the set: the four swimmers of an 11 to 12
        // relay are passed over for the 13 to 14 and the open relay of the same stroke, distance
        // and gender, which sort after it.
        if (isAgeLimited(event)) {
            QSet<QUuid>& swimmers = ageGroupSwimmers[key];
            for (const RelayLineup& lineup : lineups) {
                for (const RelayLineupLeg& leg : lineup.legs)
                    swimmers.insert(leg.athleteID);
            }
        }
        counts.lineups += writeRelayLineups(lineups, meet.id, event.id, teamID, database, createdAt);
        ++counts.events;
    }
    return counts;
}

} // namespace qvl
