// One dataset's diff: which changes become record saves and deletions, what
// is cancelled, what is held for the user, what the cloud wins, and the
// local-diff run over the dirty datasets.

#include "sync/engine/local_changes_support.h"

namespace engine_diff_test {

using namespace qvl;
using namespace qvl::test;
using namespace std::chrono_literals;

// Checks how one dataset's local diff turns into ledger marks, queued record changes and holds. A
// test starts from a joined sync and usually seeds a ledger as the state last agreed with the
// cloud, then scripts the LocalDiff its adapter will return and calls diff(). The outcome is read
// from the return value, which counts saves and not deletions, and from the ledger, the engine's
// pending queue and the sync's marks. The touch time set beforehand stands for the moment of the
// user's edit and ends up as the time of the resulting marks. The last tests drive whole runs over
// the dirty set instead.
class EngineDiffTest : public LocalChangesTest {
protected:
    // A teams ledger holding `count` items "k0", "k1", … with payload "v".
    static SyncLedger ledgerOf(int count)
    {
        // Fills in entries alone, with no pending, deleting or parked marks, so a mark found after
        // a diff was made by that diff.
        SyncLedger ledger;
        for (int i = 0; i < count; ++i)
            ledger.entries[QStringLiteral("k%1").arg(i)] = entryFor("v");
        return ledger;
    }

    static std::set<QString> keys(int from, int to)
    {
        // The range is half open: keys(0, 3) is k0, k1 and k2, and equal bounds give an empty set.
        // The names match those of ledgerOf, so keys(0, n) names the first n items of such a
        // ledger.
        std::set<QString> made;
        for (int i = from; i < to; ++i)
            made.insert(QStringLiteral("k%1").arg(i));
        return made;
    }

    qint64 pendingDeletes() const
    {
        // Counts over the whole queue without looking at the dataset, so anything queued earlier
        // in a test counts too and has to be cleared between cases.
        qint64 n = 0;
        for (const auto& change : pending())
            n += change.kind == PendingRecordZoneChange::Kind::deleteRecord ? 1 : 0;
        return n;
    }
};

// A diff reads the ledger's entries where the engine keeps them: diffs of a
// ledger that did not change are handed the very same entries, and a change
// the engine makes afterwards leaves what a diff was handed as it was.
TEST_F(EngineDiffTest, ADiffIsHandedTheLedgersOwnEntries)
{
    LocalSync& s = joinedLocal();
    SyncLedger ledger = ledgerOf(3);
    // Gives k0 a field that forgetSystemFields clears later; without a value here the old and the
    // new entries would look alike.
    ledger.entries[QStringLiteral("k0")].serverModifiedAt = syncEpoch().addDays(1);
    s.setLedger(SyncDataset::teams, ledger);
    DiffAdapter& teams = adapter(SyncDataset::teams);
    // A diff that reports no change and all three items present, so the two runs that follow leave
    // the ledger as it is.
    LocalDiff nothing;
    nothing.localCount = 3;
    teams.diff = nothing;
    // Drops whatever was recorded before this point, so that the indexes below count this test's
    // diffs only.
    teams.diffEntries.clear();

    (void)diff(SyncDataset::teams);
    (void)diff(SyncDataset::teams);
    ASSERT_EQ(teams.diffEntries.size(), 2u);
    EXPECT_TRUE(teams.diffEntries[0].isSameAs(teams.diffEntries[1]));
    EXPECT_EQ(teams.diffEntries[0]->size(), 3u);

    // The one change between the second and third diff. The live ledger loses the time at once,
    // while the entries handed out earlier must still show day 1: a diff in progress may not see
    // its input change.
    s.forgetSystemFields(SyncDataset::teams, QStringLiteral("k0"));
    EXPECT_FALSE(s.keeping().ledger(SyncDataset::teams).entries.at(QStringLiteral("k0")).serverModifiedAt);
    EXPECT_EQ(teams.diffEntries[0]->at(QStringLiteral("k0")).serverModifiedAt, syncEpoch().addDays(1));
    (void)diff(SyncDataset::teams);
    ASSERT_EQ(teams.diffEntries.size(), 3u);
    // After a change the next diff gets other entries; being handed the first ones again would
    // mean working from an outdated ledger.
    EXPECT_FALSE(teams.diffEntries[2].isSameAs(teams.diffEntries[0]));
    EXPECT_FALSE(teams.diffEntries[2]->at(QStringLiteral("k0")).serverModifiedAt);
}

TEST_F(EngineDiffTest, TheCountRuleHoldsLargeOrWholeDeletionsAndQueuesTheRest)
{
    // In each row deleted and localCount add up to entries, as they would for a real dataset that
    // lost items and gained none.
    struct Case {
        const char* name;
        int entries;
        int deleted;
        qint64 localCount;
        bool held;
    };
    // The rows sit on both sides of each limit. A single deletion passes even when it empties the
    // dataset, but two that empty it are held. 3 of 5 is more than half and held, while 3 of 6 is
    // exactly half and passes. 25 of 1000 is a small share but held for its number, and 24 passes.
    const Case cases[] = {
        {"one deletion with nothing local", 1, 1, 0, false},
        {"two deletions with nothing local", 2, 2, 0, true},
        {"3 of 5", 5, 3, 2, true},
        {"3 of 6", 6, 3, 3, false},
        {"25 of 1000", 1000, 25, 975, true},
        {"24 of 1000", 1000, 24, 976, false},
    };
    LocalSync& s = joinedLocal();
    const QDateTime touched = syncEpoch().addDays(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one sync, so the held deletion and the queue of the case before must go
        // first; otherwise a held row would make the next row look held, and pendingDeletes()
        // would count old deletions.
        s.setHeldDeletionForTest(std::nullopt);
        s.engine()->removePendingRecordZoneChanges(pending());
        s.setLedger(SyncDataset::teams, ledgerOf(c.entries));
        // Set anew for each case, because a diff that goes through uses the touch time up.
        s.setTouchedAt(SyncDataset::teams, touched);
        LocalDiff d;
        d.deleted = keys(0, c.deleted);
        d.localCount = c.localCount;
        adapter(SyncDataset::teams).diff = d;

        // Zero in both kinds of row: queued deletions are not part of the returned count.
        EXPECT_EQ(diff(SyncDataset::teams), 0);
        const SyncLedger after = s.keeping().ledger(SyncDataset::teams);
        if (c.held) {
            ASSERT_TRUE(s.heldDeletion().has_value());
            EXPECT_EQ(s.heldDeletion()->reason, HeldDeletionReason::many);
            EXPECT_EQ(s.heldDeletion()->keys, keys(0, c.deleted));
            // A held deletion leaves no trace in the ledger or the queue; until the user decides,
            // it exists in heldDeletion() alone.
            EXPECT_TRUE(after.deleting.empty());
            EXPECT_EQ(pendingDeletes(), 0);
        } else {
            EXPECT_FALSE(s.heldDeletion().has_value());
            EXPECT_EQ(qint64(after.deleting.size()), c.deleted);
            // The deletion carries the time of the edit, day 10, not the time at which the diff
            // ran.
            EXPECT_EQ(after.deleting.at(QStringLiteral("k0")), touched);
            EXPECT_EQ(pendingDeletes(), c.deleted);
        }
    }
}

TEST_F(EngineDiffTest, AHoldMarkOrASuspectDatasetHoldsEvenOneDeletionUntilADiffWithoutDeletions)
{
    LocalSync& s = joinedLocal();
    // One deletion out of ten passes the count rule, so a hold in this test can come only from the
    // marks set below.
    s.setLedger(SyncDataset::teams, ledgerOf(10));
    LocalDiff one;
    one.deleted = keys(0, 1);
    one.localCount = 9;
    adapter(SyncDataset::teams).diff = one;

    s.editMeta().holdOnce[SyncDataset::teams] = HeldDeletionReason::restore;
    diff(SyncDataset::teams);
    ASSERT_TRUE(s.heldDeletion().has_value());
    EXPECT_EQ(s.heldDeletion()->reason, HeldDeletionReason::restore);
    EXPECT_EQ(pendingDeletes(), 0);

    // Takes the first mark away so that the next hold can be traced to the suspect mark.
    s.editMeta().holdOnce.clear();
    s.editMeta().suspect.insert(SyncDataset::teams);
    // The list of unreadable datasets is worked out from the suspect marks, so after editing those
    // directly it has to be refreshed.
    s.refreshUnreadableDatasets();
    ASSERT_EQ(s.unreadableDatasets(), SyncDatasetList{SyncDataset::teams});
    diff(SyncDataset::teams);
    ASSERT_TRUE(s.heldDeletion().has_value());
    // The held deletion from the first diff may still be there, so its presence proves little; the
    // changed reason shows that the second diff judged again.
    EXPECT_EQ(s.heldDeletion()->reason, HeldDeletionReason::unreadable);

    // Both marks at once; a diff without deletions clears both and the
    // held deletion that no longer applies.
    s.editMeta().holdOnce[SyncDataset::teams] = HeldDeletionReason::restore;
    // The first member is the changed payloads and the last is localCount: nothing changed,
    // nothing deleted, all ten items present.
    adapter(SyncDataset::teams).diff = LocalDiff{{}, {}, {}, 10};
    diff(SyncDataset::teams);
    EXPECT_FALSE(s.meta().holdOnce.contains(SyncDataset::teams));
    EXPECT_FALSE(s.meta().suspect.contains(SyncDataset::teams));
    EXPECT_TRUE(s.unreadableDatasets().isEmpty());
    EXPECT_FALSE(s.heldDeletion().has_value());
}

TEST_F(EngineDiffTest, AFirstMergeNeverDeletesAndTheAttendanceCodesAreNeverDeleted)
{
    LocalSync& s = joinedLocal();
    // This mark would hold even one deletion in an ordinary diff. That nothing is held below shows
    // that a first merge drops deletions before any hold is considered.
    s.editMeta().holdOnce[SyncDataset::teams] = HeldDeletionReason::restore;
    for (SyncDataset dataset : {SyncDataset::teams, SyncDataset::attendanceCodes}) {
        s.setLedger(dataset, ledgerOf(2));
        LocalDiff d;
        d.deleted = keys(0, 2);
        adapter(dataset).diff = d;
    }
    // The second argument makes this a first merge. The attendance codes get an ordinary diff
    // next, so there it is the dataset itself that rules out deletion.
    diff(SyncDataset::teams, true);
    diff(SyncDataset::attendanceCodes);
    EXPECT_FALSE(s.heldDeletion().has_value());
    EXPECT_EQ(pendingDeletes(), 0);
    EXPECT_TRUE(s.keeping().ledger(SyncDataset::teams).deleting.empty());
    EXPECT_TRUE(s.keeping().ledger(SyncDataset::attendanceCodes).deleting.empty());
    // A first merge keeps the hold marks.
    EXPECT_TRUE(s.meta().holdOnce.contains(SyncDataset::teams));
}

TEST_F(EngineDiffTest, ChangesQueueSavesAndUndoneChangesCancelWhatWasQueued)
{
    LocalSync& s = joinedLocal();
    const QDateTime touched = syncEpoch().addDays(20);
    SyncLedger ledger;
    // Reported as changed below, but with the very payload the ledger already has from the cloud,
    // so there is nothing to send.
    ledger.entries[QStringLiteral("same")] = entryFor("cloud");
    // An edit waiting to go up that the diff no longer reports: the item is back to the cloud's
    // version, so its time, its copy and its queued save must all go.
    ledger.entries[QStringLiteral("editedBack")] = entryFor("cloud");
    ledger.pendingSince[QStringLiteral("editedBack")] = syncEpoch().addDays(1);
    ledger.pendingCopies[QStringLiteral("editedBack")] = lzfseCompress("mine");
    // Marked as deleted, yet the diff reports it neither deleted nor changed: it is back as the
    // cloud has it, and the queued deletion must be withdrawn.
    ledger.entries[QStringLiteral("undeleted")] = entryFor("cloud");
    ledger.deleting[QStringLiteral("undeleted")] = syncEpoch().addDays(1);
    // Deleted, then back with another payload: the queued deletion has to give way to a save,
    // since having both for one record would contradict each other.
    ledger.entries[QStringLiteral("editedAfterDelete")] = entryFor("cloud");
    ledger.deleting[QStringLiteral("editedAfterDelete")] = syncEpoch().addDays(1);
    ledger.entries[QStringLiteral("parked")] = entryFor("cloud");
    ledger.parked[QStringLiteral("parked")] = ParkedRecord{};
    ledger.entries[QStringLiteral("parkedGone")] = entryFor("cloud");
    ledger.parked[QStringLiteral("parkedGone")] = ParkedRecord{};
    s.setLedger(SyncDataset::teams, ledger);
    // The ledger's marks and the engine's queue are separate records of the same work, so both are
    // seeded and both are checked afterwards.
    s.engine()->addPendingRecordZoneChanges({pendingSave(SyncDataset::teams, QStringLiteral("editedBack")),
                                             pendingDelete(SyncDataset::teams, QStringLiteral("undeleted")),
                                             pendingDelete(SyncDataset::teams, QStringLiteral("editedAfterDelete"))});
    s.setTouchedAt(SyncDataset::teams, touched);
    LocalDiff d;
    d.changed[QStringLiteral("same")] = "cloud";
    d.changed[QStringLiteral("new")] = "fresh";
    d.changed[QStringLiteral("editedAfterDelete")] = "again";
    d.changed[QStringLiteral("parked")] = "edited";
    d.deleted = {QStringLiteral("parkedGone")};
    d.localCount = 5;
    adapter(SyncDataset::teams).diff = d;

    // Counts "new" and "editedAfterDelete". "same" equals the cloud's version, and "parked" is
    // noted without being queued.
    EXPECT_EQ(diff(SyncDataset::teams), 2);

    const QList<PendingRecordZoneChange> queued = pending();
    // Three changes were queued before and two are now, both of them saves, so the old save and
    // both deletions were cancelled.
    EXPECT_EQ(queued.size(), 2);
    EXPECT_TRUE(queued.contains(pendingSave(SyncDataset::teams, QStringLiteral("new"))));
    EXPECT_TRUE(queued.contains(pendingSave(SyncDataset::teams, QStringLiteral("editedAfterDelete"))));
    const SyncLedger after = s.keeping().ledger(SyncDataset::teams);
    EXPECT_EQ(after.pendingSince.at(QStringLiteral("new")), touched);
    EXPECT_EQ(lzfseDecompress(after.pendingCopies.at(QStringLiteral("new"))), "fresh");
    EXPECT_FALSE(after.pendingSince.contains(QStringLiteral("same")));
    EXPECT_FALSE(after.pendingSince.contains(QStringLiteral("editedBack")));
    EXPECT_FALSE(after.pendingCopies.contains(QStringLiteral("editedBack")));
    EXPECT_FALSE(after.deleting.contains(QStringLiteral("undeleted")));
    EXPECT_FALSE(after.deleting.contains(QStringLiteral("editedAfterDelete")));
    // A parked key: its edit and its deletion are noted, nothing is queued.
    EXPECT_EQ(after.pendingSince.at(QStringLiteral("parked")), touched);
    EXPECT_EQ(after.deleting.at(QStringLiteral("parkedGone")), touched);
    // The touch time now lives on in the marks; left in place, it would date a later diff's
    // changes with this edit's time.
    EXPECT_FALSE(s.touchedAt().contains(SyncDataset::teams));
}

TEST_F(EngineDiffTest, AnEditOfAPendingItemKeepsTheLaterTimeAndTheSameVersionKeepsItsMarks)
{
    LocalSync& s = joinedLocal();
    SyncLedger ledger;
    const QDateTime early = syncEpoch().addDays(1);
    const QDateTime late = syncEpoch().addDays(30);
    ledger.entries[QStringLiteral("a")] = entryFor("cloud");
    // Day 30 is later than the touch at day 10, so it must survive while the copy moves on from
    // "first" to "second". Taking the touch time would make the edit look older than it is.
    ledger.pendingSince[QStringLiteral("a")] = late;
    ledger.pendingCopies[QStringLiteral("a")] = lzfseCompress("first");
    ledger.entries[QStringLiteral("b")] = entryFor("cloud");
    ledger.pendingSince[QStringLiteral("b")] = early;
    ledger.pendingCopies[QStringLiteral("b")] = lzfseCompress("Same");
    s.setLedger(SyncDataset::teams, ledger);
    s.setTouchedAt(SyncDataset::teams, syncEpoch().addDays(10));
    // Makes the adapter treat "Same" and "same" as one version, so "b" counts as not edited again:
    // it keeps day 1, although the touch is later, and its copy stays byte for byte.
    adapter(SyncDataset::teams).caseInsensitiveSame = true;
    adapter(SyncDataset::teams).diff = LocalDiff{{{QStringLiteral("a"), "second"}, {QStringLiteral("b"), "same"}}, {}, {}, 2};

    // "b" is counted although none of its marks change: the number covers items that need a save,
    // not just newly edited ones.
    EXPECT_EQ(diff(SyncDataset::teams), 2);
    const SyncLedger after = s.keeping().ledger(SyncDataset::teams);
    EXPECT_EQ(after.pendingSince.at(QStringLiteral("a")), late);
    EXPECT_EQ(lzfseDecompress(after.pendingCopies.at(QStringLiteral("a"))), "second");
    EXPECT_EQ(after.pendingSince.at(QStringLiteral("b")), early);
    EXPECT_EQ(lzfseDecompress(after.pendingCopies.at(QStringLiteral("b"))), "Same");
}

// An item whose payload changed only in what it shows of other items (a
// swim's event slot after its meet changed) was not edited here: it goes
// with no edit time rather than the dataset's latest, and an edit of it
// still waiting keeps its own time.
TEST_F(EngineDiffTest, AnItemChangedOnlyInWhatItShowsOfOthersGoesWithNoEditTime)
{
    LocalSync& s = joinedLocal();
    const QDateTime early = syncEpoch().addDays(1);
    const QDateTime touched = syncEpoch().addDays(20);
    SyncLedger ledger;
    ledger.entries[QStringLiteral("shown")] = entryFor("cloud");
    ledger.entries[QStringLiteral("edited")] = entryFor("cloud");
    ledger.entries[QStringLiteral("waiting")] = entryFor("cloud");
    ledger.pendingSince[QStringLiteral("waiting")] = early;
    ledger.pendingCopies[QStringLiteral("waiting")] = lzfseCompress("first");
    s.setLedger(SyncDataset::swimResults, ledger);
    s.setTouchedAt(SyncDataset::swimResults, touched);
    LocalDiff d;
    d.changed[QStringLiteral("shown")] = "shown elsewhere";
    d.changed[QStringLiteral("edited")] = "edited";
    d.changed[QStringLiteral("waiting")] = "second";
    // "edited" is left out on purpose as the control: it takes the touch time at day 20, which
    // shows that the other two miss it because they are listed here.
    d.borrowedOnly = {QStringLiteral("shown"), QStringLiteral("waiting")};
    d.localCount = 3;
    adapter(SyncDataset::swimResults).diff = d;

    EXPECT_EQ(diff(SyncDataset::swimResults), 3);
    const SyncLedger after = s.keeping().ledger(SyncDataset::swimResults);
    // No edit time is stored as the epoch, not as a missing entry; the item is still pending, with
    // a copy and a queued save.
    EXPECT_EQ(after.pendingSince.at(QStringLiteral("shown")), syncEpoch());
    EXPECT_EQ(after.pendingSince.at(QStringLiteral("edited")), touched);
    EXPECT_EQ(after.pendingSince.at(QStringLiteral("waiting")), early);
    EXPECT_EQ(lzfseDecompress(after.pendingCopies.at(QStringLiteral("shown"))), "shown elsewhere");
    EXPECT_TRUE(pending().contains(pendingSave(SyncDataset::swimResults, QStringLiteral("shown"))));
}

TEST_F(EngineDiffTest, DefaultAttendanceCodesStayHereUnlessTheyWereResetOnPurpose)
{
    LocalSync& s = joinedLocal();
    const QString key = QStringLiteral("codes");
    SyncLedger ledger;
    ledger.entries[key] = entryFor("cloud codes");
    // An earlier save of the codes is still waiting, so the diff must also withdraw it, not merely
    // refrain from queueing a new one.
    ledger.pendingSince[key] = syncEpoch().addDays(1);
    s.setLedger(SyncDataset::attendanceCodes, ledger);
    s.engine()->addPendingRecordZoneChanges({pendingSave(SyncDataset::attendanceCodes, key)});
    DiffAdapter& codes = adapter(SyncDataset::attendanceCodes);
    // Payloads the adapter counts as untouched defaults. A diff that yields one of them is not
    // taken for a user's edit unless the reset mark is set.
    codes.pristinePayloads = {"defaults"};
    codes.diff = LocalDiff{{{key, "defaults"}}, {}, {}, 1};

    EXPECT_EQ(diff(SyncDataset::attendanceCodes), 0);
    EXPECT_TRUE(pending().isEmpty());
    EXPECT_FALSE(s.keeping().ledger(SyncDataset::attendanceCodes).pendingSince.contains(key));
    // The cloud's codes are written back.
    ASSERT_EQ(codes.reapplies.size(), 1u);
    EXPECT_EQ(codes.reapplies[0].keys, std::set<QString>{key});
    EXPECT_TRUE(codes.reapplies[0].overwrite);

    // Reset on purpose: the defaults go up like any change...
    s.addDeliberateReset(SyncDataset::attendanceCodes);
    EXPECT_EQ(diff(SyncDataset::attendanceCodes), 1);
    EXPECT_EQ(pending(), QList<PendingRecordZoneChange>{pendingSave(SyncDataset::attendanceCodes, key)});
    // Queued is not yet stored in the cloud. If the mark went now, the next diff would take the
    // same defaults for untouched ones and cancel the save.
    EXPECT_TRUE(s.deliberateResets().contains(SyncDataset::attendanceCodes));
    // ...and the mark goes once the cloud holds them.
    SyncLedger confirmed;
    // The ledger entry now equals the defaults and nothing is pending, which is how a confirmed
    // save looks to the diff.
    confirmed.entries[key] = entryFor("defaults");
    s.setLedger(SyncDataset::attendanceCodes, confirmed);
    codes.diff = LocalDiff{{}, {}, {}, 1};
    diff(SyncDataset::attendanceCodes);
    EXPECT_FALSE(s.deliberateResets().contains(SyncDataset::attendanceCodes));
    // The mark is kept in the settings as well, so it must go there too or it would come back at
    // the next start. Here `defaults` is the settings store, not the default codes.
    EXPECT_EQ(defaults->value(QString::fromLatin1(MacCloudSync::deliberateResetsKey)).toStringList(), QStringList());
}

TEST_F(EngineDiffTest, WhenTheCloudWinsEditedItemsBecomeReplacedEditsAndNewItemsStillGoUp)
{
    LocalSync& s = joinedLocal();
    SyncLedger ledger;
    ledger.entries[QStringLiteral("a")] = entryFor("cloud a");
    ledger.entries[QStringLiteral("b")] = entryFor("cloud b");
    // "b" has an earlier edit waiting and a newer one in the diff. Both differ from the cloud's
    // version, so both must be kept as conflict copies.
    ledger.pendingSince[QStringLiteral("b")] = syncEpoch().addDays(1);
    ledger.pendingCopies[QStringLiteral("b")] = lzfseCompress("earlier b");
    s.setLedger(SyncDataset::teams, ledger);
    s.engine()->addPendingRecordZoneChanges({pendingSave(SyncDataset::teams, QStringLiteral("b"))});
    // Two datasets are marked so that the end of the test can tell using up one mark from clearing
    // the whole set.
    s.editMeta().iCloudWins = {SyncDataset::teams, SyncDataset::meets};
    adapter(SyncDataset::teams).diff = LocalDiff{
        {{QStringLiteral("a"), "mine a"}, {QStringLiteral("b"), "mine b"}, {QStringLiteral("c"), "new c"}}, {}, {}, 3};

    EXPECT_EQ(diff(SyncDataset::teams), 1);
    // "c" has no ledger entry, so the cloud has no version that could win and it goes up. The save
    // queued earlier for "b" is gone.
    EXPECT_EQ(pending(), QList<PendingRecordZoneChange>{pendingSave(SyncDataset::teams, QStringLiteral("c"))});
    QStringList titles;
    for (const ConflictCopy& copy : s.conflictCopies()) {
        titles << copy.title;
        EXPECT_FALSE(copy.justInCase);
        EXPECT_FALSE(copy.fromOtherDevice);
    }
    titles.sort();
    // Two items give three copies: one for "a" and two for "b". They are sorted first because
    // their order is not what is tested.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("earlier b"), QStringLiteral("mine a"), QStringLiteral("mine b")}));
    ASSERT_EQ(adapter(SyncDataset::teams).reapplies.size(), 1u);
    // The local items still hold the losing edits, so the cloud's versions of "a" and "b" have to
    // be written back.
    EXPECT_EQ(adapter(SyncDataset::teams).reapplies[0].keys, (std::set<QString>{QStringLiteral("a"), QStringLiteral("b")}));
    // The mark is consumed, the other dataset's stays.
    EXPECT_EQ(s.meta().iCloudWins, std::set<SyncDataset>{SyncDataset::meets});
    EXPECT_FALSE(s.keeping().ledger(SyncDataset::teams).pendingSince.contains(QStringLiteral("b")));
}

TEST_F(EngineDiffTest, AStaleDiffIsDroppedAndTriedAgainShortlyAfter)
{
    LocalSync& s = joinedLocal();
    const QDateTime touched = syncEpoch().addDays(5);
    s.setTouchedAt(SyncDataset::teams, touched);
    DiffAdapter& teams = adapter(SyncDataset::teams);
    teams.diff = LocalDiff{{{QStringLiteral("a"), "x"}}, {}, {}, 1};
    // Runs while the adapter is working out its diff, so the result describes data that has
    // changed since.
    teams.whileDiffing = [&s] { s.bumpGeneration(SyncDataset::teams); };

    EXPECT_EQ(diff(SyncDataset::teams), 0);
    EXPECT_TRUE(pending().isEmpty());
    // Dropping the result must not lose the edit: the touch time is put back and the dataset stays
    // dirty for the retry.
    EXPECT_EQ(s.touchedAt().at(SyncDataset::teams), touched);
    EXPECT_TRUE(s.dirty().contains(SyncDataset::teams));
    EXPECT_TRUE(s.diffScheduled());

    // Without this the retry would be made stale in the same way and never get through.
    teams.whileDiffing = nullptr;
    const size_t asked = teams.diffsAsked.size();
    // The retry is due 300 ms after the dropped diff: nothing at 299, one more request a
    // millisecond later.
    advance(299ms);
    EXPECT_EQ(teams.diffsAsked.size(), asked);
    advance(1ms);
    EXPECT_EQ(teams.diffsAsked.size(), asked + 1);
    EXPECT_EQ(pending(), QList<PendingRecordZoneChange>{pendingSave(SyncDataset::teams, QStringLiteral("a"))});
    // The retry dates the save with the original edit's time, which works because the touch was
    // put back.
    EXPECT_EQ(s.keeping().ledger(SyncDataset::teams).pendingSince.at(QStringLiteral("a")), touched);
}

TEST_F(EngineDiffTest, AnEngineReplacedDuringTheDiffDropsItsResultAndTheTouch)
{
    LocalSync& s = joinedLocal();
    s.setTouchedAt(SyncDataset::teams, syncEpoch().addDays(5));
    DiffAdapter& teams = adapter(SyncDataset::teams);
    teams.diff = LocalDiff{{{QStringLiteral("a"), "x"}}, {}, {}, 1};
    // Sync is detached in the middle of the diff. Unlike a merely stale diff, this one does not
    // put the touch back, since the sync it belonged to is over.
    teams.whileDiffing = [&s] { s.switching().detach(); };
    EXPECT_EQ(diff(SyncDataset::teams), 0);
    EXPECT_FALSE(s.touchedAt().contains(SyncDataset::teams));
    EXPECT_TRUE(s.keeping().ledger(SyncDataset::teams).pendingSince.empty());
}

TEST_F(EngineDiffTest, NoDiffFromTheAdapterPutsTheTouchBackUnlessANewerEditCame)
{
    LocalSync& s = joinedLocal();
    const QDateTime touched = syncEpoch().addDays(5);
    DiffAdapter& teams = adapter(SyncDataset::teams);
    teams.throwInDiff = true;
    s.setTouchedAt(SyncDataset::teams, touched);
    EXPECT_EQ(diff(SyncDataset::teams), 0);
    EXPECT_EQ(s.touchedAt().at(SyncDataset::teams), touched);

    const QDateTime newer = syncEpoch().addDays(6);
    // The first failure put day 5 back. Now an edit at day 6 arrives during the diff, and putting
    // day 5 back over it would date that edit too early.
    teams.whileDiffing = [&s, newer] { s.setTouchedAt(SyncDataset::teams, newer); };
    EXPECT_EQ(diff(SyncDataset::teams), 0);
    EXPECT_EQ(s.touchedAt().at(SyncDataset::teams), newer);
}

TEST_F(EngineDiffTest, TheRunDiffsDirtyDatasetsInOrderIncludingOnesMadeDirtyMeanwhile)
{
    LocalSync& s = joinedLocal();
    std::vector<SyncDataset> order;
    for (auto& [dataset, a] : adapters) {
        // A copy of the key for the hook to capture by value; the hook runs long after this loop's
        // variables are gone.
        const SyncDataset d = dataset;
        a->whileDiffing = [&order, d] { order.push_back(d); };
    }
    int secondRuns = 0;
    // Replaces the hook set in the loop, so it has to note its own dataset as well.
    adapter(SyncDataset::swimResults).whileDiffing = [&] {
        order.push_back(SyncDataset::swimResults);
        s.setDirty({SyncDataset::meets});
        // A run asked for while one runs returns at once.
        (void)spawn(nullptr,
                    [](LocalSync* sync, int* runs) -> Task<void> {
                        // The pointers come in as parameters because a coroutine keeps copies of
                        // its parameters, while a lambda's captures would end with the temporary
                        // lambda.
                        co_await sync->runLocalDiff();
                        // Back while the first run still goes on.
                        *runs += sync->diffRunning() ? 1 : 100;
                    }(&s, &secondRuns),
                    scheduler);
    };
    s.setDirty({SyncDataset::swimResults, SyncDataset::teams});
    runTask(scheduler, s.runLocalDiff());
    // teams comes first although swimResults is named first above. meets comes last because it was
    // marked only while swimResults was being diffed, and the same run still picks it up.
    EXPECT_EQ(order, (std::vector<SyncDataset>{SyncDataset::teams, SyncDataset::swimResults, SyncDataset::meets}));
    // One means the second call came back while the first run was still going; 100 would mean it
    // had waited for the end, and 0 that it had not come back at all.
    EXPECT_EQ(secondRuns, 1);
    EXPECT_FALSE(s.diffRunning());
    EXPECT_TRUE(s.dirty().empty());
}

TEST_F(EngineDiffTest, ARunWhoseFileCannotBeSavedDiffsNothingAndKeepsTheDirtyMarks)
{
    LocalSync& s = joinedLocal();
    // Leaves an edit to be saved, so that the run has a file to write before it may diff.
    ASSERT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d.teams.append(Team()); }));
    const QString path = store.currentPath();
    ASSERT_TRUE(QFile::remove(path));
    // A directory under the file's own name makes the save fail.
    ASSERT_TRUE(QDir().mkpath(path));
    pump(20);
    s.setDirty({SyncDataset::teams, SyncDataset::meets});
    const size_t asked = adapter(SyncDataset::teams).diffsAsked.size();
    runTask(scheduler, s.runLocalDiff());
    // The marks must outlast the failed run, or the changes would not be looked at again once
    // saving works.
    EXPECT_EQ(s.dirty(), (std::set<SyncDataset>{SyncDataset::teams, SyncDataset::meets}));
    EXPECT_EQ(adapter(SyncDataset::teams).diffsAsked.size(), asked);
    EXPECT_FALSE(s.diffRunning());
    EXPECT_EQ(s.status().kind, SyncStatus::Kind::problem);
    // Clears the directory away so that the path can hold a file again.
    ASSERT_TRUE(QDir(path).removeRecursively());
}

} // namespace engine_diff_test
