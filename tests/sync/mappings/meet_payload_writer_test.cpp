/*
 * Checks the JSON that encodeMeetPayload builds from a meet for the phone, down to the exact text
 * of times, names and derived ids. The tests fill a Meet and its MeetSyncSlots, wrap them in a
 * MeetSyncItem through encodeMeet or Filing::encode, and read the result back with small JSON
 * helpers. Filing adds the id map and the swims, so that local ids, phone ids and the ids derived
 * for entries can be compared. The last tests cover a base payload, the sorting of setup maps and
 * a whole document from fixtures. Expected clock texts hold for the New York zone, so the tests
 * must run in it.
 */
#include "store/database_store.h"
#include "store/document/document_reading.h"
#include "store/document/document_coding.h"
#include "sync/adapter/sync_context.h"
#include "sync/mappings/meet_payload_writer.h"
#include "sync/mappings/meets_sync_mapping.h"
#include "sync/mappings/standards_sync_mapping.h"

#include "common/qstring_printer.h"
#include "common/test_support.h"

#include <gtest/gtest.h>

namespace qvl {
namespace meet_payload_writer_test {

// The tail must be exactly two hex digits, as the fixed part leaves two of the last group's twelve
// open: "B1" ends the id in 0000000000B1. Any other length gives a null QUuid, and ids meant to
// differ would then compare equal.
QUuid id(const char* tail)
{
    return QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000") + QString::fromLatin1(tail));
}

// The marker keeps a member written as an empty string apart from one that yields no string, so a
// check against "" also proves that the member is there.
QString text(const WireJSON& o, const char16_t* key)
{
    return o.stringForKey(key).value_or(QStringLiteral("<absent>"));
}

// Needs a JSON object, since the result of ifObject is dereferenced unchecked. The names come in
// the order of iteration, so comparing the list also checks that order.
QStringList memberNames(const WireJSON& o)
{
    QStringList names;
    for (const auto& [name, value] : *o.ifObject())
        names.append(name);
    return names;
}

// The payload must hold at least one event, and the count itself is not checked. Tests that pass a
// temporary payload copy the result into a value in the same statement.
const WireJSON& onlyEvent(const WireJSON& payload)
{
    return payload.arrayForKey(u"events").front();
}

// Written in the local zone of the tests (New York).
QDateTime local(int y, int m, int d, int h = 12, int min = 0, int s = 0)
{
    // No zone is given, so Qt takes the time as local time, and the UTC texts expected below
    // depend on the zone of the process.
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

// Encodes without a base payload, so results can come from the slots alone. The phone id of the
// meet is B1 in each call, whatever the id of the Meet passed in.
WireJSON encodeMeet(const Meet& meet, std::vector<MeetSyncSlot> slots = {}, const TeamDatabase& db = {},
                    const SyncIDMap& ids = {})
{
    SyncContext context(db, ids, {}, std::nullopt);
    MeetSyncItem item;
    item.meet = meet;
    item.slots = std::move(slots);
    return encodeMeetPayload(item, uuidText(id("B1")), nullptr, false, context);
}

TEST(MeetPayloadWriterTest, MeetMembers)
{
    Meet meet;
    meet.name = QStringLiteral("Spring Dual");
    meet.remarks = QStringLiteral("bring caps");
    meet.notes = QStringLiteral("kept here");
    meet.location = QStringLiteral("Aquatic Center");
    meet.startDate = local(2026, 3, 7, 8);
    meet.endDate = local(2026, 3, 8, 23, 30); // past midnight in UTC
    meet.createdAt = local(2026, 3, 3, 20, 15, 7);

    const WireJSON bare = encodeMeet(meet);
    // The whole list is compared, so a member added or dropped by the writer fails here. Entry
    // limits, scoring and nested records are missing from it because this meet sets none of them.
    EXPECT_EQ(memberNames(bare),
              (QStringList{"ageUpDate", "ageUpDateTime", "course", "courseMode", "endDate", "endDateTime",
                           "entryDeadline", "entryDeadlineTime", "events", "facility", "id", "importedDate",
                           "lanesAsStored", "name", "notes", "sourceFiles", "sourceFolderPath", "startDate",
                           "startDateTime"}));
    EXPECT_EQ(text(bare, u"startDateTime"), u"2026-03-07T13:00:00Z") << "the time of day, for other computers";
    // Daylight saving time begins on this day in New York, so 23:30 is four hours behind UTC and
    // gives 03:30 on the 9th. The start a day earlier is five hours behind: 08:00 gives 13:00.
    EXPECT_EQ(text(bare, u"endDateTime"), u"2026-03-09T03:30:00Z");
    EXPECT_EQ(text(bare, u"courseMode"), meet.courseMode.raw) << "the whole mode, for other computers";
    EXPECT_EQ(text(bare, u"id"), uuidText(id("B1")));
    EXPECT_EQ(text(bare, u"name"), u"Spring Dual");
    EXPECT_EQ(text(bare, u"notes"), u"bring caps") << "the remarks, not the meet's own notes";
    EXPECT_EQ(text(bare, u"facility"), u"Aquatic Center");
    // Taken from createdAt: 20:15:07 on March 3 plus five hours falls on March 4 in UTC. The
    // seconds are kept.
    EXPECT_EQ(text(bare, u"importedDate"), u"2026-03-04T01:15:07Z");
    EXPECT_EQ(text(bare, u"startDate"), u"03/07/2026");
    EXPECT_EQ(text(bare, u"endDate"), u"03/08/2026") << "the local day";
    // Dates that are not set are written as empty strings and not left out.
    EXPECT_EQ(text(bare, u"ageUpDate"), u"");
    EXPECT_EQ(text(bare, u"entryDeadline"), u"");
    EXPECT_EQ(text(bare, u"sourceFolderPath"), u"");
    EXPECT_TRUE(bare.valueForKey(u"sourceFiles")->ifArray()->empty());
    EXPECT_TRUE(bare.valueForKey(u"events")->ifArray()->empty()) << "a meet without slots";

    Meet dated = meet;
    // A quarter to midnight is already March 4 in UTC, so the expected March 3 shows that both
    // dates use the local day. Their formats differ: the deadline has the month first, the age-up
    // date the year first.
    dated.entryDeadline = local(2026, 3, 3, 23, 45);
    dated.ageUpDate = local(2026, 3, 3, 23, 45);
    const WireJSON withDates = encodeMeet(dated);
    EXPECT_EQ(text(withDates, u"entryDeadline"), u"03/03/2026");
    EXPECT_EQ(text(withDates, u"ageUpDate"), u"2026-03-03");

    struct Course {
        QString mode;
        QString expected;
    };
    // The course is the first letter of the mode, so "LYS" gives "L", and an empty mode falls back
    // to "Y". The event repeats the course of its meet.
    for (const Course& c : {Course{"LYS", "L"}, Course{"Y", "Y"}, Course{"", "Y"}, Course{"SO", "S"}}) {
        SCOPED_TRACE(c.mode.toStdString());
        Meet m = meet;
        m.courseMode.raw = c.mode;
        MeetSyncSlot slot;
        slot.remoteID = id("E1");
        const WireJSON payload = encodeMeet(m, {slot});
        EXPECT_EQ(text(payload, u"course"), c.expected);
        EXPECT_EQ(text(onlyEvent(payload), u"course"), c.expected);
    }
}

TEST(MeetPayloadWriterTest, LimitsScoringAndNestedRecords)
{
    struct Case {
        const char* title;
        qint64 limit;
        std::optional<ScoringFormat> format;
        std::optional<QString> expectedFormat;
    };
    // One limit value goes into all three eligibility fields. Only values above 0 are written, so
    // both 0 and -1 leave the members out. A scoring format is written only for the two dual
    // presets; the others give no member at all.
    const std::vector<Case> cases = {
        {"no limits, no scoring", 0, std::nullopt, std::nullopt},
        {"limits of 6, a phone preset", 6, ScoringFormat::ncaaDual, QStringLiteral("NCAA Dual Meet")},
        {"a negative limit, the other dual preset", -1, ScoringFormat::nfhsDual, QStringLiteral("NFHS Dual Meet")},
        {"USA Swimming 8 place stays here", 2, ScoringFormat::usaSwimming8, std::nullopt},
        {"a custom format stays here", 2, ScoringFormat::custom, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Meet meet;
        meet.eligibility.maxCombinedEntries = c.limit;
        meet.eligibility.maxIndividualEntries = c.limit;
        meet.eligibility.maxRelayEntries = c.limit;
        if (c.format) {
            meet.scoring = MeetScoringSettings();
            meet.scoring->format = *c.format;
        }
        const WireJSON payload = encodeMeet(meet);
        for (const char16_t* key : {u"maxEventsPerAthlete", u"maxIndividualPerAthlete", u"maxRelayPerAthlete"}) {
            const WireJSON* value = payload.valueForKey(key);
            if (c.limit > 0) {
                ASSERT_TRUE(value);
                EXPECT_EQ(value->intValue(), c.limit);
            } else {
                EXPECT_FALSE(value);
            }
        }
        EXPECT_EQ(payload.stringForKey(u"scoringFormat"), c.expectedFormat);
        EXPECT_FALSE(payload.valueForKey(u"laneConfig") || payload.valueForKey(u"bonusRule")
                     || payload.valueForKey(u"ageSettings") || payload.valueForKey(u"ambrelSetup"));
    }

    // Nested records in their own JSON form; the bonus rule's standard set
    // named by the phone's key of the meet's course and the level's code.
    TeamDatabase db;
    TimeStandardSet set;
    set.id = id("51");
    // The position in this list matters: the "#1" in the rule's cutStandardID below counts from 0
    // and so means "BB", not "A".
    set.designators = {Designator{id("61"), QStringLiteral("A"), {}}, Designator{id("62"), QStringLiteral("BB"), {}}};
    StandardRow row;
    row.setFaster(30, Course::scy, 1);
    set.rows = {row};
    db.standards.append(set);
    Meet meet;
    meet.laneConfig = LaneConfig();
    meet.laneConfig->laneCount = 8;
    meet.ageSettings = MeetAgeSettings();
    meet.bonusRule = BonusEntryRule();
    // Locally the level is named by set id and index. The payload must carry a derived set key and
    // the level's code instead, so the test expects "#BB" where the rule says "#1".
    meet.bonusRule->cutStandardID = uuidText(id("51")) + QStringLiteral("#1");
    const WireJSON payload = encodeMeet(meet, {}, db);
    EXPECT_EQ(*payload.valueForKey(u"laneConfig"), *WireJSON::fromRecord(*meet.laneConfig));
    EXPECT_EQ(*payload.valueForKey(u"ageSettings"), *WireJSON::fromRecord(*meet.ageSettings));
    EXPECT_EQ(text(*payload.valueForKey(u"bonusRule"), u"cutStandardID"),
              StandardsSyncMapping::derivedSetKey(set, Course::scy) + QStringLiteral("#BB"));
}

// The number is always 4, which EventMembers relies on when it checks the "number" member.
MeetEvent eventOf(Stroke stroke, qint64 distance, bool relay)
{
    MeetEvent e;
    e.number = 4;
    e.stroke = stroke;
    e.distance = distance;
    e.isRelay = relay;
    return e;
}

TEST(MeetPayloadWriterTest, EventMembers)
{
    struct Case {
        const char* title;
        MeetEvent event;
        QString name;
        QString stroke;
        QString eventType;
    };
    MeetEvent diving = eventOf(Stroke::diving, 3, false);
    // The relay flag decides how a medley is named: with it "Medley Relay", without it "Individual
    // Medley". A freestyle relay has "Relay" in its name but keeps the plain stroke "Freestyle".
    // Diving drops its distance of 3 from the name.
    const std::vector<Case> cases = {
        {"freestyle", eventOf(Stroke::free, 100, false), "100 Freestyle", "Freestyle", "individual"},
        {"diving", diving, "Diving", "Diving", "individual"},
        {"a medley relay", eventOf(Stroke::im, 200, true), "200 Medley Relay", "Medley Relay", "relay"},
        {"a free relay", eventOf(Stroke::free, 400, true), "400 Freestyle Relay", "Freestyle", "relay"},
        {"an individual medley", eventOf(Stroke::im, 200, false), "200 Individual Medley", "Individual Medley",
         "individual"},
        {"distance 0 is still written", eventOf(Stroke::back, 0, false), "0 Backstroke", "Backstroke", "individual"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        MeetSyncSlot slot;
        slot.remoteID = id("E1");
        slot.event = c.event;
        Meet meet;
        meet.location = QStringLiteral("Pool");
        const WireJSON e = onlyEvent(encodeMeet(meet, {slot}));
        EXPECT_EQ(text(e, u"id"), uuidText(id("E1")));
        EXPECT_EQ(e.valueForKey(u"number")->intValue(), 4);
        EXPECT_EQ(text(e, u"name"), c.name);
        EXPECT_EQ(text(e, u"stroke"), c.stroke);
        EXPECT_EQ(text(e, u"eventType"), c.eventType);
        EXPECT_EQ(text(e, u"facility"), u"Pool");
        // The gender is not set by eventOf, so this is what a default MeetEvent gives.
        EXPECT_EQ(text(e, u"gender"), u"female");
        for (const char16_t* key : {u"scheduledStartTime", u"startDateText", u"endDateText"})
            EXPECT_EQ(text(e, key), u"");
        EXPECT_TRUE(e.arrayForKey(u"rawImportFields").empty());
        EXPECT_TRUE(e.valueForKey(u"entries")->ifArray());
        // Diving leaves the member out, while a distance of 0 in another stroke is still written.
        // The check therefore looks at the stroke and not at the value.
        EXPECT_EQ(e.valueForKey(u"distance") != nullptr, c.event.stroke != Stroke::diving);
        if (c.event.isRelay)
            EXPECT_EQ(e.valueForKey(u"relayLegCount")->intValue(), 4);
        else
            EXPECT_FALSE(e.valueForKey(u"relayLegCount"));
        EXPECT_FALSE(e.valueForKey(u"eventOrderInSession") || e.valueForKey(u"meetDay"));
    }

    struct Other {
        const char* title;
        QString rounds;
        qint64 low;
        qint64 high;
        QString round;
        QString ageGroup;
    };
    // An empty text or exactly "F" gives "Finals"; anything else, even "f" or "PF", gives
    // "Prelims". In the age groups a low age of 0 and a high age of 99 or 109 count as open ends:
    // 0 to 109 gives no text, 0 to 10 "10 & Under", 15 to 99 "15 & Over". Equal ages give the
    // single number.
    const std::vector<Other> others = {
        {"open", "F", 0, 109, "Finals", ""},
        {"no rounds text", "", 11, 12, "Finals", "11-12"},
        {"lower-case f", "f", 0, 10, "Prelims", "10 & Under"},
        {"prelims and finals", "PF", 15, 99, "Prelims", "15 & Over"},
        {"one age", "P", 8, 8, "Prelims", "8"},
    };
    for (const Other& c : others) {
        SCOPED_TRACE(c.title);
        MeetSyncSlot slot;
        slot.event.rounds = c.rounds;
        slot.event.lowAge = c.low;
        slot.event.highAge = c.high;
        const WireJSON e = onlyEvent(encodeMeet(Meet(), {slot}));
        EXPECT_EQ(text(e, u"round"), c.round);
        EXPECT_EQ(text(e, u"ageGroup"), c.ageGroup);
    }

    struct Limit {
        const char* title;
        bool relay;
        qint64 limit;
        qint64 session;
    };
    // The event has one limit field, and isRelay picks the member it goes to. The other member
    // must stay absent, and a limit or session of 0 is not written.
    for (const Limit& c : {Limit{"no limit, no session", false, 0, 0}, Limit{"a relay limit", true, 2, 3},
                           Limit{"an individual limit", false, 1, 1}}) {
        SCOPED_TRACE(c.title);
        MeetSyncSlot slot;
        slot.event.isRelay = c.relay;
        slot.event.maxEntriesPerTeam = c.limit;
        slot.event.session = c.session;
        const WireJSON e = onlyEvent(encodeMeet(Meet(), {slot}));
        const WireJSON* relayLimit = e.valueForKey(u"relayEntryLimit");
        const WireJSON* individualLimit = e.valueForKey(u"individualEntryLimit");
        EXPECT_EQ(relayLimit ? relayLimit->intValue() : std::nullopt,
                  c.relay && c.limit ? std::optional<qint64>(c.limit) : std::nullopt);
        EXPECT_EQ(individualLimit ? individualLimit->intValue() : std::nullopt,
                  !c.relay && c.limit ? std::optional<qint64>(c.limit) : std::nullopt);
        const WireJSON* session = e.valueForKey(u"sessionNumber");
        EXPECT_EQ(session ? session->intValue() : std::nullopt,
                  c.session ? std::optional<qint64>(c.session) : std::nullopt);
    }
}

// One phone event E1 of meet B1 with entries and swims of this computer.
struct Filing {
    TeamDatabase db;
    SyncIDMap ids;
    Meet meet;
    MeetSyncSlot slot;

    Filing()
    {
        meet.id = id("11");
        // Links take the phone's id first and the local id second; here B1 on the phone is 11 on
        // this computer. The other links in these tests follow the same order.
        ids.meets.link(id("B1"), meet.id);
        slot.remoteID = id("E1");
        slot.event.stroke = Stroke::free;
        slot.event.distance = 100;
    }

    // The athlete is given by local id, unlike in the entries, so the writer has to translate it
    // before it can match the two. The default time of 60 seconds is written as "1:00.00".
    SwimResult swim(const char* tail, std::optional<QUuid> athlete, Round round = Round::final, double time = 60)
    {
        SwimResult s;
        s.id = id(tail);
        s.meetID = meet.id;
        s.athleteID = athlete;
        s.round = round;
        s.time = time;
        s.stroke = Stroke::free;
        s.distance = 100;
        return s;
    }

    MeetEntry entry(const char* tail, std::optional<QUuid> athlete)
    {
        MeetEntry e;
        e.id = id(tail);
        e.meetID = meet.id;
        e.athleteID = athlete;
        return e;
    }

    // An unset led means that nothing is known of changed swims, which is not the same as an empty
    // set, where no entrant is led by this computer. The slot is copied and the context built
    // anew, so one Filing can be encoded repeatedly.
    WireJSON encode(const WireJSON* base = nullptr, std::optional<std::set<QString>> led = std::nullopt)
    {
        SyncContext context(db, ids, {}, std::nullopt);
        MeetSyncItem item;
        item.meet = meet;
        item.slots = {slot};
        item.ledResults = std::move(led);
        return encodeMeetPayload(item, uuidText(id("B1")), base, false, context);
    }

    // The ID the swims dataset writes as the swim's "meetEntryID".
    QUuid swimsEntryID(const SwimResult& local)
    {
        // The list is replaced and not extended, so repeated calls leave one stored meet in db.
        // That meet stays there for later encodes.
        db.meets = {};
        Meet stored = meet;
        MeetEvent event = slot.event;
        event.id = id("F1");
        stored.events = {event};
        db.meets.append(stored);
        // The event link goes into a copy of the map, so that f.ids stays as the test set it up
        // and encode still works without a local id for the event.
        SyncIDMap withEvent = ids;
        withEvent.events.link(slot.remoteID, event.id);
        SyncContext context(db, withEvent, {}, std::nullopt);
        SwimResult remote = local;
        // The entry id is derived from the swim as the phone sees it, so athlete and team are
        // turned into phone ids first. The local swim id is passed separately, as it names swims
        // without an athlete.
        if (remote.athleteID)
            remote.athleteID = ids.athletes.remoteID(*remote.athleteID);
        if (remote.teamID)
            remote.teamID = ids.teams.remoteID(*remote.teamID);
        return *MeetsSyncMapping::entryID(stored, uuidText(id("B1")), slot.remoteID, remote, local.id, context);
    }
};

std::vector<WireJSON> entriesOf(const WireJSON& payload)
{
    return onlyEvent(payload).arrayForKey(u"entries");
}

TEST(MeetPayloadWriterTest, SwimsAreFiledUnderTheirEntries)
{
    Filing f;
    f.ids.athletes.link(id("C1"), id("A1"));
    // Entries carry phone IDs already; A2 has no phone ID of its own.
    f.slot.entries = {f.entry("71", id("C1")), f.entry("72", id("A2"))};
    // The swims are deliberately not in the order of the entries, and the prelim of A3 comes
    // before its final, so position alone cannot give the expected result.
    f.slot.results = {f.swim("01", id("A2"), Round::final, 61), f.swim("02", id("A1"), Round::final, 62),
                      f.swim("03", id("A3"), Round::prelim, 63), f.swim("04", id("A3"), Round::final, 64),
                      f.swim("05", id("A4"), Round::final, 65)};
    const WireJSON payload = f.encode();
    const auto entries = entriesOf(payload);
    ASSERT_EQ(entries.size(), 4U);
    // The swim of A1 took 62 seconds and is second in the list, but A1 is linked to C1, the
    // athlete of the first entry.
    EXPECT_EQ(text(entries[0], u"finalTime"), u"1:02.00");
    EXPECT_EQ(text(entries[1], u"finalTime"), u"1:01.00") << "a swimmer without phone ID matches the same ID";
    // A prelim and a final of A3 without an entry: one entry holding both.
    EXPECT_EQ(text(entries[2], u"athleteID"), uuidText(id("A3")));
    EXPECT_EQ(text(entries[2], u"finalTime"), u"1:04.00");
    EXPECT_EQ(text(entries[2], u"prelimTime"), u"1:03.00");
    EXPECT_EQ(text(entries[3], u"athleteID"), uuidText(id("A4")));
    EXPECT_EQ(text(entries[2], u"id"), uuidText(f.swimsEntryID(f.slot.results[3])))
        << "the swims name the entry the meet payload makes";
    EXPECT_EQ(text(entries[3], u"id"), uuidText(f.swimsEntryID(f.slot.results[4])));
    // By now swimsEntryID has put the meet into the database, and the payload must not change
    // because of it.
    EXPECT_EQ(f.encode(), payload) << "the same on the next encode";
}

TEST(MeetPayloadWriterTest, ResultOnlyEntries)
{
    Filing f;
    f.slot.event.isRelay = true;
    f.ids.teams.link(id("D1"), id("T1"));

    SwimResult lowerB = f.swim("01", std::nullopt);
    lowerB.isRelay = true;
    lowerB.relayLetter = QStringLiteral("b");
    lowerB.seedTime = 240.5;
    lowerB.isBonus = true;
    // Five legs are given although a relay has four, to show that the fifth is cut off along with
    // its name and split. The prelim has two legs and is filled up to four with empty ones.
    lowerB.relayLegs = {id("A1"), std::nullopt, id("A3"), std::nullopt, id("A5")};
    lowerB.relayLegNames = {QString(), QStringLiteral(" Sam "), QStringLiteral("Kim"), QString(), QStringLiteral("Eve")};
    lowerB.relayLegSplits = std::vector<double>{30, 31, 32, 33, 34};
    SwimResult prelimB = lowerB;
    prelimB.id = id("02");
    prelimB.round = Round::prelim;
    prelimB.relayLegs = {std::nullopt, id("A2")};
    SwimResult noLetter = f.swim("03", std::nullopt);
    noLetter.isRelay = true;
    noLetter.teamID = id("T1");
    // The prelim comes first, so the legs expected from the final must be chosen by round and not
    // by position.
    f.slot.results = {prelimB, lowerB, noLetter};
    f.ids.athletes.link(id("C1"), id("A1"));

    const auto entries = entriesOf(f.encode());
    ASSERT_EQ(entries.size(), 2U);
    const SyncIDMap& ids = f.ids;
    // Called directly to see the entry before it becomes JSON, where the letter is changed to
    // upper case.
    const MeetEntry b = resultOnlyEntry({prelimB, lowerB}, id("99"), f.meet, ids);
    EXPECT_EQ(b.relayLetter, u"b") << "the swim's letter as it is";
    EXPECT_TRUE(b.isRelay);
    EXPECT_FALSE(b.teamID);
    EXPECT_FALSE(b.eventID);
    EXPECT_EQ(b.meetID, f.meet.id);
    EXPECT_EQ(b.customTime, 240.5);
    EXPECT_TRUE(b.isBonus);
    // A1 becomes its phone id C1, while A3 has no link and keeps its own id.
    EXPECT_EQ(b.relayLegs, (RelayLegs{id("C1"), std::nullopt, id("A3"), std::nullopt})) << "the final's first four";
    // Leg 3 has the name Kim but also the athlete A3, so it gets no note. Eve swam the fifth leg
    // and is dropped. The spaces around Sam are trimmed.
    EXPECT_EQ(b.notes, u"Leg 2: Sam") << "a name only where no athlete swam";
    EXPECT_EQ(b.relayLegSplits, (std::vector<double>{30, 31, 32, 33}));
    EXPECT_EQ(b.prelimRelayLegs, (RelayLegs{std::nullopt, id("A2"), std::nullopt, std::nullopt}));
    // The key is made of "R", the team and the letter in upper case, with the team empty here.
    // Final and prelim share this key, which is why they end up in one entry.
    EXPECT_EQ(text(entries[0], u"id"),
              uuidText(resultEntryID(uuidText(id("B1")), id("E1"), QStringLiteral("R||B"))));
    EXPECT_EQ(text(entries[0], u"relayDesignation"), u"B");
    const MeetEntry a = resultOnlyEntry({noLetter}, id("98"), f.meet, ids);
    // A relay without a letter counts as "A", and its team T1 is written as the phone id D1.
    EXPECT_EQ(a.relayLetter, u"A");
    EXPECT_EQ(a.teamID, id("D1"));
    EXPECT_FALSE(a.prelimRelayLegs);
    EXPECT_EQ(text(entries[1], u"teamID"), uuidText(id("D1")));

    // Individual swims without athlete: one entry each, named after the
    // swim's first name.
    Filing g;
    SwimResult named = g.swim("05", std::nullopt);
    named.relayLegNames = {QStringLiteral(" Pat ")};
    const SwimResult unnamed = g.swim("06", std::nullopt);
    g.slot.entries = {g.entry("71", std::nullopt)};
    g.slot.results = {named, unnamed};
    const auto loose = entriesOf(g.encode());
    ASSERT_EQ(loose.size(), 3U);
    EXPECT_EQ(text(loose[0], u"finalTime"), u"") << "an entry without athlete holds no swim";
    // Without an athlete the key holds the swim's own id, so two such swims can never fall into
    // one entry.
    EXPECT_EQ(text(loose[1], u"id"),
              uuidText(resultEntryID(uuidText(id("B1")), id("E1"), QStringLiteral("X|") + uuidText(id("05")))));
    // The name is passed on with its spaces, unlike the leg names in the notes.
    EXPECT_EQ(text(loose[1], u"manualAthleteName"), u" Pat ");
    EXPECT_EQ(text(loose[2], u"manualAthleteName"), u"");
    EXPECT_EQ(text(loose[2], u"id"), uuidText(g.swimsEntryID(unnamed)));

    // An entry that already has the derived ID takes the swims.
    Filing h;
    const SwimResult swim = h.swim("07", id("A7"));
    MeetEntry made = h.entry("71", std::nullopt);
    // The entry has no athlete, so only its id can lead the swim of A7 to it. Without that match
    // the swim would get a second entry with the same id.
    made.id = resultEntryID(uuidText(id("B1")), id("E1"), QStringLiteral("A|") + uuidText(id("A7")));
    h.slot.entries = {made};
    h.slot.results = {swim};
    const auto joined = entriesOf(h.encode());
    ASSERT_EQ(joined.size(), 1U);
    EXPECT_EQ(text(joined[0], u"finalTime"), u"1:00.00");
}

TEST(MeetPayloadWriterTest, BaseEntriesAndLedEntrants)
{
    Filing f;
    f.slot.entries = {f.entry("71", id("A1"))};
    f.slot.results = {f.swim("01", id("A1"), Round::final, 61), f.swim("02", std::nullopt, Round::final, 62)};
    const QString loose = uuidText(resultEntryID(uuidText(id("B1")), id("E1"), QStringLiteral("X|") + uuidText(id("02"))));
    // Placeholder 1 is the entry of A1 and appears twice with different times; placeholder 2 is
    // the entry derived for the swim without athlete. The two event objects between a list of
    // entries and the next must be skipped without ending the search.
    const WireJSON base = WireJSON::read(QStringLiteral(R"({"events":[
        {"entries":[{"id":"%1","finalTime":"50.1","resultType":"F"},{"id":"%1","finalTime":"55"}]},
        {"entries":"no list"}, 7,
        {"entries":[{"id":"%2","finalTime":"52.0"}]}]})")
                                             .arg(uuidText(id("71")), loose)
                                             .toUtf8());
    const auto table = baseEntryObjects(&base);
    ASSERT_EQ(table.size(), 2);
    EXPECT_EQ(text(*table.value(uuidText(id("71"))), u"finalTime"), u"50.1") << "the first of a repeated id";
    EXPECT_TRUE(baseEntryObjects(nullptr).isEmpty());

    struct Case {
        const char* title;
        std::optional<std::set<QString>> led;
        QString athleteTime;
        QString looseTime;
    };
    // An entrant is named by the phone id of the event, then "A" and the athlete. The set of led
    // entrants uses this form.
    const QString athleteKey = uuidText(id("E1")) + QStringLiteral("|A|") + uuidText(id("A1"));
    // The base holds 50.1 and 52.0, the swims 61 and 62 seconds. Times kept from the base still
    // come out with two decimals, so they are read and written anew and not copied as text.
    const std::vector<Case> cases = {
        {"nothing known of swim changes: swims win", std::nullopt, "1:01.00", "1:02.00"},
        {"no entrant led: the phone's results stay", std::set<QString>{}, "50.10", "52.00"},
        {"the swimmer led; a swim without athlete never is", std::set<QString>{athleteKey}, "1:01.00", "52.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const auto entries = entriesOf(f.encode(&base, c.led));
        ASSERT_EQ(entries.size(), 2U);
        EXPECT_EQ(text(entries[0], u"finalTime"), c.athleteTime);
        EXPECT_EQ(text(entries[1], u"finalTime"), c.looseTime);
    }
}

TEST(MeetPayloadWriterTest, SetupMapsArrivingAsFlatArraysAreSorted)
{
    struct Case {
        const char* title;
        const char* setup;
        const char* expected;
    };
    // The flat arrays alternate key and value, and each value moves with its key. Keys are
    // compared as numbers, so "2" comes before " 10 ", yet they are written as they arrived. An
    // odd length has no clear pairs and stays as it is. In the fourth case "x", true and 0 all
    // count 0 and keep their order before 1. Arrays under other names are not sorted.
    const std::vector<Case> cases = {
        {"pairs by key", R"({"eventConfigs":[3,"a",1,"b"],"strictLaneTeams":[" 10 ","x","2","y"]})",
         R"({"eventConfigs":[1,"b",3,"a"],"strictLaneTeams":["2","y"," 10 ","x"]})"},
        {"odd length", R"({"eventConfigs":[3,"a",1]})", R"({"eventConfigs":[3,"a",1]})"},
        {"unreadable keys count 0, equal keys keep their order", R"({"eventConfigs":[1,"a","x","b",true,"c",0,"d"]})",
         R"({"eventConfigs":["x","b",true,"c",0,"d",1,"a"]})"},
        {"objects pass", R"({"eventConfigs":{"3":{},"1":{}},"other":[2,1]})", R"({"eventConfigs":{"1":{},"3":{}},"other":[2,1]})"},
        {"empty", R"({"eventConfigs":[]})", R"({"eventConfigs":[]})"},
        {"no object", R"([3,"a",1,"b"])", R"([3,"a",1,"b"])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Comparing the written bytes also checks the order of the pairs and whether a key is
        // still a number or a string.
        EXPECT_EQ(normalizedSetupPayload(WireJSON::read(c.setup)).write(), QByteArray(c.expected));
    }
}

} // namespace meet_payload_writer_test
} // namespace qvl

namespace qvl {
namespace meet_payload_writer_test {

// A meet of a database document (entry and result events, a relay swum in
// prelims and finals, a scratch, diving, a swimmer with swims but no entry,
// a relay without team, a bonus rule on a standard set) and the payload
// this computer sends for it, checked by hand.
TEST(MeetPayloadWriterTest, GoldenMeet)
{
    // The document is decoded and brought to the current schema before the context is built on it,
    // so the item is made from upgraded data.
    TeamDatabase db = qvl::decodeDatabase(test::readFixture(QStringLiteral("sync/meet.rurozu")));
    qvl::upgradeSchemaIfNeeded(db);
    SyncContext context(db, {}, {}, std::nullopt);
    const QString key = QStringLiteral("4D2A1C3E-5B6F-4A70-8B91-A2B3C4D5E6F7");
    const auto item = MeetsSyncMapping::item(key, context);
    // Stops the test here, as the item is dereferenced from the next step on.
    ASSERT_TRUE(item);
    const WireJSON payload = encodeMeetPayload(*item, key, nullptr, false, context);
    const WireJSON expected = WireJSON::read(test::readFixture(QStringLiteral("sync/meet_payload.json")));
    EXPECT_EQ(payload, expected) << payload.write().toStdString();
    // The comparison above is by value; this one is by bytes, so a second encode must also give
    // the same order and number format.
    EXPECT_EQ(encodeMeetPayload(*item, key, nullptr, false, context).write(), payload.write());

    // The results written are read back from the payload unchanged: as the
    // phone's own (nobody led here), and in the read-back of a peer payload.
    MeetSyncItem unled = *item;
    // With an empty set the results are taken from the base, here the payload just written. Equal
    // bytes show that reading and writing a result loses nothing.
    unled.ledResults = std::set<QString>();
    EXPECT_EQ(encodeMeetPayload(unled, key, &payload, false, context).write(), payload.write());
    EXPECT_EQ(encodeMeetPayload(*item, key, &payload, true, context).write(), payload.write());
}

} // namespace meet_payload_writer_test
} // namespace qvl
