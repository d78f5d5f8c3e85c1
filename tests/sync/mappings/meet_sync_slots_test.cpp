/*
 * Checks how a meet's entries and swims are sorted into slots, one for each phone event, and which
 * entry ID a swim is then given. MeetsSyncMapping::slots builds the list from the database and ID
 * map in a SyncContext, with entries already under phone IDs. entryID looks among the event's
 * entries for one that holds the swim and otherwise derives an ID from meet, event and entrant.
 * The last test compares that lookup with a plain scan of the slots.
 */
#include "sync/adapter/sync_context.h"
#include "sync/mappings/meet_payload_writer.h"
#include "sync/mappings/meets_sync_mapping.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

namespace qvl {
namespace meet_sync_slots_test {

QUuid id(const char* tail)
{
    return QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000") + QString::fromLatin1(tail));
}

// The ID is left as MeetEvent sets it; the tests tell events apart by it.
MeetEvent event(EventKind kind, qint64 number, Stroke stroke, qint64 distance, Gender gender, bool relay = false)
{
    MeetEvent e;
    e.kind = kind;
    e.number = number;
    e.stroke = stroke;
    e.distance = distance;
    e.gender = gender;
    e.isRelay = relay;
    return e;
}

// An eventID of std::nullopt and a number of 0 leave the event unnamed, so the swim can be matched
// only by stroke, distance and gender.
SwimResult swim(const Meet& meet, std::optional<QUuid> eventID, Stroke stroke, qint64 distance, Gender gender,
                qint64 number = 0)
{
    SwimResult s;
    s.meetID = meet.id;
    s.eventID = eventID;
    s.stroke = stroke;
    s.distance = distance;
    s.gender = gender;
    s.eventNumber = number;
    return s;
}

TEST(MeetSyncSlotsTest, EntriesAndSwimsAreFiledUnderTheirPhoneEvents)
{
    TeamDatabase db;
    Meet meet;
    const MeetEvent free50 = event(EventKind::entry, 1, Stroke::free, 50, Gender::female);
    const MeetEvent mixedBack = event(EventKind::entry, 2, Stroke::back, 100, Gender::mixed);
    const MeetEvent diving = event(EventKind::entry, 3, Stroke::diving, 1, Gender::male);
    const MeetEvent free50b = event(EventKind::entry, 4, Stroke::free, 50, Gender::female);
    meet.events = {free50, mixedBack, diving, free50b};
    db.meets.append(meet);

    MeetEntry entry;
    entry.meetID = meet.id;
    entry.eventID = free50.id;
    entry.athleteID = id("A1");
    // Copying an entry copies its ID, hence the new ones. Neither copy may reach a slot: one names
    // no event, the other an event the meet does not have.
    MeetEntry noEvent = entry;
    noEvent.id = QUuid::createUuid();
    noEvent.eventID.reset();
    MeetEntry strayEvent = entry;
    strayEvent.id = QUuid::createUuid();
    strayEvent.eventID = QUuid::createUuid();
    db.entries.append(entry);
    db.entries.append(noEvent);
    db.entries.append(strayEvent);

    const SwimResult byEvent = swim(meet, free50.id, Stroke::free, 50, Gender::female);
    // Names the same event as byEvent, so only its legType can keep it out of the results.
    SwimResult split = byEvent;
    split.id = QUuid::createUuid();
    split.legType = LegType::leadOff;
    // The meet has no event with this ID, so the swim is placed by what was swum; the mixed event
    // accepts a male swimmer.
    const SwimResult anyGender = swim(meet, QUuid::createUuid(), Stroke::back, 100, Gender::male);
    // Distance 3 against the event's 1: for diving, that difference must not prevent the match.
    const SwimResult anyBoard = swim(meet, std::nullopt, Stroke::diving, 3, Gender::male);
    // Fits events 1 and 4 equally well; the number 4 decides between them.
    const SwimResult byNumber = swim(meet, std::nullopt, Stroke::free, 50, Gender::female, 4);
    const SwimResult fitsNothing = swim(meet, std::nullopt, Stroke::fly, 200, Gender::female);
    for (const SwimResult& s : {byEvent, split, anyGender, anyBoard, byNumber, fitsNothing})
        db.results.append(s);

    SyncIDMap ids;
    ids.athletes.link(id("B1"), id("A1"));
    // link takes the phone's ID first and this computer's second, so the slot has to show this
    // entry as E9 with athlete B1.
    ids.entries.link(id("E9"), entry.id);
    SyncContext context(db, ids, {}, std::nullopt);
    const auto& slots = MeetsSyncMapping::slots(meet, context);
    EXPECT_EQ(&MeetsSyncMapping::slots(meet, context), &slots) << "made once per context";
    ASSERT_EQ(slots.size(), 4u);
    ASSERT_EQ(slots[0].entries.size(), 1u);
    EXPECT_EQ(slots[0].entries[0].id, id("E9"));
    EXPECT_EQ(slots[0].entries[0].athleteID, id("B1"));
    EXPECT_TRUE(slots[0].hasEntryEvent);
    EXPECT_FALSE(slots[0].resultEvent.has_value());
    const auto idsOf = [](const std::vector<SwimResult>& list) {
        std::vector<QUuid> out;
        for (const SwimResult& s : list)
            out.push_back(s.id);
        return out;
    };
    // Whole lists are compared, so these four checks also show that the split and the 200 fly were
    // filed nowhere.
    EXPECT_EQ(idsOf(slots[0].results), std::vector<QUuid>{byEvent.id});
    EXPECT_EQ(idsOf(slots[1].results), std::vector<QUuid>{anyGender.id});
    EXPECT_EQ(idsOf(slots[2].results), std::vector<QUuid>{anyBoard.id});
    EXPECT_EQ(idsOf(slots[3].results), std::vector<QUuid>{byNumber.id});
    for (const MeetSyncSlot& slot : slots)
        EXPECT_FALSE(slot.fromRemote);
}

TEST(MeetSyncSlotsTest, ASwimFindsItsEntryOrADerivedOne)
{
    TeamDatabase db;
    Meet meet;
    const MeetEvent individual = event(EventKind::entry, 1, Stroke::free, 50, Gender::female);
    const MeetEvent relay = event(EventKind::entry, 2, Stroke::free, 200, Gender::female, true);
    meet.events = {individual, relay};
    db.meets.append(meet);
    const auto addEntry = [&](const QUuid& eventID, std::optional<QUuid> athlete, std::optional<QUuid> team,
                              const char* letter, bool isRelay) {
        MeetEntry e;
        e.meetID = meet.id;
        e.eventID = eventID;
        e.athleteID = athlete;
        e.teamID = team;
        e.relayLetter = QString::fromLatin1(letter);
        e.isRelay = isRelay;
        db.entries.append(e);
        return e.id;
    };
    // The same athlete is entered twice in this event; entryID must return the entry stored first.
    const QUuid first = addEntry(individual.id, id("A1"), std::nullopt, "", false);
    addEntry(individual.id, id("A1"), std::nullopt, "", false);
    const QUuid relayA = addEntry(relay.id, std::nullopt, id("C1"), "a", true);
    // With an empty ID map, phone IDs equal local ones, which is why the meet's own event IDs can
    // be passed to entryID below.
    SyncContext context(db, {}, {}, std::nullopt);
    const QString meetKey = uuidText(id("B1"));

    SwimResult mine;
    mine.athleteID = id("A1");
    EXPECT_EQ(MeetsSyncMapping::entryID(meet, meetKey, individual.id, mine, QUuid::createUuid(), context), first);
    SwimResult team;
    team.isRelay = true;
    team.teamID = id("C1");
    team.relayLetter = QStringLiteral("A");
    EXPECT_EQ(MeetsSyncMapping::entryID(meet, meetKey, relay.id, team, QUuid::createUuid(), context), relayA);

    struct Case {
        const char* title;
        SwimResult swim;
        // Last part of the text behind the derived ID: A| with the athlete, R| with team and
        // letter, or X| with the swim's ID. A missing team stays empty, so letter b gives R||B.
        QString entrant;
    };
    SwimResult stranger;
    stranger.athleteID = id("A2");
    SwimResult noTeam;
    noTeam.isRelay = true;
    noTeam.relayLetter = QStringLiteral("b");
    SwimResult nobody;
    // With no athlete to go by, the swim's own ID enters the derived one, which keeps two such
    // swims in one event from sharing an entry.
    const QUuid nobodyID = id("D1");
    const std::vector<Case> cases = {
        {"an athlete without an entry", stranger, QStringLiteral("A|") + uuidText(id("A2"))},
        {"a relay without a team", noTeam, QStringLiteral("R||B")},
        {"a swim without an athlete", nobody, QStringLiteral("X|") + uuidText(nobodyID)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const QUuid eventID = c.swim.isRelay ? relay.id : individual.id;
        EXPECT_EQ(MeetsSyncMapping::entryID(meet, meetKey, eventID, c.swim, nobodyID, context),
                  stableSyncUUID({QStringLiteral("result-entry"), meetKey, uuidText(eventID), c.entrant}));
    }
    // The derived ID is the one the phone app derives.
    EXPECT_EQ(uuidText(stableSyncUUID({QStringLiteral("result-entry"), uuidText(id("B1")), uuidText(id("E1")),
                                       QStringLiteral("A|") + uuidText(id("A1"))})),
              QStringLiteral("3AAD8A02-3CBE-54FE-A15E-2E14E7615C22"));

    // A split, a swim without an event and an event unknown to the meet get no ID at all, not even
    // a derived one.
    SwimResult split = mine;
    split.legType = LegType::nonLeadOff;
    EXPECT_FALSE(MeetsSyncMapping::entryID(meet, meetKey, individual.id, split, QUuid(), context));
    EXPECT_FALSE(MeetsSyncMapping::entryID(meet, meetKey, std::nullopt, mine, QUuid(), context));
    EXPECT_FALSE(MeetsSyncMapping::entryID(meet, meetKey, QUuid::createUuid(), mine, QUuid(), context));
}

// The entry a swim names, found through the event's entries by entrant,
// is the first entry the slots list that holds the swim, else the derived
// one: over individual and relay events, letters in either case, relays
// without a team, swims without an entry, splits, and an athlete entered
// twice, with the athletes' phone IDs other than this computer's.
TEST(MeetSyncSlotsTest, ASwimsEntryIsTheFirstOfItsEventThatHoldsIt)
{
    TeamDatabase db;
    Meet meet;
    const MeetEvent free50 = event(EventKind::entry, 1, Stroke::free, 50, Gender::female);
    const MeetEvent back100 = event(EventKind::entry, 2, Stroke::back, 100, Gender::mixed);
    const MeetEvent relay = event(EventKind::entry, 3, Stroke::free, 200, Gender::female, true);
    const MeetEvent resultOnly = event(EventKind::result, 4, Stroke::fly, 50, Gender::female);
    meet.events = {free50, back100, relay, resultOnly};
    db.meets.append(meet);
    const auto addEntry = [&](std::optional<QUuid> eventID, std::optional<QUuid> athlete, std::optional<QUuid> team,
                              const char* letter, bool isRelay) {
        MeetEntry e;
        e.meetID = meet.id;
        e.eventID = eventID;
        e.athleteID = athlete;
        e.teamID = team;
        e.relayLetter = QString::fromLatin1(letter);
        e.isRelay = isRelay;
        db.entries.append(e);
    };
    // Must not be taken as the entry of the swim without an athlete; that swim still gets a
    // derived ID.
    addEntry(free50.id, std::nullopt, std::nullopt, "", false);
    addEntry(free50.id, id("A1"), std::nullopt, "", false);
    addEntry(free50.id, id("A1"), std::nullopt, "", false);
    addEntry(free50.id, id("A2"), std::nullopt, "", false);
    // A1 again after another athlete: the first of A1's still names A1's swims.
    addEntry(free50.id, id("A1"), std::nullopt, "", false);
    addEntry(back100.id, id("A2"), std::nullopt, "", false);
    addEntry(relay.id, std::nullopt, id("C1"), "a", true);
    addEntry(relay.id, std::nullopt, id("C1"), "B", true);
    addEntry(relay.id, std::nullopt, std::nullopt, "b", true);
    // An individual entry on a relay event: the lookup goes by entrant, so A1's individual swim
    // finds it here.
    addEntry(relay.id, id("A1"), std::nullopt, "", false);
    // Names no event and so is in no slot; A3's swim gets derived IDs only.
    addEntry(std::nullopt, id("A3"), std::nullopt, "", false);
    SyncIDMap ids;
    ids.athletes.link(id("B1"), id("A1"));
    SyncContext context(db, ids, {}, std::nullopt);
    const QString meetKey = uuidText(id("F1"));

    const auto individual = [](std::optional<QUuid> athlete) {
        SwimResult s;
        s.athleteID = athlete;
        return s;
    };
    const auto team = [](std::optional<QUuid> teamID, const char* letter) {
        SwimResult s;
        s.isRelay = true;
        s.teamID = teamID;
        s.relayLetter = QString::fromLatin1(letter);
        return s;
    };
    SwimResult split = individual(id("B1"));
    split.legType = LegType::nonLeadOff;
    // Athletes are named by phone ID, so B1 finds A1's entries while a swim naming A1 itself finds
    // none. C2 and the empty relay letter have no entry either.
    const std::vector<SwimResult> swims = {
        individual(id("B1")), individual(id("A1")), individual(id("A2")), individual(id("A3")),
        individual(std::nullopt), team(id("C1"), "A"), team(id("C1"), "b"), team(std::nullopt, "B"),
        team(id("C2"), "a"), team(id("C1"), ""), split,
    };
    // The scan: the slots' entries of the event, in order.
    const auto& slots = MeetsSyncMapping::slots(meet, context);
    // Spells out the rule entryID has to follow, without its lookup by entrant. The derived ID
    // comes only after every entry of the slot has been tried, and an event without a slot gives
    // nothing.
    const auto scanned = [&](const std::optional<QUuid>& phoneEvent, const SwimResult& swim,
                             const QUuid& swimID) -> std::optional<QUuid> {
        if (swim.legType != LegType::actual || !phoneEvent)
            return std::nullopt;
        for (const MeetSyncSlot& slot : slots) {
            if (slot.remoteID != *phoneEvent)
                continue;
            for (const MeetEntry& entry : slot.entries) {
                if (entryHoldsSwim(entry, swim))
                    return entry.id;
            }
            return resultEntryID(meetKey, *phoneEvent, resultEntryKey(swim, swimID));
        }
        return std::nullopt;
    };
    // No event and an unknown event come first, then the slots' own, so five or more means that at
    // least three real events are tried.
    std::vector<std::optional<QUuid>> phoneEvents = {std::nullopt, QUuid::createUuid()};
    for (const MeetSyncSlot& slot : slots)
        phoneEvents.push_back(slot.remoteID);
    ASSERT_GE(phoneEvents.size(), 5u);
    int held = 0;
    for (size_t i = 0; i < swims.size(); ++i) {
        const QUuid swimID = QUuid::createUuid();
        for (size_t e = 0; e < phoneEvents.size(); ++e) {
            SCOPED_TRACE(testing::Message() << "swim " << i << ", event " << e);
            const auto expected = scanned(phoneEvents[e], swims[i], swimID);
            EXPECT_EQ(MeetsSyncMapping::entryID(meet, meetKey, phoneEvents[e], swims[i], swimID, context), expected);
            // No entry is linked, so slots list them under their own IDs and a found one can be
            // recognised in the database. Derived IDs match none and add nothing to the count.
            for (const MeetEntry& entry : db.entries)
                held += expected && *expected == entry.id ? 1 : 0;
        }
    }
    // Entries were found, not only derived IDs: A1's (phone B1) first of two
    // and the one on the relay event, A2's of both events, C1's relays "A"
    // and "B" and the relay "B" without a team.
    EXPECT_EQ(held, 7);
}

} // namespace meet_sync_slots_test
} // namespace qvl
