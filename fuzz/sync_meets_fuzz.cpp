// One incoming meet payload applied to a small database as an upsert, the
// same again and a removal, each preceded by the pairing of never-seen meets
// by content: see sync_mapping_fuzz.h for what must hold. The database holds
// a synced meet with an individual, a relay (prelims and finals) and a
// diving entry event, a result event, entries and swims; a meet of the same
// name and day that was never synced; and a holder meet.

#include "fuzz/sync_mapping_fuzz.h"
#include "sync/mappings/meets_sync_mapping.h"

namespace sync_meets_fuzz {

using namespace qvl;

// The tail must be exactly two hex digits: it completes the last group of twelve, and any other
// length makes fromString return a null ID. Tails must also differ between objects of one kind.
QUuid id(const char* tail)
{
    return QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000") + QString::fromLatin1(tail));
}

// Gender is fixed to female to match the athletes and swims below.
MeetEvent event(const char* tail, EventKind kind, qint64 number, Stroke stroke, qint64 distance, bool relay)
{
    MeetEvent e;
    e.id = id(tail);
    e.kind = kind;
    e.number = number;
    e.stroke = stroke;
    e.distance = distance;
    e.isRelay = relay;
    e.gender = Gender::female;
    return e;
}

TeamDatabase smallDatabase()
{
    TeamDatabase db;
    db.createdAt = fuzz::fixedMoment();
    db.updatedAt = db.createdAt;
    Team team;
    team.id = id("C1");
    db.teams = {team};
    for (const char* tail : {"A1", "A2", "A3", "A4"}) {
        Athlete athlete;
        athlete.id = id(tail);
        athlete.teamID = team.id;
        athlete.gender = Gender::female;
        athlete.lastUpdated = db.createdAt;
        db.athletes.append(athlete);
    }

    Meet meet;
    meet.id = id("11");
    meet.name = QStringLiteral("Harbor Invitational");
    meet.startDate = db.createdAt;
    meet.endDate = db.createdAt;
    meet.laneConfig = LaneConfig{LaneAssignmentMode::evens, 8, 3};
    MeetEvent relay = event("31", EventKind::entry, 1, Stroke::im, 200, true);
    relay.rounds = QStringLiteral("PF");
    MeetEvent diving = event("33", EventKind::entry, 3, Stroke::diving, 0, false);
    diving.numDives = 6;
    // Events 32 and 34 share number, stroke and distance and differ only in kind and ID, so a
    // match on content has to look at the kind.
    meet.events = {relay, event("32", EventKind::entry, 2, Stroke::free, 100, false), diving,
                   event("34", EventKind::result, 2, Stroke::free, 100, false)};
    // Copied so that name, dates and lanes agree with the first meet. The events are cleared
    // because their IDs would otherwise appear in two meets.
    Meet twin = meet;
    twin.id = id("12");
    twin.events.clear();
    Meet holder;
    holder.id = id("13");
    holder.name = QStringLiteral("Imported Best Times");
    holder.startDate = db.createdAt;
    holder.endDate = db.createdAt;
    db.meets.append(meet);
    db.meets.append(twin);
    db.meets.append(holder);

    MeetEntry individual;
    individual.id = id("71");
    individual.meetID = meet.id;
    individual.eventID = id("32");
    individual.athleteID = id("A1");
    individual.customTime = 61.25;
    individual.customCourse = Course::lcm;
    // The entries copied from individual keep its meet, event, time and course unless a line here
    // changes them; the diver therefore also carries 61.25.
    MeetEntry scratched = individual;
    scratched.id = id("72");
    scratched.athleteID = id("A2");
    scratched.isScratched = true;
    MeetEntry relayEntry;
    relayEntry.id = id("73");
    relayEntry.meetID = meet.id;
    relayEntry.eventID = relay.id;
    relayEntry.isRelay = true;
    relayEntry.teamID = team.id;
    relayEntry.relayLetter = QStringLiteral("A");
    // The second leg is left open while the prelim legs are full, so both a gap and a complete
    // relay get encoded. The note names someone for that same leg.
    relayEntry.relayLegs = {id("A1"), std::nullopt, id("A3"), id("A4")};
    relayEntry.prelimRelayLegs = RelayLegs{id("A2"), id("A1"), id("A3"), id("A4")};
    relayEntry.notes = QStringLiteral("Leg 2: Sam");
    MeetEntry diver = individual;
    diver.id = id("74");
    diver.eventID = diving.id;
    diver.diveList = QStringList{QStringLiteral("101A"), QStringLiteral("201B")};
    MeetEntry loose = individual;
    loose.id = id("75");
    // Still belongs to the meet but to none of its events.
    loose.eventID.reset();
    db.entries.append(individual);
    db.entries.append(scratched);
    db.entries.append(relayEntry);
    db.entries.append(diver);
    db.entries.append(loose);

    for (const char* tail : {"01", "02"}) {
        SwimResult s;
        s.id = id(tail);
        s.meetID = meet.id;
        s.eventID = id("34");
        // Swim 01 goes to A1, whose ID is linked below, and swim 02 to A4, whose ID is not.
        s.athleteID = id(tail[1] == '1' ? "A1" : "A4");
        s.gender = Gender::female;
        s.distance = 100;
        s.highAge = 109;
        s.time = 61.25;
        s.swimDate = db.createdAt;
        db.results.append(s);
    }
    return db;
}

} // namespace sync_meets_fuzz

QVL_FUZZ_TARGET(sync_meets)
{
    using namespace sync_meets_fuzz;
    const auto payload = WireJSON::tryRead(qvl::fuzz::bytesOf(data, size));
    if (!payload)
        return 0;
    const MeetsSyncMapping mapping;
    SyncIDMap ids;
    // One meet, event, entry and athlete are linked, remote ID first, and their siblings are not,
    // so a payload can mix IDs that resolve with IDs that do not.
    ids.meets.link(id("B1"), id("11"));
    ids.events.link(id("E1"), id("31"));
    ids.entries.link(id("D1"), id("71"));
    ids.athletes.link(id("F1"), id("A1"));
    // These sets hold local meet IDs as text. The twin, 12, is in neither and has no link, which
    // leaves it open to pairing.
    ids.cloudMeets.insert(uuidText(id("11")));
    ids.containerMeets.insert(uuidText(id("13")));
    // Runs ahead of each of the three applies, the removal included. The context is built anew
    // each time, since the database and links have changed since the last call, and prepareIDs
    // writes its new links into the same map.
    const auto pair = [&mapping](const std::vector<MacSyncChange>& changes, TeamDatabase& db, SyncIDMap& links) {
        SyncContext context(db, links, {}, std::nullopt);
        mapping.prepareIDs(changes, context, links);
    };
    // A payload without a key of its own falls back to B1, which is linked to meet 11, so it lands
    // on the populated meet.
    qvl::fuzz::applyThreeTimes(mapping, smallDatabase(), ids, *payload, uuidText(id("B1")), pair);
    return 0;
}
