// The answers to a held deletion, and the deferred local diff.

#include "sync/engine/local_changes_support.h"
#include "store/document/document_files.h"
#include "sync/engine/two_computers_support.h"

#include "io/hy3_import.h"
#include "io/import/lenex_import_run.h"
#include "io/sdif_import.h"
#include "store/document/text_decoding.h"
#include "sync/mappings/meets_sync_mapping.h"
#include "store/edits/store_edits.h"

namespace engine_held_deletions_test {

using namespace qvl;
using namespace qvl::test;
using namespace std::chrono_literals;
using two_computers_support::Computer;

// These tests skip the road to a question: they write a ledger and a held deletion straight into
// the sync, answer through keeping(), and read the outcome from pending(), dirty() and the ledger.
// The scripted adapters record which diffs and write-backs were asked of them.
class EngineHeldDeletionsTest : public LocalChangesTest {
protected:
    // Teams "a", "c", "d" in the ledger ("c" parked), held with "b" that it
    // lacks; teams also held once and suspect.
    void holdTeams(LocalSync& s)
    {
        // The keys are chosen to fall apart under an answer: "a" is known, "b" is held but has no
        // entry, "c" is known but parked, and "d" is known but not held, so no answer may touch
        // it.
        SyncLedger ledger;
        for (const char* key : {"a", "c", "d"})
            ledger.entries[QString::fromLatin1(key)] = entryFor(key);
        ledger.parked[QStringLiteral("c")] = ParkedRecord{};
        // "a" also has a change waiting to go out, with its copy, so a test can see whether the
        // answer drops both.
        ledger.pendingSince[QStringLiteral("a")] = syncEpoch().addDays(1);
        ledger.pendingCopies[QStringLiteral("a")] = lzfseCompress("a2");
        s.setLedger(SyncDataset::teams, ledger);
        // Both marks are set here so that the tests can check that the answer lifts them together
        // with the question.
        s.editMeta().holdOnce[SyncDataset::teams] = HeldDeletionReason::restore;
        s.editMeta().suspect.insert(SyncDataset::teams);
        s.setHeldDeletionForTest(HeldDeletion{QUuid::createUuid(), SyncDataset::teams,
                                              {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, {},
                                              HeldDeletionReason::restore});
    }

    qint64 generation(const LocalSync& s, SyncDataset dataset) const
    {
        // A dataset whose generation was never raised has no entry and counts as 0, so "before +
        // 1" also holds for the first raise.
        const auto it = s.generations().find(dataset);
        return it == s.generations().end() ? 0 : it->second;
    }
};

TEST_F(EngineHeldDeletionsTest, AnswersWithNothingHeldChangeNothing)
{
    LocalSync& s = joinedLocal();
    // This is a copy, so the comparison below is with the state before the two answers.
    const auto generations = s.generations();
    s.keeping().allowHeldDeletion();
    s.keeping().keepHeldDeletion();
    pump(20);
    EXPECT_EQ(s.generations(), generations);
    EXPECT_FALSE(s.diffScheduled());
}

TEST_F(EngineHeldDeletionsTest, AllowQueuesTheDeletionsOfKnownKeysAndMarksParkedOnesOnly)
{
    LocalSync& s = joinedLocal();
    holdTeams(s);
    // The question, its two marks and the generation are checked before the event loop is pumped:
    // they change within the call. The queue and the ledger are read only after the pump.
    const qint64 before = generation(s, SyncDataset::teams);
    s.keeping().allowHeldDeletion();
    EXPECT_FALSE(s.heldDeletion().has_value());
    EXPECT_FALSE(s.meta().holdOnce.contains(SyncDataset::teams));
    EXPECT_FALSE(s.meta().suspect.contains(SyncDataset::teams));
    EXPECT_EQ(generation(s, SyncDataset::teams), before + 1);
    pump(20);

    // The list is compared whole. "b" has no entry to delete, "c" is parked and only marked, and
    // "d" was not part of the question, which leaves "a" as the one removal to send.
    EXPECT_EQ(pending(), QList<PendingRecordZoneChange>{pendingDelete(SyncDataset::teams, QStringLiteral("a"))});
    const SyncLedger after = s.keeping().ledger(SyncDataset::teams);
    EXPECT_TRUE(after.deleting.contains(QStringLiteral("a")));
    EXPECT_TRUE(after.deleting.contains(QStringLiteral("c")));
    EXPECT_FALSE(after.deleting.contains(QStringLiteral("b")));
    // The change that was waiting for "a" goes with its copy, since the item is now being removed.
    EXPECT_FALSE(after.pendingSince.contains(QStringLiteral("a")));
    EXPECT_FALSE(after.pendingCopies.contains(QStringLiteral("a")));
    // Until the cloud confirms, the entries stay.
    EXPECT_TRUE(after.entries.contains(QStringLiteral("a")));
    // Teams alone was held, yet the answer has all datasets looked at again.
    EXPECT_EQ(s.dirty(), everyDataset());
    EXPECT_TRUE(s.diffScheduled());
}

TEST_F(EngineHeldDeletionsTest, AllowWithoutAnEngineClearsTheQuestionButQueuesNothing)
{
    LocalSync& s = joinedLocal();
    // The engine is detached before the question is set up, so the answer finds nothing to queue
    // into.
    s.switching().detach();
    holdTeams(s);
    const SyncLedger ledger = s.keeping().ledger(SyncDataset::teams);
    s.keeping().allowHeldDeletion();
    pump(20);
    EXPECT_FALSE(s.heldDeletion().has_value());
    EXPECT_FALSE(s.meta().holdOnce.contains(SyncDataset::teams));
    EXPECT_FALSE(s.meta().suspect.contains(SyncDataset::teams));
    EXPECT_EQ(s.dirty(), everyDataset());
    // Comparing the whole ledger shows more than an empty queue would: neither "a" nor "c" is
    // marked as deleting, and the waiting change of "a" stays, unlike when an engine is there.
    EXPECT_EQ(s.keeping().ledger(SyncDataset::teams), ledger);
}

TEST_F(EngineHeldDeletionsTest, KeepPutsItemsBackAndSendsTheRemovalsOfReKeyedOnes)
{
    // twins are the held keys that the extras adapter reports as re-keyed. Those are not written
    // back; their old keys are removed from the cloud instead.
    struct Case {
        const char* name;
        bool extras;
        std::set<QString> twins;
        std::set<QString> writtenBack; // empty: no write-back
        QList<PendingRecordZoneChange> queued;
    };
    const std::set<QString> held{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // With "a" re-keyed, "b" and "c" are written back and the removal of "a" is queued. With all
    // three re-keyed still only "a" is queued, because "b" has no entry and "c" is parked. Without
    // the extras the twin goes unseen and all three are written back.
    const Case cases[] = {
        {"none re-keyed", true, {}, held, {}},
        {"without the extras", false, {QStringLiteral("a")}, held, {}},
        {"some re-keyed", true, {QStringLiteral("a")}, {QStringLiteral("b"), QStringLiteral("c")},
         {pendingDelete(SyncDataset::teams, QStringLiteral("a"))}},
        {"all re-keyed", true, held, {}, {pendingDelete(SyncDataset::teams, QStringLiteral("a"))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before joinedLocal(), and the previous sync dropped, so that the adapters of this
        // round are made with or without the extras as the case asks.
        withExtras = c.extras;
        local.reset();
        LocalSync& s = joinedLocal();
        // The cast gives null when the adapter was made without extras; the twins are then told to
        // nobody, which is what the second case is about.
        if (auto* extras = dynamic_cast<ExtrasAdapter*>(&adapter(SyncDataset::teams)))
            extras->twins = c.twins;
        holdTeams(s);
        // Counted before the answer, so that the last check sees only diffs that the answer
        // brought about.
        const size_t asked = adapter(SyncDataset::teams).diffsAsked.size();
        s.keeping().keepHeldDeletion();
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
        // The answer leaves the datasets dirty and a diff to come; moving the clock lets it run.
        advance(500ms);
        EXPECT_GT(adapter(SyncDataset::teams).diffsAsked.size(), asked);
    }
}

TEST_F(EngineHeldDeletionsTest, AMeetRemovedHereGoesWithItsSwims)
{
    const QString meet = QStringLiteral("4D2A1C3E-5B6F-4A70-8B91-A2B3C4D5E6F7");
    const QString other = QStringLiteral("0B1C2D3E-4F50-4162-8374-95A6B7C8D9EA");
    // The number is padded to two digits so that the sorted set of keys has the same order as the
    // counting loop: "S02" sorts before "S10", while "S2" would not. The expected removals are
    // listed in that order.
    const auto swimKey = [](int i) { return QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0')); };
    struct Case {
        const char* name;
        int swimsOfMeet;           // in the swims' ledger, S00 on
        int removedSwims;          // of them, in the swims' diff
        bool swimsAlreadyGoing;    // the meet's swims are being deleted
        bool meetGoesWithTheMeets; // queued by the meets' own diff
        bool held;
    };
    // The ledger also holds ten swims of the other meet. So the first case removes 30 of 40 swims
    // and is held, and the second removes 2 of 12 and goes straight out. In the third the meet's
    // swims have entries but are not in the diff, so the meet goes without any removal of a swim.
    const Case cases[] = {
        {"held with its 30 swims", 30, 30, false, false, true},
        {"sent with its 2 swims", 2, 2, false, false, false},
        {"its swims moved to another meet", 3, 0, false, false, false},
        {"no swims", 0, 0, false, true, false},
        {"its swims already going", 30, 0, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        local.reset();
        LocalSync& s = joinedLocal();
        SyncLedger meets;
        meets.entries[meet] = entryFor("Spring Invite");
        meets.entries[other] = entryFor("Fall Classic");
        s.setLedger(SyncDataset::meets, meets);
        SyncLedger swims;
        std::set<QString> removed;
        QList<PendingRecordZoneChange> swimRemovals;
        for (int i = 0; i < c.swimsOfMeet; ++i) {
            // The meet's ID in the entry's payload is the only thing here that ties a swim to its
            // meet; the swim's key says nothing of it.
            swims.entries[swimKey(i)] = entryFor((R"({"meetID":")" + meet + R"("})").toUtf8());
            if (c.swimsAlreadyGoing)
                swims.deleting[swimKey(i)] = syncEpoch();
            if (i < c.removedSwims) {
                removed.insert(swimKey(i));
                swimRemovals << pendingDelete(SyncDataset::swimResults, swimKey(i));
            }
        }
        // The other meet's swims, which the diffs leave alone.
        for (int i = 50; i < 60; ++i)
            swims.entries[swimKey(i)] = entryFor((R"({"meetID":")" + other + R"("})").toUtf8());
        s.setLedger(SyncDataset::swimResults, swims);
        // The second member holds the removed keys: the meet in the diff of the meets, its swims
        // in the diff of the swims.
        adapter(SyncDataset::meets).diff = LocalDiff{{}, {meet}, {}, 1};
        adapter(SyncDataset::swimResults).diff = LocalDiff{{}, removed, {}, 10};
        if (c.swimsAlreadyGoing) {
            // Their removals are on their way; the diff hands them over again.
            std::set<QString> going;
            for (int i = 0; i < c.swimsOfMeet; ++i)
                going.insert(swimKey(i));
            adapter(SyncDataset::swimResults).diff = LocalDiff{{}, going, {}, 10};
        }

        (void)diff(SyncDataset::meets);
        const auto meetRemoval = pendingDelete(SyncDataset::meets, meet);
        // After the meets' own diff the removal is queued only if no swim still stands in its way,
        // either because there is none or because all are already being deleted.
        EXPECT_EQ(pending().contains(meetRemoval), c.meetGoesWithTheMeets);
        // Otherwise the meet waits and the swims are marked dirty, so that their diff decides for
        // both.
        EXPECT_EQ(s.dirty().contains(SyncDataset::swimResults), !c.meetGoesWithTheMeets);
        (void)diff(SyncDataset::swimResults);
        // Now the swims' diff has spoken. If it is held, the meet is neither queued nor marked as
        // deleting; if not, it is both.
        EXPECT_EQ(s.heldDeletion().has_value(), c.held);
        EXPECT_EQ(pending().contains(meetRemoval), !c.held);
        EXPECT_EQ(s.keeping().ledger(SyncDataset::meets).deleting.contains(meet), !c.held);
        EXPECT_FALSE(s.keeping().ledger(SyncDataset::meets).deleting.contains(other));
        if (!c.held) {
            if (!c.meetGoesWithTheMeets) {
                // Sent with the swims, through a folder before their
                // removals: a computer that reads them in parts keeps the
                // meet whole with every swim.
                QList<PendingRecordZoneChange> expected{meetRemoval};
                // For the case of the moved swims this adds nothing, and the meet's removal is
                // expected alone.
                expected << swimRemovals;
                EXPECT_EQ(pending(), expected);
            }
            continue;
        }

        // A copy, because the two diffs further down could change the question and it is compared
        // with this afterwards.
        const HeldDeletion held = *s.heldDeletion();
        EXPECT_EQ(held.dataset, SyncDataset::swimResults);
        EXPECT_EQ(held.keys, removed);
        EXPECT_EQ(held.meetKeys, std::set<QString>{meet});
        EXPECT_EQ(held.meetTitles, QStringList{QStringLiteral("Spring Invite")});
        // A held deletion keeps back everything it names: no swim goes ahead while the meet waits.
        EXPECT_TRUE(pending().isEmpty());
        // A later diff of the meets keeps the meet waiting and the question
        // as it was.
        (void)diff(SyncDataset::meets);
        (void)diff(SyncDataset::swimResults);
        EXPECT_TRUE(pending().isEmpty());
        EXPECT_EQ(s.heldDeletion()->meetKeys, held.meetKeys);

        // Removing everywhere sends the meet's removal, then its swims'
        // (through a folder, as above).
        s.keeping().allowHeldDeletion();
        pump(20);
        QList<PendingRecordZoneChange> expected{meetRemoval};
        expected << swimRemovals;
        EXPECT_EQ(pending(), expected);
        EXPECT_TRUE(s.keeping().ledger(SyncDataset::meets).deleting.contains(meet));
    }
}

TEST_F(EngineHeldDeletionsTest, PuttingAMeetsSwimsBackPutsTheMeetBackToo)
{
    LocalSync& s = joinedLocal();
    const std::set<QString> swims{QStringLiteral("S1"), QStringLiteral("S2")};
    // The last two members name the meet that hangs on the held swims and its title. The ledgers
    // get no entries for these keys; putting back works from the question alone.
    s.setHeldDeletionForTest(HeldDeletion{QUuid::createUuid(), SyncDataset::swimResults, swims, {},
                                          HeldDeletionReason::many, {QStringLiteral("M")}, {QStringLiteral("Spring")}});
    s.keeping().keepHeldDeletion();
    // The meet is written back by the adapter of the meets in a call of its own, not by the one of
    // the swims, and like the swims it does not overwrite what is there.
    ASSERT_EQ(adapter(SyncDataset::meets).reapplies.size(), 1u);
    EXPECT_EQ(adapter(SyncDataset::meets).reapplies[0].keys, std::set<QString>{QStringLiteral("M")});
    EXPECT_FALSE(adapter(SyncDataset::meets).reapplies[0].overwrite);
    ASSERT_EQ(adapter(SyncDataset::swimResults).reapplies.size(), 1u);
    EXPECT_EQ(adapter(SyncDataset::swimResults).reapplies[0].keys, swims);
    EXPECT_FALSE(s.heldDeletion().has_value());
    pump(20);
    // Nothing was re-keyed, so putting back sends no removals.
    EXPECT_TRUE(pending().isEmpty());
}

TEST_F(EngineHeldDeletionsTest, ADiffRunningWhenTheAnswerComesIsDiscarded)
{
    LocalSync& s = joinedLocal();
    holdTeams(s);
    DiffAdapter& teams = adapter(SyncDataset::teams);
    // The diff has a changed item "z" to report, which would become a pending change if its result
    // were used.
    teams.diff = LocalDiff{{{QStringLiteral("z"), "z"}}, {}, {}, 3};
    // The answer arrives in the middle of the diff, so the result was worked out from a state that
    // no longer holds.
    teams.whileDiffing = [&s] { s.keeping().keepHeldDeletion(); };
    EXPECT_EQ(diff(SyncDataset::teams), 0);
    EXPECT_FALSE(s.keeping().ledger(SyncDataset::teams).pendingSince.contains(QStringLiteral("z")));
    // Throwing the result away loses nothing: teams stays dirty, so a later diff finds "z" again.
    EXPECT_TRUE(s.dirty().contains(SyncDataset::teams));
}

TEST_F(EngineHeldDeletionsTest, ABurstOfSchedulesRunsOneDiffAfterTheLast)
{
    LocalSync& s = joinedLocal();
    DiffAdapter& teams = adapter(SyncDataset::teams);
    const size_t asked = teams.diffsAsked.size();
    s.setDirty({SyncDataset::teams});
    // The first call would run the diff at 1500 ms. The second, made at 500 ms, moves it to 2000
    // ms. The clock then stands at 1999 ms with nothing run, and one more millisecond sets it off.
    s.scheduleDiff(1.5);
    advance(500ms);
    s.scheduleDiff(1.5);
    advance(1499ms);
    EXPECT_TRUE(s.diffScheduled());
    EXPECT_EQ(teams.diffsAsked.size(), asked);
    advance(1ms);
    EXPECT_FALSE(s.diffScheduled());
    EXPECT_EQ(teams.diffsAsked.size(), asked + 1);
    // Well past both due times there is still one diff, so the replaced schedule did not fire as
    // well.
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
    // A delay of zero does not run the diff inside the call; it waits for the event loop, which
    // gives a later call the chance to replace it.
    EXPECT_EQ(teams.diffsAsked.size(), asked);
    pump(20);
    EXPECT_EQ(teams.diffsAsked.size(), asked + 1);

    s.setDirty({SyncDataset::teams});
    s.scheduleDiff(0);
    // The later call wins even over one that was due at once: after the pump no diff has run and
    // one is still scheduled.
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
    // Every adapter gets the hook, because a diff that slipped through for another dataset has to
    // be counted too.
    for (const auto& [dataset, scripted] : adapters)
        scripted->whileDiffing = [&diffs] { ++diffs; };
    // While the object lives, the scheduled diff runs and is counted.
    s.setDirty({SyncDataset::teams});
    s.scheduleDiff(1.5);
    advance(2000ms);
    // Proves that the hook counts. Without it the zero at the end could also come from a counter
    // that never moves.
    ASSERT_GT(diffs, 0);

    diffs = 0;
    s.setDirty({SyncDataset::teams});
    s.scheduleDiff(1.5);
    ASSERT_TRUE(s.diffScheduled());
    // The sync goes while its diff is still scheduled, and the clock is then moved past the 1.5
    // seconds at which it was due.
    local.reset();
    // The adapters went with it; nothing may reach them.
    adapters.clear();
    advance(2000ms);
    EXPECT_EQ(diffs, 0);
}

// A meet removed on one computer, with its swims, over the real adapters.
class HeldMeetDeletionTest : public two_computers_support::TwoComputers {
protected:
    // Gives the first meet of that name, or null if there is none. The pointer leads into the
    // store's own list, so look the meet up again after anything that changes the store, as the
    // tests do after each sync.
    static const Meet* meetNamed(const DatabaseStore& store, const QString& name)
    {
        for (const Meet& meet : store.db().meets) {
            if (meet.name == name)
                return &meet;
        }
        return nullptr;
    }

    // The swims of a meet, each in one of the meet's own events.
    static qsizetype swimsInItsEvents(const DatabaseStore& store, const Meet& meet)
    {
        // A swim counts only if it is in the meet and its event is one of this meet's. One without
        // an event, or pointing at an event from elsewhere, is left out, so the count drops when
        // swims come back in the wrong place.
        std::set<QUuid> events;
        for (const MeetEvent& event : meet.events)
            events.insert(event.id);
        qsizetype count = 0;
        for (const SwimResult& swim : store.db().results) {
            if (swim.meetID == meet.id && swim.eventID && events.contains(*swim.eventID))
                ++count;
        }
        return count;
    }

    static bool pendingDeletionOf(const MacCloudSyncTestAccess& sync, SyncDataset dataset, const QString& key)
    {
        // The removal is built just as the engine would hold it, with kind, zone and record name,
        // and looked up by equality. Without a sync engine the answer is false.
        const PendingRecordZoneChange removal{PendingRecordZoneChange::Kind::deleteRecord,
                                              {CloudZoneID{QStringLiteral("CoachData")}, syncRecordName(dataset, key)}};
        return sync.engine() && sync.engine()->pendingRecordZoneChanges().contains(removal);
    }

    // Both computers with the fixture's meet and 37 swims in it; B removes
    // the meet and its question comes.
    void removeTheMeetOnB(int extraSwims = 30)
    {
        joinBoth(extraSwims);
        const Meet* onA = meetNamed(a->store, meetName);
        ASSERT_TRUE(onA);
        // The counts are taken on A before the removal and kept in the members, because later
        // checks need them when the meet may be gone from a store.
        events = qsizetype(onA->events.size());
        swims = swimsInItsEvents(a->store, *onA);
        entries = a->store.db().entries.size();
        // The fixture brings 7 swims of its own: with the default of 30 more there are 37, and
        // with 130 there are 137.
        ASSERT_EQ(swims, 7 + extraSwims);
        ASSERT_GT(entries, 0);
        const Meet* onB = meetNamed(b->store, meetName);
        ASSERT_TRUE(onB);
        ASSERT_EQ(swimsInItsEvents(b->store, *onB), swims);
        // Takes the first key in the ledger, which relies on the fixture's meet being the one
        // there. It is read before the removal; the question is later checked against it.
        meetKey = b->sync->keeping().ledger(SyncDataset::meets).entries.begin()->first;

        ASSERT_TRUE(edits::deleteMeets(b->store, QStringLiteral("Delete Meet"), {onB->id}));
        waitForTheQuestion(*b);
    }

    void waitForTheQuestion(Computer& c)
    {
        // The diffs read the database on a worker: the clock moves until
        // the question is there.
        for (int i = 0; i < 20 && !c.sync->heldDeletion(); ++i)
            run(1000ms);
        ASSERT_TRUE(c.sync->heldDeletion());
        const HeldDeletion& held = *c.sync->heldDeletion();
        EXPECT_EQ(held.dataset, SyncDataset::swimResults);
        EXPECT_EQ(qsizetype(held.keys.size()), swims);
        EXPECT_EQ(held.meetKeys, std::set<QString>{meetKey});
        EXPECT_EQ(held.meetTitles, QStringList{meetName});
    }

    // Nothing of the meet has gone: A has it whole, and B sends no removal.
    void checkNothingRemovedYet()
    {
        // A full round on both computers comes first, so that a removal B had let out would have
        // reached A by the time it is looked at.
        syncBoth();
        ASSERT_TRUE(b->sync->heldDeletion());
        const Meet* onA = meetNamed(a->store, meetName);
        ASSERT_TRUE(onA);
        EXPECT_EQ(qsizetype(onA->events.size()), events);
        EXPECT_EQ(swimsInItsEvents(a->store, *onA), swims);
        EXPECT_EQ(a->store.db().entries.size(), entries);
        EXPECT_FALSE(meetNamed(a->store, MeetsSyncMapping::holderMeetName));
        EXPECT_FALSE(b->sync->keeping().ledger(SyncDataset::meets).deleting.contains(meetKey));
        EXPECT_FALSE(pendingDeletionOf(*b->sync, SyncDataset::meets, meetKey));
        // The swims are not even marked as deleting while the question is open.
        EXPECT_TRUE(b->sync->keeping().ledger(SyncDataset::swimResults).deleting.empty());
        // Waiting does not bring the meet back on B; only the answer does.
        EXPECT_FALSE(meetNamed(b->store, meetName));
    }

    // The two computers hold the same, and a last round sends nothing.
    void checkInStep()
    {
        // Compares what the stores hold now as well as what the ledgers say was synced, since the
        // two could agree in one and differ in the other.
        EXPECT_EQ(currentPayloads(*b->sync), currentPayloads(*a->sync));
        EXPECT_EQ(ledgerPayloads(*b->sync), ledgerPayloads(*a->sync));
        for (Computer* c : {a.get(), b.get()}) {
            SCOPED_TRACE(c->name.toStdString());
            EXPECT_TRUE(c->sync->engine()->pendingRecordZoneChanges().isEmpty());
            EXPECT_FALSE(c->sync->heldDeletion());
            EXPECT_FALSE(meetNamed(c->store, MeetsSyncMapping::holderMeetName));
        }
    }

    const QString meetName = QStringLiteral("Harbor Invitational");
    // The key of the meet in the ledger. Like the counts below it is empty until
    // removeTheMeetOnB() fills it.
    QString meetKey;
    qsizetype events = 0;
    qsizetype swims = 0;
    qsizetype entries = 0;
};

TEST_F(HeldMeetDeletionTest, RemoveEverywhereTakesTheMeetAndItsSwimsOffBothComputers)
{
    removeTheMeetOnB();
    checkNothingRemovedYet();

    b->sync->keeping().allowHeldDeletion();
    syncBoth();
    for (Computer* c : {a.get(), b.get()}) {
        SCOPED_TRACE(c->name.toStdString());
        EXPECT_FALSE(meetNamed(c->store, meetName));
        EXPECT_TRUE(c->store.db().results.isEmpty()) << "the meet's swims are not filed anywhere else";
        EXPECT_TRUE(c->store.db().entries.isEmpty());
        // The entries must be gone from the ledger too, on both sides: being marked as deleting
        // was only the step before the cloud confirmed.
        EXPECT_FALSE(c->sync->keeping().ledger(SyncDataset::meets).entries.contains(meetKey));
        EXPECT_TRUE(c->sync->keeping().ledger(SyncDataset::swimResults).entries.empty());
    }
    // The computer the removal reached says which meet went.
    bool named = false;
    // Looks through all recent notices, because others may have come in the same round.
    for (const SyncNotice& notice : a->sync->recentNotices()) {
        named = named
            || (notice.title == QStringLiteral("Meet Removed")
                && notice.message.contains(QStringLiteral("\u201c") + meetName + QStringLiteral("\u201d"))
                && notice.message.contains(QStringLiteral("removed on the other computer")));
    }
    EXPECT_TRUE(named);
    checkInStep();
}

// The meet as a computer holds it: its ID, its events' IDs, its entries'
// IDs, and each swim's ID with its event's.
struct MeetShape {
    QUuid meet;
    std::set<QUuid> events;
    std::set<QUuid> entries;
    std::set<std::pair<QUuid, QUuid>> swims;
    // Two shapes are equal only if the IDs are. A meet rebuilt with new IDs would have the right
    // counts and still fail here.
    bool operator==(const MeetShape&) const = default;
};

MeetShape shapeOf(const DatabaseStore& store, const QString& name)
{
    MeetShape shape;
    // The loop does not stop at the first match. If the meet came back twice, the events of both
    // would be collected and the shape would differ from the one taken before.
    for (const Meet& meet : store.db().meets) {
        if (meet.name != name)
            continue;
        shape.meet = meet.id;
        for (const MeetEvent& event : meet.events)
            shape.events.insert(event.id);
    }
    for (const MeetEntry& entry : store.db().entries) {
        if (entry.meetID == shape.meet)
            shape.entries.insert(entry.id);
    }
    for (const SwimResult& swim : store.db().results) {
        // A swim without an event is kept with a null ID, so losing an event shows as a difference
        // and the swim does not drop out of the comparison.
        if (swim.meetID == shape.meet)
            shape.swims.insert({swim.id, swim.eventID.value_or(QUuid())});
    }
    return shape;
}

// More swims than the single copies kept just in case: the meet is kept as
// one item all the same, and comes back whole where the removal arrived,
// then on the computer that removed it.
TEST_F(HeldMeetDeletionTest, AMeetRemovedEverywhereIsKeptWholeAndCanBePutBackOnTheOtherComputer)
{
    removeTheMeetOnB(130);
    // A failed assertion in a helper leaves only that helper, so the test has to stop itself
    // before it uses a meet that may not be there.
    if (HasFatalFailure())
        return;
    const MeetShape before = shapeOf(a->store, meetName);
    // The shape takes all swims of the meet, the count only those in its own events. That they
    // agree shows that no swim was out of place at the start.
    ASSERT_EQ(qsizetype(before.swims.size()), swims);
    // The point of the 130 extra swims: were there no more than this limit, copies of single swims
    // could have held them all and the test would show nothing.
    ASSERT_GT(swims, maxJustInCaseCopies);
    ASSERT_FALSE(before.events.empty());
    // Worked out while A still has the meet. The text of the notice and the title of the kept item
    // are both compared with it.
    const QString day =
        QLocale().toString(meetNamed(a->store, meetName)->startDate.toLocalTime().date(), QLocale::ShortFormat);
    // Cleared so that the notice read below can only have come after this point.
    a->sync->reporting().setNotice(std::nullopt);

    b->sync->keeping().allowHeldDeletion();
    syncBoth();
    ASSERT_FALSE(meetNamed(a->store, meetName));
    ASSERT_TRUE(a->store.db().results.isEmpty());

    // One notice and one kept item, the whole meet, named by name and day.
    ASSERT_TRUE(a->sync->notice());
    EXPECT_EQ(a->sync->notice()->title, QStringLiteral("Meet Removed"));
    EXPECT_EQ(a->sync->notice()->message,
              QStringLiteral("\u201c") + meetName + QStringLiteral("\u201d (") + day
                  + QStringLiteral(") was removed on the other computer. It's kept whole, with its events, entries "
                                   "and ")
                  + QString::number(swims)
                  + QStringLiteral(" swims, under Kept Just in Case in Folder Sync, where you can put it back."));
    // Meet and swims arrive as many removals, but they make a single notice.
    qsizetype removedNotices = 0;
    for (const SyncNotice& notice : a->sync->recentNotices())
        removedNotices += notice.title == QStringLiteral("Meet Removed") ? 1 : 0;
    EXPECT_EQ(removedNotices, 1);
    ASSERT_EQ(a->sync->conflictCopies().size(), 1) << "no copies of single swims beside the meet";
    // A copy, because putting the meet back takes the item out of the list.
    const ConflictCopy kept = a->sync->conflictCopies().first();
    EXPECT_TRUE(kept.justInCase);
    EXPECT_EQ(kept.dataset, SyncDataset::meets);
    EXPECT_EQ(kept.title, meetName + QStringLiteral(" (") + day + QLatin1Char(')'));
    EXPECT_EQ(kept.wholeMeetSwims, std::optional<qint64>(swims));
    // The computer that removed it keeps nothing.
    for (const ConflictCopy& copy : b->sync->conflictCopies())
        EXPECT_FALSE(copy.wholeMeetSwims) << copy.title.toStdString();

    runTask(scheduler, a->sync->keeping().putBack(kept));
    EXPECT_EQ(shapeOf(a->store, meetName), before) << "the meet, its events, entries and swims, with their IDs";
    EXPECT_TRUE(a->sync->conflictCopies().isEmpty());
    EXPECT_FALSE(meetNamed(a->store, MeetsSyncMapping::holderMeetName));

    // It goes up again, and the computer that removed it has it back.
    syncBoth();
    // Both are compared with the shape taken before the removal, not just with each other, so an
    // equal loss on both sides would be noticed.
    EXPECT_EQ(shapeOf(b->store, meetName), before);
    EXPECT_EQ(shapeOf(a->store, meetName), before);
    checkInStep();
}

// A real results file's meet, removed everywhere from the other computer
// and put back on the one that kept it: its events once each, every swim in
// its meet and event, on both computers. A meet of more swims than a page of
// a fetch holds has its swims' removals come pages before its own.
class RealMeetPutBackTest : public HeldMeetDeletionTest, public testing::WithParamInterface<const char*> {
protected:
    static TeamDatabase imported(const QString& fixture)
    {
        TeamDatabase db = DatabaseStore::newDatabase();
        const QString name = fixture.section(QLatin1Char('/'), -1);
        // The ending after the last dot picks the importer. The lxf fixture goes to the Lenex
        // import, while the hy3 one matches neither test and falls to the last branch. The ending
        // is lowered first, so its case does not matter.
        const QString suffix = name.section(QLatin1Char('.'), -1).toLower();
        if (suffix == QLatin1String("lef") || suffix == QLatin1String("lxf") || suffix.startsWith(QLatin1String("dsv")))
            prepareLenexImport(name, readFixture(fixture), ImportRunSettings{}, db).apply(db);
        else if (suffix == QLatin1String("cl2"))
            importSDIFFile(SDIFFile::parse(decodeTextFile(readFixture(fixture))), name, db, ImportOptions());
        else
            importHY3File(HY3File::parse(decodeTextFile(readFixture(fixture))), name, db, ImportOptions());
        return db;
    }

    // The meet's events that another of its events repeats: the same
    // number, letter, kind, gender, stroke, distance, ages and relay mark.
    static QStringList repeatedEvents(const Meet& meet)
    {
        // Events with the same text are counted together and only those seen more than once are
        // listed, with their number, such as "x2". An empty list means that no event is repeated.
        std::map<QString, int> seen;
        for (const MeetEvent& event : meet.events)
            ++seen[placedEventText(event)];
        QStringList out;
        for (const auto& [text, count] : seen) {
            if (count > 1)
                out << QStringLiteral("%1 x%2").arg(text).arg(count);
        }
        return out;
    }
};

TEST_P(RealMeetPutBackTest, AMeetPutBackIsWholeOnBothComputers)
{
    a->store.files().openDatabase(writeDatabase(imported(QString::fromUtf8(GetParam())), QStringLiteral("A.rurozu")));
    // The meet with the most swims.
    QString name;
    {
        std::map<QUuid, qsizetype> swimsOf;
        for (const SwimResult& swim : a->store.db().results)
            ++swimsOf[swim.meetID];
        qsizetype most = 0;
        for (const Meet& meet : a->store.db().meets) {
            // Starting from 0 with a strict comparison, a meet without swims is never chosen, and
            // of two with equally many the first stays. The assertion after the loop stops a file
            // that gave no swims at all.
            if (swimsOf[meet.id] > most) {
                most = swimsOf[meet.id];
                name = meet.name;
            }
        }
        ASSERT_GT(most, 0);
    }
    // A syncs the imported meets up before B starts with a new, empty database, so whatever B
    // holds afterwards came through the sync.
    startEngine(*a);
    turnOn(*a);
    syncBoth();
    b->store.files().openDatabase(writeDatabase(DatabaseStore::newDatabase(), QStringLiteral("B.rurozu")));
    startEngine(*b);
    turnOn(*b);
    syncBoth();
    ASSERT_EQ(differences(), "");
    const Meet* onA = meetNamed(a->store, name);
    ASSERT_TRUE(onA);
    // The file itself must have no repeated events; otherwise a repeat found after putting back
    // would prove nothing.
    ASSERT_EQ(repeatedEvents(*onA), QStringList());
    const MeetShape before = shapeOf(a->store, name);
    const qsizetype eventCount = qsizetype(onA->events.size());
    // Counted here and not taken to be the total, since a real file may have swims without one of
    // the meet's events. The count must be the same afterwards.
    const qsizetype placed = swimsInItsEvents(a->store, *onA);

    const Meet* onB = meetNamed(b->store, name);
    ASSERT_TRUE(onB);
    ASSERT_TRUE(edits::deleteMeets(b->store, QStringLiteral("Delete Meet"), {onB->id}));
    // The wait is written out here because waitForTheQuestion() checks the name, key and counts of
    // the other fixture's meet, which are not set in this test.
    for (int i = 0; i < 20 && !b->sync->heldDeletion(); ++i)
        run(1000ms);
    ASSERT_TRUE(b->sync->heldDeletion());
    b->sync->keeping().allowHeldDeletion();
    syncBoth();
    ASSERT_FALSE(meetNamed(a->store, name));
    // Left without a swim count if no whole meet is found, which the assertion after the loop
    // catches.
    ConflictCopy kept;
    for (const ConflictCopy& copy : a->sync->conflictCopies()) {
        if (copy.wholeMeetSwims)
            kept = copy;
    }
    ASSERT_TRUE(kept.wholeMeetSwims);

    // Kept whole, every swim with the meet and none on its own.
    EXPECT_EQ(kept.wholeMeetSwims, std::optional<qint64>(qint64(before.swims.size())));
    EXPECT_EQ(a->sync->conflictCopies().size(), 1);

    runTask(scheduler, a->sync->keeping().putBack(kept));
    syncBoth();
    for (Computer* c : {a.get(), b.get()}) {
        SCOPED_TRACE(c->name.toStdString());
        const Meet* back = meetNamed(c->store, name);
        ASSERT_TRUE(back);
        // The events could be doubled if they were written back beside ones that had arrived on
        // their own; the list of repeats and the count both guard against it.
        EXPECT_EQ(repeatedEvents(*back), QStringList());
        EXPECT_EQ(qsizetype(back->events.size()), eventCount);
        EXPECT_EQ(swimsInItsEvents(c->store, *back), placed);
        EXPECT_TRUE(holdersOf(*c).empty());
        EXPECT_EQ(changesLeftToSend(*c), 0);
    }
    EXPECT_EQ(shapeOf(a->store, name), before) << "the meet, its events, entries and swims, with their IDs";
    EXPECT_EQ(differences(), "");
}

std::string realMeetCaseName(const testing::TestParamInfo<const char*>& info)
{
    // Test names may hold only letters, digits and underscores, so the paths cannot serve. The
    // index follows the order of the values below: a file added there needs its name here, at the
    // same place.
    static const char* const names[] = {"Sec2019", "LenexMasters"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(
    RealFiles, RealMeetPutBackTest,
    ::testing::Values("hytek/Meet Results-2019 SEC Swimming - Diving Championships-19Feb2019-Tennessee  University "
                      "of  Knox-SE-001.hy3",
                      "formats/lenex/lenex-java_example-results.lxf"),
    realMeetCaseName);

TEST_F(HeldMeetDeletionTest, PutThemBackHereRestoresTheMeetWithItsEventsEntriesAndSwims)
{
    removeTheMeetOnB();
    checkNothingRemovedYet();

    b->sync->keeping().keepHeldDeletion();
    syncBoth();
    // Looked up only after the round, since the sync may have changed the lists these pointers
    // lead into.
    const Meet* onA = meetNamed(a->store, meetName);
    const Meet* onB = meetNamed(b->store, meetName);
    ASSERT_TRUE(onA);
    ASSERT_TRUE(onB);
    EXPECT_EQ(qsizetype(onB->events.size()), events);
    EXPECT_EQ(swimsInItsEvents(b->store, *onB), swims) << "the swims are back in the meet, not in a holder";
    EXPECT_EQ(b->store.db().entries.size(), entries);
    // A never lost the meet; its counts show that B's putting back neither doubled nor moved
    // anything there.
    EXPECT_EQ(swimsInItsEvents(a->store, *onA), swims);
    EXPECT_EQ(a->store.db().entries.size(), entries);
    checkInStep();
}

TEST_F(HeldMeetDeletionTest, TheQuestionComesBackAfterARestartAndStillHoldsTheMeet)
{
    removeTheMeetOnB();
    restartEngine(*b);
    if (HasFatalFailure())
        return;
    // After the restart the question must name the same swims, meet and title as before, which the
    // helper checks against the counts taken at the start.
    waitForTheQuestion(*b);
    checkNothingRemovedYet();

    // The answer is given to the question raised after the restart and must reach as far as one
    // given without it.
    b->sync->keeping().allowHeldDeletion();
    syncBoth();
    EXPECT_FALSE(meetNamed(a->store, meetName));
    EXPECT_TRUE(a->store.db().results.isEmpty());
    checkInStep();
}

} // namespace engine_held_deletions_test
