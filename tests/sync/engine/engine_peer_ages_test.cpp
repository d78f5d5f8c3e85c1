// A peer's age out of bounds, as the phone's member or as the age a
// computer stores, through two computers and a real folder: neither taken
// nor passed on, and told truly on the receiving and the joining computer.

#include "sync/engine/two_computers_support.h"
#include "store/document/document_files.h"

#include "common/test_support.h"

#include "platform/cloud/folder/folder_cloud_store.h"
#include "sync/wire/payload_packing.h"
#include "sync/wire/wire_json.h"

#include <functional>

namespace engine_peer_ages_test {

using namespace qvl;
using namespace qvl::test;
using namespace std::chrono_literals;

using two_computers_support::Computer;

} // namespace engine_peer_ages_test

namespace engine_peer_ages_test {

// An age a peer sends out of bounds, written into the athlete object of
// the team's payload.
struct AgeOutOfBounds {
    const char* name;
    // The athlete as both computers hold her before.
    std::optional<qint64> manualAge;
    qint64 age = 0;
    // What the peer changes in her object.
    std::function<void(WireJSON::Object&)> spoil;
};

void PrintTo(const AgeOutOfBounds& c, std::ostream* out) { *out << c.name; }

class AgeOutOfBoundsTest : public two_computers_support::TwoComputers,
                           public testing::WithParamInterface<AgeOutOfBounds> {
protected:
    // The athlete's object in a team payload, by her ID.
    static WireJSON::Object* athleteIn(WireJSON& team, const QString& id)
    {
        WireJSON::Object* object = team.ifObject();
        const auto athletes = object ? object->find(QStringLiteral("athletes")) : WireJSON::Object::iterator();
        if (!object || athletes == object->end() || !athletes->second.ifArray())
            return nullptr;
        for (WireJSON& athlete : *athletes->second.ifArray()) {
            if (athlete.stringForKey(u"id") == id)
                return athlete.ifObject();
        }
        return nullptr;
    }
    static const Athlete* athleteOf(const DatabaseStore& store, const QUuid& id)
    {
        for (const Athlete& a : store.db().athletes) {
            if (a.id == id)
                return &a;
        }
        return nullptr;
    }
};

// A peer (a computer of another build, or a damaged one) sends a team whose
// athlete has an age out of bounds. The computer receiving it keeps what it
// held and tells the coach; its next save sends its own value, never the
// peer's; a computer joining with nothing of its own takes no age and says
// so, not that it kept one.
TEST_P(AgeOutOfBoundsTest, IsNeitherTakenNorPassedOn)
{
    const AgeOutOfBounds& c = GetParam();
    joinBoth();
    if (HasFatalFailure())
        return;
    ASSERT_FALSE(a->store.db().athletes.isEmpty());
    const QUuid athleteID = a->store.db().athletes.first().id;
    ASSERT_TRUE(a->store.mutate(QStringLiteral("Age"), [&](TeamDatabase& db) {
        db.athletes[0].birthDate.reset();
        db.athletes[0].manualAge = c.manualAge;
        db.athletes[0].age = c.age;
    }));
    syncBoth();
    ASSERT_TRUE(athleteOf(b->store, athleteID));
    ASSERT_EQ(athleteOf(b->store, athleteID)->manualAge, c.manualAge);
    ASSERT_EQ(athleteOf(b->store, athleteID)->age, c.age);
    for (Computer* x : {a.get(), b.get()})
        x->sync->reporting().clearRecentNotices();

    // The peer's version of the team, made from the one both agree on.
    const SyncLedger& ledger = b->sync->keeping().ledger(SyncDataset::teams);
    ASSERT_EQ(ledger.entries.size(), 1u);
    const QString key = ledger.entries.begin()->first;
    const SyncLedgerEntry& agreed = ledger.entries.begin()->second;
    const std::optional<QByteArray> text = unpackSyncPayload(agreed.compressedPayload);
    ASSERT_TRUE(text);
    std::optional<WireJSON> team = WireJSON::tryRead(*text);
    ASSERT_TRUE(team);
    WireJSON::Object* athlete = athleteIn(*team, wireUuidText(athleteID));
    ASSERT_TRUE(athlete);
    c.spoil(*athlete);
    ASSERT_TRUE(agreed.systemFields);
    std::optional<CloudRecord> record = decodeCloudSystemFields(*agreed.systemFields);
    ASSERT_TRUE(record);
    record->setField(QStringLiteral("payload"), packSyncPayload(team->write()));
    record->setField(QStringLiteral("modifiedAt"), QDateTime::currentDateTimeUtc());
    record->setField(QStringLiteral("format"), qint64(1));
    record->setField(QStringLiteral("writtenBy"), QStringLiteral("9.9 (1) Mac"));
    {
        const FolderCloudStore peer(cloudFolder, QStringLiteral("Production"),
                                    QStringLiteral("dddddddddddddddddddddddddddddddd"), pathIn(QStringLiteral("peer-state")));
        const CloudModifyResult saved = peer.modifyRecords({*record}, {}, QDateTime::currentDateTimeUtc());
        ASSERT_EQ(saved.saves.size(), 1);
        ASSERT_FALSE(saved.saves.first().error) << saved.saves.first().error->description().toStdString();
    }

    // A computer joining now, with nothing of its own, takes no age.
    std::unique_ptr<Computer> joiner = makeComputer(QStringLiteral("C"));
    joiner->store.files().openDatabase(writeDatabase(DatabaseStore::newDatabase(), QStringLiteral("C.rurozu")));
    startEngine(*joiner);
    turnOn(*joiner);
    for (int i = 0; i < 40 && !athleteOf(joiner->store, athleteID); ++i)
        run(500ms);
    const Athlete* onC = athleteOf(joiner->store, athleteID);
    ASSERT_TRUE(onC);
    EXPECT_FALSE(onC->manualAge) << *onC->manualAge;
    EXPECT_GE(onC->age, 0);
    EXPECT_LE(onC->age, 99);
    bool toldOnC = false;
    for (const SyncNotice& notice : joiner->sync->recentNotices()) {
        if (!notice.message.contains(QStringLiteral("outside 0 to 99")))
            continue;
        toldOnC = true;
        EXPECT_FALSE(notice.message.contains(QStringLiteral("this computer held"))) << notice.message.toStdString();
        EXPECT_TRUE(notice.message.contains(QStringLiteral("no age was taken"))) << notice.message.toStdString();
    }
    EXPECT_TRUE(toldOnC) << "the joining computer did not say the age was not taken";
    joiner->sync.reset();

    // Both running computers keep what they held, and are told.
    syncBoth();
    for (Computer* x : {a.get(), b.get()}) {
        SCOPED_TRACE(x->name.toStdString());
        const Athlete* held = athleteOf(x->store, athleteID);
        ASSERT_TRUE(held);
        EXPECT_EQ(held->manualAge, c.manualAge);
        EXPECT_EQ(held->age, c.age);
        bool told = false;
        for (const SyncNotice& notice : x->sync->recentNotices())
            told = told || notice.message.contains(QStringLiteral("outside 0 to 99"));
        EXPECT_TRUE(told) << "not told";
    }

    // The next save sends this computer's value: the folder then holds an
    // athlete every computer takes as it is.
    ASSERT_TRUE(b->store.mutate(QStringLiteral("Rename"), [](TeamDatabase& db) { db.teams[0].name += QStringLiteral(" 2"); }));
    syncBoth();
    const SyncLedger& after = a->sync->keeping().ledger(SyncDataset::teams);
    ASSERT_EQ(after.entries.size(), 1u);
    const std::optional<QByteArray> sent = unpackSyncPayload(after.entries.begin()->second.compressedPayload);
    ASSERT_TRUE(sent);
    std::optional<WireJSON> sentTeam = WireJSON::tryRead(*sent);
    ASSERT_TRUE(sentTeam);
    const WireJSON::Object* sentAthlete = athleteIn(*sentTeam, wireUuidText(athleteID));
    ASSERT_TRUE(sentAthlete);
    // Within bounds, whatever the peer sent.
    const auto member = sentAthlete->find(QStringLiteral("manualAge"));
    if (member != sentAthlete->end()) {
        const std::optional<qint64> shown = member->second.intValue();
        ASSERT_TRUE(shown);
        EXPECT_GE(*shown, 0);
        EXPECT_LE(*shown, 99);
    }
    if (const auto stored = sentAthlete->find(QStringLiteral("ageAsStored")); stored != sentAthlete->end())
        EXPECT_EQ(stored->second.valueForKey(u"age") ? stored->second.valueForKey(u"age")->intValue() : std::nullopt,
                  std::optional<qint64>(c.age));
    std::unique_ptr<Computer> late = makeComputer(QStringLiteral("D"));
    late->store.files().openDatabase(writeDatabase(DatabaseStore::newDatabase(), QStringLiteral("D.rurozu")));
    startEngine(*late);
    turnOn(*late);
    for (int i = 0; i < 40 && !athleteOf(late->store, athleteID); ++i)
        run(500ms);
    const Athlete* onD = athleteOf(late->store, athleteID);
    ASSERT_TRUE(onD);
    EXPECT_EQ(onD->manualAge, c.manualAge);
    EXPECT_EQ(onD->age, c.age);
    for (const SyncNotice& notice : late->sync->recentNotices())
        EXPECT_FALSE(notice.message.contains(QStringLiteral("outside 0 to 99"))) << notice.message.toStdString();
    late->sync.reset();
}

INSTANTIATE_TEST_SUITE_P(
    Ages, AgeOutOfBoundsTest,
    testing::Values(
        AgeOutOfBounds{"AManualAgeOf150", 12, 12,
                       [](WireJSON::Object& athlete) {
                           athlete.insert_or_assign(QStringLiteral("manualAge"), WireJSON(150));
                           athlete.erase(QStringLiteral("ageAsStored"));
                       }},
        AgeOutOfBounds{"AManualAgeOfMinus1", 12, 12,
                       [](WireJSON::Object& athlete) {
                           athlete.insert_or_assign(QStringLiteral("manualAge"), WireJSON(-1));
                           athlete.erase(QStringLiteral("ageAsStored"));
                       }},
        AgeOutOfBounds{"AStoredAgeOf150BesideNoManualAge", std::nullopt, 13,
                       [](WireJSON::Object& athlete) {
                           // The stored ages stand while the shown members are as
                           // the sender wrote them.
                           const auto stored = athlete.find(QStringLiteral("ageAsStored"));
                           if (stored != athlete.end() && stored->second.ifObject())
                               stored->second.ifObject()->insert_or_assign(QStringLiteral("age"), WireJSON(150));
                       }}),
    [](const testing::TestParamInfo<AgeOutOfBounds>& info) { return std::string(info.param.name); });

} // namespace engine_peer_ages_test
