// The answers to a held deletion, and the deferred local diff.

#include "sync/engine/local_changes_support.h"

namespace engine_held_deletions_test {

using namespace qvl;
using namespace qvl::test;
using namespace std::chrono_literals;

class EngineHeldDeletionsTest : public LocalChangesTest {
protected:
    // Teams "a", "c", "d" in the ledger ("c" parked), held with "b" that it
    // lacks; teams also held once and suspect.
    void holdTeams(LocalSync& s)
    {
        SyncLedger ledger;
        for (const char* key : {"a", "c", "d"})
            ledger.entries[QString::fromLatin1(key)] = entryFor(key);
        ledger.parked[QStringLiteral("c")] = ParkedRecord{};
        ledger.pendingSince[QStringLiteral("a")] = syncEpoch().addDays(1);
        ledger.pendingCopies[QStringLiteral("a")] = lzfseCompress("a2");
        s.setLedger(SyncDataset::teams, ledger);
        s.editMeta().holdOnce[SyncDataset::teams] = HeldDeletionReason::restore;
        s.editMeta().suspect.insert(SyncDataset::teams);
        s.setHeldDeletionForTest(HeldDeletion{QUuid::createUuid(), SyncDataset::teams,
                                              {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, {},
                                              HeldDeletionReason::restore});
    }

    qint64 generation(const LocalSync& s, SyncDataset dataset) const
    {
        const auto it = s.generations().find(dataset);
        return it == s.generations().end() ? 0 : it->second;
    }
};

TEST_F(EngineHeldDeletionsTest, AnswersWithNothingHeldChangeNothing)
{
    LocalSync& s = joinedLocal();
    const auto generations = s.generations();
    s.allowHeldDeletion();
    s.keepHeldDeletion();
    pump(20);
    EXPECT_EQ(s.generations(), generations);
    EXPECT_FALSE(s.diffScheduled());
}

TEST_F(EngineHeldDeletionsTest, AllowQueuesTheDeletionsOfKnownKeysAndMarksParkedOnesOnly)
{
    LocalSync& s = joinedLocal();
    holdTeams(s);
    const qint64 before = generation(s, SyncDataset::teams);
    s.allowHeldDeletion();
    EXPECT_FALSE(s.heldDeletion().has_value());
    EXPECT_FALSE(s.meta().holdOnce.contains(SyncDataset::teams));
    EXPECT_FALSE(s.meta().suspect.contains(SyncDataset::teams));
    EXPECT_EQ(generation(s, SyncDataset::teams), before + 1);
    pump(20);

    EXPECT_EQ(pending(), QList<PendingRecordZoneChange>{pendingDelete(SyncDataset::teams, QStringLiteral("a"))});
    const SyncLedger after = s.ledger(SyncDataset::teams);
    EXPECT_TRUE(after.deleting.contains(QStringLiteral("a")));
    EXPECT_TRUE(after.deleting.contains(QStringLiteral("c")));
    EXPECT_FALSE(after.deleting.contains(QStringLiteral("b")));
    EXPECT_FALSE(after.pendingSince.contains(QStringLiteral("a")));
    EXPECT_FALSE(after.pendingCopies.contains(QStringLiteral("a")));
    // Until the cloud confirms, the entries stay.
    EXPECT_TRUE(after.entries.contains(QStringLiteral("a")));
    EXPECT_EQ(s.dirty(), everyDataset());
    EXPECT_TRUE(s.diffScheduled());
}

TEST_F(EngineHeldDeletionsTest, AllowWithoutAnEngineClearsTheQuestionButQueuesNothing)
{
    LocalSync& s = joinedLocal();
    s.detach();
    holdTeams(s);
    const SyncLedger ledger = s.ledger(SyncDataset::teams);
    s.allowHeldDeletion();
    pump(20);
    EXPECT_FALSE(s.heldDeletion().has_value());
    EXPECT_FALSE(s.meta().holdOnce.contains(SyncDataset::teams));
    EXPECT_FALSE(s.meta().suspect.contains(SyncDataset::teams));
    EXPECT_EQ(s.dirty(), everyDataset());
    EXPECT_EQ(s.ledger(SyncDataset::teams), ledger);
}

TEST_F(EngineHeldDeletionsTest, KeepPutsItemsBackAndSendsTheRemovalsOfReKeyedOnes)
{
    struct Case {
        const char* name;
        bool extras;
        std::set<QString> twins;
        std::set<QString> writtenBack; // empty: no write-back
        QList<PendingRecordZoneChange> queued;
    };
    const std::set<QString> held{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    const Case cases[] = {
        {"none re-keyed", true, {}, held, {}},
        {"without the extras", false, {QStringLiteral("a")}, held, {}},
        {"some re-keyed", true, {QStringLiteral("a")}, {QStringLiteral("b"), QStringLiteral("c")},
         {pendingDelete(SyncDataset::teams, QStringLiteral("a"))}},
        {"all re-keyed", true, held, {}, {pendingDelete(SyncDataset::teams, QStringLiteral("a"))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        withExtras = c.extras;
        local.reset();
        LocalSync& s = joinedLocal();
        if (auto* extras = dynamic_cast<ExtrasAdapter*>(&adapter(SyncDataset::teams)))
            extras->twins = c.twins;
        holdTeams(s);
        const size_t asked = adapter(SyncDataset::teams).diffsAsked.size();
        s.keepHeldDeletion();
        const auto& reapplies = adapter(SyncDataset::teams).reapplies;
        if (c.writtenBack.empty()) {
            EXPECT_TRUE(reapplies.empty());
        } else {
            ASSERT_EQ(reapplies.size(), 1u);
            EXPECT_EQ(reapplies[0].keys, c.writtenBack);
            // An item recreated here meanwhile is not overwritten.
            EXPECT_FALSE(reapplies[0].overwrite);
        }
        EXPECT_FALSE(s.heldDeletion().has_value());
        EXPECT_EQ(s.dirty(), everyDataset());
        pump(20);
        EXPECT_EQ(pending(), c.queued);
        advance(500ms);
        EXPECT_GT(adapter(SyncDataset::teams).diffsAsked.size(), asked);
    }
}

TEST_F(EngineHeldDeletionsTest, ADiffRunningWhenTheAnswerComesIsDiscarded)
{
    LocalSync& s = joinedLocal();
    holdTeams(s);
    DiffAdapter& teams = adapter(SyncDataset::teams);
    teams.diff = LocalDiff{{{QStringLiteral("z"), "z"}}, {}, {}, 3};
    teams.whileDiffing = [&s] { s.keepHeldDeletion(); };
    EXPECT_EQ(diff(SyncDataset::teams), 0);
    EXPECT_FALSE(s.ledger(SyncDataset::teams).pendingSince.contains(QStringLiteral("z")));
    EXPECT_TRUE(s.dirty().contains(SyncDataset::teams));
}

TEST_F(EngineHeldDeletionsTest, ABurstOfSchedulesRunsOneDiffAfterTheLast)
{
    LocalSync& s = joinedLocal();
    DiffAdapter& teams = adapter(SyncDataset::teams);
    const size_t asked = teams.diffsAsked.size();
    s.setDirty({SyncDataset::teams});
    s.scheduleDiff(1.5);
    advance(500ms);
    s.scheduleDiff(1.5);
    advance(1499ms);
    EXPECT_TRUE(s.diffScheduled());
    EXPECT_EQ(teams.diffsAsked.size(), asked);
    advance(1ms);
    EXPECT_FALSE(s.diffScheduled());
    EXPECT_EQ(teams.diffsAsked.size(), asked + 1);
    advance(3000ms);
    EXPECT_EQ(teams.diffsAsked.size(), asked + 1);
}

TEST_F(EngineHeldDeletionsTest, ADiffWithoutDelayRunsNextTurnUnlessReplaced)
{
    LocalSync& s = joinedLocal();
    DiffAdapter& teams = adapter(SyncDataset::teams);
    const size_t asked = teams.diffsAsked.size();
    s.setDirty({SyncDataset::teams});
    s.scheduleDiff(0);
    EXPECT_EQ(teams.diffsAsked.size(), asked);
    pump(20);
    EXPECT_EQ(teams.diffsAsked.size(), asked + 1);

    s.setDirty({SyncDataset::teams});
    s.scheduleDiff(0);
    s.scheduleDiff(1.5);
    pump(20);
    EXPECT_EQ(teams.diffsAsked.size(), asked + 1);
    EXPECT_TRUE(s.diffScheduled());
}

TEST_F(EngineHeldDeletionsTest, AScheduledDiffOfAnEngineObjectThatIsGoneDoesNothing)
{
    LocalSync& s = joinedLocal();
    // Counted outside the adapters, which go with the engine object.
    int diffs = 0;
    for (const auto& [dataset, scripted] : adapters)
        scripted->whileDiffing = [&diffs] { ++diffs; };
    // While the object lives, the scheduled diff runs and is counted.
    s.setDirty({SyncDataset::teams});
    s.scheduleDiff(1.5);
    advance(2000ms);
    ASSERT_GT(diffs, 0);

    diffs = 0;
    s.setDirty({SyncDataset::teams});
    s.scheduleDiff(1.5);
    ASSERT_TRUE(s.diffScheduled());
    local.reset();
    // The adapters went with it; nothing may reach them.
    adapters.clear();
    advance(2000ms);
    EXPECT_EQ(diffs, 0);
}

} // namespace engine_held_deletions_test
