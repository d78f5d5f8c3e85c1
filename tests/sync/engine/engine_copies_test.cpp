// Putting kept versions back, deleting them, and restoring a dataset from
// what the ledger holds.

#include "sync/engine/arrival_test_support.h"

#include "sync/state/conflict_copy_store.h"

#include <QFile>

namespace engine_copies_test {

using namespace qvl;
using namespace qvl::test;

// Checks what happens to kept versions and to datasets restored from the ledger. The tests start
// from a joined sync object, put copies, a ledger or a held deletion straight into it, call its
// keeping part and compare the state in memory, the index on disk and the calls the dataset
// adapters recorded. The copies made here have a fresh id and a fixed date, so whole copies can be
// compared after a round through the index file. Files are written on a queue, so they are read
// only once it is idle.
ConflictCopy copyOf(SyncDataset dataset, const QString& key, bool justInCase)
{
    ConflictCopy copy;
    copy.id = QUuid::createUuid();
    copy.dataset = dataset;
    copy.key = key;
    copy.title = key;
    copy.savedAt = syncEpoch().addDays(10);
    copy.justInCase = justInCase;
    return copy;
}

class EngineCopiesTest : public ArrivalTest {
protected:
    QString conflictsFolder(ArrivalSync& s) { return QDir(s.keeping().stateFiles().currentFolder()).filePath(QStringLiteral("Conflicts")); }
    // Waits for queued writes before reading. A file that cannot be opened gives an empty list
    // too, so an empty answer alone does not show that an index was written.
    QList<ConflictCopy> indexOnDisk(ArrivalSync& s)
    {
        syncFilesQueue().waitUntilIdle();
        QFile file(QDir(conflictsFolder(s)).filePath(QStringLiteral("index.json")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return decodeConflictIndex(file.readAll());
    }
};

TEST_F(EngineCopiesTest, PuttingACopyBack)
{
    ArrivalSync& s = joined();
    ConflictCopyStore store(s.keeping().stateFiles());
    const ConflictCopy good = copyOf(SyncDataset::teams, QStringLiteral("T"), false);
    const ConflictCopy missing = copyOf(SyncDataset::teams, QStringLiteral("M"), true);
    // Both copies go into the index, but only the first gets a payload file. That makes the second
    // one unreadable later.
    store.save(good, "saved version", {}, {good, missing});
    s.setConflictCopiesForTest({good, missing});
    syncFilesQueue().waitUntilIdle();
    // A dataset without an entry counts as generation 0, so the step of one below can be checked
    // either way.
    const qint64 generation = s.generations().count(SyncDataset::teams) ? s.generations().at(SyncDataset::teams) : 0;

    runTask(scheduler, s.keeping().putBack(good));
    EXPECT_EQ(adapter(SyncDataset::teams).restored, std::vector<QByteArray>{"saved version"});
    // Putting a version back counts as a change of the data: the generation goes up by one and the
    // dataset is reported as changed locally.
    EXPECT_EQ(s.generations().at(SyncDataset::teams), generation + 1);
    EXPECT_EQ(s.conflictCopies(), ConflictCopyList{missing});
    EXPECT_EQ(s.localChanges, (std::vector<std::set<SyncDataset>>{{SyncDataset::teams}}));
    EXPECT_EQ(indexOnDisk(s), QList<ConflictCopy>{missing});
    EXPECT_FALSE(QFileInfo::exists(QDir(conflictsFolder(s)).filePath(ConflictCopyStore::payloadFileName(good.id))));

    // A copy whose file cannot be read stays, with a notice.
    runTask(scheduler, s.keeping().putBack(missing));
    ASSERT_TRUE(s.notice());
    EXPECT_EQ(s.notice()->title, QStringLiteral("Couldn't Put It Back"));
    EXPECT_EQ(s.notice()->message, QStringLiteral("This saved version couldn't be read."));
    EXPECT_EQ(s.conflictCopies(), ConflictCopyList{missing});
    // Still the one change from the copy that went back. A failed attempt must not report any.
    EXPECT_EQ(s.localChanges.size(), 1u);

    // So does one the adapter refuses.
    const ConflictCopy refused = copyOf(SyncDataset::meets, QStringLiteral("R"), false);
    store.save(refused, "refused", {}, {refused, missing});
    s.setConflictCopiesForTest({refused, missing});
    // The payload can be read this time, so the refusal comes from the adapter alone.
    adapter(SyncDataset::meets).restoreAnswer = false;
    // Both failures have the same title, so the notice from the unreadable copy would satisfy the
    // check below if it stayed.
    s.reporting().setNotice(std::nullopt);
    runTask(scheduler, s.keeping().putBack(refused));
    ASSERT_TRUE(s.notice());
    EXPECT_EQ(s.notice()->title, QStringLiteral("Couldn't Put It Back"));
    EXPECT_EQ(s.conflictCopies().size(), 2);
}

TEST_F(EngineCopiesTest, DeletingCopies)
{
    ArrivalSync& s = joined();
    const ConflictCopy a = copyOf(SyncDataset::teams, QStringLiteral("a"), false);
    const ConflictCopy b = copyOf(SyncDataset::teams, QStringLiteral("b"), true);
    const ConflictCopy c = copyOf(SyncDataset::meets, QStringLiteral("c"), false);
    // Sets the list in memory only. The index reaches the disk with the first delete call.
    s.setConflictCopiesForTest({a, b, c});

    // An unknown id still rewrites the index with the list as it is.
    s.keeping().deleteConflictCopy(QUuid::createUuid());
    EXPECT_EQ(indexOnDisk(s), (QList<ConflictCopy>{a, b, c}));

    // With false, the copies not marked justInCase go, whatever their dataset: a of teams and c of
    // meets, while b stays.
    s.keeping().deleteAllConflictCopies(false);
    EXPECT_EQ(s.conflictCopies(), ConflictCopyList{b});
    EXPECT_EQ(indexOnDisk(s), QList<ConflictCopy>{b});

    // Nothing of that kind left: no change at all.
    QFile::remove(QDir(conflictsFolder(s)).filePath(QStringLiteral("index.json")));
    // The index file was removed just before, so any rewrite would bring it back and be noticed.
    s.keeping().deleteAllConflictCopies(false);
    // Without the wait, a write still in the queue could arrive after the check and go unseen.
    syncFilesQueue().waitUntilIdle();
    EXPECT_FALSE(QFileInfo::exists(QDir(conflictsFolder(s)).filePath(QStringLiteral("index.json"))));
    EXPECT_EQ(s.conflictCopies(), ConflictCopyList{b});

    s.keeping().deleteConflictCopy(b.id);
    EXPECT_TRUE(s.conflictCopies().isEmpty());
    EXPECT_TRUE(indexOnDisk(s).isEmpty());
}

TEST_F(EngineCopiesTest, RestoringADatasetFromICloud)
{
    ArrivalSync& s = joined();
    struct Case {
        SyncDataset dataset;
        std::vector<QString> keys;
        std::vector<QString> deleting;
        QString message;
    };
    const Case cases[] = {
        {SyncDataset::teams, {}, {}, QStringLiteral("0 teams came back from the sync folder.")},
        {SyncDataset::teams, {QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("b")},
         QStringLiteral("1 team came back from the sync folder.")},
        {SyncDataset::attendanceCodes, {QStringLiteral("codes")}, {},
         QStringLiteral("1 attendance code list came back from the sync folder.")},
        {SyncDataset::swimResults, {QStringLiteral("1"), QStringLiteral("2")}, {},
         QStringLiteral("2 swims came back from the sync folder.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        SyncLedger ledger;
        for (const QString& key : c.keys)
            ledger.entries[key] = ledgerEntry("x");
        // These keys are in the ledger but on their way to being deleted, so a restore must not
        // bring them back.
        for (const QString& key : c.deleting)
            ledger.deleting[key] = syncEpoch();
        s.setLedger(c.dataset, ledger);
        // Marks the dataset as suspect, so the check below shows that the restore lifts the mark.
        s.metaForTest().suspect.insert(c.dataset);
        s.localChanges.clear();
        s.keeping().restoreFromICloud(c.dataset);
        // The entries less those being deleted: a and b less b leaves a, hence "1 team" in the
        // message.
        std::set<QString> expected(c.keys.begin(), c.keys.end());
        for (const QString& key : c.deleting)
            expected.erase(key);
        // Also holds for the case with no keys: the adapter is still called, with an empty set.
        EXPECT_EQ(adapter(c.dataset).reapplied.back(), expected);
        EXPECT_FALSE(s.meta().suspect.contains(c.dataset));
        EXPECT_EQ(s.localChanges, (std::vector<std::set<SyncDataset>>{{c.dataset}}));
        ASSERT_TRUE(s.notice());
        EXPECT_EQ(s.notice()->title, QStringLiteral("Restored from the Sync Folder"));
        EXPECT_EQ(s.notice()->message, c.message);
    }
    // Through iCloud the notice names iCloud.
    defaults->setValue(QString::fromLatin1(MacCloudSync::backendKey), QStringLiteral("cloudkit"));
    // An empty ledger gives the "0 teams" message, so only the place named differs from the first
    // case.
    s.setLedger(SyncDataset::teams, SyncLedger{});
    s.keeping().restoreFromICloud(SyncDataset::teams);
    ASSERT_TRUE(s.notice());
    EXPECT_EQ(s.notice()->title, QStringLiteral("Restored from iCloud"));
    EXPECT_EQ(s.notice()->message, QStringLiteral("0 teams came back from iCloud."));
}

TEST_F(EngineCopiesTest, ClearingTheUnreadableHoldLeavesOtherHolds)
{
    ArrivalSync& s = joined();
    const HeldDeletion other{QUuid::createUuid(), SyncDataset::meets, {QStringLiteral("k")}, {}, HeldDeletionReason::unreadable};
    s.setHeldDeletionForTest(other);
    const int saves = s.stateSaveRequests;
    // With no suspects left, the call for teams has nothing to clear and must not ask for a save.
    // The hold on meets stays, though its reason is unreadable, because it belongs to another
    // dataset.
    s.metaForTest().suspect.clear();
    s.keeping().clearUnreadableHold(SyncDataset::teams);
    EXPECT_EQ(s.stateSaveRequests, saves);
    EXPECT_EQ(s.heldDeletion(), OptionalHeldDeletion(other));

    // Now the dataset matches but the reason does not. Lifting the suspect mark takes one save,
    // and the hold for many deletions stays.
    HeldDeletion many = other;
    many.reason = HeldDeletionReason::many;
    s.setHeldDeletionForTest(many);
    s.metaForTest().suspect.insert(SyncDataset::meets);
    s.keeping().clearUnreadableHold(SyncDataset::meets);
    EXPECT_EQ(s.heldDeletion(), OptionalHeldDeletion(many));
    EXPECT_EQ(s.stateSaveRequests, saves + 1);
    EXPECT_TRUE(s.metaUnsaved());

    // Dataset and reason both match, and only then does the hold go.
    s.setHeldDeletionForTest(other);
    s.keeping().clearUnreadableHold(SyncDataset::meets);
    EXPECT_FALSE(s.heldDeletion());
}

} // namespace engine_copies_test
