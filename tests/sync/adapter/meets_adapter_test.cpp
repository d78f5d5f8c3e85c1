/*
 * Checks how the meets adapter takes in a meet that this side already has under other IDs, and how
 * the complete set of adapters works together. Phone JSON and a local database with the same meet
 * are given to apply with an empty ledger, as if the two had never synced. The result is read from
 * the outcome, the ID pairs in the shadow store and the entries left in the database. The set of
 * adapters must share one shadow store and one database ID, and its files are written on a queue
 * that has to finish before the temporary folder goes.
 */
#include "adapter_test_support.h"

#include "platform/async/files_queue.h"
#include "sync/mappings/mac_sync_adapters.h"
#include "sync/wire/wire_text.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

namespace qvl {
namespace meets_adapter_test {

using namespace qvl::test;

// The fixed part has 34 of the 36 characters, so tail must be exactly two hex digits: "B1" gives
// an ID that ends in 0000000000b1. With any other length fromString returns the null ID, and such
// IDs would all be equal.
QUuid id(const char* tail)
{
    return QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000") + QString::fromLatin1(tail));
}

QString key(const char* tail)
{
    return uuidText(id(tail));
}

// The phone's meet "Dual" of 3 March 2026 with one girls' 100 freestyle and
// one entry of the athlete.
QByteArray phoneMeet(const QUuid& athlete)
{
    // One arg call with four strings fills all places in a single pass: the meet is B1, the event
    // E1, the entry D1, and the athlete is the caller's.
    return QStringLiteral(R"({"id":"%1","name":"Dual","startDate":"03/03/2026","events":[
        {"id":"%2","number":1,"name":"100 Free","stroke":"Freestyle","distance":100,"gender":"F",
         "eventType":"Individual","entries":[{"id":"%3","athleteID":"%4","heat":1,"lane":4}]}]})")
        .arg(key("B1"), key("E1"), key("D1"), uuidText(athlete))
        .toUtf8();
}

// The same meet made here before the two ever synced, with another entry.
TeamDatabase localMeet(const QUuid& athlete)
{
    TeamDatabase db;
    // Both athletes are known here, the one entered locally and the one the phone enters, so the
    // phone's entry refers to an athlete that exists.
    for (const QUuid& athleteID : {id("A1"), id("A2")}) {
        Athlete a;
        a.id = athleteID;
        a.gender = Gender::female;
        db.athletes.append(a);
    }
    Meet meet;
    meet.id = id("11");
    meet.name = QStringLiteral("Dual");
    // This is the day the phone writes as 03/03/2026. Name and day agree with the phone's meet
    // while the IDs differ, 11 here and B1 there, so the two cannot be paired by ID.
    meet.startDate = *parseWireDay(QStringLiteral("2026-03-03"));
    meet.endDate = meet.startDate;
    MeetEvent event;
    event.id = id("31");
    event.kind = EventKind::entry;
    event.number = 1;
    event.gender = Gender::female;
    event.distance = 100;
    meet.events = {event};
    db.meets.append(meet);
    MeetEntry entry;
    entry.id = id("71");
    entry.meetID = meet.id;
    entry.eventID = event.id;
    entry.athleteID = athlete;
    db.entries.append(entry);
    return db;
}

// Keeps order, repeats and missing athletes, so comparing it with a list of one ID also proves
// that exactly one entry is left.
std::vector<std::optional<QUuid>> athletesEntered(const TeamDatabase& db)
{
    std::vector<std::optional<QUuid>> out;
    for (const MeetEntry& entry : db.entries)
        out.push_back(entry.athleteID);
    return out;
}

TEST(MeetsAdapterTest, AMeetMadeOnBothSidesIsSettledAsAConflict)
{
    const QDateTime phoneEdit = QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
    struct Case {
        const char* title;
        bool phoneNewer;
        bool firstMerge;
    };
    for (const Case& c : {Case{"the phone's version is newer", true, false},
                          Case{"this computer's version is newer", false, false},
                          Case{"the first merge: the phone's version wins all the same", false, true}}) {
        SCOPED_TRACE(c.title);
        // A first merge expects the same result as a newer phone version, even though the third
        // case has phoneNewer set to false.
        const bool phoneNewer = c.phoneNewer || c.firstMerge;
        ManualScheduler scheduler;
        SyncSide side(localMeet(id("A1")));
        auto adapter = side.adapter(SyncDataset::meets, MeetsSyncMapping());
        SyncApplyOptions options;
        options.firstMerge = c.firstMerge;
        // The phone's edit is at noon on 2 March. This computer's falls on 1 March in the first
        // case and on 3 March in the other two, so in the third case the phone's version is the
        // older one and wins through firstMerge alone.
        options.localEditTime = [&] { return c.phoneNewer ? phoneEdit.addDays(-1) : phoneEdit.addDays(1); };
        const ApplyOutcome outcome = runTask(
            scheduler, adapter->apply({incomingRecord(key("B1"), phoneMeet(id("A2")), phoneEdit)}, {}, SyncLedger(),
                                      options));

        EXPECT_TRUE(outcome.unapplied.empty());
        EXPECT_EQ(side.shadows->ids().meets.localID(id("B1")), id("11")) << "paired with the local meet";
        const TeamDatabase& db = side.store.db();
        ASSERT_EQ(db.meets.size(), 1) << "no second meet";
        if (phoneNewer) {
            ASSERT_TRUE(outcome.overwritten.contains(key("B1"))) << "this computer's version is kept as a copy";
            // The copy is kept as wire JSON. Finding A1 in it proves that it is this computer's
            // version, as the phone's names only A2.
            const auto copy = WireJSON::tryRead(outcome.overwritten.at(key("B1")));
            ASSERT_TRUE(copy);
            EXPECT_NE(copy->write().indexOf(uuidText(id("A1")).toUtf8()), -1) << "with this computer's entry";
            EXPECT_EQ(athletesEntered(db), (std::vector<std::optional<QUuid>>{id("A2")}));
            // The local meet took over the phone's content, so it counts as replaced; an added
            // meet would mean that the pairing had failed.
            EXPECT_EQ(outcome.replaced, 1);
            EXPECT_EQ(outcome.added, 0);
        } else {
            // The phone's losing version is reported under its own key, and the same key is marked
            // for sending again, since the phone still holds that version.
            EXPECT_TRUE(outcome.discardedRemote.contains(key("B1")));
            EXPECT_TRUE(outcome.resend.contains(key("B1")));
            EXPECT_TRUE(outcome.overwritten.empty());
            EXPECT_EQ(athletesEntered(db), (std::vector<std::optional<QUuid>>{id("A1")}));
        }
    }
}

TEST(MeetsAdapterTest, TheSetServesEveryDatasetInOrderOverOneShadowStore)
{
    ManualScheduler scheduler;
    QTemporaryDir folder;
    SyncTestStore store(localMeet(id("A1")));
    ASSERT_FALSE(store.db().databaseID);
    RecordingSyncSink sink;
    const auto adapters = makeMacSyncAdapters(store, folder.path(), &sink);
    ASSERT_TRUE(store.db().databaseID) << "a database without ID gets one";
    const QUuid bound = *store.db().databaseID;

    ASSERT_EQ(adapters.size(), EnumTraits<SyncDataset>::cases.size());
    // The position of each adapter follows the order of the enum's cases. The fixed indexes 1, 5
    // and 9 used in this test depend on it.
    for (size_t i = 0; i < adapters.size(); ++i)
        EXPECT_EQ(adapters[i]->dataset(), EnumTraits<SyncDataset>::cases[i].value);
    EXPECT_EQ(adapters[1]->dataset(), SyncDataset::meets);
    EXPECT_EQ(adapters[9]->dataset(), SyncDataset::attendanceCodes);

    // The common base type does not serve here, so the lambda tries the adapter type of each
    // mapping in turn. If none fits, the result stays empty and the comparison with the bound ID
    // fails.
    const auto boundOf = [](CloudSyncAdapter* adapter) -> std::optional<QUuid> {
        std::optional<QUuid> found;
        const auto as = [&]<typename Mapping>(Mapping) {
            if (auto* typed = dynamic_cast<MacMappedSyncAdapter<Mapping>*>(adapter))
                found = typed->boundDatabaseID();
        };
        as(TeamsSyncMapping());
        as(MeetsSyncMapping());
        as(RecordsSyncMapping());
        as(StandardsSyncMapping());
        as(FacilitiesSyncMapping());
        as(SwimsSyncMapping());
        as(PracticeEntriesSyncMapping());
        as(PracticeGroupsSyncMapping());
        as(AttendanceDaysSyncMapping());
        as(AttendanceCodesSyncMapping());
        return found;
    };
    for (const auto& adapter : adapters)
        EXPECT_EQ(boundOf(adapter.get()), bound);

    // A meet received through the meets adapter leaves its shadow where the
    // swims adapter looks for its companion shadows.
    const ApplyOutcome outcome = runTask(
        scheduler, adapters[1]->apply({incomingRecord(key("B2"), phoneMeet(id("A2")).replace(key("B1").toUtf8(),
                                                                                             key("B2").toUtf8()),
                                                      QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC))},
                                      {}, SyncLedger(), SyncApplyOptions()));
    // The payload is phoneMeet's text with B1 exchanged for B2, so that the ID inside it agrees
    // with the record's key.
    EXPECT_TRUE(outcome.unapplied.empty());
    auto* swims = dynamic_cast<SwimsSyncAdapter*>(adapters[5].get());
    ASSERT_TRUE(swims);
    EXPECT_TRUE(swims->shadowStore().shadowKeys(SyncDataset::meets).contains(key("B2")));

    // Another set over the same folder has a store of its own.
    const auto second = makeMacSyncAdapters(store, folder.path(), &sink);
    auto* otherMeets = dynamic_cast<MeetsSyncAdapter*>(second[1].get());
    ASSERT_TRUE(otherMeets);
    EXPECT_NE(&otherMeets->shadowStore(), &swims->shadowStore());
    EXPECT_EQ(otherMeets->boundDatabaseID(), bound) << "the ID is kept";
    // The shadow files are written before the folder goes.
    syncFilesQueue().waitUntilIdle();
}

} // namespace meets_adapter_test
} // namespace qvl
