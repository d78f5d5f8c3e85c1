/*
 * Tests MeetApply, which writes a batch of phone meets into the local database. A change finds its
 * meet by link or by ID, and a key that is not yet known may also match by content; events and
 * entries below it are paired the same way, and what the phone no longer lists is removed. The
 * helpers build matching phone payloads and local records, and the tests then compare the database
 * with the link tables in SyncIDMap. Swims are left alone by upserts and moved into holder meets
 * when their meet is removed.
 */
#include "model/dates.h"
#include "sync/adapter/sync_context.h"
#include "sync/mappings/meet_apply.h"
#include "sync/wire/wire_text.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

namespace qvl {
namespace meet_apply_test {

// The tail has to be two hex digits, which complete the last group of the UUID; other text gives a
// null ID. The tests use 11 and 12 for local meets, 3x for local events, 7x for local entries, and
// B, D and E for phone meets, entries and events.
QUuid id(const char* tail)
{
    return QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000") + QString::fromLatin1(tail));
}

// The text form of id(), as used for change keys, for the set of known keys and in the tables of
// SyncIDMap.
QString key(const char* tail)
{
    return uuidText(id(tail));
}

// The parsed day is taken without a check, so the text must be a readable day such as
// "2026-03-03".
QDateTime day(const char* text)
{
    return *parseWireDay(QString::fromLatin1(text));
}

// ---- Phone payloads ---------------------------------------------------------

WireJSON entryJSON(const QUuid& entryID, const std::optional<QUuid>& athlete, const std::optional<QUuid>& team = {},
                   const QString& letter = QString())
{
    WireJSON::Object o;
    o.emplace(QStringLiteral("id"), WireJSON(uuidText(entryID)));
    // Athlete, team and letter are left out when not given, which lets a test send an entry that
    // names no athlete.
    if (athlete)
        o.emplace(QStringLiteral("athleteID"), WireJSON(uuidText(*athlete)));
    if (team)
        o.emplace(QStringLiteral("teamID"), WireJSON(uuidText(*team)));
    if (!letter.isEmpty())
        o.emplace(QStringLiteral("relayDesignation"), WireJSON(letter));
    // Notes and heat are fixed values that the local records do not have, so finding them there
    // proves that the payload was written.
    o.emplace(QStringLiteral("notes"), WireJSON(QStringLiteral("from the phone")));
    o.emplace(QStringLiteral("heat"), WireJSON(2));
    return WireJSON(std::move(o));
}

// A girls' 100 freestyle (or 200 free relay) of the given number.
WireJSON eventJSON(const QUuid& eventID, qint64 number, std::vector<WireJSON> entries = {}, bool relay = false)
{
    WireJSON::Object o;
    o.emplace(QStringLiteral("id"), WireJSON(uuidText(eventID)));
    o.emplace(QStringLiteral("number"), WireJSON(number));
    o.emplace(QStringLiteral("name"), WireJSON(relay ? QStringLiteral("200 Free Relay") : QStringLiteral("100 Free")));
    // Stroke, distance, relay flag and gender agree with what eventOf() builds. A payload event
    // and a local one of the same number therefore match by content.
    o.emplace(QStringLiteral("stroke"), WireJSON(QStringLiteral("Freestyle")));
    o.emplace(QStringLiteral("distance"), WireJSON(relay ? 200 : 100));
    o.emplace(QStringLiteral("eventType"), WireJSON(relay ? QStringLiteral("Relay") : QStringLiteral("Individual")));
    o.emplace(QStringLiteral("gender"), WireJSON(QStringLiteral("F")));
    // "Open" gives no ages, so a local event that had 11 to 12 ends with a lower age of 0.
    o.emplace(QStringLiteral("ageGroup"), WireJSON(QStringLiteral("Open")));
    o.emplace(QStringLiteral("entries"), WireJSON(std::move(entries)));
    return WireJSON(std::move(o));
}

// The date is passed as text so that tests can send either "03/03/2026" or "2026-03-03", or
// something that is no date.
WireJSON meetJSON(const QString& name, const QString& startDate, std::vector<WireJSON> events = {})
{
    WireJSON::Object o;
    o.emplace(QStringLiteral("name"), WireJSON(name));
    o.emplace(QStringLiteral("startDate"), WireJSON(startDate));
    o.emplace(QStringLiteral("events"), WireJSON(std::move(events)));
    return WireJSON(std::move(o));
}

// ---- Local records ----------------------------------------------------------

Meet meetOf(const char* tail, const QString& name, const char* start)
{
    Meet meet;
    meet.id = id(tail);
    meet.name = name;
    meet.startDate = day(start);
    meet.endDate = meet.startDate;
    return meet;
}

// Letter and ages stay at their defaults. They play no part in pairing by content, and a test that
// wants to show this sets them itself.
MeetEvent eventOf(const char* tail, qint64 number, EventKind kind = EventKind::entry, bool relay = false)
{
    MeetEvent event;
    event.id = id(tail);
    event.kind = kind;
    event.number = number;
    event.gender = Gender::female;
    event.stroke = Stroke::free;
    event.distance = relay ? 200 : 100;
    event.isRelay = relay;
    return event;
}

// The meet is named directly and not through the event, so an entry without an event still belongs
// to a meet.
MeetEntry entryOf(const char* tail, const char* meet, const std::optional<QUuid>& event,
                  const std::optional<QUuid>& athlete)
{
    MeetEntry entry;
    entry.id = id(tail);
    entry.meetID = id(meet);
    entry.eventID = event;
    entry.athleteID = athlete;
    return entry;
}

// The records an apply may change.
void expectSameRecords(const TeamDatabase& a, const TeamDatabase& b)
{
    EXPECT_EQ(a.meets.toList(), b.meets.toList());
    EXPECT_EQ(a.entries.toList(), b.entries.toList());
    EXPECT_EQ(a.results.toList(), b.results.toList());
}

// Applies a single change. With the default empty set the key counts as new, which allows pairing
// by content; a test that wants pairing by ID alone passes the key as known.
void upsert(const QString& key, const WireJSON& payload, TeamDatabase& db, SyncIDMap& ids,
            const std::set<QString>& known = {})
{
    MeetApply::applyChanges({MacSyncChange::upsert(key, payload)}, db, ids, known);
}

// The pointer leads into db.meets and may dangle once that list changes. It is null when no meet
// has the ID.
const Meet* meetWithID(const TeamDatabase& db, const QUuid& meetID)
{
    for (const Meet& meet : db.meets) {
        if (meet.id == meetID)
            return &meet;
    }
    return nullptr;
}

// Keeps the stored order, so comparisons also check that surviving entries stay in place and new
// ones go to the end.
std::vector<QUuid> entryIDs(const TeamDatabase& db)
{
    std::vector<QUuid> out;
    for (const MeetEntry& entry : db.entries)
        out.push_back(entry.id);
    return out;
}

std::vector<QUuid> eventIDs(const Meet& meet)
{
    std::vector<QUuid> out;
    for (const MeetEvent& event : meet.events)
        out.push_back(event.id);
    return out;
}

TEST(MeetApplyTest, UnreadableChangesLeaveEverythingAlone)
{
    TeamDatabase db;
    db.meets.append(meetOf("11", QStringLiteral("Dual"), "2026-03-03"));
    const TeamDatabase before = db;
    SyncIDMap ids;
    // Each of the three changes has one flaw: a bad key with a good payload, a good key with a
    // payload that is no object, and a removal with a bad key.
    upsert(QStringLiteral("not a key"), meetJSON(QStringLiteral("Dual"), QStringLiteral("03/03/2026")), db, ids);
    upsert(key("B1"), WireJSON(QStringLiteral("not an object")), db, ids);
    MeetApply::applyChanges({MacSyncChange::remove(QStringLiteral("nope"))}, db, ids, {});
    expectSameRecords(db, before);
    EXPECT_EQ(ids, SyncIDMap());
}

TEST(MeetApplyTest, ChangesOfABatchBuildOnEachOther)
{
    const WireJSON payload = meetJSON(QStringLiteral("Invite"), QStringLiteral("03/03/2026"));
    TeamDatabase db;
    SyncIDMap ids;
    // The removal has to see the meet that the step before it added. If both were judged against
    // the database as it was at the start, the meet would remain.
    MeetApply::applyChanges({MacSyncChange::upsert(key("B1"), payload), MacSyncChange::remove(key("B1"))}, db, ids, {});
    EXPECT_TRUE(db.meets.isEmpty());
    EXPECT_TRUE(ids.cloudMeets.empty());

    // In the other order the removal finds nothing and is no error, and the meet is then added.
    MeetApply::applyChanges({MacSyncChange::remove(key("B1")), MacSyncChange::upsert(key("B1"), payload)}, db, ids, {});
    ASSERT_EQ(db.meets.size(), 1);
    EXPECT_EQ(db.meets.at(0).id, id("B1")) << "a free phone ID becomes the local ID";
    EXPECT_EQ(db.meets.at(0).name, QStringLiteral("Invite"));
    EXPECT_TRUE(ids.cloudMeets.contains(key("B1")));
    // The meet has the same ID on both sides, so no link is stored.
    EXPECT_TRUE(ids.meets.toLocal.empty());
}

TEST(MeetApplyTest, NewMeetWhosePhoneIDIsTaken)
{
    TeamDatabase db;
    db.meets.append(meetOf("B1", QStringLiteral("Other"), "2025-01-01"));
    SyncIDMap ids;
    ids.meets.link(id("B1"), id("99")); // the meet it was paired with is gone
    // The link of B1 leads to a meet that is gone, and B1 itself is the ID of an unrelated meet.
    // Neither can be used, so the new meet gets a fresh ID and the link is replaced.
    upsert(key("B1"), meetJSON(QStringLiteral("Invite"), QStringLiteral("03/03/2026")), db, ids, {key("B1")});
    ASSERT_EQ(db.meets.size(), 2);
    const QUuid made = db.meets.at(1).id;
    EXPECT_NE(made, id("B1"));
    EXPECT_EQ(ids.meets.localID(id("B1")), made);
    EXPECT_EQ(db.meets.at(0).name, QStringLiteral("Other"));
    // cloudMeets holds local IDs, here the fresh one and not the phone's key.
    EXPECT_TRUE(ids.cloudMeets.contains(uuidText(made)));
}

TEST(MeetApplyTest, APairedMeetThatTakesNoPartKeepsItsOwnID)
{
    // Named like a holder and made here: no local item, so the payload is
    // read as a new meet; the record written keeps the local ID that its
    // swims name.
    TeamDatabase db;
    db.meets.append(meetOf("11", QStringLiteral("Imported Best Times"), "2026-03-03"));
    SwimResult swim;
    swim.meetID = id("11");
    db.results.append(swim);
    SyncIDMap ids;
    ids.meets.link(id("B1"), id("11"));
    upsert(key("B1"), meetJSON(QStringLiteral("Invite"), QStringLiteral("03/03/2026")), db, ids, {key("B1")});
    ASSERT_EQ(db.meets.size(), 1);
    EXPECT_EQ(db.meets.at(0).id, id("11"));
    EXPECT_EQ(db.meets.at(0).name, QStringLiteral("Invite"));
    EXPECT_EQ(db.results.at(0).meetID, id("11"));
    EXPECT_EQ(ids.meets.localID(id("B1")), id("11"));
    // After the phone's payload has been written over it, the meet counts as one of the phone's.
    EXPECT_TRUE(ids.cloudMeets.contains(key("11")));
}

TEST(MeetApplyTest, ContentMatchOfAMeetMadeOnBothSides)
{
    // Each case sets one local meet 11 against an upsert of B1 named "Dual Meet" on March 3, 2026.
    // incomingKeyKnown is about B1; the other flags describe the local meet.
    struct Case {
        const char* title;
        QString localName;
        bool container = false;
        bool cloud = false;
        bool pairedElsewhere = false;
        bool ownKeyKnown = false;
        bool incomingKeyKnown = false;
        const char* start = "2026-03-03";
        bool pairs = false;
    };
    // The first row pairs in spite of blanks and letter case. Each row after it breaks one
    // condition for pairing.
    const std::vector<Case> cases = {
        {"same trimmed name in other case on the same day", QStringLiteral(" dual MEET\n"), false, false, false, false,
         false, "2026-03-03", true},
        {"a known incoming key adds a meet", QStringLiteral("Dual Meet"), false, false, false, false, true},
        {"another day", QStringLiteral("Dual Meet"), false, false, false, false, false, "2026-03-04"},
        {"another name", QStringLiteral("Dual"), false, false, false, false, false},
        {"a holder meet", QStringLiteral("Dual Meet"), true, true},
        {"paired with another phone meet", QStringLiteral("Dual Meet"), false, false, true},
        {"its own ID is a known key", QStringLiteral("Dual Meet"), false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TeamDatabase db;
        db.meets.append(meetOf("11", c.localName, c.start));
        SyncIDMap ids;
        // The holder row sets both container and cloud: being a container rules a meet out even
        // when it is also marked as the phone's.
        if (c.container)
            ids.containerMeets.insert(key("11"));
        if (c.cloud)
            ids.cloudMeets.insert(key("11"));
        if (c.pairedElsewhere)
            ids.meets.link(id("B9"), id("11"));
        std::set<QString> known;
        // A known key 11 means that the local meet is a synced record under its own ID, so B1 has
        // to be another meet.
        if (c.ownKeyKnown)
            known.insert(key("11"));
        if (c.incomingKeyKnown)
            known.insert(key("B1"));
        upsert(key("B1"), meetJSON(QStringLiteral("Dual Meet"), QStringLiteral("03/03/2026")), db, ids, known);
        // Without a pair the incoming meet is added beside the local one, hence two meets.
        EXPECT_EQ(db.meets.size(), c.pairs ? 1 : 2);
        EXPECT_EQ(ids.meets.localID(id("B1")) == id("11"), c.pairs);
        if (c.pairs) {
            EXPECT_EQ(db.meets.at(0).name, QStringLiteral("Dual Meet"));
        }
    }

    // A holder name pairs only when the phone made the meet.
    for (const bool cloud : {false, true}) {
        SCOPED_TRACE(cloud ? "holder name from the phone" : "holder name made here");
        TeamDatabase db;
        db.meets.append(meetOf("11", QStringLiteral("Imported Best Times"), "2026-03-03"));
        SyncIDMap ids;
        if (cloud)
            ids.cloudMeets.insert(key("11"));
        EXPECT_EQ(MeetApply::matchingLocalMeetIndex(
                      meetJSON(QStringLiteral("imported best times"), QStringLiteral("2026-03-03")), db, ids, {})
                      .has_value(),
                  cloud);
    }
    TeamDatabase db;
    db.meets.append(meetOf("11", QStringLiteral("Dual"), "2026-03-03"));
    // A blank name can match nothing. In the next call the names agree, so the unreadable date
    // alone prevents the match.
    EXPECT_FALSE(MeetApply::matchingLocalMeetIndex(meetJSON(QStringLiteral("  "), QStringLiteral("03/03/2026")), db, {}, {}));
    EXPECT_FALSE(MeetApply::matchingLocalMeetIndex(meetJSON(QStringLiteral("Dual"), QStringLiteral("someday")), db, {}, {}));
}

TEST(MeetApplyTest, LaneSetupGivesTheLaneParity)
{
    // A null laneConfig leaves the member out, which stands for a meet without lane setup.
    const auto payloadWith = [](const char* laneConfig) {
        WireJSON payload = meetJSON(QStringLiteral("Dual"), QStringLiteral("03/03/2026"));
        if (laneConfig)
            payload.ifObject()->emplace(QStringLiteral("laneConfig"), WireJSON::read(QByteArray(laneConfig)));
        return payload;
    };
    const char* evens = R"({"mode":"evens","laneCount":8,"entriesPerEvent":3})";

    TeamDatabase db;
    Meet local = meetOf("11", QStringLiteral("Dual"), "2026-03-03");
    local.lanes = 10;
    local.evenOrOdd = 1;
    db.meets.append(local);
    SyncIDMap ids;
    ids.cloudMeets.insert(key("11"));
    // The key is the local ID itself, so the meet is found without a link.
    upsert(key("11"), payloadWith(evens), db, ids, {key("11")});
    // The mode "evens" turns the stored 1 into 2.
    EXPECT_EQ(db.meets.at(0).evenOrOdd, 2);
    EXPECT_EQ(db.meets.at(0).lanes, 10) << "an existing meet keeps its lanes";

    // Meet 11 has the same name and day. Passing B2 as known keeps it from pairing with that meet,
    // so a second one is added; it takes its 8 lanes from laneCount, and "meetSeeded" gives parity
    // 0.
    upsert(key("B2"), payloadWith(R"({"mode":"meetSeeded","laneCount":8,"entriesPerEvent":3})"), db, ids, {key("B2")});
    ASSERT_EQ(db.meets.size(), 2);
    EXPECT_EQ(db.meets.at(1).lanes, 8);
    EXPECT_EQ(db.meets.at(1).evenOrOdd, 0);

    // 7 differs from the 8 and 10 used above, so the last meet can have it from the preferences
    // alone.
    db.preferences.defaultLanes = 7;
    upsert(key("B3"), payloadWith(nullptr), db, ids, {key("B3")});
    ASSERT_EQ(db.meets.size(), 3);
    EXPECT_EQ(db.meets.at(2).lanes, 7);
    EXPECT_EQ(db.meets.at(2).evenOrOdd, 0);
}

TEST(MeetApplyTest, EntryEventsFollowThePhonesEvents)
{
    // Local: a paired entry event (number 3), an unpaired entry event 5 with
    // another letter and ages, an entry event paired with a phone event the
    // payload no longer has, a result event, and their entries and swims.
    TeamDatabase db;
    Meet meet = meetOf("11", QStringLiteral("Dual"), "2026-03-03");
    MeetEvent paired = eventOf("31", 3);
    MeetEvent five = eventOf("35", 5);
    // Letter and ages differ from the phone's event 5 on purpose: the pairing has to ignore them,
    // and the ages are then overwritten.
    five.letter = QStringLiteral("B");
    five.lowAge = 11;
    five.highAge = 12;
    MeetEvent stale = eventOf("36", 6);
    MeetEvent results = eventOf("37", 7, EventKind::result);
    meet.events = {paired, five, stale, results};
    db.meets.append(meet);
    db.entries.append(entryOf("71", "11", id("36"), id("A1")));
    db.entries.append(entryOf("72", "11", std::nullopt, id("A1")));
    SwimResult swim;
    swim.meetID = id("11");
    // The swim names the event that is about to be removed, to show that its reference is left as
    // it is.
    swim.eventID = id("36");
    db.results.append(swim);
    SyncIDMap ids;
    ids.meets.link(id("B1"), id("11"));
    ids.events.link(id("E3"), id("31"));
    ids.events.link(id("E6"), id("36"));
    ids.entries.link(id("D1"), id("71"));

    // One event for each way to find a place: E3 has a link, E5 matches event 35 by content, 37 is
    // the ID of a local result event, and E8 is free. E6 is missing, so its event 36 has to go.
    const WireJSON payload = meetJSON(QStringLiteral("Dual"), QStringLiteral("03/03/2026"),
                                      {eventJSON(id("E3"), 3), eventJSON(id("E5"), 5), eventJSON(id("37"), 7),
                                       eventJSON(id("E8"), 8)});
    upsert(key("B1"), payload, db, ids);

    const Meet& after = db.meets.at(0);
    // The four local events lose 36 and gain two new ones, which makes five; the new ones follow
    // those that stayed.
    ASSERT_EQ(after.events.size(), 5u);
    EXPECT_EQ(after.events[0].id, id("31")) << "paired by ID, in place";
    EXPECT_EQ(after.events[0].number, 3);
    EXPECT_EQ(after.events[1].id, id("35")) << "paired by number, stroke, distance, relay and gender";
    EXPECT_EQ(after.events[1].lowAge, 0) << "the phone's ages";
    EXPECT_EQ(ids.events.localID(id("E5")), id("35"));
    EXPECT_EQ(after.events[2], results) << "result events stay untouched";
    const QUuid beside = after.events[3].id;
    // Reusing 37 would give two events of one meet the same ID. The entry event gets its own,
    // linked to the phone's 37, while resultEvents maps that same phone key to the result event.
    EXPECT_NE(beside, id("37")) << "a phone event named like a result event gets an ID of its own";
    EXPECT_EQ(after.events[3].kind, EventKind::entry);
    EXPECT_EQ(ids.events.localID(id("37")), beside);
    EXPECT_EQ(ids.resultEvents.at(key("37")), key("37"));
    EXPECT_EQ(after.events[4].id, id("E8")) << "a free phone ID is taken";
    EXPECT_EQ(after.events[4].kind, EventKind::entry);

    EXPECT_FALSE(idTableHasEntry(id("36"), ids.events.toRemote)) << "the removed event is no longer paired";
    // A link is stored in two tables, and both sides have to be cleared.
    EXPECT_FALSE(idTableHasEntry(id("E6"), ids.events.toLocal));
    ASSERT_EQ(db.entries.size(), 1) << "the removed event's entry goes, the one without event stays";
    EXPECT_EQ(db.entries.at(0).id, id("72"));
    EXPECT_FALSE(idTableHasEntry(id("D1"), ids.entries.toLocal));
    EXPECT_EQ(db.results.at(0), swim) << "swims are never touched by an upsert";
}

TEST(MeetApplyTest, ContentPairingOfEventsOnlyForANewKey)
{
    for (const bool known : {false, true}) {
        SCOPED_TRACE(known ? "known key" : "new key");
        TeamDatabase db;
        Meet meet = meetOf("11", QStringLiteral("Dual"), "2026-03-03");
        meet.events = {eventOf("34", 4), eventOf("35", 5)};
        db.meets.append(meet);
        SyncIDMap ids;
        ids.meets.link(id("B1"), id("11"));
        ids.events.link(id("E9"), id("34")); // the 4 stands for another phone event
        std::set<QString> keys;
        if (known)
            keys.insert(key("B1"));
        upsert(key("B1"), meetJSON(QStringLiteral("Dual"), QStringLiteral("03/03/2026"),
                                   {eventJSON(id("E4"), 4), eventJSON(id("E5"), 5)}),
               db, ids, keys);
        const Meet& after = db.meets.at(0);
        ASSERT_EQ(after.events.size(), 2u) << "an unclaimed entry event is removed";
        // A known key pairs events by ID alone, so 34 and 35 both go, and E4 and E5 are added
        // under the phone's IDs. With a new key, E5 takes over 35, which keeps its place, and E4
        // is appended after it.
        if (known)
            EXPECT_EQ(eventIDs(after), (std::vector<QUuid>{id("E4"), id("E5")}));
        else
            EXPECT_EQ(eventIDs(after), (std::vector<QUuid>{id("35"), id("E4")}))
                << "the paired 4 is not taken; the 5 is";
    }
}

TEST(MeetApplyTest, EntriesFollowThePhonesEntries)
{
    TeamDatabase db;
    Meet meet = meetOf("11", QStringLiteral("Dual"), "2026-03-03");
    meet.events = {eventOf("31", 1), eventOf("32", 2, EventKind::entry, true)};
    db.meets.append(meet);
    // Alternate, relay-only and creation date are not in the payload and have to survive. The
    // custom time has to be cleared by the same update.
    MeetEntry byID = entryOf("71", "11", id("31"), id("A1"));
    byID.isAlternate = true;
    byID.isRelayOnly = true;
    byID.createdAt = day("2025-06-01");
    byID.customTime = 70;
    db.entries.append(byID);
    db.entries.append(entryOf("72", "11", id("31"), id("A2"))); // by content
    db.entries.append(entryOf("73", "11", id("31"), id("A3"))); // not listed by the phone
    MeetEntry relay = entryOf("74", "11", id("32"), std::nullopt);
    relay.isRelay = true;
    // Team 71 and entry 71 share an ID without conflict because teams and entries have separate
    // link tables.
    relay.teamID = id("71");
    // The phone sends "B". Lower case here shows that relay letters are compared without regard to
    // case.
    relay.relayLetter = QStringLiteral("b");
    db.entries.append(relay);
    db.entries.append(entryOf("75", "11", id("31"), std::nullopt)); // no athlete
    db.entries.append(entryOf("76", "11", std::nullopt, id("A4"))); // no event
    SyncIDMap ids;
    ids.meets.link(id("B1"), id("11"));
    ids.events.link(id("E1"), id("31"));
    ids.events.link(id("E2"), id("32"));
    ids.entries.link(id("D1"), id("71"));
    ids.athletes.link(id("F1"), id("A1"));
    ids.athletes.link(id("F2"), id("A2"));
    ids.teams.link(id("C1"), id("71"));

    WireJSON relayEntry = entryJSON(id("D4"), std::nullopt, id("C1"), QStringLiteral("B"));
    // Three kinds of leg: F2 has a link and becomes A2, the empty object is a leg without a
    // swimmer, and C9 has no link and stays as it is.
    relayEntry.ifObject()->emplace(
        QStringLiteral("relayLegs"),
        WireJSON::read(QStringLiteral(R"([{"athleteID":"%1"},{},{"athleteID":"%2"}])").arg(key("F2"), key("C9")).toUtf8()));
    const WireJSON payload = meetJSON(
        QStringLiteral("Dual"), QStringLiteral("03/03/2026"),
        {eventJSON(id("E1"), 1, {entryJSON(id("D1"), id("F1")), entryJSON(id("D2"), id("F2")), entryJSON(id("D5"), std::nullopt)}),
         eventJSON(id("E2"), 2, {relayEntry}, true)});
    // No keys are known, so entries without a link may pair by content: D2 with 72 through the
    // athlete, D4 with 74 through team and letter.
    upsert(key("B1"), payload, db, ids);

    // 71 by ID, 72 by content, 73 gone, 74 by team and letter, 75 gone (an
    // entry without athlete never pairs by content), 76 kept, N5 new.
    ASSERT_EQ(entryIDs(db), (std::vector<QUuid>{id("71"), id("72"), id("74"), id("76"), id("D5")}));
    const MeetEntry& first = db.entries.at(0);
    EXPECT_TRUE(first.isAlternate);
    EXPECT_TRUE(first.isRelayOnly);
    EXPECT_EQ(first.createdAt, day("2025-06-01"));
    EXPECT_EQ(first.athleteID, id("A1")) << "turned local";
    EXPECT_FALSE(first.customTime) << "the phone has no seed";
    EXPECT_EQ(first.notes, QStringLiteral("from the phone"));
    EXPECT_EQ(first.heat, 2);
    EXPECT_EQ(ids.entries.localID(id("D2")), id("72"));
    const MeetEntry& team = db.entries.at(2);
    EXPECT_EQ(team.teamID, id("71"));
    // The stored letter is now the phone's "B" and no longer "b".
    EXPECT_EQ(team.relayLetter, QStringLiteral("B"));
    EXPECT_FALSE(team.athleteID);
    // The empty middle leg is kept as an empty place. Dropping it would move C9 from third to
    // second.
    EXPECT_EQ(team.relayLegs, (RelayLegs{id("A2"), std::nullopt, id("C9")}));
    EXPECT_EQ(ids.entries.localID(id("D4")), id("74"));
    const MeetEntry& made = db.entries.at(4);
    // Meet and event are the local 11 and 31, not the phone's B1 and E1 under which the entry
    // arrived.
    EXPECT_EQ(made.meetID, id("11"));
    EXPECT_EQ(made.eventID, id("31"));
    EXPECT_FALSE(made.isAlternate);
    EXPECT_FALSE(idTableHasEntry(id("73"), ids.entries.toRemote));
}

TEST(MeetApplyTest, AStaleEntryPairingIsAddedAgain)
{
    for (const bool idTaken : {false, true}) {
        SCOPED_TRACE(idTaken ? "the phone ID is used here" : "the phone ID is free");
        TeamDatabase db;
        Meet meet = meetOf("11", QStringLiteral("Dual"), "2026-03-03");
        meet.events = {eventOf("31", 1)};
        db.meets.append(meet);
        if (idTaken)
            db.entries.append(entryOf("D1", "12", std::nullopt, id("A7"))); // of another meet
        SyncIDMap ids;
        ids.meets.link(id("B1"), id("11"));
        ids.events.link(id("E1"), id("31"));
        ids.entries.link(id("D1"), id("79")); // 79 was deleted here
        upsert(key("B1"),
               meetJSON(QStringLiteral("Dual"), QStringLiteral("03/03/2026"),
                        {eventJSON(id("E1"), 1, {entryJSON(id("D1"), id("A1"))})}),
               db, ids, {key("B1")});
        // A new entry goes to the end of the list, after the one from the other meet if there is
        // one.
        const MeetEntry& added = db.entries.at(db.entries.size() - 1);
        EXPECT_EQ(added.athleteID, id("A1"));
        if (idTaken) {
            // D1 belongs to an entry of another meet, which has to keep it. The added entry gets a
            // fresh ID, and the link moves from 79 to that ID.
            EXPECT_NE(added.id, id("D1"));
            EXPECT_EQ(ids.entries.localID(id("D1")), added.id);
            EXPECT_EQ(db.entries.at(0).athleteID, id("A7"));
        } else {
            EXPECT_EQ(added.id, id("D1"));
            // With D1 as its ID on both sides the entry needs no link, and the stale one to 79
            // must be gone or D1 would still lead there.
            EXPECT_TRUE(ids.entries.toLocal.empty());
            EXPECT_TRUE(ids.entries.toRemote.empty());
        }
    }
}

TEST(MeetApplyTest, RemovalMovesSwimsIntoHolderMeets)
{
    TeamDatabase db;
    Meet meet = meetOf("11", QStringLiteral("Dual"), "2026-03-03");
    meet.events = {eventOf("31", 1), eventOf("32", 1, EventKind::result)};
    db.meets.append(meet);
    db.meets.append(meetOf("12", QStringLiteral("Other"), "2026-03-03"));
    db.entries.append(entryOf("71", "11", id("31"), id("A1")));
    db.entries.append(entryOf("72", "12", std::nullopt, id("A1")));
    SwimResult dated;
    dated.id = id("51");
    dated.meetID = id("11");
    dated.eventID = id("32");
    // The swim is a 50 back although event 32 is a 100 free, so the checks can tell whether the
    // holder's event was made from the swim or from the old event.
    dated.stroke = Stroke::back;
    dated.distance = 50;
    dated.swimDate = day("2026-03-04");
    SwimResult undated = dated;
    undated.id = id("52");
    // Without a date of its own the swim is filed under the start day of its meet, March 3.
    undated.swimDate.reset();
    SwimResult elsewhere = dated;
    elsewhere.id = id("53");
    // Belongs to another meet and must come through unchanged, even though it names the same event
    // ID as the other two.
    elsewhere.meetID = id("12");
    db.results.append(dated);
    db.results.append(undated);
    db.results.append(elsewhere);
    SyncIDMap ids;
    ids.meets.link(id("B1"), id("11"));
    ids.events.link(id("E1"), id("31"));
    ids.entries.link(id("D1"), id("71"));
    // E7 leads to a result event of the removed meet and has to go; E8 leads to an event that is
    // not in this meet and has to stay.
    ids.resultEvents[key("E7")] = key("32");
    ids.resultEvents[key("E8")] = key("99");
    ids.cloudMeets.insert(key("11"));

    MeetApply::applyChanges({MacSyncChange::remove(key("B1"))}, db, ids, {key("B1")});

    EXPECT_FALSE(meetWithID(db, id("11")));
    EXPECT_EQ(entryIDs(db), (std::vector<QUuid>{id("72")}));
    EXPECT_TRUE(ids.meets.toLocal.empty());
    EXPECT_TRUE(ids.events.toLocal.empty());
    EXPECT_TRUE(ids.entries.toLocal.empty());
    EXPECT_EQ(ids.resultEvents, (std::map<QString, QString>{{key("E8"), key("99")}}));
    EXPECT_FALSE(ids.cloudMeets.contains(key("11")));

    const GregorianCalendar& calendar = sharedGregorianCalendar();
    const auto holderOf = [&](const SwimResult& swim) { return meetWithID(db, swim.meetID); };
    // Both pointers lead into db.meets and are last used before the removeIf further down changes
    // the list.
    const Meet* fourth = holderOf(db.results.at(0));
    const Meet* third = holderOf(db.results.at(1));
    ASSERT_TRUE(fourth && third);
    EXPECT_EQ(fourth->name, QStringLiteral("Imported Best Times"));
    EXPECT_TRUE(calendar.isDateInSameDay(fourth->startDate, day("2026-03-04"))) << "the swim's day";
    EXPECT_TRUE(calendar.isDateInSameDay(third->startDate, day("2026-03-03"))) << "the meet's day without one";
    EXPECT_TRUE(ids.containerMeets.contains(uuidText(fourth->id)));
    ASSERT_EQ(fourth->events.size(), 1u);
    // The swim's event reference has to move along with its meet, since event 32 went with the old
    // one. Each holder meet gets a single event because the two swims fall on different days.
    EXPECT_EQ(db.results.at(0).eventID, fourth->events[0].id);
    EXPECT_EQ(fourth->events[0].stroke, Stroke::back);
    EXPECT_EQ(db.results.at(2), elsewhere);

    // The key's meet is already gone here: only its pairing goes.
    ids.meets.link(id("B2"), id("12"));
    db.meets.removeIf([](const Meet& m) { return m.id == id("12"); });
    // Copied after the meet was taken out by hand, so the comparison covers the removal change
    // alone. The swim that names meet 12 is not moved, since the meet is no longer there.
    const TeamDatabase before = db;
    MeetApply::applyChanges({MacSyncChange::remove(key("B2"))}, db, ids, {key("B2")});
    expectSameRecords(db, before);
    EXPECT_TRUE(ids.meets.toLocal.empty());
}

TEST(MeetApplyTest, NewMeetsArePairedBeforeTheyAreJudged)
{
    TeamDatabase db;
    db.meets.append(meetOf("11", QStringLiteral("Dual"), "2026-03-03"));
    db.meets.append(meetOf("12", QStringLiteral("Dual"), "2026-03-03"));
    const WireJSON payload = meetJSON(QStringLiteral("Dual"), QStringLiteral("03/03/2026"));
    SyncIDMap ids;
    // Two local meets fit three equal payloads. Each link is made before the next payload is
    // judged, so B1 takes 11, B2 takes 12, and B3 finds nothing left and still maps to itself.
    EXPECT_TRUE(MeetApply::pairNewMeetsByContent(
        {MacSyncChange::upsert(key("B1"), payload), MacSyncChange::upsert(key("B2"), payload),
         MacSyncChange::upsert(key("B3"), payload)},
        db, {}, ids));
    EXPECT_EQ(ids.meets.localID(id("B1")), id("11"));
    EXPECT_EQ(ids.meets.localID(id("B2")), id("12")) << "a meet paired once is not paired again";
    EXPECT_EQ(ids.meets.localID(id("B3")), id("B3"));

    SyncIDMap untouched;
    // The false result goes with an untouched ID map: nothing was paired.
    EXPECT_FALSE(MeetApply::pairNewMeetsByContent({MacSyncChange::upsert(key("B1"), payload)}, db, {key("B1")},
                                                  untouched))
        << "a known key pairs only by ID";
    EXPECT_EQ(untouched, SyncIDMap());
}

} // namespace meet_apply_test
} // namespace qvl
