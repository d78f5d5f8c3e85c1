/*
 * Builds small databases, turns them into the meet items of a backup and checks the JSON key by
 * key. The usual path is base() for the database, write() for the export with TEAM as the only
 * exported team, then eventsOf() and entryOf() to reach into the result. Beside the JSON, an
 * export fills ExportLinks, which tells under which event and entry each stored result ended up.
 * Some tests call a single builder such as applyResultFields or exportSeedTime instead. Expected
 * IDs are either the stored ones, ones linked in a SyncIDMap, or ones derived with stableSyncUUID.
 */
#include "sync/backup/hrn_backup_meets.h"

#include "backup_test_support.h"

#include "model/course_conversion.h"
#include "model/relay_leg_names.h"
#include "model/swim_time.h"
#include "sync/mappings/standard_reference.h"

namespace qvl {
namespace hrn_backup_meets_test {

using namespace backup_test;
using namespace HRNInterop;

// base() creates its teams, athletes and meet under these same numbers. Because only TEAM is
// exported, an athlete reference to ANN is written as an ID, while one to BEN becomes a null ID
// with his name beside it.
const QUuid TEAM = uuid(1);
const QUuid OTHER_TEAM = uuid(2);
const QUuid ANN = uuid(10);  // exported
const QUuid BEN = uuid(11);  // of the other team
const QUuid MEET = uuid(100);

// The defaults give an entry event for ages 0 to 109 without a letter or session. Pass
// EventKind::result for an event that came with results, since the two kinds are treated
// differently when events are folded.
MeetEvent event(int n, qint64 number, Stroke stroke = Stroke::free, qint64 distance = 100, bool relay = false,
                EventKind kind = EventKind::entry)
{
    MeetEvent e;
    e.id = uuid(n);
    e.kind = kind;
    e.number = number;
    e.stroke = stroke;
    e.distance = distance;
    e.isRelay = relay;
    e.gender = Gender::female;
    e.lowAge = 0;
    e.highAge = 109;
    return e;
}

// The team is TEAM even when the athlete is BEN, so an entry's team can be in the backup while its
// swimmer is not.
MeetEntry entry(int n, const MeetEvent& e, std::optional<QUuid> athleteID)
{
    MeetEntry x;
    x.id = uuid(n);
    x.meetID = MEET;
    x.eventID = e.id;
    x.athleteID = athleteID;
    x.teamID = TEAM;
    x.isRelay = e.isRelay;
    return x;
}

// Copies number, stroke, distance and gender from the event as it is now, so finish changing the
// event before calling this. The age range isn't copied; a test that needs one on the result sets
// it itself.
SwimResult result(int n, const MeetEvent& e, std::optional<QUuid> athleteID, double time, Round round = Round::final)
{
    SwimResult r;
    r.id = uuid(n);
    r.meetID = MEET;
    r.eventID = e.id;
    r.eventNumber = e.number;
    r.athleteID = athleteID;
    r.teamID = TEAM;
    r.isRelay = e.isRelay;
    r.stroke = e.stroke;
    r.distance = e.distance;
    r.gender = e.gender;
    r.time = time;
    r.round = round;
    return r;
}

// Events are stored inside the meet, whereas entries and results sit in lists of the database and
// point to the meet and event by ID. The order of the arguments is the stored order, which the
// tests of sorting and folding rely on.
TeamDatabase base(std::vector<MeetEvent> events, std::vector<MeetEntry> entries = {},
                  std::vector<SwimResult> results = {})
{
    TeamDatabase db;
    db.teams = {team(1, QStringLiteral("BHS")), team(2, QStringLiteral("OTH"))};
    Athlete ann = athlete(10, QStringLiteral("Ann"), QStringLiteral("Lee"), TEAM);
    ann.gender = Gender::female;
    Athlete ben = athlete(11, QStringLiteral("Ben"), QStringLiteral("Ray"), OTHER_TEAM);
    ben.gender = Gender::male;
    db.athletes = {ann, ben};
    Meet meet;
    meet.id = MEET;
    meet.name = QStringLiteral("Winter Open");
    meet.location = QStringLiteral("Aquatic Center");
    meet.startDate = utc(2025, 3, 1);
    meet.endDate = utc(2025, 3, 2);
    meet.createdAt = utc(2025, 2, 1);
    meet.events = std::move(events);
    db.meets = {meet};
    for (const MeetEntry& e : entries)
        db.entries.append(e);
    for (const SwimResult& r : results)
        db.results.append(r);
    return db;
}

// Both parts come from the same meetItems call, so the IDs in the links can be compared with those
// in the JSON.
struct Written {
    QJsonArray meets;
    ExportLinks links;
};

// Each call builds its own copy of the database and a new export context. Nothing carries over
// between calls, so comparing two of them shows which IDs are derived from stored data and which
// are made afresh.
Written write(const TeamDatabase& db, const SyncIDMap& map = {})
{
    Built built(db, {TEAM}, map);
    Written out;
    out.meets = meetItems(built.context, out.links);
    return out;
}

QJsonArray eventsOf(const Written& w, int meet = 0)
{
    return w.meets.at(meet).toObject().value(QStringLiteral("events")).toArray();
}

// QJsonArray::at gives an undefined value for an index past the end, which turns into an empty
// object here. A missing entry therefore shows up as failed value checks and not as a crash.
QJsonObject entryOf(const Written& w, int event, int entry)
{
    return eventsOf(w).at(event).toObject().value(QStringLiteral("entries")).toArray().at(entry).toObject();
}

TEST(HRNBackupMeets, ChoosesMeetsByContainerAndHolderLists)
{
    {
        SCOPED_TRACE("no meets");
        const Written w = write(TeamDatabase());
        EXPECT_TRUE(w.meets.isEmpty());
        EXPECT_TRUE(w.links.exportedMeetIDs.isEmpty());
    }
    TeamDatabase db = base({});
    Meet holder = db.meets.at(0);
    holder.id = uuid(101);
    // The holder differs from the first meet only in its ID and this name. It stays out of the
    // backup until the map lists it under cloudMeets, as the second export below shows.
    holder.name = QStringLiteral("Imported Best Times");
    Meet container = db.meets.at(0);
    container.id = uuid(102);
    db.meets.append(holder);
    db.meets.append(container);
    SyncIDMap map;
    // The container keeps the first meet's name and dates, so this mark in the map is the one
    // thing that sets it apart and keeps it out.
    map.containerMeets.insert(idText(uuid(102)));
    {
        const Written w = write(db, map);
        ASSERT_EQ(w.meets.size(), 1);
        EXPECT_EQ(eventsOf(w), QJsonArray()); // a meet without events is written, its list empty
        EXPECT_EQ(w.links.exportedMeetIDs, QSet<QUuid>{MEET});
    }
    map.cloudMeets.insert(idText(uuid(101)));
    // The ID used in the backup comes first and the stored one second. The JSON then shows 151,
    // while exportedMeetIDs goes on holding the stored 101.
    map.meets.link(uuid(151), uuid(101));
    const Written w = write(db, map);
    ASSERT_EQ(w.meets.size(), 2);
    EXPECT_EQ(w.meets.at(1).toObject().value(QStringLiteral("id")).toString(), idText(uuid(151)));
    EXPECT_EQ(w.links.exportedMeetIDs, (QSet<QUuid>{MEET, uuid(101)}));
}

TEST(HRNBackupMeets, ResultEventsFoldIntoEntryEventsOrEachOther)
{
    // The first two events agree in stroke, distance, gender and ages but not in number, 3 against
    // 7. The result event still folds into the entry event, so the number doesn't stand in the
    // way.
    MeetEvent entryEvent = event(20, 3);
    entryEvent.lowAge = 11;
    entryEvent.highAge = 12;
    MeetEvent sameAges = event(21, 7, Stroke::free, 100, false, EventKind::result);
    sameAges.lowAge = 11;
    sameAges.highAge = 12;
    // Two result events with no entry event to join: the second folds into the first, and four
    // stored events become two written ones.
    MeetEvent loneA = event(22, 9, Stroke::back, 50, false, EventKind::result);
    MeetEvent loneB = event(23, 9, Stroke::back, 50, false, EventKind::result);
    SyncIDMap map;
    map.events.link(uuid(520), uuid(20));
    // The key is the ID in the backup and the value the stored event, so loneA is written as 522.
    // Entry events get their backup ID from map.events, as above.
    map.resultEvents[idText(uuid(522))] = idText(uuid(22));
    const TeamDatabase db = base({entryEvent, sameAges, loneA, loneB}, {},
                                 {result(40, sameAges, ANN, 60.0), result(41, loneB, ANN, 35.0)});
    const Written w = write(db, map);
    const QJsonArray events = eventsOf(w);
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events.at(0).toObject().value(QStringLiteral("id")).toString(), idText(uuid(520)));
    EXPECT_EQ(events.at(1).toObject().value(QStringLiteral("id")).toString(), idText(uuid(522)));
    EXPECT_EQ(w.links.foldedEventIDs.value(uuid(21)), uuid(520));
    // An event that is written itself is listed too, under its own stored ID, so a lookup works
    // for kept and folded events alike.
    EXPECT_EQ(w.links.foldedEventIDs.value(uuid(20)), uuid(520));
    EXPECT_EQ(w.links.foldedEventIDs.value(uuid(23)), uuid(522));
    // A result follows its event through the fold: result 40 belongs to event 21 and ends up under
    // 520, result 41 belongs to 23 and ends up under 522.
    EXPECT_EQ(w.links.resultEventIDs.value(uuid(40)), uuid(520));
    EXPECT_EQ(w.links.resultEventIDs.value(uuid(41)), uuid(522));
}

TEST(HRNBackupMeets, OrphanResultsMakeAFinalsEventAndLegSwimsGoNowhere)
{
    const MeetEvent free100 = event(20, 1);
    // Starts as a result of the 100 free and is then turned into a 50 breaststroke for ages 13 to
    // 14 with no event ID. Nothing in the meet fits it, so an event has to be made for it.
    SwimResult orphan = result(40, free100, ANN, 30.0);
    orphan.eventID.reset();
    orphan.eventNumber = 0;
    orphan.stroke = Stroke::breast;
    orphan.distance = 50;
    orphan.lowAge = 13;
    orphan.highAge = 14;
    SwimResult second = orphan; // finds the made event by its attributes
    second.id = uuid(41);
    second.athleteID = BEN;
    // This one still carries the ID of a stored event, and yet gets neither an event nor an entry
    // link: a leg swim is passed over because of its leg type.
    SwimResult leg = result(42, free100, ANN, 59.0);
    leg.legType = LegType::leadOff;
    SwimResult fits = result(43, free100, ANN, 58.0);
    fits.eventID.reset(); // no event ID: found by attributes and number
    const TeamDatabase db = base({free100}, {}, {orphan, second, leg, fits});
    const Written w = write(db);
    const QJsonArray events = eventsOf(w);
    ASSERT_EQ(events.size(), 2);
    const QJsonObject made = events.at(0).toObject(); // number 0 sorts first
    EXPECT_EQ(made.value(QStringLiteral("round")).toString(), QStringLiteral("Finals"));
    EXPECT_EQ(made.value(QStringLiteral("ageGroup")).toString(), QStringLiteral("13-14"));
    EXPECT_EQ(made.value(QStringLiteral("name")).toString(), QStringLiteral("50 Breaststroke"));
    const QUuid madeID = *parseUuidText(made.value(QStringLiteral("id")).toString());
    // The made event's ID is borrowed neither from the result that caused it nor from the stored
    // event.
    EXPECT_NE(madeID, uuid(40));
    EXPECT_NE(madeID, uuid(20));
    // Both results share the made event, one for ANN and one for BEN, and each gets an entry of
    // its own there.
    EXPECT_EQ(made.value(QStringLiteral("entries")).toArray().size(), 2);
    EXPECT_EQ(w.links.resultEventIDs.value(uuid(41)), madeID);
    EXPECT_FALSE(w.links.resultEventIDs.contains(uuid(42)));
    EXPECT_FALSE(w.links.resultEntryIDs.contains(uuid(42)));
    EXPECT_EQ(w.links.resultEventIDs.value(uuid(43)), uuid(20));

    // A second export makes the event again, under a new ID.
    const Written again = write(db);
    // The made event has no stored record to take an ID from, so two exports of the same database
    // differ here. Comparing whole exports works only for databases without such results.
    EXPECT_NE(eventsOf(again).at(0).toObject().value(QStringLiteral("id")).toString(), made.value(QStringLiteral("id")).toString());
}

TEST(HRNBackupMeets, EventObjectsFollowKindSessionAndOrder)
{
    // The events are stored in the reverse of the expected order. Numbers sort first, which puts
    // the diving event last, and letters break the tie between the two events numbered 1, so the
    // order is 22, 21, 20.
    MeetEvent diving = event(20, 2, Stroke::diving, 1);
    diving.letter = QString();
    diving.session = 0;
    MeetEvent relayB = event(21, 1, Stroke::im, 200, true);
    relayB.letter = QStringLiteral("B");
    relayB.session = 2;
    // Zero stands for no limit, so the relay is written without an entry limit, while the 3 of the
    // other event is written.
    relayB.maxEntriesPerTeam = 0;
    relayB.rounds = QStringLiteral("P");
    MeetEvent freeA = event(22, 1);
    freeA.letter = QStringLiteral("A");
    freeA.maxEntriesPerTeam = 3;
    freeA.lowAge = 0;
    freeA.highAge = 10;
    const Written w = write(base({diving, relayB, freeA}));
    const QJsonArray events = eventsOf(w);
    ASSERT_EQ(events.size(), 3);
    const QJsonObject a = events.at(0).toObject();
    const QJsonObject b = events.at(1).toObject();
    const QJsonObject d = events.at(2).toObject();
    EXPECT_EQ(a.value(QStringLiteral("id")).toString(), idText(uuid(22)));
    EXPECT_EQ(b.value(QStringLiteral("id")).toString(), idText(uuid(21)));
    EXPECT_EQ(d.value(QStringLiteral("id")).toString(), idText(uuid(20)));

    EXPECT_EQ(a.value(QStringLiteral("individualEntryLimit")).toInteger(), 3);
    EXPECT_EQ(a.value(QStringLiteral("ageGroup")).toString(), QStringLiteral("10 & Under"));
    EXPECT_EQ(a.value(QStringLiteral("stroke")).toString(), QStringLiteral("Freestyle"));
    EXPECT_EQ(a.value(QStringLiteral("eventType")).toString(), QStringLiteral("individual"));
    EXPECT_EQ(a.value(QStringLiteral("course")).toString(), QStringLiteral("Y"));
    // Events carry the place of the meet: the text comes from meet.location, as the event has none
    // of its own.
    EXPECT_EQ(a.value(QStringLiteral("facility")).toString(), QStringLiteral("Aquatic Center"));

    // The gender and the "relay" type don't tell the leg count, so it gets its own key, which the
    // individual diving event lacks.
    EXPECT_EQ(b.value(QStringLiteral("relayLegCount")).toInteger(), 4);
    EXPECT_FALSE(b.contains(QStringLiteral("relayEntryLimit")));
    EXPECT_EQ(b.value(QStringLiteral("sessionNumber")).toInteger(), 2);
    // An individual medley stroke on a relay event is written as a medley relay.
    EXPECT_EQ(b.value(QStringLiteral("stroke")).toString(), QStringLiteral("Medley Relay"));
    EXPECT_EQ(b.value(QStringLiteral("round")).toString(), QStringLiteral("Prelims"));
    EXPECT_EQ(b.value(QStringLiteral("eventType")).toString(), QStringLiteral("relay"));

    EXPECT_EQ(d.value(QStringLiteral("name")).toString(), QStringLiteral("Diving"));
    EXPECT_EQ(d.value(QStringLiteral("stroke")).toString(), QStringLiteral("Diving"));
    // The stored distance is 1, but for diving the key is written as null. An absent key would
    // read as undefined and fail this comparison, so the key has to be there.
    EXPECT_EQ(d.value(QStringLiteral("distance")), QJsonValue(QJsonValue::Null));
    // Session 0 means none is set, and the key is left out instead of written as 0.
    EXPECT_FALSE(d.contains(QStringLiteral("sessionNumber")));
    EXPECT_FALSE(d.contains(QStringLiteral("relayLegCount")));
}

TEST(HRNBackupMeets, RelayEntryLegsAreFourToEightWithStableIDs)
{
    const MeetEvent relay = event(20, 1, Stroke::free, 200, true);
    MeetEntry two = entry(30, relay, std::nullopt);
    two.relayLetter = QStringLiteral("b");
    // Two legs by ID and one by name give three known legs out of four. The export fills up the
    // last one, so the expected list below has a blank fourth leg with the event's gender.
    two.relayLegs = {ANN, BEN};
    // The second split is 0, which counts as no time and is written as empty text, not as "0.00".
    two.relayLegSplits = std::vector<double>{27.5, 0};
    setLegName(two, QStringLiteral("Cara Dunn"), 2);
    MeetEntry ten = entry(31, relay, std::nullopt);
    ten.relayLetter = QStringLiteral("C");
    // Ten legs are more than an entry may carry: eight are written. The preliminary legs next to
    // them are written as they stand, one leg without filling up.
    ten.relayLegs = RelayLegs(10, std::nullopt);
    ten.prelimRelayLegs = RelayLegs{ANN};
    const TeamDatabase db = base({relay}, {two, ten});
    const Written w = write(db);
    const QJsonObject first = entryOf(w, 0, 0);
    EXPECT_EQ(first.value(QStringLiteral("relayDesignation")).toString(), QStringLiteral("B"));
    const QJsonArray legs = first.value(QStringLiteral("relayLegs")).toArray();
    ASSERT_EQ(legs.size(), 4);
    struct Leg {
        QJsonValue athleteID;
        QString name;
        QString gender;
        QString split;
    };
    // ANN is exported and goes by ID with no name. BEN isn't, so the leg has his name and his own
    // gender, male, even in a female event. Legs known only by name, or not at all, take the
    // event's gender.
    const std::vector<Leg> expected{
        {QJsonValue(idText(ANN)), QString(), QStringLiteral("female"), QStringLiteral("27.50")},
        {QJsonValue(QJsonValue::Null), QStringLiteral("Ben Ray"), QStringLiteral("male"), QString()},
        {QJsonValue(QJsonValue::Null), QStringLiteral("Cara Dunn"), QStringLiteral("female"), QString()},
        {QJsonValue(QJsonValue::Null), QString(), QStringLiteral("female"), QString()},
    };
    for (qsizetype i = 0; i < legs.size(); ++i) {
        SCOPED_TRACE(i);
        const QJsonObject leg = legs.at(i).toObject();
        EXPECT_EQ(leg.value(QStringLiteral("athleteID")), expected[size_t(i)].athleteID);
        EXPECT_EQ(leg.value(QStringLiteral("manualAthleteName")).toString(), expected[size_t(i)].name);
        EXPECT_EQ(leg.value(QStringLiteral("gender")).toString(), expected[size_t(i)].gender);
        EXPECT_EQ(leg.value(QStringLiteral("split")).toString(), expected[size_t(i)].split);
        // The leg ID is derived from the entry, the round and the position, so it stays the same
        // across exports as long as those do. Changing any part of this list, or its order, gives
        // the leg another ID.
        EXPECT_EQ(leg.value(QStringLiteral("id")).toString(),
                  idText(stableSyncUUID({QStringLiteral("relay-leg"), idText(uuid(30)), QStringLiteral("final"),
                                         QString::number(i)})));
    }
    EXPECT_FALSE(first.contains(QStringLiteral("prelimRelayLegs")));
    const QJsonObject second = entryOf(w, 0, 1);
    EXPECT_EQ(second.value(QStringLiteral("relayLegs")).toArray().size(), 8);
    EXPECT_EQ(second.value(QStringLiteral("prelimRelayLegs")).toArray().size(), 1);
    EXPECT_EQ(write(db).meets, w.meets); // the same IDs on every export
}

TEST(HRNBackupMeets, EntryAthleteSeedAndScratch)
{
    MeetEvent free100 = event(20, 1);
    MeetEntry other = entry(30, free100, BEN);
    MeetEntry seeded = entry(31, free100, ANN);
    // 65.456 seconds is rounded to hundredths and written with minutes: 1:05.46.
    seeded.customTime = 65.456;
    seeded.heat = 2;
    // Heat and lane numbers count from 1, so a zero means unassigned and its key is left out.
    // Final and preliminary values are judged separately: lane 0 disappears while prelimLane 4
    // stays.
    seeded.lane = 0;
    seeded.prelimHeat = 0;
    seeded.prelimLane = 4;
    seeded.diveList = QStringList();
    MeetEntry scratched = entry(32, free100, std::nullopt);
    scratched.manualAthleteName = QStringLiteral("Guest Swimmer");
    scratched.isScratched = true;
    scratched.teamID.reset();
    const MeetEvent back50 = event(21, 2, Stroke::back, 50);
    // Marked as scratched although a result exists for the same swimmer and event. The swum time
    // wins: 31.00 is written and the time code stays empty, unlike the scratch without a result,
    // which gets code S.
    MeetEntry scratchedWithTime = entry(33, back50, ANN);
    scratchedWithTime.isScratched = true;
    const TeamDatabase db = base({free100, back50}, {other, seeded, scratched, scratchedWithTime},
                                 {result(40, back50, ANN, 31.0)});
    const Written w = write(db);

    const QJsonObject o = entryOf(w, 0, 0);
    EXPECT_EQ(o.value(QStringLiteral("athleteID")), QJsonValue(QJsonValue::Null));
    // A swimmer outside the backup travels as "Last, First", so that the
    // import gets the name back in its parts.
    EXPECT_EQ(o.value(QStringLiteral("manualAthleteName")).toString(), QStringLiteral("Ray, Ben"));
    // The gender comes from the athlete, not from the event, which is female.
    EXPECT_EQ(o.value(QStringLiteral("gender")).toString(), QStringLiteral("male"));
    EXPECT_EQ(o.value(QStringLiteral("seedTime")).toString(), QString());
    // The team ID is kept although the swimmer isn't in the backup, because the entry's team is.
    EXPECT_EQ(o.value(QStringLiteral("teamID")).toString(), idText(TEAM));

    const QJsonObject s = entryOf(w, 0, 1);
    EXPECT_EQ(s.value(QStringLiteral("athleteID")).toString(), idText(ANN));
    EXPECT_EQ(s.value(QStringLiteral("manualAthleteName")).toString(), QString());
    EXPECT_EQ(s.value(QStringLiteral("seedTime")).toString(), QStringLiteral("1:05.46"));
    EXPECT_EQ(s.value(QStringLiteral("heat")).toInteger(), 2);
    EXPECT_FALSE(s.contains(QStringLiteral("lane")));
    EXPECT_FALSE(s.contains(QStringLiteral("prelimHeat")));
    EXPECT_EQ(s.value(QStringLiteral("prelimLane")).toInteger(), 4);
    EXPECT_FALSE(s.contains(QStringLiteral("diveList")));
    EXPECT_FALSE(s.contains(QStringLiteral("relayDesignation")));

    const QJsonObject x = entryOf(w, 0, 2);
    // The team was reset above, and the key is written as null, not left out.
    EXPECT_EQ(x.value(QStringLiteral("teamID")), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(x.value(QStringLiteral("manualAthleteName")).toString(), QStringLiteral("Guest Swimmer"));
    EXPECT_EQ(x.value(QStringLiteral("finalTime")).toString(), QString());
    EXPECT_EQ(x.value(QStringLiteral("timeCode")).toString(), QStringLiteral("S"));
    EXPECT_EQ(x.value(QStringLiteral("resultType")).toString(), QStringLiteral("F"));

    const QJsonObject kept = entryOf(w, 1, 0);
    EXPECT_EQ(kept.value(QStringLiteral("finalTime")).toString(), QStringLiteral("31.00"));
    EXPECT_EQ(kept.value(QStringLiteral("timeCode")).toString(), QString());
}

TEST(HRNBackupMeets, SeedTimeInAnotherCourseIsConverted)
{
    TeamDatabase db = base({event(20, 1)});
    // Meets are changed on a copy and put back. The entry below refers to the changed meet, and
    // Built copies the database, so both changes must be in place before the context is made.
    Meet meet = db.meets.at(0);
    meet.courseMode.raw = QStringLiteral("L");
    db.meets = {meet};
    MeetEntry yards = entry(30, meet.events[0], ANN);
    yards.customTime = 60.0;
    yards.customCourse = Course::scy;
    db.entries.append(yards);
    Built built(db, {TEAM});
    // The expected time comes from the same conversion function, so this checks the direction
    // (yards to the meet's long course), the arguments and the rounding, not the conversion
    // factors.
    const double expected = roundedToHundredths(convertSwimTime(60.0, Course::scy, Course::lcm, Stroke::free, 100,
                                                                false, Gender::female, db.preferences)
                                                    .time);
    // If the conversion left 60.0 unchanged, the checks below would pass without any conversion
    // taking place.
    ASSERT_NE(expected, 60.0);
    OutEvent out{meet.events[0], {}, {}, false};
    EXPECT_EQ(exportSeedTime(yards, meet.events[0], meet, built.context), expected);
    EXPECT_EQ(entryItem(yards, out, meet, built.context).value(QStringLiteral("seedTime")).toString(),
              formatSwimTime(expected));
}

TEST(HRNBackupMeets, ResultsUnderFinalAndPrelimKeys)
{
    const MeetEvent free100 = event(20, 1);
    struct Case {
        const char* name;
        std::vector<Round> rounds;
        QString resultType; // "" for none
        QString finalTime;
        bool prelimKeys;
    };
    // A lone preliminary result goes under the final keys with type P; the preliminary keys are
    // used only when a final exists as well. A time trial counts as a final. A lone semifinal is
    // not written, and the entry then has no result type at all.
    const std::vector<Case> cases{
        {"final only", {Round::final}, QStringLiteral("F"), QStringLiteral("1:00.00"), false},
        {"prelim only", {Round::prelim}, QStringLiteral("P"), QStringLiteral("1:00.00"), false},
        {"final and prelim", {Round::prelim, Round::final}, QStringLiteral("F"), QStringLiteral("1:01.00"), true},
        {"time trial", {Round::timeTrial}, QStringLiteral("F"), QStringLiteral("1:00.00"), false},
        {"semifinal only", {Round::semi}, QString(), QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SwimResult> results;
        for (size_t i = 0; i < c.rounds.size(); ++i) {
            // Times go up by a second for each round in the list: for {prelim, final} the
            // preliminary time is 60.0 and the final 61.0, hence the expected 1:01.00 under
            // finalTime.
            SwimResult r = result(40 + int(i), free100, ANN, 60.0 + double(i), c.rounds[i]);
            r.heat = 3;
            r.place = 0;
            r.points = 0;
            r.splits = {29.5, 60.0};
            r.seedTime = 62.0;
            results.push_back(r);
        }
        const Written w = write(base({free100}, {entry(30, free100, ANN)}, results));
        const QJsonObject o = entryOf(w, 0, 0);
        EXPECT_EQ(o.value(QStringLiteral("resultType")).toString(), c.resultType);
        // A missing key and an empty text both read as an empty string above; this check tells
        // them apart.
        EXPECT_EQ(o.contains(QStringLiteral("resultType")), !c.resultType.isEmpty());
        EXPECT_EQ(o.value(QStringLiteral("finalTime")).toString(), c.finalTime);
        EXPECT_EQ(o.contains(QStringLiteral("prelimTime")), c.prelimKeys);
        if (c.resultType.isEmpty())
            continue;
        EXPECT_EQ(o.value(QStringLiteral("heat")).toInteger(), 3);
        // Zeros are treated differently by key: place 0 is left out, points 0 are written for a
        // final, and zero points of a preliminary are left out.
        EXPECT_FALSE(o.contains(QStringLiteral("overallPlace")));
        EXPECT_EQ(o.value(QStringLiteral("pointsScored")), QJsonValue(0));
        EXPECT_FALSE(o.contains(QStringLiteral("prelimPointsScored")));
        EXPECT_EQ(o.value(QStringLiteral("splits")).toArray(), (QJsonArray{29.5, 60.0}));
        // The entry has no seed time of its own, so the one stored with the result, 62.0, is used.
        EXPECT_EQ(o.value(QStringLiteral("seedTime")).toString(), QStringLiteral("1:02.00"));
        EXPECT_FALSE(o.contains(QStringLiteral("reactionTime")));
        EXPECT_FALSE(o.contains(QStringLiteral("strokeRates")));
        // Every result swum for the entry is linked to it, the preliminary as well as the final.
        for (const SwimResult& r : results)
            EXPECT_EQ(w.links.resultEntryIDs.value(r.id), uuid(30));
    }
}

TEST(HRNBackupMeets, StatusLettersDivingTotalsAndPoints)
{
    // The letters are what a reader of the backup sees, and they don't follow the status names: a
    // disqualification is Q and a no-show R. A plain result has an empty code. The same letter is
    // expected under the final and the preliminary key.
    const std::vector<std::pair<ResultStatus, QString>> letters{
        {ResultStatus::ok, QString()},          {ResultStatus::dq, QStringLiteral("Q")},
        {ResultStatus::ns, QStringLiteral("R")}, {ResultStatus::scratch, QStringLiteral("S")},
        {ResultStatus::dnf, QStringLiteral("D")}, {ResultStatus::dfs, QStringLiteral("X")},
    };
    const MeetEvent free100 = event(20, 1);
    for (const auto& [status, letter] : letters) {
        SCOPED_TRACE(letter.toStdString());
        SwimResult r = result(40, free100, ANN, 60.0);
        r.status = status;
        QJsonObject o;
        applyResultFields(r, false, o);
        EXPECT_EQ(o.value(QStringLiteral("timeCode")).toString(), letter);
        QJsonObject p;
        applyResultFields(r, true, p);
        EXPECT_EQ(p.value(QStringLiteral("prelimTimeCode")).toString(), letter);
    }
    // Diving has no time, so the points total takes its place in the time text, with two decimals:
    // 245.5 becomes 245.50. A total of 0 means no score yet and gives an empty text.
    SwimResult dive = result(41, event(21, 2, Stroke::diving, 1), ANN, 0);
    dive.divePointsTotal = 245.5;
    EXPECT_EQ(resultTimeText(dive), QStringLiteral("245.50"));
    dive.divePointsTotal = 0;
    EXPECT_EQ(resultTimeText(dive), QString());

    SwimResult scored = result(42, free100, ANN, 60.0);
    scored.points = 7;
    scored.reactionTime = 0.61;
    scored.strokeRates = {40.0};
    scored.place = 2;
    scored.placeInHeat = 1;
    QJsonObject f;
    applyResultFields(scored, false, f);
    EXPECT_EQ(f.value(QStringLiteral("pointsScored")).toDouble(), 7);
    EXPECT_EQ(f.value(QStringLiteral("reactionTime")).toDouble(), 0.61);
    EXPECT_EQ(f.value(QStringLiteral("overallPlace")).toInteger(), 2);
    EXPECT_EQ(f.value(QStringLiteral("placeInHeat")).toInteger(), 1);
    // The same result written as a preliminary keeps its points under a key of its own, but loses
    // reaction time and stroke rates, which are written for the final only.
    QJsonObject p;
    applyResultFields(scored, true, p);
    EXPECT_EQ(p.value(QStringLiteral("prelimPointsScored")).toDouble(), 7);
    EXPECT_FALSE(p.contains(QStringLiteral("reactionTime")));
    EXPECT_FALSE(p.contains(QStringLiteral("strokeRates")));
}

TEST(HRNBackupMeets, UnclaimedResultsGroupIntoResultOnlyEntries)
{
    const MeetEvent free100 = event(20, 1);
    const MeetEvent relay = event(21, 2, Stroke::free, 200, true);
    // No entry is stored, so the results have to make entries themselves. The two rounds of ANN
    // share one entry, which gets the final as finalTime and the preliminary as prelimTime.
    SwimResult a1 = result(40, free100, ANN, 61.0, Round::prelim);
    SwimResult a2 = result(41, free100, ANN, 60.0);
    SwimResult guest = result(42, free100, std::nullopt, 65.0);
    // An individual result without an athlete keeps the swimmer's name in the first relay leg
    // name, and from there it reaches manualAthleteName.
    guest.relayLegNames = {QStringLiteral("Guest Swimmer")};
    SwimResult r = result(43, relay, std::nullopt, 100.0);
    r.relayLetter = QStringLiteral("a");
    // Five legs are cut to four here, whereas a stored entry may carry up to eight. The names list
    // is matched by position and may be shorter: its third name fills the third leg, which has no
    // ID.
    r.relayLegs = {ANN, BEN, std::nullopt, std::nullopt, ANN};
    r.relayLegNames = {QString(), QString(), QStringLiteral("Cara Dunn")};
    const TeamDatabase db = base({free100, relay}, {}, {a1, a2, guest, r});
    const Written w = write(db);

    const QJsonObject ann = entryOf(w, 0, 0);
    // The ID is derived from the meet, the event and the swimmer, with "A|" before the athlete's
    // ID. Every round of the same swimmer in the event gives the same text, which is why results
    // 40 and 41 point to one entry.
    const QUuid annID = stableSyncUUID({QStringLiteral("result-entry"), idText(MEET), idText(uuid(20)),
                                        QStringLiteral("A|") + idText(ANN)});
    EXPECT_EQ(ann.value(QStringLiteral("id")).toString(), idText(annID));
    EXPECT_EQ(ann.value(QStringLiteral("athleteID")).toString(), idText(ANN));
    EXPECT_EQ(ann.value(QStringLiteral("finalTime")).toString(), QStringLiteral("1:00.00"));
    EXPECT_EQ(ann.value(QStringLiteral("prelimTime")).toString(), QStringLiteral("1:01.00"));
    EXPECT_EQ(w.links.resultEntryIDs.value(uuid(40)), annID);
    EXPECT_EQ(w.links.resultEntryIDs.value(uuid(41)), annID);

    const QJsonObject g = entryOf(w, 0, 1);
    EXPECT_EQ(g.value(QStringLiteral("athleteID")), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(g.value(QStringLiteral("manualAthleteName")).toString(), QStringLiteral("Guest Swimmer"));

    const QJsonObject rel = entryOf(w, 1, 0);
    EXPECT_EQ(rel.value(QStringLiteral("athleteID")), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(rel.value(QStringLiteral("manualAthleteName")).toString(), QString());
    EXPECT_EQ(rel.value(QStringLiteral("relayDesignation")).toString(), QStringLiteral("A"));
    const QJsonArray legs = rel.value(QStringLiteral("relayLegs")).toArray();
    ASSERT_EQ(legs.size(), 4);
    // In a leg the name is written first name first, "Ben Ray", while an entry for the same
    // athlete would carry "Ray, Ben".
    EXPECT_EQ(legs.at(1).toObject().value(QStringLiteral("manualAthleteName")).toString(), QStringLiteral("Ben Ray"));
    EXPECT_EQ(legs.at(2).toObject().value(QStringLiteral("manualAthleteName")).toString(), QStringLiteral("Cara Dunn"));
    // Relays have no single swimmer, so the key takes the team and the letter instead, after "R|".
    // The letter goes in as a capital, although the result was stored with a small "a".
    EXPECT_EQ(rel.value(QStringLiteral("id")).toString(),
              idText(stableSyncUUID({QStringLiteral("result-entry"), idText(MEET), idText(uuid(21)),
                                     QStringLiteral("R|") + idText(TEAM) + QStringLiteral("|A")})));
    // Unlike an event made for orphan results, a result-only entry has a derived ID, so the whole
    // export repeats exactly.
    EXPECT_EQ(write(db).meets, w.meets);
}

TEST(HRNBackupMeets, EntriesClaimTheirResultsFirstComeFirst)
{
    const MeetEvent relay = event(21, 2, Stroke::free, 200, true);
    // Has the letter but no legs, so what the results bring along can be told apart from what the
    // entry itself holds.
    MeetEntry relayA = entry(30, relay, std::nullopt);
    relayA.relayLetter = QStringLiteral("A");
    SwimResult fin = result(43, relay, std::nullopt, 100.0);
    fin.relayLetter = QStringLiteral("A");
    fin.relayLegs = {ANN};
    // The entry isn't marked as exhibition; the mark on its final result is enough for the written
    // entry to carry it.
    fin.isExhibition = true;
    SwimResult pre = result(44, relay, std::nullopt, 101.0, Round::prelim);
    pre.relayLetter = QStringLiteral("A");
    pre.relayLegs = {BEN, ANN, ANN, ANN, ANN};
    SwimResult otherLetter = result(45, relay, std::nullopt, 102.0);
    otherLetter.relayLetter = QStringLiteral("a"); // letters compare exactly
    const Written w = write(base({relay}, {relayA}, {fin, pre, otherLetter}));
    const QJsonObject o = entryOf(w, 0, 0);
    EXPECT_EQ(o.value(QStringLiteral("id")).toString(), idText(uuid(30)));
    EXPECT_TRUE(o.value(QStringLiteral("isExhibition")).toBool());
    EXPECT_EQ(o.value(QStringLiteral("resultType")).toString(), QStringLiteral("F"));
    // An entry always has its own legs (four at least): the results' legs
    // are not written over them.
    EXPECT_EQ(o.value(QStringLiteral("relayLegs")).toArray().size(), 4);
    EXPECT_FALSE(o.contains(QStringLiteral("prelimRelayLegs")));
    {
        SCOPED_TRACE("the same results without an entry");
        // With no entry to claim them, the results' own legs are written: one for the final
        // without filling up, and the preliminary's five cut to four.
        const Written alone = write(base({relay}, {}, {fin, pre}));
        const QJsonObject r = entryOf(alone, 0, 0);
        EXPECT_EQ(r.value(QStringLiteral("relayLegs")).toArray().size(), 1);
        const QJsonArray prelimLegs = r.value(QStringLiteral("prelimRelayLegs")).toArray();
        ASSERT_EQ(prelimLegs.size(), 4);
        EXPECT_EQ(prelimLegs.at(0).toObject().value(QStringLiteral("manualAthleteName")).toString(), QStringLiteral("Ben Ray"));
    }
    // The result with the small "a" wasn't claimed by the entry, so it stands behind it as an
    // entry of its own. Its 102.0 seconds read 1:42.00.
    EXPECT_EQ(entryOf(w, 0, 1).value(QStringLiteral("finalTime")).toString(), QStringLiteral("1:42.00"));
}

TEST(HRNBackupMeets, MeetObjectSettingsAndLimits)
{
    struct Case {
        ScoringFormat format;
        bool written;
    };
    // The NCAA and NFHS formats are written under their raw value. For the USA Swimming formats
    // and a custom one the key is left out altogether, so a new format needs a row here with the
    // choice it falls under.
    const std::vector<Case> cases{
        {ScoringFormat::ncaaChampionship16, true}, {ScoringFormat::ncaaChampionship20, true},
        {ScoringFormat::ncaaChampionship24, true}, {ScoringFormat::ncaaChampionship30, true},
        {ScoringFormat::ncaaDual, true},           {ScoringFormat::nfhsChampionship16, true},
        {ScoringFormat::nfhsDual, true},           {ScoringFormat::usaSwimming16, false},
        {ScoringFormat::usaSwimming8, false},      {ScoringFormat::custom, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.format).toStdString());
        TeamDatabase db = base({});
        Meet meet = db.meets.at(0);
        MeetScoringSettings scoring;
        scoring.format = c.format;
        meet.scoring = scoring;
        db.meets = {meet};
        const QJsonObject m = write(db).meets.at(0).toObject();
        EXPECT_EQ(m.contains(QStringLiteral("scoringFormat")), c.written);
        if (c.written) {
            EXPECT_EQ(m.value(QStringLiteral("scoringFormat")).toString(), rawValue(c.format));
        }
    }

    TeamDatabase db = base({});
    Meet meet = db.meets.at(0);
    // The combined limit becomes maxEventsPerAthlete. A limit of 0 means there is none, so the
    // individual key is left out, while the relay limit of 3 is written.
    meet.eligibility.maxCombinedEntries = 5;
    meet.eligibility.maxIndividualEntries = 0;
    meet.eligibility.maxRelayEntries = 3;
    meet.ageUpDate = utc(2024, 12, 31);
    meet.laneConfig = LaneConfig();
    meet.remarks = QStringLiteral("Bring caps");
    TimeStandardSet set;
    set.id = uuid(300);
    Designator a;
    a.code = QStringLiteral("A");
    Designator b;
    b.code = QStringLiteral("B");
    set.designators = {a, b};
    StandardRow row;
    row.setFaster(60.0, Course::scy, 0);
    set.rows = {row};
    db.standards = {set};
    // The rule refers to a standard by the ID of its set followed by "#1". The set must be in the
    // database before the export, as the reference is resolved against it.
    BonusEntryRule rule;
    rule.isOn = true;
    rule.cutStandardID = idText(uuid(300)) + QStringLiteral("#1");
    meet.bonusRule = rule;
    db.meets = {meet};
    const QJsonObject m = write(db).meets.at(0).toObject();
    EXPECT_EQ(m.value(QStringLiteral("maxEventsPerAthlete")).toInteger(), 5);
    EXPECT_FALSE(m.contains(QStringLiteral("maxIndividualPerAthlete")));
    EXPECT_EQ(m.value(QStringLiteral("maxRelayPerAthlete")).toInteger(), 3);
    // Two date forms appear in one object: start and end as month/day/year, the age-up date as
    // year-month-day. importedDate is taken from createdAt and carries the time in UTC as well.
    EXPECT_EQ(m.value(QStringLiteral("startDate")).toString(), QStringLiteral("03/01/2025"));
    EXPECT_EQ(m.value(QStringLiteral("endDate")).toString(), QStringLiteral("03/02/2025"));
    EXPECT_EQ(m.value(QStringLiteral("ageUpDate")).toString(), QStringLiteral("2024-12-31"));
    EXPECT_EQ(m.value(QStringLiteral("entryDeadline")).toString(), QString());
    EXPECT_EQ(m.value(QStringLiteral("importedDate")).toString(), QStringLiteral("2025-02-01T12:00:00Z"));
    EXPECT_EQ(m.value(QStringLiteral("notes")).toString(), QStringLiteral("Bring caps"));
    EXPECT_EQ(m.value(QStringLiteral("laneConfig")), meet.laneConfig->toJson());
    EXPECT_FALSE(m.contains(QStringLiteral("ageSettings")));
    EXPECT_FALSE(m.contains(QStringLiteral("ambrelSetup")));
    // Resolves the rule the way the export does, with an empty map as in write(). The inequality
    // makes sure that resolving changes the reference, since otherwise the last check would also
    // pass for a rule written as stored.
    const BonusEntryRule resolved = resolveStandardReference(rule, meet, db, SyncIDMap());
    EXPECT_NE(resolved.cutStandardID, rule.cutStandardID);
    EXPECT_EQ(m.value(QStringLiteral("bonusRule")), resolved.toJson());
}

} // namespace hrn_backup_meets_test
} // namespace qvl
