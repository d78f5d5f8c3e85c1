// Noting edits, the debounced state save, conflict copies and their notice,
// the save-to-file check, the file's date, keeping this computer's data and
// the first-sync summary.

#include "sync/engine/local_changes_support.h"

#include "store/files/backup_file_io.h"
#include "sync/state/conflict_copy_store.h"

#include <cerrno>

namespace engine_local_changes_test {

using namespace qvl;
using namespace qvl::test;
using namespace std::chrono_literals;

class EngineLocalChangesTest : public LocalChangesTest {
protected:
    // Dereferences boundFolder() without a check, so the engine must already be bound, as it is
    // after joinedLocal().
    QString stateFile(const LocalSync& s, const QString& name) const
    {
        return QDir(*s.boundFolder()).filePath(name);
    }

    // Changes the database through the store, which leaves the store dirty. The ASSERT returns
    // from this helper only: if the mutation fails, the failure is recorded but the calling test
    // runs on.
    void edit()
    {
        ASSERT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d.teams.append(Team()); }));
    }
};

// Pins the wait between an edit and its diff at 1.5 seconds of the test's clock: no new diff at
// 1499ms, exactly one more at 1500ms.
TEST_F(EngineLocalChangesTest, AnEditMarksItsDatasetsAndSchedulesOneDiff)
{
    LocalSync& s = joinedLocal();
    // The scheduler's clock moves with advance(), so the touch date below can be compared for
    // equality and needs no margin.
    const QDateTime now = scheduler.currentDateTime();

    // A raised writing depth marks the change as the engine's own. Without that distinction, data
    // just taken in from the cloud would be marked dirty and diffed as though it had been edited
    // here.
    s.raiseWritingDepth(1);
    s.noteLocalChange({SyncDataset::teams});
    s.raiseWritingDepth(-1);
    EXPECT_TRUE(s.dirty().empty());
    EXPECT_FALSE(s.diffScheduled());

    s.noteLocalChange({SyncDataset::teams, SyncDataset::meets});
    EXPECT_EQ(s.dirty(), (std::set<SyncDataset>{SyncDataset::teams, SyncDataset::meets}));
    EXPECT_EQ(s.touchedAt().at(SyncDataset::meets), now);
    EXPECT_TRUE(s.diffScheduled());
    // The touch date is in the settings at once, before the diff has run, so the time of the edit
    // is not lost if the app ends in between. The entry is filed under the dataset's name.
    const QVariantMap stored = defaults->value(QString::fromLatin1(MacCloudSync::touchedAtKey)).toMap();
    EXPECT_EQ(stored.value(QStringLiteral("meets")).toDateTime(), now);

    // The join may already have asked for diffs, so the count starts from here and not from zero.
    const size_t asked = adapter(SyncDataset::teams).diffsAsked.size();
    advance(1499ms);
    EXPECT_EQ(adapter(SyncDataset::teams).diffsAsked.size(), asked);
    advance(1ms);
    EXPECT_EQ(adapter(SyncDataset::teams).diffsAsked.size(), asked + 1);
}

// The engine is started but sync is not switched on. The settings key must be absent altogether,
// which the checks in memory alone would not show.
TEST_F(EngineLocalChangesTest, AnEditWhileSyncIsOffChangesNothing)
{
    openSavedDatabase(QStringLiteral("Lions.rurozu"));
    LocalSync& s = makeLocal();
    s.start(store);
    pump(50);
    s.noteLocalChange({SyncDataset::teams});
    EXPECT_TRUE(s.dirty().empty());
    EXPECT_TRUE(s.touchedAt().empty());
    EXPECT_FALSE(defaults->contains(QString::fromLatin1(MacCloudSync::touchedAtKey)));
}

// The first request sets the time of the save and later ones don't push it back, so a steady
// stream of changes can't put off the save for ever.
TEST_F(EngineLocalChangesTest, ChangesWithinASecondAreSavedOnce)
{
    LocalSync& s = joinedLocal();
    const QString meta = stateFile(s, QStringLiteral("meta.json"));
    // Lets a save left over from the join run out first; otherwise it could write the file in the
    // middle of the burst.
    advance(2000ms);
    syncFilesQueue().waitUntilIdle();
    ASSERT_FALSE(s.saveTaskWaiting());
    // With the file removed, its mere existence later on proves a new write.
    QFile::remove(meta);
    // The requests fall at 0, 99, 198 and so on up to 891ms, and the clock stands at 990ms after
    // the loop. The 10ms below reach 1000ms, one second after the first request. If a request
    // restarted the wait, the file would not come before 1891ms.
    for (int i = 0; i < 10; ++i) {
        s.recordSyncTime();
        advance(99ms);
        // The file is written on the files queue, not inside advance(). Without this wait the
        // check below could pass merely because the write had not got there yet.
        syncFilesQueue().waitUntilIdle();
        EXPECT_FALSE(QFileInfo::exists(meta)) << i;
    }
    advance(10ms);
    syncFilesQueue().waitUntilIdle();
    EXPECT_TRUE(QFileInfo::exists(meta));
    EXPECT_FALSE(s.metaUnsaved());
    // Nothing further is written for the burst.
    QFile::remove(meta);
    advance(3000ms);
    syncFilesQueue().waitUntilIdle();
    EXPECT_FALSE(QFileInfo::exists(meta));
}

// A save made directly must not leave the delayed one asleep with its old deadline: it is woken,
// saves once more and is done, and the next request starts a full second of its own.
TEST_F(EngineLocalChangesTest, ADirectSaveWakesTheWaitingSaveWhichSavesAgainAtOnce)
{
    LocalSync& s = joinedLocal();
    s.recordSyncTime();
    ASSERT_TRUE(s.saveTaskWaiting());
    s.saveState();
    EXPECT_FALSE(s.saveTaskWaiting());
    // Woken, the waiting save saves once more at once.
    s.markMetaUnsaved();
    pump(20);
    EXPECT_FALSE(s.metaUnsaved());
    // The next request after a save waits its own second.
    s.recordSyncTime();
    EXPECT_TRUE(s.saveTaskWaiting());
    EXPECT_TRUE(s.metaUnsaved());
    advance(1000ms);
    EXPECT_FALSE(s.metaUnsaved());
}

// Replaced edits and just-in-case copies are capped separately, so a flood of one kind can't push
// out the other. Dropping a copy must also remove its payload file, or the folder would grow
// without bound.
TEST_F(EngineLocalChangesTest, EachKindOfCopyIsCappedOnItsOwnDroppingTheOldestAndItsFile)
{
    LocalSync& s = joinedLocal();
    // With a notice already showing, the copies saved below don't raise one of their own.
    s.setNoticeForTest(SyncNotice{});
    s.saveConflictCopy(SyncDataset::teams, QStringLiteral("j"), "just in case", false, true);
    for (int i = 0; i < maxReplacedEditCopies; ++i)
        s.saveConflictCopy(SyncDataset::teams, QStringLiteral("k%1").arg(i), QByteArray::number(i), false, false);
    ASSERT_EQ(s.conflictCopies().size(), maxReplacedEditCopies + 1);
    // The list runs from newest to oldest. The just-in-case copy was saved first and is last, at
    // index maxReplacedEditCopies; k0, the oldest replaced edit, is right before it.
    const ConflictCopy oldest = s.conflictCopies().at(maxReplacedEditCopies - 1);
    ASSERT_EQ(oldest.key, QStringLiteral("k0"));
    // Payload files are written and removed on the files queue, so it has to be idle before
    // looking at the disk, here and after the next save.
    syncFilesQueue().waitUntilIdle();
    const QString conflicts = stateFile(s, QStringLiteral("Conflicts"));
    const QString oldestFile = QDir(conflicts).filePath(ConflictCopyStore::payloadFileName(oldest.id));
    ASSERT_TRUE(QFileInfo::exists(oldestFile));

    s.saveConflictCopy(SyncDataset::teams, QStringLiteral("new"), "new", false, false);
    syncFilesQueue().waitUntilIdle();
    EXPECT_EQ(s.conflictCopies().size(), maxReplacedEditCopies + 1);
    EXPECT_EQ(s.conflictCopies().first().key, QStringLiteral("new"));
    EXPECT_FALSE(QFileInfo::exists(oldestFile));
    // The just-in-case copy is older than k0 and still there, which shows that the oldest is
    // picked within its own kind and not from the whole list.
    EXPECT_EQ(s.conflictCopies().last().key, QStringLiteral("j"));

    // These make one just-in-case copy more than the cap allows, so the first one, j, has to go.
    // It belongs to teams and the new ones to meets: the cap is counted across datasets.
    for (int i = 0; i < maxJustInCaseCopies; ++i)
        s.saveConflictCopy(SyncDataset::meets, QStringLiteral("m%1").arg(i), "m", false, true);
    qsizetype justInCase = 0;
    for (const ConflictCopy& copy : s.conflictCopies())
        justInCase += copy.justInCase ? 1 : 0;
    EXPECT_EQ(justInCase, maxJustInCaseCopies);
    EXPECT_EQ(s.conflictCopies().size(), maxReplacedEditCopies + maxJustInCaseCopies);
    for (const ConflictCopy& copy : s.conflictCopies())
        EXPECT_NE(copy.key, QStringLiteral("j"));
    EXPECT_TRUE(s.openDatabaseHasSyncState());
    // The index on disk is the list in memory.
    syncFilesQueue().waitUntilIdle();
    // The ids are compared as lists and not as sets, so the index must also keep the order.
    QList<QUuid> listed;
    for (const ConflictCopy& copy : decodeConflictIndex(readFile(QDir(conflicts).filePath(QStringLiteral("index.json")))))
        listed << copy.id;
    QList<QUuid> held;
    for (const ConflictCopy& copy : s.conflictCopies())
        held << copy.id;
    EXPECT_EQ(listed, held);
}

// The copies a to e are all stored, but just a and c raise a notice. The others are held back by a
// notice already showing, by being just in case, and by the first merge not being done.
TEST_F(EngineLocalChangesTest, ATwoDeviceConflictIsToldOnlyWhenNothingElseShowsAfterTheFirstMerge)
{
    LocalSync& s = joinedLocal();
    s.reporting().setNotice(std::nullopt);
    // The stored copy is the other device's, so the text has to say that this computer's change
    // was the newer one. Copy c below has the flag the other way round and swaps the two.
    s.saveConflictCopy(SyncDataset::teams, QStringLiteral("a"), "Sharks", true, false);
    ASSERT_TRUE(s.notice().has_value());
    EXPECT_EQ(s.notice()->title, QStringLiteral("Changed on Two Devices"));
    EXPECT_EQ(s.notice()->message,
              QStringLiteral("\u201cSharks\u201d was changed on this computer and on another device. The newer change, "
                             "made on this computer, is kept everywhere; the other device's version is saved in Folder "
                             "Sync \u203a Replaced Edits, where you can put it back."));
    EXPECT_EQ(s.recentNotices().first(), *s.notice());

    // Another conflict while that shows: stored, no new notice.
    const SyncNotice shown = *s.notice();
    s.saveConflictCopy(SyncDataset::teams, QStringLiteral("b"), "Dolphins", false, false);
    EXPECT_EQ(*s.notice(), shown);

    // Clears the slot again; with a notice still showing, the next copy would be stored without a
    // word and the text could not be checked.
    s.reporting().setNotice(std::nullopt);
    s.saveConflictCopy(SyncDataset::meets, QStringLiteral("c"), "unreadable", false, false);
    ASSERT_TRUE(s.notice().has_value());
    EXPECT_EQ(s.notice()->message,
              QStringLiteral("\u201cMeet\u201d was changed on this computer and on another device. The newer change, "
                             "made on the other device, is kept everywhere; this computer's version is saved in Folder "
                             "Sync \u203a Replaced Edits, where you can put it back."));
    // A copy without a readable title is named by its kind.
    EXPECT_EQ(s.conflictCopies().first().title, QStringLiteral("Meet"));

    s.reporting().setNotice(std::nullopt);
    s.saveConflictCopy(SyncDataset::teams, QStringLiteral("d"), "Eels", false, true);
    EXPECT_FALSE(s.notice().has_value());
    // During the first merge, differences between the two sides are expected and the summary tells
    // of them, so a copy saved then raises no notice of its own.
    s.editMeta().firstMergeDone = false;
    s.saveConflictCopy(SyncDataset::teams, QStringLiteral("e"), "Eels", false, false);
    EXPECT_FALSE(s.notice().has_value());
    EXPECT_EQ(s.conflictCopies().size(), 5);
}

// Nothing may leave this computer that its own file doesn't hold. The check therefore saves first
// and answers false if it can't, and a failed write also leaves a text under the send source.
TEST_F(EngineLocalChangesTest, TheFileMustHoldTheEditsBeforeAnythingIsSent)
{
    LocalSync& s = joinedLocal();
    const QString path = store.currentPath();
    const QString failure = QStringLiteral(
        "Changes made on this computer couldn't be saved to its file, so they weren't sent to the sync folder yet: the "
        "file must always hold what the sync folder got from this computer. Check that the disk isn't full and the "
        "file can be written, then choose Sync Now.");

    // Quitting without saving: nothing is saved, nothing may be sent.
    edit();
    // The user has chosen to drop these edits, so the check must neither write them to the file
    // nor let them be sent. The store stays dirty as proof that no save took place.
    s.setQuittingWithoutSaving(true);
    EXPECT_FALSE(s.saveFileBeforeSending());
    EXPECT_TRUE(store.isDirty());
    s.setQuittingWithoutSaving(false);

    // A file that cannot be written: the disk does not confirm the save.
    // (Taking the file away is no such case: a file gone from its path is
    // never made again there.)
    setFileSyncForTests([](int) {
        errno = EIO;
        return -1;
    });
    EXPECT_FALSE(s.saveFileBeforeSending());
    setFileSyncForTests(nullptr);
    EXPECT_EQ(s.reporting().problems().at(SyncProblemSource::send), failure);
    EXPECT_EQ(s.status(), SyncStatus::withText(SyncStatus::Kind::problem, failure));

    // Writable again: saved quietly and the text goes.
    EXPECT_TRUE(s.saveFileBeforeSending());
    EXPECT_FALSE(store.isDirty());
    EXPECT_FALSE(s.reporting().problems().contains(SyncProblemSource::send));
    ASSERT_TRUE(s.meta().syncedFileDate.has_value());
    EXPECT_EQ(*s.meta().syncedFileDate, QFileInfo(path).lastModified().toUTC());

    // Another send text stays.
    s.saveFileBeforeSending();
    EXPECT_FALSE(s.reporting().problems().contains(SyncProblemSource::send));
}

// Without a file the answer is still false, so nothing is sent, but no problem is shown, as no
// write has failed.
TEST_F(EngineLocalChangesTest, ANeverSavedDatabaseFailsTheCheckWithoutAText)
{
    LocalSync& s = makeLocal();
    s.start(store);
    pump(50);
    EXPECT_FALSE(s.saveFileBeforeSending());
    EXPECT_TRUE(s.reporting().problems().empty());
}

// The date moves from an hour behind up to the file's date, but never back from an hour ahead. A
// step back would make the engine forget that a newer file had been synced.
TEST_F(EngineLocalChangesTest, TheSyncedFileDateOnlyMovesForward)
{
    LocalSync& s = joinedLocal();
    const QDateTime fileDate = QFileInfo(store.currentPath()).lastModified().toUTC();
    const QDateTime later = fileDate.addSecs(3600);
    s.editMeta().syncedFileDate = later;
    s.refreshSyncedFileDate();
    EXPECT_EQ(*s.meta().syncedFileDate, later);
    s.editMeta().syncedFileDate = fileDate.addSecs(-3600);
    s.refreshSyncedFileDate();
    EXPECT_EQ(*s.meta().syncedFileDate, fileDate);
    EXPECT_TRUE(s.metaUnsaved());
    // A dirty database's file is not what is synced.
    s.editMeta().syncedFileDate = fileDate.addSecs(-3600);
    // With unsaved edits in memory, the file on disk is not what the engine has been working from,
    // so its date must not be taken over.
    edit();
    s.refreshSyncedFileDate();
    EXPECT_EQ(*s.meta().syncedFileDate, fileDate.addSecs(-3600));
}

TEST_F(EngineLocalChangesTest, KeepingWhatIsHereLiftsTheUnreadableHoldAndHoldsTheNextDeletionsOnce)
{
    // Set before the engine is made, because the cast to ExtrasAdapter further down is valid only
    // if the adapter really is one.
    withExtras = true;
    LocalSync& s = joinedLocal();
    s.editMeta().suspect = {SyncDataset::teams, SyncDataset::meets};
    s.setUnlinked({SyncDataset::teams, SyncDataset::meets});
    s.refreshUnreadableDatasets();
    s.setHeldDeletionForTest(HeldDeletion{QUuid::createUuid(), SyncDataset::teams, {QStringLiteral("k")}, {},
                                          HeldDeletionReason::unreadable});
    // A dataset whose generation was never raised has no entry, and at() would throw. It counts as
    // 0, so the check below then expects 1.
    const qint64 generation = s.generations().count(SyncDataset::teams) ? s.generations().at(SyncDataset::teams) : 0;
    const int retries = s.parkedRetries;

    // Settles teams alone: it loses its unlinked and suspect marks and the deletion held for being
    // unreadable, while meets keeps its marks. In exchange holdOnce is set, so that the next
    // deletions found are still asked about.
    s.keeping().carryOnWithWhatsHere(SyncDataset::teams);
    EXPECT_EQ(static_cast<ExtrasAdapter&>(adapter(SyncDataset::teams)).acceptedIDMaps, 1);
    EXPECT_EQ(s.unlinkedDatasets(), SyncDatasetList{SyncDataset::meets});
    EXPECT_EQ(s.meta().suspect, std::set<SyncDataset>{SyncDataset::meets});
    EXPECT_EQ(s.unreadableDatasets(), SyncDatasetList{SyncDataset::meets});
    EXPECT_FALSE(s.heldDeletion().has_value());
    EXPECT_EQ(s.meta().holdOnce.at(SyncDataset::teams), HeldDeletionReason::unreadable);
    // The raised generation lets work begun on the earlier state notice that it is out of date.
    EXPECT_EQ(s.generations().at(SyncDataset::teams), generation + 1);
    EXPECT_TRUE(s.dirty().contains(SyncDataset::teams));
    // The retry of parked items runs as a task of its own, so the loop has to turn before it can
    // be counted.
    pump(20);
    EXPECT_EQ(s.parkedRetries, retries + 1);

    // A held deletion of another reason stays.
    s.setHeldDeletionForTest(HeldDeletion{QUuid::createUuid(), SyncDataset::meets, {QStringLiteral("k")}, {},
                                          HeldDeletionReason::many});
    // Lifts the suspect mark of meets, the last one left, but leaves the held deletion alone,
    // since that one was held for its number and not for unreadable data.
    s.keeping().keepLocalData(SyncDataset::meets);
    EXPECT_TRUE(s.heldDeletion().has_value());
    EXPECT_TRUE(s.meta().suspect.empty());

    // The next deletion of teams is held once.
    SyncLedger ledger;
    for (int i = 0; i < 10; ++i)
        ledger.entries[QStringLiteral("k%1").arg(i)] = entryFor("v");
    s.setLedger(SyncDataset::teams, ledger);
    // The deletion held for meets is still there from the step before; it has to go, or the check
    // below would see that one.
    s.setHeldDeletionForTest(std::nullopt);
    // Deletes one entry of ten. The reason found is unreadable and not many, so it is the holdOnce
    // mark that stops this deletion, not its size.
    adapter(SyncDataset::teams).diff = LocalDiff{{}, {QStringLiteral("k1")}, {}, 9};
    diff(SyncDataset::teams);
    ASSERT_TRUE(s.heldDeletion().has_value());
    EXPECT_EQ(s.heldDeletion()->reason, HeldDeletionReason::unreadable);
}

// Through the shared folder the summary speaks of the folder: no Apple ID,
// no iCloud database, no iPhone build.
TEST_F(EngineLocalChangesTest, TheFirstSyncSummaryThroughAFolderSpeaksOfTheFolder)
{
    // The backend is read from the settings, so this is set before the engine is made.
    defaults->setValue(QString::fromLatin1(MacCloudSync::backendKey), QStringLiteral("folder"));
    LocalSync& s = makeLocal();
    const QString closing = QStringLiteral(
        "From now on, changes on this computer and on the others that sync through this folder appear on each of "
        "them; when the same item is changed in two places, the newer edit wins and the other version is kept under "
        "Replaced Edits.");
    s.setJoinFetched(0);
    EXPECT_EQ(s.firstSyncSummary(0, 0, 1),
              QStringLiteral("The sync folder had no synced data yet. If another computer syncs through it, check "
                             "that sync is on there and that it uses this same folder. 1 item from this computer is "
                             "on the way up. ")
                  + closing);
    // Two of the four fetched items were new here, so the text leads with those 2; the 4 itself is
    // not mentioned.
    s.setJoinFetched(4);
    s.setPreSyncBackupName(std::nullopt);
    EXPECT_EQ(s.firstSyncSummary(2, 1, 0),
              QStringLiteral("2 items came from the sync folder. 1 item on this computer differed from the sync "
                             "folder's copy, so the folder's was kept \u2014 this computer's version is under Replaced "
                             "Edits in Folder Sync, where you can put it back, and in the backup made just before (in "
                             "the backups folder). ")
                  + closing);
    // The fetched count is still 4 here. The three calls take the text through nothing new, one
    // replaced item and several replaced items, since singular and plural have separate wordings.
    for (const QString& word :
         {QStringLiteral("Apple ID"), QStringLiteral("Xcode"), QStringLiteral("iPhone"), QStringLiteral("iCloud")}) {
        EXPECT_FALSE(s.firstSyncSummary(0, 0, 0).contains(word)) << word.toStdString();
        EXPECT_FALSE(s.firstSyncSummary(2, 1, 0).contains(word)) << word.toStdString();
        EXPECT_FALSE(s.firstSyncSummary(2, 3, 0).contains(word)) << word.toStdString();
    }
}

// One engine, never started, serves the whole table: the summary depends on the three counts and
// the values set before each call, so no sync has to run.
TEST_F(EngineLocalChangesTest, TheFirstSyncSummaryTellsWhatHappened)
{
    defaults->setValue(QString::fromLatin1(MacCloudSync::backendKey), QStringLiteral("cloudkit"));
    LocalSync& s = makeLocal();
    const QString closing = QStringLiteral(
        "From now on, changes on this computer and on your iPhone or iPad signed in to the same iCloud account appear "
        "on the others; when the same item is changed in two places, the newer edit wins and the other version is "
        "kept under Replaced Edits.");
    const QString empty = QStringLiteral(
        "iCloud had no Harnel data for this Apple ID in the Production iCloud database. If your iPhone or iPad has "
        "data, check that sync is on there (Settings \u25b8 iCloud Sync), that it's signed in to the same Apple ID, "
        "and that it's the same kind of build as this computer: an iPhone app run from Xcode uses the Development "
        "database; the App Store or TestFlight app uses Production.");
    // Expected only when nothing was fetched and nothing is going out. With one item outgoing, the
    // sentence about the way up takes its place.
    const QString nothingToSend = QStringLiteral(
        "This database had nothing to send either. If it should have teams, meets or swims, check that the right "
        "database is open.");
    const QString replacedOne = QStringLiteral(
        "1 item on this computer differed from iCloud's copy, so iCloud's was kept \u2014 this computer's version is "
        "under Replaced Edits in iCloud Sync, where you can put it back, and in the backup made just before (");

    // Rows are filled by position. keptAside comes last and defaults to 0, so rows without
    // unreadable items can leave it off.
    struct Case {
        qint64 fetched, added, replaced, outgoing;
        std::optional<QString> backup;
        QString expected;
        // Of those fetched, the teams that could not be read and were kept
        // aside.
        qint64 keptAside = 0;
    };
    // Items kept aside don't count as matched: with 4 fetched and 1 aside the text says 3 were
    // already there, and with 3 of 3 aside that sentence is gone. As soon as something was added,
    // "came from" replaces "already in", as in the row with 4 fetched and 1 added.
    const Case cases[] = {
        {0, 0, 0, 0, std::nullopt, empty + " " + nothingToSend + " " + closing},
        {3, 0, 0, 0, std::nullopt,
         QStringLiteral("3 items were already in iCloud and matched what's on this computer. ") + closing},
        {1, 0, 0, 0, std::nullopt,
         QStringLiteral("1 item was already in iCloud and matched what's on this computer. ") + closing},
        {4, 1, 0, 0, std::nullopt, QStringLiteral("1 item came from iCloud. ") + closing},
        {4, 2, 0, 0, std::nullopt, QStringLiteral("2 items came from iCloud. ") + closing},
        {4, 0, 1, 0, QStringLiteral("Before iCloud sync - Lions.qvlbak"),
         QStringLiteral("4 items were already in iCloud and matched what's on this computer. ") + replacedOne
             + QStringLiteral("Before iCloud sync - Lions.qvlbak). ") + closing},
        {4, 0, 1, 0, std::nullopt,
         QStringLiteral("4 items were already in iCloud and matched what's on this computer. ") + replacedOne
             + QStringLiteral("in the backups folder). ") + closing},
        {4, 0, 2, 0, std::nullopt,
         QStringLiteral("4 items were already in iCloud and matched what's on this computer. 2 items on this computer "
                        "differed from iCloud's copy, so iCloud's were kept \u2014 this computer's versions are under "
                        "Replaced Edits in iCloud Sync, where you can put them back, and in the backup made just "
                        "before (in the backups folder). ")
             + closing},
        {0, 0, 0, 1, std::nullopt, empty + QStringLiteral(" 1 item from this computer is on the way up. ") + closing},
        {2, 0, 0, 2, std::nullopt,
         QStringLiteral("2 items were already in iCloud and matched what's on this computer. 2 items from this "
                        "computer are on the way up. ")
             + closing},
        {3, 0, 0, 0, std::nullopt,
         QStringLiteral("3 items from iCloud could not be read and were kept aside; they are not on this computer. ")
             + closing,
         3},
        {4, 0, 0, 0, std::nullopt,
         QStringLiteral("3 items were already in iCloud and matched what's on this computer. 1 item from iCloud could "
                        "not be read and was kept aside; it is not on this computer. ")
             + closing,
         1},
        {4, 2, 0, 0, std::nullopt,
         QStringLiteral("2 items came from iCloud. 2 items from iCloud could not be read and were kept aside; they are "
                        "not on this computer. ")
             + closing,
         2},
    };
    for (const Case& c : cases) {
        // Adds the expected text to a failure message, which tells the rows apart.
        SCOPED_TRACE(c.expected.toStdString());
        s.setJoinFetched(c.fetched);
        // Set for every row, with an empty map when nothing was kept aside, so a count from the
        // row before can't leak into the next. The same goes for the backup name.
        s.setSetAsideForTest(c.keptAside ? std::map<SyncDataset, qint64>{{SyncDataset::teams, c.keptAside}}
                                         : std::map<SyncDataset, qint64>{});
        s.setPreSyncBackupName(c.backup);
        EXPECT_EQ(s.firstSyncSummary(c.added, c.replaced, c.outgoing), c.expected);
    }
}

} // namespace engine_local_changes_test
