#include "sync/mappings/swims_sync_mapping.h"

#include "sync/adapter/mac_sync_mapping.h"
#include "sync/mappings/mapped_adapters.h"
#include "sync/mappings/meet_fold.h"
#include "sync/mappings/meets_sync_mapping.h"

#include "support/sync_loopback.h"

#include "common/manual_scheduler.h"
#include "common/qstring_printer.h"
#include "common/test_support.h"
#include "platform/task_runner.h"

#include <functional>

#include <QFile>

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace qvl {
namespace swims_sync_mapping_test {

QUuid id(const char* tail)
{
    return QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000") + QString::fromLatin1(tail));
}

const QDateTime today = QDateTime(QDate(2025, 3, 14), QTime(15, 0), Qt::LocalTime);

SwimsSyncMapping mapping()
{
    SwimsSyncMapping m;
    m.clock = fixedSyncClock(today);
    return m;
}

WireJSON json(const QByteArray& text)
{
    return WireJSON::read(text);
}

MeetEvent event(EventKind kind, qint64 number, Stroke stroke, qint64 distance, Gender gender)
{
    MeetEvent e;
    e.kind = kind;
    e.number = number;
    e.stroke = stroke;
    e.distance = distance;
    e.gender = gender;
    e.highAge = 109;
    return e;
}

SwimResult swim(const QUuid& swimID, const QUuid& meetID, std::optional<QUuid> eventID, double time)
{
    SwimResult s;
    s.id = swimID;
    s.meetID = meetID;
    s.eventID = eventID;
    s.athleteID = id("A1");
    s.stroke = Stroke::free;
    s.distance = 100;
    s.highAge = 109;
    s.gender = Gender::female;
    s.time = time;
    s.swimDate = QDateTime(QDate(2024, 3, 5), QTime(14, 0), Qt::UTC);
    return s;
}

QString golden(const QString& name)
{
    QFile f(test::fixturePath(QStringLiteral("sync/swims/") + name + QStringLiteral(".json")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().trimmed()) : QString();
}

// A synced meet with an entry-only event and a result event, and a holder
// meet of imported best times that the phone did not make.
struct Club {
    TeamDatabase db;
    SyncIDMap ids;
    QUuid meetID = id("11");
    QUuid holderID = id("12");
    MeetEvent entry100 = event(EventKind::entry, 1, Stroke::free, 100, Gender::female);
    MeetEvent result50 = event(EventKind::result, 2, Stroke::back, 50, Gender::female);

    Club()
    {
        entry100.id = id("E1");
        result50.id = id("E2");
        Meet meet;
        meet.id = meetID;
        meet.name = QStringLiteral("Winter Champs");
        meet.events = {entry100, result50};
        Meet holder;
        holder.id = holderID;
        holder.name = QStringLiteral("Imported Best Times");
        db.meets.append(meet);
        db.meets.append(holder);
        Team team;
        team.id = id("C1");
        team.name = QStringLiteral("Sharks");
        db.teams = {team};
        Athlete athlete;
        athlete.id = id("A1");
        athlete.firstName = QStringLiteral("Ann");
        athlete.lastName = QStringLiteral("Lee");
        db.athletes.append(athlete);
        ids.meets.link(id("B1"), meetID);
    }
    std::vector<MeetFoldSlot> slots() const { return MeetFold::buildSlots(std::as_const(db.meets).at(0), ids); }
    const Meet& meet(qsizetype i) const { return std::as_const(db.meets).at(i); }
};

WireJSON payloadOf(const Club& club, const QString& key, const WireJSON* base = nullptr)
{
    SyncContext context(club.db, club.ids, {}, std::nullopt);
    const auto item = mapping().item(key, context);
    return item ? mapping().encode(*item, key, base, false, context) : WireJSON();
}

TEST(SwimsSyncMappingTest, DerivedIdentifiersMatchThePhones)
{
    SwimSyncItem item;
    item.swim = swim(id("01"), id("11"), std::nullopt, 55.23);
    item.swim.swimDate = QDateTime::fromSecsSinceEpoch(19800LL * 86400 + 3600, Qt::UTC);
    item.remoteMeetID = id("B1");
    EXPECT_EQ(SwimsSyncMapping::swimSignature(item.swim), uuidText(id("A1")) + QStringLiteral("|A|100|false|Y|F|19800|5523|"));
    EXPECT_EQ(uuidText(SwimsSyncMapping::derivedSwimID(item)), QStringLiteral("024EB4D3-6738-5461-A256-B9EA3AF8789F"));
    EXPECT_EQ(uuidText(stableSyncUUID({"result-entry", uuidText(id("B1")), uuidText(id("E1")), "A|" + uuidText(id("A1"))})),
              QStringLiteral("3AAD8A02-3CBE-54FE-A15E-2E14E7615C22"));

    // Without a remote meet the meet name counts, lower-cased with the full
    // mapping ("İ" lower-cases to two characters).
    SwimSyncItem named = item;
    named.remoteMeetID.reset();
    named.meetName = QStringLiteral("\u0130STANBUL Open");
    SwimSyncItem lower = named;
    lower.meetName = QStringLiteral("i\u0307stanbul open");
    EXPECT_EQ(SwimsSyncMapping::derivedSwimID(named), SwimsSyncMapping::derivedSwimID(lower));

    struct Case {
        const char* title;
        std::function<void(SwimResult&)> change;
        QString signature;
    };
    const QString a1 = uuidText(id("A1"));
    const std::vector<Case> cases = {
        {"55.234 rounds to the same hundredth", [](SwimResult& s) { s.time = 55.234; }, a1 + "|A|100|false|Y|F|19800|5523|"},
        {"55.235 rounds half away from zero", [](SwimResult& s) { s.time = 55.235; }, a1 + "|A|100|false|Y|F|19800|5524|"},
        {"a day before 1970 is truncated toward zero",
         [](SwimResult& s) { s.swimDate = QDateTime::fromSecsSinceEpoch(-86400 - 3600, Qt::UTC); },
         a1 + "|A|100|false|Y|F|-1|5523|"},
        {"no date is day -1, a relay is its team and letter", [](SwimResult& s) {
             s.swimDate.reset();
             s.athleteID.reset();
             s.teamID = id("C1");
             s.relayLetter = QStringLiteral("B");
             s.isRelay = true;
             s.status = ResultStatus::dq;
         }, uuidText(id("C1")) + "B|A|100|true|Y|F|-1|5523|DQ"},
        {"diving counts its points", [](SwimResult& s) {
             s.stroke = Stroke::diving;
             s.divePointsTotal = 312.455;
         }, a1 + "|F|100|false|Y|F|19800|31246|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        SwimResult s = item.swim;
        s.time = 55.231;
        c.change(s);
        EXPECT_EQ(SwimsSyncMapping::swimSignature(s), c.signature);
    }
}

TEST(SwimsSyncMappingTest, PayloadsOfSwimsInSyncedAndHolderMeets)
{
    Club club;
    club.db.results.append(swim(id("01"), club.holderID, std::nullopt, 55.23));
    SwimResult relay = swim(id("02"), club.meetID, club.result50.id, 118.42);
    relay.athleteID.reset();
    relay.teamID = id("C1");
    relay.isRelay = true;
    relay.relayLetter = QStringLiteral("A");
    relay.relayLegs = {std::nullopt, id("A1")};
    relay.relayLegNames = {QStringLiteral("Guest"), QString()};
    relay.stroke = Stroke::back;
    relay.distance = 200;
    club.db.results.append(relay);
    club.ids.athletes.link(id("A9"), id("A1"));
    club.ids.teams.link(id("C9"), id("C1"));
    club.ids.swims.link(id("F2"), id("02"));
    const SwimsSyncMapping m = mapping();
    SyncContext context(club.db, club.ids, {}, std::nullopt);
    EXPECT_EQ(m.localKeys(context), (QStringList{uuidText(id("01")), uuidText(id("F2"))}));
    EXPECT_FALSE(m.item(uuidText(id("02")), context)) << "a linked swim answers only to its phone ID";

    // The holder meet's swim: no meet keys, the meet name of the last
    // payload, and it needs that payload.
    const auto holderSwim = m.item(uuidText(id("01")), context);
    ASSERT_TRUE(holderSwim);
    EXPECT_TRUE(m.needsBasePayload(*holderSwim));
    const WireJSON base = json(R"({"meetID":"00000000-0000-0000-0000-0000000000B7","eventID":null,"meetName":"Spring Open"})");
    EXPECT_EQ(QString::fromUtf8(payloadOf(club, uuidText(id("01")), &base).write()), golden(QStringLiteral("holder_meet/swim")));
    const WireJSON nullName = json(R"({"meetName":null})");
    EXPECT_TRUE(payloadOf(club, uuidText(id("01")), &nullName).valueForKey(u"meetName")->isNull());
    EXPECT_EQ(payloadOf(club, uuidText(id("01"))).stringForKey(u"meetName"), QString());

    // The relay in the synced meet: its phone meet and event, remote team
    // and legs, and the phone entry derived for a swim without an entry.
    const auto relayItem = m.item(uuidText(id("F2")), context);
    ASSERT_TRUE(relayItem);
    EXPECT_FALSE(m.needsBasePayload(*relayItem));
    EXPECT_EQ(QString::fromUtf8(payloadOf(club, uuidText(id("F2"))).write()), golden(QStringLiteral("synced_meet/relay")));

    // Read back into the item: the same swim.
    const auto back = m.decodeItem(payloadOf(club, uuidText(id("F2"))), uuidText(id("F2")), relayItem, context);
    ASSERT_TRUE(back);
    SwimSyncItem expected = *relayItem;
    expected.swim.id = id("F2");
    EXPECT_EQ(*back, expected);

    // The same meet name with the meet's ID among the phone's meets is a
    // synced meet.
    club.ids.cloudMeets.insert(uuidText(club.holderID));
    SyncContext cloud(club.db, club.ids, {}, std::nullopt);
    EXPECT_EQ(m.item(uuidText(id("01")), cloud)->meetName, QStringLiteral("Imported Best Times"));
}

// The bytes a diff writes without the payload's tree are the tree's
// comparison bytes and its written form, or none where only the tree can
// give them.
TEST(SwimsSyncMappingTest, ComparisonBytesAreThoseOfThePayloadsTree)
{
    Club club;
    club.ids.athletes.link(id("A9"), id("A1"));
    club.ids.teams.link(id("C9"), id("C1"));
    MeetEntry entry;
    entry.id = id("N1");
    entry.meetID = club.meetID;
    entry.eventID = club.entry100.id;
    entry.athleteID = id("A1");
    club.db.entries.append(entry);
    const std::pair<const char*, std::function<void(SwimResult&)>> changes[] = {
        {"as made", [](SwimResult&) {}},
        {"in the holder meet", [&](SwimResult& s) { s.meetID = club.holderID; s.eventID.reset(); }},
        {"a relay with an unknown leg and awkward names",
         [](SwimResult& s) {
             s.isRelay = true;
             s.relayLetter = QStringLiteral("\u00c5");
             s.relayLegs = {std::nullopt, id("A1"), std::nullopt};
             s.relayLegNames = {QStringLiteral("Guest \"B\" / back\\slash"), QString(),
                                QString::fromUtf16(u"\U0001F3CA\t\u0001")};
             s.relayLegSplits = std::vector<double>{30.5, -0.0, 1e300};
         }},
        {"every optional member",
         [](SwimResult& s) {
             s.isBonus = false;
             s.placeInHeat = 3;
             s.seedTime = 61.07;
             s.teamID = id("C1");
             s.athleteID.reset();
         }},
        {"lists and texts",
         [](SwimResult& s) {
             s.splits = {15.1, 31.25, 47.0, 9e15, 8999999999999999.0};
             s.reactionTimes = {0.61};
             s.strokeRates = {};
             s.dqCode = QStringLiteral("\u00e9\n");
             s.judgesDecision = QString(QChar(0xD800));
         }},
        {"no date", [](SwimResult& s) { s.swimDate.reset(); }},
        {"an invalid date", [](SwimResult& s) { s.swimDate = QDateTime(); }},
        {"large and negative numbers",
         [](SwimResult& s) {
             s.time = 0.1;
             s.points = -2.5;
             s.place = 123456789;
             s.lane = -1;
         }},
    };
    const SwimsSyncMapping m = mapping();
    const QString key = uuidText(id("01"));
    for (const auto& [name, change] : changes) {
        Club here = club;
        SwimResult s = swim(id("01"), here.meetID, here.entry100.id, 58.12);
        change(s);
        here.db.results.append(s);
        SyncContext context(here.db, here.ids, {}, std::nullopt);
        const auto item = m.item(key, context);
        ASSERT_TRUE(item) << name;
        const WireJSON payload = m.encode(*item, key, nullptr, false, context);
        const auto tree = canonicalBytes(m, payload);
        ASSERT_TRUE(tree) << name;
        EXPECT_EQ(m.comparisonBytes(*item, key, context), tree) << name;
        // Also the bytes sent for a swim never synced.
        EXPECT_EQ(tree, payload.write()) << name;
    }

    // In one of two events of its phone event: the bytes name it too.
    {
        Club here = club;
        MeetEvent again = here.entry100;
        again.id = id("D2");
        again.kind = EventKind::result;
        here.db.meets[0].events.push_back(again);
        here.db.results.append(swim(id("01"), here.meetID, again.id, 58.12));
        SyncContext context(here.db, here.ids, {}, std::nullopt);
        const auto item = m.item(key, context);
        ASSERT_TRUE(item);
        const WireJSON payload = m.encode(*item, key, nullptr, false, context);
        ASSERT_TRUE(payload.valueForKey(u"eventAsStored"));
        EXPECT_EQ(m.comparisonBytes(*item, key, context), canonicalBytes(m, payload));
    }

    // Found with its entry: the bytes name it.
    {
        Club here = club;
        here.db.results.append(swim(id("01"), here.meetID, here.entry100.id, 58.12));
        SyncContext context(here.db, here.ids, {}, std::nullopt);
        const auto item = m.item(key, context);
        ASSERT_TRUE(item);
        const auto bytes = m.comparisonBytes(*item, key, context);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(WireJSON::read(*bytes).stringForKey(u"meetEntryID"), uuidText(id("N1")));
    }

    // No entry of the event holds it (its one entry is another athlete's):
    // the bytes and the tree name the entry the phone derives from the
    // meet, the phone event and the swimmer; the other athlete's swim names
    // that entry.
    {
        Club here;
        MeetEntry others = entry;
        others.athleteID = id("A2");
        here.db.entries.append(others);
        SwimResult theirs = swim(id("01"), here.meetID, here.entry100.id, 58.12);
        theirs.athleteID = id("A2");
        here.db.results.append(theirs);
        here.db.results.append(swim(id("02"), here.meetID, here.entry100.id, 58.12));
        SyncContext context(here.db, here.ids, {}, std::nullopt);
        const std::pair<QString, QString> cases[] = {
            {key, uuidText(id("N1"))},
            {uuidText(id("02")), QStringLiteral("3AAD8A02-3CBE-54FE-A15E-2E14E7615C22")},
        };
        for (const auto& [swimKey, expected] : cases) {
            SCOPED_TRACE(swimKey.toStdString());
            const auto item = m.item(swimKey, context);
            ASSERT_TRUE(item);
            const auto bytes = m.comparisonBytes(*item, swimKey, context);
            ASSERT_TRUE(bytes);
            EXPECT_EQ(WireJSON::read(*bytes).stringForKey(u"meetEntryID"), expected);
            EXPECT_EQ(m.encode(*item, swimKey, nullptr, false, context).stringForKey(u"meetEntryID"), expected);
        }
    }

    // Left to the tree: a dive sheet, whose list of records may need
    // sorting, and a number that is not finite, which the tree refuses.
    const std::pair<const char*, std::function<void(SwimResult&)>> declined[] = {
        {"a dive sheet",
         [](SwimResult& s) {
             DiveScore dive;
             dive.code = QStringLiteral("101A");
             s.diveSheet = std::vector<DiveScore>{dive};
         }},
        {"a time that is not a number", [](SwimResult& s) { s.time = std::numeric_limits<double>::quiet_NaN(); }},
        {"an infinite split", [](SwimResult& s) { s.splits = {std::numeric_limits<double>::infinity()}; }},
    };
    for (const auto& [name, change] : declined) {
        Club here = club;
        SwimResult s = swim(id("01"), here.meetID, here.entry100.id, 58.12);
        change(s);
        here.db.results.append(s);
        SyncContext context(here.db, here.ids, {}, std::nullopt);
        const auto item = m.item(key, context);
        ASSERT_TRUE(item) << name;
        EXPECT_FALSE(m.comparisonBytes(*item, key, context)) << name;
    }
}

// A context keeps what it found of the meet the last swim asked about: the
// swims of a database read one after another in one context, meets taking
// turns, in meets synced or not, under the phone's ID or their own, or in
// no meet the database holds, give the items and bytes each swim gives read
// alone in a context of its own.
TEST(SwimsSyncMappingTest, SwimsReadInTurnGiveWhatEachGivesAlone)
{
    Club club;
    club.ids.athletes.link(id("A9"), id("A1"));
    const QUuid otherMeet = id("13");
    const QUuid unlinkedMeet = id("14");
    const QUuid missingMeet = id("15");
    for (const QUuid& meetID : {otherMeet, unlinkedMeet}) {
        Meet meet = club.meet(0);
        meet.id = meetID;
        meet.name = meetID == otherMeet ? QStringLiteral("Spring Open") : QStringLiteral("Dual Meet");
        club.db.meets.append(meet);
    }
    club.ids.meets.link(id("B3"), otherMeet);
    for (const auto& [entryID, meetID] : {std::pair{id("N1"), club.meetID}, std::pair{id("N3"), otherMeet}}) {
        MeetEntry entry;
        entry.id = entryID;
        entry.meetID = meetID;
        entry.eventID = club.entry100.id;
        entry.athleteID = id("A1");
        club.db.entries.append(entry);
    }
    // Meets taking turns, runs of one meet, and the same meet again later.
    const std::pair<QUuid, std::optional<QUuid>> places[] = {
        {club.meetID, club.entry100.id}, {club.meetID, club.result50.id}, {club.holderID, std::nullopt},
        {club.meetID, club.entry100.id}, {otherMeet, club.entry100.id},   {missingMeet, std::nullopt},
        {otherMeet, club.result50.id},   {unlinkedMeet, club.entry100.id}, {club.meetID, std::nullopt},
        {club.holderID, std::nullopt},   {otherMeet, std::nullopt},        {club.meetID, club.entry100.id},
    };
    int n = 0;
    for (const auto& [meetID, eventID] : places) {
        const QUuid swimID = QUuid(uint(0x5000 + n), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        club.db.results.append(swim(swimID, meetID, eventID, 50.0 + n));
        if (n % 3 == 1)
            club.ids.swims.link(QUuid(uint(0x6000 + n), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), swimID);
        ++n;
    }
    const SwimsSyncMapping m = mapping();
    SyncContext inTurn(club.db, club.ids, {}, std::nullopt);
    const QStringList keys = m.localKeys(inTurn);
    ASSERT_EQ(keys.size(), qsizetype(std::size(places)));
    for (qsizetype i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        SyncContext alone(club.db, club.ids, {}, std::nullopt);
        const auto expected = m.item(keys[i], alone);
        ASSERT_TRUE(expected);
        const auto item = m.listedItem(i, keys[i], inTurn);
        ASSERT_TRUE(item);
        EXPECT_EQ(*item, *expected);
        EXPECT_EQ(m.comparisonBytes(*item, keys[i], inTurn), m.comparisonBytes(*expected, keys[i], alone));
        EXPECT_EQ(m.encode(*item, keys[i], nullptr, false, inTurn).write(),
                  m.encode(*expected, keys[i], nullptr, false, alone).write());
    }
    // What the turns found: swims in the synced meets name them and their
    // entries; the others name no meet.
    SyncContext again(club.db, club.ids, {}, std::nullopt);
    const auto first = m.listedItem(0, keys[0], again);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->remoteMeetID, std::optional(id("B1")));
    EXPECT_EQ(WireJSON::read(*m.comparisonBytes(*first, keys[0], again)).stringForKey(u"meetEntryID"),
              uuidText(id("N1")));
    const auto other = m.listedItem(4, keys[4], again);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->remoteMeetID, std::optional(id("B3")));
    EXPECT_EQ(WireJSON::read(*m.comparisonBytes(*other, keys[4], again)).stringForKey(u"meetEntryID"),
              uuidText(id("N3")));
    EXPECT_FALSE(m.listedItem(5, keys[5], again)->remoteMeetID) << "a meet the database does not hold";
}

TEST(SwimsSyncMappingTest, ASwimsDateIsWrittenInTheStoredFormInUTC)
{
    struct Case {
        const char* title;
        QDateTime date;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"UTC", QDateTime(QDate(2024, 3, 5), QTime(14, 0, 9), Qt::UTC), "2024-03-05T14:00:09Z"},
        {"an offset that moves the day back", QDateTime(QDate(2024, 1, 1), QTime(3, 30), Qt::OffsetFromUTC, 5 * 3600 + 1800),
         "2023-12-31T22:00:00Z"},
        {"a year of three digits", QDateTime(QDate(999, 12, 31), QTime(23, 59, 59), Qt::UTC), nullptr},
        {"a year of five digits", QDateTime(QDate(10000, 1, 2), QTime(0, 0), Qt::UTC), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Club club;
        SwimResult s = swim(id("01"), club.meetID, club.result50.id, 30.5);
        s.swimDate = c.date;
        club.db.results.append(s);
        const auto text = payloadOf(club, uuidText(id("01"))).stringForKey(u"swimDate");
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, c.text ? QString::fromLatin1(c.text) : formatIsoDate(c.date));
    }
}

// A later diff takes the payload hash of a swim it met before unchanged
// instead of encoding the swim again. Whatever else the payload reads (the
// meet, the entries, the identifier map, the last synced payload of a swim
// in a holder meet) must still count: after each change the adapter that
// diffed before answers, and keeps in its cache, what a fresh one does.
// (Members made from the meet or the entries are made the same way in the
// view of the cloud's payload, so alone they send nothing.)
TEST(SwimsSyncMappingTest, ALaterDiffSeesWhatASwimsPayloadReadsBeyondTheSwim)
{
    using Change = std::function<void(TeamDatabase&, SyncIDMap&, SyncLedgerEntries&)>;
    const QString inMeet = uuidText(id("03"));
    const QString inHolder = uuidText(id("04"));
    const QUuid entryID = id("D1");
    struct Case {
        const char* what;
        Change change;
        std::set<QString> changed;
    };
    const std::vector<Case> cases = {
        {"nothing", [](TeamDatabase&, SyncIDMap&, SyncLedgerEntries&) {}, {}},
        {"the swim's time", [](TeamDatabase& db, SyncIDMap&, SyncLedgerEntries&) { db.results[0].time = 60.5; },
         {inMeet}},
        {"the meet's name",
         [](TeamDatabase& db, SyncIDMap&, SyncLedgerEntries&) { db.meets[0].name = QStringLiteral("Spring Champs"); },
         {}},
        {"the meet's phone ID",
         [](TeamDatabase&, SyncIDMap& ids, SyncLedgerEntries&) { ids.meets.link(id("B2"), id("11")); }, {inMeet}},
        {"the swimmer's phone ID",
         [](TeamDatabase&, SyncIDMap& ids, SyncLedgerEntries&) { ids.athletes.link(id("A9"), id("A1")); },
         {inMeet, inHolder}},
        // The swim itself is as it was: only the stamp tells.
        {"the swimmer's entry removed", [](TeamDatabase& db, SyncIDMap&, SyncLedgerEntries&) { db.entries.clear(); },
         {}},
        {"the entry's phone ID",
         [entryID](TeamDatabase&, SyncIDMap& ids, SyncLedgerEntries&) { ids.entries.link(id("D9"), entryID); },
         {}},
        {"the phone meet in the holder swim's last payload",
         [inHolder](TeamDatabase& db, SyncIDMap& ids, SyncLedgerEntries& ledger) {
             SyncContext context(db, ids, {}, std::nullopt);
             const SwimsSyncMapping m = mapping();
             const WireJSON base = json(R"({"meetID":"00000000-0000-0000-0000-0000000000B7","meetName":"Spring Open"})");
             const QByteArray payload = m.encode(*m.item(inHolder, context), inHolder, &base, false, context).write();
             ledger[inHolder] = test::ledgerEntry(payload, today);
         },
         {}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Club club;
        club.db.results.append(swim(id("03"), club.meetID, club.entry100.id, 61.0));
        club.db.results.append(swim(id("04"), club.holderID, std::nullopt, 58.0));
        MeetEntry entry;
        entry.id = entryID;
        entry.meetID = club.meetID;
        entry.eventID = club.entry100.id;
        entry.athleteID = id("A1");
        club.db.entries.append(entry);

        test::SyncSide side(club.db);
        side.shadows->updateIDs(club.ids);
        side.verifyAll();
        test::ManualScheduler scheduler;
        SyncLedgerEntries ledger;
        {
            SyncContext context(side.store.db(), club.ids, {}, std::nullopt);
            const SwimsSyncMapping m = mapping();
            for (const QString& key : m.localKeys(context))
                ledger[key] = test::ledgerEntry(m.encode(*m.item(key, context), key, nullptr, false, context).write(), today);
        }
        auto adapter = side.adapter(SyncDataset::swimResults, mapping());
        for (int pass = 0; pass < 2; ++pass) {
            const auto settled = test::runTask(scheduler, adapter->localDiff(ledger));
            ASSERT_TRUE(settled);
            EXPECT_TRUE(settled->changed.empty());
        }

        TeamDatabase db = side.store.db();
        SyncIDMap ids = side.shadows->ids();
        c.change(db, ids, ledger);
        side.store.put(db);
        side.shadows->updateIDs(ids);

        const auto later = test::runTask(scheduler, adapter->localDiff(ledger));
        auto freshAdapter = side.adapter(SyncDataset::swimResults, mapping());
        const auto fresh = test::runTask(scheduler, freshAdapter->localDiff(ledger));
        ASSERT_TRUE(later && fresh);
        std::set<QString> changed;
        for (const auto& sent : later->changed)
            changed.insert(sent.first);
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(later->changed, fresh->changed);
        EXPECT_EQ(later->unencodable, fresh->unencodable);
        EXPECT_EQ(later->deleted, fresh->deleted);
        EXPECT_TRUE(adapter->diffCache() == freshAdapter->diffCache());
    }
}

TEST(SwimsSyncMappingTest, ReadingGivesEachMemberItsDefault)
{
    struct Case {
        const char* title;
        QByteArray payload;
        std::function<void(const SwimResult&)> check;
    };
    const std::vector<Case> cases = {
        {"missing numbers", R"({"time":55.1})",
         [](const SwimResult& s) {
             EXPECT_EQ(s.highAge, 109);
             EXPECT_EQ(s.distance, 0);
             EXPECT_EQ(s.round, Round::final);
             EXPECT_FALSE(s.swimDate);
             EXPECT_FALSE(s.relayLegSplits);
         }},
        {"isBonus 0, 2 and text", R"({"isBonus":0})", [](const SwimResult& s) { EXPECT_EQ(s.isBonus, false); }},
        {"isBonus 2", R"({"isBonus":2})", [](const SwimResult& s) { EXPECT_EQ(s.isBonus, true); }},
        {"isBonus text", R"({"isBonus":"yes"})", [](const SwimResult& s) { EXPECT_FALSE(s.isBonus); }},
        {"number lists keep numbers and number texts", R"({"splits":[29.5," 30.1 ","fast",null,"nan","1e999"],"relayLegSplits":"x"})",
         [](const SwimResult& s) {
             EXPECT_EQ(s.splits, (std::vector<double>{29.5, 30.1}));
             EXPECT_FALSE(s.relayLegSplits);
         }},
        {"non-finite numbers give the default", R"({"time":"nan","points":"inf","seedTime":"1e999","reactionTime":"-inf"})",
         [](const SwimResult& s) {
             EXPECT_EQ(s.time, 0);
             EXPECT_EQ(s.points, 0);
             EXPECT_FALSE(s.seedTime);
             EXPECT_EQ(s.reactionTime, 0);
         }},
        {"unknown raw values and legs that are no IDs",
         R"({"stroke":"Z","gender":"W","status":"OK","relayLegs":[null,"nope","00000000-0000-0000-0000-0000000000A1"],"relayLegNames":["Al",3]})",
         [](const SwimResult& s) {
             EXPECT_EQ(s.stroke, Stroke::free);
             EXPECT_EQ(s.gender, Gender::male);
             EXPECT_EQ(s.status, ResultStatus::ok);
             EXPECT_EQ(s.relayLegs, (RelayLegs{std::nullopt, std::nullopt, id("A1")}));
             EXPECT_EQ(s.relayLegNames, (QStringList{"Al", ""}));
         }},
        {"dive sheet elements that do not read are dropped",
         R"({"diveSheet":[{"id":"00000000-0000-0000-0000-0000000000D1","code":"101A","dd":1.4,"awards":[6,6.5],"isVoluntary":true,"isFailed":false},{"code":7}],"placeInHeat":"3","swimDate":"2024-03-05T14:00:00Z"})",
         [](const SwimResult& s) {
             ASSERT_TRUE(s.diveSheet);
             ASSERT_EQ(s.diveSheet->size(), 1u);
             EXPECT_EQ(s.diveSheet->front().code, QStringLiteral("101A"));
             EXPECT_EQ(s.placeInHeat, 3);
             EXPECT_EQ(s.swimDate, QDateTime(QDate(2024, 3, 5), QTime(14, 0), Qt::UTC));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        SwimResult s = swim(id("01"), id("11"), std::nullopt, 40);
        s.diveBoard = 3;
        SwimsSyncMapping::readSwimFields(json(c.payload), s);
        EXPECT_EQ(s.diveBoard, 3) << "a computer-only detail";
        c.check(s);
    }

    // Titles.
    Club club;
    SyncContext context(club.db, club.ids, {}, std::nullopt);
    const SwimsSyncMapping m = mapping();
    EXPECT_EQ(m.title(json(R"({"stroke":"F","divePointsTotal":0,"status":"DQ","meetName":"Open"})"), context),
              QStringLiteral("Diving DQ (Open)"));
    EXPECT_EQ(m.title(json(R"({"stroke":"F","divePointsTotal":312.45})"), context), QStringLiteral("Diving 312.45"));
    EXPECT_EQ(m.title(json(R"({"athleteID":"00000000-0000-0000-0000-0000000000A1","distance":100,"time":65.4})"), context),
              QStringLiteral("Ann Lee \u2014 100 Freestyle 1:05.40"));
    {
        // The name the athlete lists show.
        Club preferred;
        preferred.db.athletes[0].preferredName = QStringLiteral("Annie");
        SyncContext shown(preferred.db, preferred.ids, {}, std::nullopt);
        EXPECT_EQ(m.title(json(R"({"athleteID":"00000000-0000-0000-0000-0000000000A1","distance":100,"time":65.4})"), shown),
                  QStringLiteral("Annie Lee \u2014 100 Freestyle 1:05.40"));
    }
    EXPECT_EQ(m.title(json(R"({"isRelay":true,"teamID":"00000000-0000-0000-0000-0000000000C1","relayLetter":" B ","distance":200,"time":100})"),
                      context),
              QStringLiteral("Sharks B \u2014 200 Freestyle Relay 1:40.00"));
    EXPECT_FALSE(m.decodeItem(json("[]"), uuidText(id("01")), std::nullopt, context));
    EXPECT_FALSE(m.decodeItem(json("{}"), QStringLiteral("x"), std::nullopt, context));
}

// Every member a swim reads is found whatever members sit beside it in the
// payload's order (names that extend, shorten or differ in case from its
// own, and names before and after all of them), and each one is read into
// its own field: with one left out, the swim reads otherwise.
TEST(SwimsSyncMappingTest, EveryMemberIsReadWhateverMembersSitBesideIt)
{
    SwimResult full = swim(id("01"), id("11"), id("E2"), 61.23);
    full.eventNumber = 7;
    full.teamID = id("C1");
    full.isRelay = true;
    full.relayLetter = QStringLiteral("B");
    full.relayLegs = {id("A1"), std::nullopt, id("A2")};
    full.relayLegNames = {QStringLiteral("Ann"), QStringLiteral(""), QStringLiteral("Bo")};
    full.gender = Gender::female;
    full.stroke = Stroke::back;
    full.distance = 200;
    full.lowAge = 11;
    full.highAge = 12;
    full.round = Round::prelim;
    full.course = Course::lcm;
    full.status = ResultStatus::dq;
    full.dqCode = QStringLiteral("4L");
    full.isExhibition = true;
    full.place = 3;
    full.points = 16.5;
    full.heat = 2;
    full.lane = 5;
    full.reactionTime = 0.71;
    full.reactionTimes = {0.71, 0.3};
    full.splits = {29.5, 61.23};
    full.strokeRates = {40, 42.5};
    full.legType = LegType::leadOff;
    full.ageAtMeet = 12;
    full.isConverted = true;
    full.judgesDecision = QStringLiteral("upheld");
    full.divePointsTotal = 101.5;
    DiveScore dive;
    dive.id = id("D1");
    dive.code = QStringLiteral("101A");
    dive.dd = 1.4;
    dive.awards = {6, 6.5};
    full.diveSheet = std::vector<DiveScore>{dive};
    full.isBonus = false;
    full.placeInHeat = 4;
    full.seedTime = 62.5;
    full.relayLegSplits = std::vector<double>{30.1, 31.2};
    full.diveBoard = 3;

    Club club;
    SyncContext context(club.db, club.ids, {}, std::nullopt);
    const QString key = uuidText(full.id);
    const WireJSON written = mapping().encode(SwimSyncItem{full, std::nullopt, std::nullopt, QString()}, key, nullptr,
                                              false, context);
    const std::vector<QString> read = {
        "ageAtMeet", "athleteID", "course", "distance", "divePointsTotal", "diveSheet", "dqCode", "eventNumber",
        "gender", "heat", "highAge", "isBonus", "isConverted", "isExhibition", "isRelay", "judgesDecision", "lane",
        "legType", "lowAge", "place", "placeInHeat", "points", "reactionTime", "reactionTimes", "relayLegNames",
        "relayLegSplits", "relayLegs", "relayLetter", "round", "seedTime", "splits", "status", "stroke", "strokeRates",
        "swimDate", "teamID", "time"};
    WireJSON::Object crowded = *written.ifObject();
    for (const QString& name : read) {
        ASSERT_TRUE(crowded.contains(name)) << name.toStdString();
        for (const QString& other : {name + QStringLiteral("X"), name.chopped(1), name.toUpper(), name + u' '}) {
            if (!written.valueForKey(other))
                crowded.insert_or_assign(other, WireJSON(QStringLiteral("not this one")));
        }
    }
    crowded.insert_or_assign(QString(), WireJSON(1.0));
    crowded.insert_or_assign(QStringLiteral("A"), WireJSON(true));
    crowded.insert_or_assign(QStringLiteral("~"), WireJSON(2.0));
    crowded.insert_or_assign(QStringLiteral("\u00e9t\u00e9"), WireJSON(3.0));

    const auto readInto = [&full](const WireJSON& payload) {
        SwimResult s = SwimsSyncMapping::emptySwim(full.id, full.meetID);
        s.eventID = full.eventID;
        s.diveBoard = full.diveBoard;
        SwimsSyncMapping::readSwimFields(payload, s);
        return s;
    };
    EXPECT_EQ(readInto(written), full);
    EXPECT_EQ(readInto(WireJSON(crowded)), full);
    for (const QString& name : read) {
        SCOPED_TRACE(name.toStdString());
        WireJSON::Object without = crowded;
        without.erase(name);
        EXPECT_NE(readInto(WireJSON(std::move(without))), full);
    }
    // What reads as a swim where there is none here, told without reading it.
    const SwimsSyncMapping m = mapping();
    for (const QByteArray& payload : {QByteArray("{}"), QByteArray("[]"), QByteArray("3"), QByteArray("null"),
                                      QByteArray(R"({"time":"x"})")}) {
        for (const QString& text : {key, key.toLower(), QStringLiteral("x"), QString(), QStringLiteral("{") + key + '}'}) {
            SCOPED_TRACE((payload + " " + text.toUtf8()).toStdString());
            EXPECT_EQ(m.readsAsItem(json(payload), text, context),
                      m.decodeItem(json(payload), text, std::nullopt, context).has_value());
        }
    }
}

QByteArray phoneSwim(const char* extra)
{
    return QByteArray(R"({"athleteID":"00000000-0000-0000-0000-0000000000A1","stroke":"A","distance":100,"gender":"F","time":55.23,"swimDate":"2024-03-05T14:00:00Z")")
        + extra + "}";
}

TEST(SwimsSyncMappingTest, IncomingSwimsArePlacedInMeetsAndEvents)
{
    Club club;
    const QString k1 = uuidText(id("F1"));
    const QString k2 = uuidText(id("F2"));
    const auto slots = club.slots();
    ASSERT_EQ(slots.size(), 2u);
    const QString entrySlot = uuidText(slots[0].remoteID);

    // Unknown meet, no existing swim: the holder meet of the swim's day; a
    // second swim of that day goes to the same holder; an undated one to
    // today's.
    const QByteArray unknownMeet = phoneSwim(R"(,"meetID":"00000000-0000-0000-0000-0000000000B9")");
    mapping().applyChanges({MacSyncChange::upsert(k1, json(unknownMeet)), MacSyncChange::upsert(k2, json(unknownMeet)),
                            MacSyncChange::upsert(uuidText(id("F3")), json(R"({"time":30})"))},
                           club.db, club.ids, {});
    ASSERT_EQ(club.db.meets.size(), 4);
    EXPECT_EQ(club.db.results.at(0).meetID, club.meet(2).id);
    EXPECT_EQ(club.db.results.at(1).meetID, club.meet(2).id);
    EXPECT_EQ(club.meet(2).startDate.date(), QDate(2024, 3, 5));
    EXPECT_EQ(club.db.results.at(2).meetID, club.meet(3).id);
    EXPECT_EQ(club.meet(3).startDate.date(), today.date());
    EXPECT_EQ(club.db.results.at(0).eventID, club.db.results.at(1).eventID) << "one event of the holder";

    // A slot with only the entry event makes one result event, which the
    // next swim of the slot finds through the result-event links.
    const QByteArray inSlot = phoneSwim((R"(,"meetID":"00000000-0000-0000-0000-0000000000B1","eventID":")" + entrySlot + "\"").toUtf8());
    mapping().applyChanges({MacSyncChange::upsert(uuidText(id("F4")), json(inSlot)),
                            MacSyncChange::upsert(uuidText(id("F5")), json(inSlot))},
                           club.db, club.ids, {});
    const Meet synced = club.meet(0);
    ASSERT_EQ(synced.events.size(), 3u);
    const MeetEvent made = synced.events[2];
    EXPECT_EQ(made.kind, EventKind::result);
    EXPECT_EQ(made.number, club.entry100.number);
    EXPECT_EQ(club.ids.resultEvents.at(entrySlot), uuidText(made.id));
    EXPECT_EQ(club.db.results.at(3).eventID, made.id);
    EXPECT_EQ(club.db.results.at(4).eventID, made.id);
    EXPECT_EQ(club.db.results.at(4).meetID, club.meetID);

    // A known swim of the synced meet whose payload drops "meetID" moves to
    // the holder meet of its day.
    mapping().applyChanges({MacSyncChange::upsert(uuidText(id("F4")), json(phoneSwim("")))}, club.db, club.ids,
                           {uuidText(id("F4"))});
    EXPECT_EQ(club.db.results.at(3).meetID, club.meet(2).id);

    // Removals come after every upsert: a key upserted and removed in one
    // batch leaves nothing; the same new key twice is one swim.
    const qsizetype before = club.db.results.size();
    mapping().applyChanges({MacSyncChange::upsert(uuidText(id("F6")), json(unknownMeet)),
                            MacSyncChange::upsert(uuidText(id("F7")), json(unknownMeet)),
                            MacSyncChange::remove(uuidText(id("F6"))),
                            MacSyncChange::upsert(uuidText(id("F7")), json(phoneSwim(R"(,"time":54.0)")))},
                           club.db, club.ids, {});
    ASSERT_EQ(club.db.results.size(), before + 1);
    EXPECT_EQ(club.db.results.at(before).id, id("F7"));
    EXPECT_EQ(club.db.results.at(before).time, 54.0);
    mapping().applyChanges({MacSyncChange::remove(uuidText(id("F7"))), MacSyncChange::remove(QStringLiteral("nope"))},
                           club.db, club.ids, {});
    EXPECT_EQ(club.db.results.size(), before);
}

// A phone event can stand for several events of one number here (the same
// race kept twice, an event the phone's swims were paired with), and the
// phone event alone does not tell the receiving computer which of them a
// swim is in.
TEST(SwimsSyncMappingTest, ASwimIsFiledUnderTheEventItsSenderNames)
{
    Club sender;
    sender.db.meets[0].events[0].number = 10;
    MeetEvent ten = event(EventKind::result, 10, Stroke::free, 100, Gender::female);
    ten.id = id("D1");
    MeetEvent tenAgain = ten;
    tenAgain.id = id("D2");
    MeetEvent tenOlder = ten;
    tenOlder.id = id("D3");
    tenOlder.lowAge = 11;
    tenOlder.highAge = 12;
    MeetEvent tenA = ten;
    tenA.id = id("D4");
    tenA.letter = QStringLiteral("A");
    sender.db.meets[0].events.insert(sender.db.meets[0].events.end(), {ten, tenAgain, tenOlder, tenA});
    sender.ids.resultEvents[uuidText(sender.entry100.id)] = uuidText(tenOlder.id);
    const auto slots = sender.slots();
    const auto slotOf = [&slots](const QUuid& event) { return slots[size_t(*MeetFold::slotIndex(event, slots))]; };
    for (const MeetEvent& in : {ten, tenAgain, tenOlder})
        ASSERT_EQ(slotOf(in.id).remoteID, sender.entry100.id) << "one phone event";
    ASSERT_NE(slotOf(tenA.id).remoteID, sender.entry100.id) << "10A is a phone event of its own";

    const QString key = uuidText(id("01"));
    const auto sentFrom = [&](const MeetEvent& in) {
        Club here = sender;
        SwimResult s = swim(id("01"), here.meetID, in.id, 58.12);
        s.eventNumber = in.number;
        s.lowAge = in.lowAge;
        s.highAge = in.highAge;
        here.db.results.append(s);
        return payloadOf(here, key);
    };
    const auto filedUnder = [&](const WireJSON& payload) -> std::optional<QUuid> {
        Club receiver = sender;
        mapping().applyChanges({MacSyncChange::upsert(key, payload)}, receiver.db, receiver.ids, {});
        if (receiver.db.results.size() != 1)
            return std::nullopt;
        return receiver.db.results.at(0).eventID;
    };
    for (const MeetEvent& in : {ten, tenAgain, tenOlder, tenA}) {
        SCOPED_TRACE(uuidText(in.id).toStdString());
        EXPECT_EQ(filedUnder(sentFrom(in)), in.id);
    }

    // A payload without it (the phone's, an older computer's) is filed by
    // its phone event and number, and among the events of that number by
    // its ages.
    for (const auto& [in, expected] : {std::pair(tenAgain, ten.id), std::pair(tenOlder, tenOlder.id)}) {
        WireJSON older = sentFrom(in);
        older.ifObject()->erase(QStringLiteral("eventAsStored"));
        EXPECT_EQ(filedUnder(older), expected) << in.highAge;
    }
    // The phone moved the swim to another of its events: the phone's choice
    // holds over the event the sender named beside the old one.
    WireJSON moved = sentFrom(tenAgain);
    const QString backSlot = uuidText(slotOf(sender.result50.id).remoteID);
    moved.ifObject()->insert_or_assign(QStringLiteral("eventID"), WireJSON(backSlot));
    moved.ifObject()->insert_or_assign(QStringLiteral("eventNumber"), WireJSON(2));
    EXPECT_EQ(filedUnder(moved), sender.result50.id);
    // An event this computer does not hold, or a member that is no stored
    // event, is passed over.
    for (const char* stored : {R"({"id":"00000000-0000-0000-0000-0000000000FF","shown":"x"})", R"("D2")", "[]"}) {
        WireJSON other = sentFrom(tenAgain);
        other.ifObject()->insert_or_assign(QStringLiteral("eventAsStored"), WireJSON::read(stored));
        EXPECT_EQ(filedUnder(other), ten.id) << stored;
    }

    // A phone event of one event here needs no name for it.
    EXPECT_FALSE(sentFrom(tenA).valueForKey(u"eventAsStored"));
}

// A swim the sending computer keeps in no event of a shared meet arrives in
// no event: an event found or added for it here would be one the sender
// has not, sent back as this computer's and never settled. A payload
// without the word (the phone's, an older computer's) is still filed under
// an event found or added, as before.
TEST(SwimsSyncMappingTest, ASwimItsSenderKeepsInNoEventArrivesInNone)
{
    Club sender;
    const QString key = uuidText(id("01"));
    SwimResult alone = swim(id("01"), sender.meetID, std::nullopt, 61.5);
    alone.eventNumber = 0;
    alone.lowAge = 0;
    alone.highAge = 0;
    sender.db.results.append(alone);
    const WireJSON sent = payloadOf(sender, key);
    ASSERT_FALSE(sent.valueForKey(u"eventID"));
    ASSERT_TRUE(SwimsSyncMapping::keptInNoEvent(sent));

    const auto arrive = [&](const WireJSON& payload, std::optional<QUuid> heldIn) {
        Club receiver;
        if (heldIn) {
            SwimResult held = alone;
            held.eventID = heldIn;
            receiver.db.results.append(held);
        }
        mapping().applyChanges({MacSyncChange::upsert(key, payload)}, receiver.db, receiver.ids, {});
        return receiver;
    };
    const auto withStored = [&](const char* stored) {
        WireJSON payload = sent;
        payload.ifObject()->insert_or_assign(QStringLiteral("eventAsStored"), WireJSON::read(stored));
        return payload;
    };
    WireJSON unsaid = sent;
    unsaid.ifObject()->erase(QStringLiteral("eventAsStored"));
    WireJSON inPhoneEvent = sent;
    inPhoneEvent.ifObject()->insert_or_assign(QStringLiteral("eventID"),
                                              WireJSON(uuidText(sender.slots().at(0).remoteID)));
    const qsizetype eventsBefore = sender.meet(0).events.size();

    struct Row {
        const char* what;
        WireJSON payload;
        std::optional<QUuid> heldIn;
        bool inNoEvent;
    };
    const Row rows[] = {
        {"sent by a computer that keeps it in none", sent, std::nullopt, true},
        {"moved out of its event by the sender", sent, sender.result50.id, true},
        {"the phone's or an older computer's (no word)", unsaid, std::nullopt, false},
        {"the phone filed it under one of its events", inPhoneEvent, std::nullopt, false},
        {"a stored event beside another phone event", withStored(R"({"id":"00000000-0000-0000-0000-000000000000","shown":"x"})"),
         std::nullopt, false},
        {"no stored event object", withStored(R"("none")"), std::nullopt, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Club receiver = arrive(row.payload, row.heldIn);
        ASSERT_EQ(receiver.db.results.size(), 1);
        EXPECT_EQ(receiver.db.results.at(0).meetID, sender.meetID);
        EXPECT_EQ(!receiver.db.results.at(0).eventID, row.inNoEvent);
        if (row.inNoEvent) {
            EXPECT_EQ(receiver.meet(0).events.size(), eventsBefore) << "an event made for it";
            // And it goes back as it came: nothing to send.
            EXPECT_EQ(payloadOf(receiver, key).write(), sent.write());
        }
    }
}

// A batch written with the context it was weighed in takes where the swims
// are from what that context found; the swims it names are written at the
// same places (the first of a repeated ID, a linked swim under its phone ID,
// a removed one) as when they are looked for anew, whatever the
// context found, and a context over other results is not believed.
TEST(SwimsSyncMappingTest, ABatchWrittenWithItsContextWritesTheSameSwims)
{
    Club club;
    const auto local = [&club](const char* tail, double time) {
        club.db.results.append(swim(id(tail), club.holderID, std::nullopt, time));
    };
    local("01", 60);
    local("02", 61);
    local("03", 62);
    local("01", 63); // the same ID again: the first is the one written
    local("04", 64);
    club.ids.swims.link(id("A2"), id("02"));
    const std::vector<MacSyncChange> changes = {
        MacSyncChange::upsert(uuidText(id("01")), json(phoneSwim(R"(,"time":70)"))),
        MacSyncChange::upsert(uuidText(id("A2")), json(phoneSwim(R"(,"time":71)"))),
        MacSyncChange::remove(uuidText(id("03"))),
        MacSyncChange::upsert(uuidText(id("F7")), json(phoneSwim(R"(,"time":73)"))),
        MacSyncChange::remove(uuidText(id("A9"))),
    };
    std::vector<QString> keys;
    for (const MacSyncChange& change : changes)
        keys.push_back(change.key);
    const auto written = [](const TeamDatabase& db) {
        std::vector<std::pair<QUuid, double>> swims;
        for (const SwimResult& r : db.results)
            swims.emplace_back(r.id, r.time);
        return swims;
    };
    TeamDatabase alone = club.db;
    SyncIDMap aloneIDs = club.ids;
    mapping().applyChanges(changes, alone, aloneIDs, {});
    ASSERT_EQ(written(alone), (std::vector<std::pair<QUuid, double>>{
                                  {id("01"), 70}, {id("02"), 71}, {id("01"), 63}, {id("04"), 64}, {id("F7"), 73}}));

    TeamDatabase reversed = club.db;
    reversed.results = {};
    for (qsizetype i = club.db.results.size() - 1; i >= 0; --i)
        reversed.results.append(club.db.results.at(i));
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        SyncContext context(kind == 3 ? reversed : club.db, club.ids, {}, std::nullopt);
        if (kind == 0 || kind == 3)
            mapping().lookUpKeys(keys, context);
        if (kind == 1)
            (void)context.resultIndex();
        TeamDatabase db = club.db;
        SyncIDMap ids = club.ids;
        mapping().applyChanges(changes, db, ids, {}, context);
        EXPECT_EQ(written(db), written(alone));
        // (A holder meet made for the new swim has an ID of its own each time.)
        EXPECT_EQ(ids.swims, aloneIDs.swims);
    }
}

TEST(SwimsSyncMappingTest, AHolderMeetGoesWithTheLastOfItsSwims)
{
    Club club;
    // A swim of the user's own meet named like a holder.
    club.db.results.append(swim(id("F9"), club.holderID, std::nullopt, 60));
    club.ids.swims.link(id("F9"), id("F9"));
    const QByteArray unknownMeet = phoneSwim(R"(,"meetID":"00000000-0000-0000-0000-0000000000B9")");
    mapping().applyChanges({MacSyncChange::upsert(uuidText(id("F1")), json(unknownMeet)),
                            MacSyncChange::upsert(uuidText(id("F2")), json(unknownMeet))},
                           club.db, club.ids, {});
    ASSERT_EQ(club.db.meets.size(), 3);
    const QUuid made = club.meet(2).id;
    ASSERT_TRUE(club.ids.containerMeets.contains(uuidText(made)));

    mapping().applyChanges({MacSyncChange::remove(uuidText(id("F1")))}, club.db, club.ids, {uuidText(id("F1"))});
    EXPECT_EQ(club.db.meets.size(), 3) << "the holder still holds a swim";
    mapping().applyChanges({MacSyncChange::remove(uuidText(id("F2"))), MacSyncChange::remove(uuidText(id("F9")))},
                           club.db, club.ids, {uuidText(id("F2")), uuidText(id("F9"))});
    ASSERT_EQ(club.db.meets.size(), 2);
    EXPECT_EQ(club.meet(1).id, club.holderID) << "a meet only named like a holder stays, empty or not";
    EXPECT_FALSE(club.ids.containerMeets.contains(uuidText(made)));
    EXPECT_TRUE(club.db.results.isEmpty());
}

TEST(SwimsSyncMappingTest, FreshSwimsAdoptLocalTwinsOneToOne)
{
    // The known keys in the context's own set, or read where they are kept
    // by a walk, with the set holding only the batch's known keys (none):
    // the same twins either way.
    for (const bool walked : {false, true}) {
        SCOPED_TRACE(walked ? "known keys walked" : "known keys in the set");
        Club club;
        // Two local swims of one signature in the synced meet, one already
        // known under its own ID and one named by the batch.
        for (const char* tail : {"01", "02", "03", "04"})
            club.db.results.append(swim(id(tail), club.meetID, club.result50.id, 55.231));
        const std::set<QString> known = {uuidText(id("03"))};
        const QByteArray twin = phoneSwim(R"(,"time":55.234)");
        const std::vector<MacSyncChange> batch = {
            MacSyncChange::upsert(uuidText(id("F1")), json(twin)),
            MacSyncChange::upsert(uuidText(id("F2")), json(twin)),
            MacSyncChange::upsert(uuidText(id("F3")), json(twin)), MacSyncChange::remove(uuidText(id("04"))),
            MacSyncChange::upsert(uuidText(id("F8")), json("[1]"))};
        const std::set<QString> inContext = walked ? std::set<QString>() : known;
        SyncContext context(club.db, club.ids, inContext, std::nullopt);
        if (walked) {
            context.readKnownKeysFrom(
                [&known](const std::function<void(const QString&)>& take) {
                    for (const QString& key : known)
                        take(key);
                },
                qsizetype(known.size()));
        }
        EXPECT_TRUE(mapping().prepareIDs(batch, context, club.ids));
        EXPECT_EQ(club.ids.swims.localID(id("F1")), id("01"));
        EXPECT_EQ(club.ids.swims.localID(id("F2")), id("02"));
        EXPECT_EQ(club.ids.swims.localID(id("F3")), id("F3")) << "the third stays unlinked";
        EXPECT_EQ(club.ids.swims.toLocal.size(), 2u);

        // Applied: the adopted swims keep their meet and event although the
        // phone files them nowhere; the third is new, and so is the swim of
        // the payload that is no object (read with every default).
        mapping().applyChanges(batch, club.db, club.ids, inContext);
        ASSERT_EQ(club.db.results.size(), 5);
        EXPECT_EQ(club.db.results.at(4).id, id("F8"));
        EXPECT_EQ(club.db.results.at(0).id, id("01"));
        EXPECT_EQ(club.db.results.at(0).meetID, club.meetID);
        EXPECT_EQ(club.db.results.at(0).eventID, club.result50.id);
        EXPECT_EQ(club.db.results.at(0).time, 55.234);
        EXPECT_EQ(club.db.results.at(3).id, id("F3"));
        EXPECT_NE(club.db.results.at(3).meetID, club.meetID);
    }

    // A swim whose derived ID is the incoming key is taken first.
    Club other;
    other.db.results.append(swim(id("01"), other.meetID, other.result50.id, 60));
    other.db.results.append(swim(id("02"), other.meetID, other.result50.id, 55.23));
    SyncContext otherContext(other.db, other.ids, {}, std::nullopt);
    const auto item = mapping().item(uuidText(id("02")), otherContext);
    const QUuid derived = SwimsSyncMapping::derivedSwimID(*item);
    EXPECT_TRUE(mapping().prepareIDs({MacSyncChange::upsert(uuidText(derived), json(R"({"time":1})"))}, otherContext,
                                     other.ids));
    EXPECT_EQ(other.ids.swims.localID(derived), id("02"));
}

// A dive is the same dive by its points: a phone twin with another time
// still finds it, and a swim of the same time and points but no dive does
// not take it.
TEST(SwimsSyncMappingTest, ADivingTwinIsFoundByItsPointsWhateverItsTime)
{
    Club club;
    club.db.results.append(swim(id("01"), club.meetID, club.result50.id, 1));
    SwimResult dive = swim(id("02"), club.meetID, club.result50.id, 55.231);
    dive.stroke = Stroke::diving;
    dive.divePointsTotal = 312.451;
    club.db.results.append(dive);
    SyncContext context(club.db, club.ids, {}, std::nullopt);
    const QByteArray twin =
        R"({"athleteID":"00000000-0000-0000-0000-0000000000A1","stroke":"F","distance":100,"gender":"F","time":1,)"
        R"("divePointsTotal":312.45,"swimDate":"2024-03-05T14:00:00Z"})";
    EXPECT_TRUE(mapping().prepareIDs({MacSyncChange::upsert(uuidText(id("F1")), json(twin))}, context, club.ids));
    EXPECT_EQ(club.ids.swims.localID(id("F1")), id("02"));
    EXPECT_EQ(club.ids.swims.toLocal.size(), 1u);
}

// In a large database the local swims are looked at in parts: the fresh
// swims still take their twins in list order. A known key names a local
// swim only when it is written as the swim's ID is (a lower-case text of
// it does not).
TEST(SwimsSyncMappingTest, TwinsAreTakenInListOrderInALargeDatabase)
{
    Club club;
    constexpr int count = 9000;
    std::vector<QUuid> ids;
    std::set<QString> known;
    for (int i = 0; i < count; ++i) {
        ids.push_back(QUuid::createUuid());
        club.db.results.append(swim(ids.back(), club.meetID, club.result50.id, 55.231));
        if (i == 0)
            known.insert(uuidText(ids.back()).toLower());
        else if (i < count - 10)
            known.insert(uuidText(ids.back()));
    }
    const QByteArray twin = phoneSwim(R"(,"time":55.234)");
    const std::vector<MacSyncChange> batch = {MacSyncChange::upsert(uuidText(id("F1")), json(twin)),
                                              MacSyncChange::upsert(uuidText(id("F2")), json(twin)),
                                              MacSyncChange::upsert(uuidText(id("F3")), json(twin))};
    // The known keys in the context's set; only through a walk of all of
    // them; and where a batch keeps them, shadows and ledger entries (some
    // keys in both), walked in parts. The known keys are many enough to be
    // read in parts.
    SyncShadowStore::ShadowMap shadows;
    std::map<QString, SyncLedgerEntry> entries;
    qsizetype n = 0;
    for (const QString& key : known) {
        if (n % 3 != 0)
            shadows[key] = SyncShadowStore::Shadow{};
        if (n % 3 != 1)
            entries[key] = SyncLedgerEntry{};
        ++n;
    }
    // Handed over as the batch's maps, the shadows hold a third of the known
    // keys alone: too many open swims to look up one by one.
    const SharedMap<QString, SyncLedgerEntry> sharedEntries(entries);
    for (const char* way : {"set", "walk", "parts", "maps"}) {
        SCOPED_TRACE(way);
        SyncIDMap links = club.ids;
        const bool inSet = QByteArrayView(way) == "set";
        SyncContext context(club.db, club.ids, inSet ? known : std::set<QString>(), std::nullopt);
        if (!inSet) {
            SyncContext::KnownKeyRangeWalk parts;
            if (QByteArrayView(way) == "parts")
                parts = [&](const QString& from, const QString& to, const std::function<void(const QString&)>& take) {
                    forEachKnownSyncKeyIn(shadows, entries, from, to, take);
                };
            context.readKnownKeysFrom(
                [&](const std::function<void(const QString&)>& take) { forEachKnownSyncKey(shadows, entries, take); },
                qsizetype(known.size()), parts);
        }
        if (QByteArrayView(way) == "maps")
            context.readKnownKeysIn({&shadows, &sharedEntries});
        EXPECT_TRUE(mapping().prepareIDs(batch, context, links));
        EXPECT_EQ(links.swims.localID(id("F1")), ids[0]);
        EXPECT_EQ(links.swims.localID(id("F2")), ids[count - 10]);
        EXPECT_EQ(links.swims.localID(id("F3")), ids[count - 9]);
    }
}

// A never-synced local swim is passed over only when its ID is a known key
// exactly as the wire writes it: every near miss leaves it open to be paired,
// and IDs that share their first digits or sit at either end of the range are
// each told apart, among enough known keys to be read in parts.
TEST(SwimsSyncMappingTest, OnlyTheExactWireTextOfAnIDMakesItKnown)
{
    const auto text = [](const char* t) { return QString::fromLatin1(t); };
    const auto replaced = [](QString t, qsizetype at, QChar c) {
        t[at] = c;
        return t;
    };
    const QString base = text("12345678-9ABC-DEF0-1234-56789ABCDEF0");
    struct Case {
        const char* name;
        QString localID;
        std::optional<QString> knownText;
        bool open;
    };
    const Case cases[] = {
        {"exact", base, base, false},
        {"same first digits, last digit apart", replaced(base, 35, u'1'), std::nullopt, true},
        {"same first digits, known", replaced(base, 35, u'2'), replaced(base, 35, u'2'), false},
        {"lower case", text("ABCDEF01-2345-6789-ABCD-EF0123456789"), text("abcdef01-2345-6789-abcd-ef0123456789"),
         true},
        {"in braces", text("0FEDCBA9-8765-4321-0FED-CBA987654321"), text("{0FEDCBA9-8765-4321-0FED-CBA987654321}"),
         true},
        {"a letter past F for a zero", text("20000000-0000-0000-0000-000000000000"),
         text("2G000000-0000-0000-0000-000000000000"), true},
        {"a character past ASCII for a zero", text("30000000-0000-0000-0000-000000000000"),
         replaced(text("30000000-0000-0000-0000-000000000000"), 1, QChar(0x0130)), true},
        {"a digit for a dash", text("40000000-0000-0000-0000-000000000000"),
         replaced(text("40000000-0000-0000-0000-000000000000"), 8, u'0'), true},
        {"a digit of the low half apart", text("50000000-0000-0000-0000-000000000000"),
         text("50000000-0000-0000-1000-000000000000"), true},
        {"the first ID", text("00000000-0000-0000-0000-000000000001"), text("00000000-0000-0000-0000-000000000001"),
         false},
        {"the last ID", text("FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF"), text("FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF"),
         false},
        {"the last ID, another known", text("FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFE"), std::nullopt, true},
    };
    Club club;
    std::set<QString> known = {QStringLiteral("not an ID"), QStringLiteral("FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF-")};
    for (int i = 0; i < 5000; ++i)
        known.insert(uuidText(QUuid::createUuid()));
    std::set<QUuid> expectedOpen;
    for (const Case& c : cases) {
        const QUuid local = QUuid::fromString(c.localID);
        ASSERT_FALSE(local.isNull()) << c.name;
        ASSERT_EQ(uuidText(local), c.localID) << c.name;
        club.db.results.append(swim(local, club.meetID, club.result50.id, 55.231));
        if (c.knownText)
            known.insert(*c.knownText);
        if (c.open)
            expectedOpen.insert(local);
    }
    // A fresh twin for every local swim: each open one takes one.
    std::vector<MacSyncChange> batch;
    const QByteArray twin = phoneSwim(R"(,"time":55.234)");
    for (int i = 0; i < int(std::size(cases)); ++i)
        batch.push_back(MacSyncChange::upsert(uuidText(QUuid(0xF0000000u + uint(i), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10)),
                                              json(twin)));
    // The known keys in the context's set; walked in parts from the ledger;
    // and handed over as the batch's maps, all in the ledger, all in the
    // shadows (the few swims the ledger leaves open each looked up there) or
    // some in each.
    for (const char* way : {"set", "walked", "ledger", "shadows", "both"}) {
        SCOPED_TRACE(way);
        const QByteArrayView w(way);
        SyncShadowStore::ShadowMap shadows;
        std::map<QString, SyncLedgerEntry> ledger;
        qsizetype n = 0;
        for (const QString& key : known) {
            const bool inShadows = w == "shadows" || (w == "both" && n % 2 == 0);
            if (inShadows)
                shadows[key] = SyncShadowStore::Shadow{};
            if (!inShadows || (w == "both" && n % 4 == 0))
                ledger[key] = SyncLedgerEntry{};
            ++n;
        }
        const SharedMap<QString, SyncLedgerEntry> entries(ledger);
        SyncIDMap links = club.ids;
        SyncContext context(club.db, club.ids, w == "set" ? known : std::set<QString>(), std::nullopt);
        if (w != "set") {
            context.readKnownKeysFrom(
                [&](const std::function<void(const QString&)>& take) { forEachKnownSyncKey(shadows, entries, take); },
                qsizetype(known.size()),
                [&](const QString& from, const QString& to, const std::function<void(const QString&)>& take) {
                    forEachKnownSyncKeyIn(shadows, entries, from, to, take);
                });
        }
        if (w != "set" && w != "walked")
            context.readKnownKeysIn({&shadows, &entries});
        EXPECT_TRUE(mapping().prepareIDs(batch, context, links));
        std::set<QUuid> paired;
        for (const auto& [remote, local] : links.swims.toLocal)
            paired.insert(QUuid::fromString(local));
        for (const Case& c : cases)
            EXPECT_EQ(paired.contains(QUuid::fromString(c.localID)), c.open) << c.name;
        EXPECT_EQ(paired, expectedOpen);
    }
}

// A batch large enough to be read on several threads: every fresh swim
// still takes the twin of its own time, whatever its place in the batch,
// with records that are no swim to pair (a payload that is no object, a key
// that is no ID) scattered among them.
TEST(SwimsSyncMappingTest, EachSwimOfALargeBatchTakesItsOwnTwin)
{
    constexpr int count = 600;
    Club club;
    const auto localID = [](int i) { return QUuid(0xD0000000u + uint(i), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10); };
    const auto freshID = [](int i) { return QUuid(0xF0000000u + uint(i), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10); };
    for (int i = 0; i < count; ++i)
        club.db.results.append(swim(localID(i), club.meetID, club.result50.id, (4000 + i) / 100.0));
    // The fresh swims in another order than their twins.
    const auto twinOf = [](int f) { return (f * 7919) % count; };
    std::vector<MacSyncChange> batch;
    for (int f = 0; f < count; ++f) {
        if (f % 97 == 0)
            batch.push_back(MacSyncChange::upsert(uuidText(QUuid::createUuid()), json("[1]")));
        if (f % 89 == 0)
            batch.push_back(MacSyncChange::upsert(QStringLiteral("not an ID %1").arg(f),
                                                  json(phoneSwim(R"(,"time":40.00)"))));
        const QByteArray time = QByteArray::number((4000 + twinOf(f)) / 100.0, 'f', 2);
        batch.push_back(MacSyncChange::upsert(uuidText(freshID(f)), json(phoneSwim((",\"time\":" + time).constData()))));
    }
    SyncContext context(club.db, club.ids, {}, std::nullopt);
    SyncIDMap links = club.ids;
    EXPECT_TRUE(mapping().prepareIDs(batch, context, links));
    int wrong = 0;
    for (int f = 0; f < count; ++f) {
        if (links.swims.localID(freshID(f)) != localID(twinOf(f)) && ++wrong <= 5)
            ADD_FAILURE() << "fresh swim " << f << " took " << links.swims.localID(freshID(f)).toString().toStdString();
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(links.swims.toLocal.size(), size_t(count));
}

// What is read of a batch's ledger is kept for the next batch, which then
// comes with a ledger changed since or with an earlier one put back: which
// local swims a fresh twin may take follows the ledger each batch hands over,
// however that ledger came about.
TEST(SwimsSyncMappingTest, KnownSwimsFollowTheLedgerOfEachBatch)
{
    Club club;
    for (const char* tail : {"01", "02", "03"})
        club.db.results.append(swim(id(tail), club.meetID, club.result50.id, 55.231));
    // Enough other keys that the ledger is kept in many parts.
    std::map<QString, SyncLedgerEntry> keys;
    for (const char* tail : {"01", "02", "03"})
        keys[uuidText(id(tail))] = SyncLedgerEntry{};
    for (int i = 0; i < 5000; ++i)
        keys[uuidText(QUuid::createUuid())] = SyncLedgerEntry{};
    const SharedMap<QString, SyncLedgerEntry> everyLocalSwim(keys);
    SharedMap<QString, SyncLedgerEntry> secondForgotten = everyLocalSwim;
    secondForgotten.erase(uuidText(id("02")));
    SharedMap<QString, SyncLedgerEntry> thirdForgotten = secondForgotten;
    thirdForgotten.erase(uuidText(id("03")));
    thirdForgotten[uuidText(id("02"))] = SyncLedgerEntry{};
    const SharedMap<QString, SyncLedgerEntry> reloaded(keys);

    const std::vector<MacSyncChange> batch = {
        MacSyncChange::upsert(uuidText(id("F1")), json(phoneSwim(R"(,"time":55.234)")))};
    const SyncShadowStore::ShadowMap noShadows;
    struct Step {
        const char* name;
        const SharedMap<QString, SyncLedgerEntry>* ledger;
        std::optional<QUuid> twin;
    };
    const Step steps[] = {
        {"every local swim known", &everyLocalSwim, std::nullopt},
        {"the second forgotten", &secondForgotten, id("02")},
        {"the earlier ledger put back", &everyLocalSwim, std::nullopt},
        {"the second known again, the third forgotten", &thirdForgotten, id("03")},
        {"the second forgotten again", &secondForgotten, id("02")},
        {"the same keys read anew", &reloaded, std::nullopt},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        SyncIDMap links = club.ids;
        SyncContext context(club.db, club.ids, {}, std::nullopt);
        const auto& entries = *step.ledger;
        context.readKnownKeysFrom(
            [&](const std::function<void(const QString&)>& take) { forEachKnownSyncKey(noShadows, entries, take); },
            qsizetype(entries.size()));
        context.readKnownKeysIn({&noShadows, &entries});
        EXPECT_EQ(mapping().prepareIDs(batch, context, links), step.twin.has_value());
        EXPECT_EQ(links.swims.localID(id("F1")), step.twin.value_or(id("F1")));
    }
}

// A large database's keys are made in ranges on several threads: every swim
// keeps its place, and a linked swim is listed by its phone ID, at the first
// and last swim of the list too.
TEST(SwimsSyncMappingTest, TheKeysOfALargeDatabaseKeepTheSwimsOrder)
{
    for (const qsizetype count : {qsizetype(3), qsizetype(16'384), qsizetype(40'003)}) {
        SCOPED_TRACE(count);
        TeamDatabase db;
        SyncIDMap ids;
        QStringList expected;
        for (qsizetype i = 0; i < count; ++i) {
            const QUuid local(uint(i), 0x1111, 0x2222, 3, 4, 5, 6, 7, 8, 9, 10);
            db.results.append(swim(local, id("M1"), std::nullopt, 60.0));
            if (i % 7 == 0 || i == count - 1) {
                const QUuid remote(uint(i), 0x3333, 0x4444, 3, 4, 5, 6, 7, 8, 9, 10);
                ids.swims.link(remote, local);
                expected.append(uuidText(remote));
            } else {
                expected.append(uuidText(local));
            }
        }
        SyncContext context(db, ids, {}, std::nullopt);
        EXPECT_EQ(mapping().localKeys(context), expected);
    }
}

// Part of the known keys, as a batch walks them: every key from the first
// bound up to the second (none: to the end) once, in order, from the shadows
// and the ledger entries together.
TEST(SwimsSyncMappingTest, KnownKeysAreWalkedInRanges)
{
    SyncShadowStore::ShadowMap shadows;
    std::map<QString, SyncLedgerEntry> entries;
    for (const char* key : {"0A", "1B", "2C", "9Z", "FF"})
        shadows[QString::fromLatin1(key)] = SyncShadowStore::Shadow{};
    for (const char* key : {"1B", "2A", "A0", "G1"})
        entries[QString::fromLatin1(key)] = SyncLedgerEntry{};
    struct Case {
        const char* from;
        const char* to;
        QStringList keys;
    };
    const std::vector<Case> cases = {
        {"", "", {"0A", "1B", "2A", "2C", "9Z", "A0", "FF", "G1"}},
        {"1B", "2C", {"1B", "2A"}},
        {"2", "A", {"2A", "2C", "9Z"}},
        {"A", "", {"A0", "FF", "G1"}},
        {"B", "F", {}},
        {"G2", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + ".." + c.to);
        QStringList walked;
        forEachKnownSyncKeyIn(shadows, entries, QString::fromLatin1(c.from), QString::fromLatin1(c.to),
                              [&walked](const QString& key) { walked.append(key); });
        EXPECT_EQ(walked, c.keys);

        // The context answers the same from its own set, and through a
        // walk of every key when it has no walk of a part.
        std::set<QString> known;
        forEachKnownSyncKey(shadows, entries, [&known](const QString& key) { known.insert(key); });
        SyncContext inSet(TeamDatabase(), SyncIDMap(), known, std::nullopt);
        SyncContext walkedWhole(TeamDatabase(), SyncIDMap(), {}, std::nullopt);
        walkedWhole.readKnownKeysFrom(
            [&](const std::function<void(const QString&)>& take) { forEachKnownSyncKey(shadows, entries, take); },
            qsizetype(known.size()));
        for (const SyncContext* context : {&inSet, &walkedWhole}) {
            QStringList read;
            context->forEachKnownKeyIn(QString::fromLatin1(c.from), QString::fromLatin1(c.to),
                                       [&read](const QString& key) { read.append(key); });
            EXPECT_EQ(read, c.keys);
        }
    }
}

} // namespace swims_sync_mapping_test
} // namespace qvl
