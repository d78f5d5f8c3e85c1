/*
 * Carries relay entries from one meet to another by finding, for each source relay, the event of
 * the target meet that is the same race. copyRelays gathers the source relays first, then handles
 * them one by one, appending a copy for each that has an event, a match and a free slot. The
 * preview runs the same function on a scratch database, so its numbers follow the same rules as
 * the real copy.
 */
#include "analysis/relay_copy.h"

#include "model/team_database.h"

#include <algorithm>

namespace qvl {

namespace relay_copy {
namespace {

bool isOpen(const MeetEvent& event)
{
    return event.lowAge <= 0 && event.highAge >= 99;
}

const Meet* findMeet(const TeamDatabase& database, const QUuid& id)
{
    const auto it = std::find_if(database.meets.cbegin(), database.meets.cend(),
                                 [&](const Meet& m) { return m.id == id; });
    return it == database.meets.cend() ? nullptr : &*it;
}

// Returns the entries by value, so the list copyRelays loops over stays as it was while new
// entries are appended to the database.
QList<MeetEntry> sourceRelays(const TeamDatabase& database, const QUuid& meetID, const std::optional<QUuid>& teamID)
{
    QList<MeetEntry> relays;
    for (const MeetEntry& e : database.entries) {
        if (e.meetID == meetID && e.isRelay && (!teamID || e.teamID == teamID))
            relays.append(e);
    }
    return relays;
}

} // namespace
} // namespace relay_copy

std::optional<MeetEvent> matchingRelayEvent(const MeetEvent& event, const Meet& target)
{
    const std::vector<MeetEvent> events = target.entryEvents();
    auto sameRace = [&](const MeetEvent& e) {
        return e.isRelay && e.stroke == event.stroke && e.distance == event.distance && e.gender == event.gender;
    };
    for (const MeetEvent& e : events) {
        if (sameRace(e) && e.lowAge == event.lowAge && e.highAge == event.highAge)
            return e;
    }
    // Tried after the exact ages, so that an open event written 0 to 99 still finds one written 0
    // to 109, while a 0 to 99 event in the target wins when there is one.
    if (relay_copy::isOpen(event)) {
        for (const MeetEvent& e : events) {
            if (sameRace(e) && relay_copy::isOpen(e))
                return e;
        }
    }
    return std::nullopt;
}

qsizetype copyRelays(const QUuid& sourceMeetID, const QUuid& targetMeetID, TeamDatabase& database,
                     const std::optional<QUuid>& teamID, bool keepSeedTimes, const QDateTime& createdAt)
{
    if (sourceMeetID == targetMeetID)
        return 0;
    const Meet* sourcePtr = relay_copy::findMeet(database, sourceMeetID);
    const Meet* targetPtr = relay_copy::findMeet(database, targetMeetID);
    if (!sourcePtr || !targetPtr)
        return 0;
    // Copies: appending entries must not move what the loop reads.
    const Meet source = *sourcePtr;
    const Meet target = *targetPtr;

    qsizetype count = 0;
    for (const MeetEntry& relay : relay_copy::sourceRelays(database, sourceMeetID, teamID)) {
        if (!relay.eventID)
            continue;
        const auto sourceEvent = std::find_if(source.events.cbegin(), source.events.cend(),
                                              [&](const MeetEvent& e) { return e.id == *relay.eventID; });
        if (sourceEvent == source.events.cend())
            continue;
        const std::optional<MeetEvent> match = matchingRelayEvent(*sourceEvent, target);
        if (!match)
            continue;
        // Looks at the entries as they are now, copies from earlier rounds included, so when two
        // source relays lead to the same slot the first takes it.
        const bool taken = std::any_of(database.entries.cbegin(), database.entries.cend(), [&](const MeetEntry& e) {
            return e.meetID == targetMeetID && e.eventID == match->id && e.isRelay && e.teamID == relay.teamID
                && e.relayLetter == relay.relayLetter;
        });
        if (taken)
            continue;

        MeetEntry copy;
        copy.meetID = targetMeetID;
        copy.eventID = match->id;
        copy.teamID = relay.teamID;
        copy.isRelay = true;
        copy.relayLetter = relay.relayLetter;
        copy.relayLegs = relay.relayLegs;
        if (match->rounds != QLatin1String("F"))
            copy.prelimRelayLegs = relay.prelimRelayLegs;
        copy.isExhibition = relay.isExhibition;
        copy.isBonus = relay.isBonus;
        copy.notes = relay.notes;
        // The course goes along with the time, so a copied time is not parted from it.
        if (keepSeedTimes) {
            copy.customTime = relay.customTime;
            copy.customCourse = relay.customCourse;
        }
        copy.createdAt = createdAt;
        database.entries.append(std::move(copy));
        ++count;
    }
    return count;
}

RelayCopyPreview copyRelaysPreview(const QUuid& sourceMeetID, const QUuid& targetMeetID,
                                   const TeamDatabase& database, const std::optional<QUuid>& teamID)
{
    // Seed times have no part in whether a relay is copied, so the true passed below does not
    // affect the counts. With 5 relays of which 3 find a free slot the result is 3 copied and 2
    // skipped; with an unknown target meet, or the same meet twice, all 5 are skipped.
    TeamDatabase scratch = database;
    const qsizetype copied = copyRelays(sourceMeetID, targetMeetID, scratch, teamID, true);
    const qsizetype relays = relay_copy::sourceRelays(database, sourceMeetID, teamID).size();
    return {copied, relays - copied};
}

} // namespace qvl
