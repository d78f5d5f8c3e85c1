// Attaching a bound database: loading the state files, the file-older check,
// the application version, the safety backup, the record-zone engine, the
// join and the account check.

#include "sync/engine/engine_test_support.h"

#include "common/store_busy.h"
#include "sync/engine/attachment/safety_backup.h"
#include "sync/engine/sync_display_texts.h"

#include <QPointer>

namespace engine_attach_test {

using namespace qvl;
using namespace qvl::test;
using namespace std::chrono_literals;
using Kind = SyncStatus::Kind;

// Takes a scripted sync object through attaching to a bound database and checks what that leaves
// in memory, on disk and in the backend. Most tests bind a database, some with state files written
// beforehand, then call start and pump until a condition holds, because the attach runs over many
// turns. The condition picks the stage: isStarting catches the load, a non-null engine its end,
// and localDiffRuns above zero the work after the join. The store, settings, backend and scheduler
// belong to the fixture and are shared with the sync object, so tests change settings and script
// failures through them.
class EngineAttachTest : public EngineTest {
protected:
    // Opens a bound database whose state folder holds `meta` (and an engine
    // state), before any engine starts.
    QUuid boundWithState(const SyncMeta& meta, const std::optional<QByteArray>& engineState = std::nullopt)
    {
        const QUuid id = openSavedDatabase(QStringLiteral("Lions.rurozu"));
        enableAndBindOpenDatabase();
        SyncStateFiles files(syncFilesQueue(), stateRoot);
        // The folder is found by the database's id, so the database is opened first, and the
        // folder is set before anything is saved into it.
        files.setCurrentFolder(files.folder(id));
        files.saveMeta(meta);
        if (engineState)
            files.saveEngineState(*engineState);
        // The saves run on the files queue. Waiting here puts them on disk before a test starts an
        // engine that loads them.
        syncFilesQueue().waitUntilIdle();
        return id;
    }

    // The least state that makes an attach a rejoin: firstMergeDone rules out the backup and the
    // announcement, and the running version's text keeps a saved engine state from being dropped.
    // Tests set further fields on the result.
    static SyncMeta joinedMeta()
    {
        SyncMeta meta;
        meta.firstMergeDone = true;
        meta.lastAppVersion = MacCloudSync::appVersionText();
        return meta;
    }

    // Sorted file names only. A missing backups folder also gives an empty list, so tests can ask
    // for "no backups" without creating it.
    QStringList backups() const
    {
        return QDir(defaultBackupsFolder()).entryList(QDir::Files, QDir::Name);
    }

    // Looks through the recent notices and not just the current one, so a notice that came later
    // cannot hide the title asked for.
    bool hasNoticeTitled(const ScriptedSync& s, const QString& title) const
    {
        for (const SyncNotice& n : s.recentNotices())
            if (n.title == title)
                return true;
        return false;
    }
};

TEST_F(EngineAttachTest, TheFirstJoinBacksUpFetchesDiffsAndAnnouncesItself)
{
    openSavedDatabase(QStringLiteral("Lions.rurozu"));
    enableAndBindOpenDatabase();
    ScriptedSync& s = makeSync();
    // Two saves for each of the ten datasets diffed below make the 20 in the expected "summary 0 0
    // 20".
    s.savesPerDiff = 2;
    s.start(store);
    // Waits for both, since the join being marked done and the local diff having run need not fall
    // in the same turn.
    ASSERT_TRUE(pumpUntil([&s] { return s.meta().firstMergeDone && s.localDiffRuns > 0; }));

    ASSERT_TRUE(s.preSyncBackupName().has_value());
    EXPECT_TRUE(s.preSyncBackupName()->startsWith(QStringLiteral("Before folder sync - Lions [")));
    EXPECT_TRUE(s.preSyncBackupName()->endsWith(QStringLiteral(".qvlbak")));
    // Exactly one file, and it is the one the engine names: a second backup fails here, and so
    // does a name recorded without a file.
    EXPECT_EQ(backups(), QStringList{*s.preSyncBackupName()});
    // The backup's stamp in the database is the engine's own write, no edit.
    scheduler.runUntilIdle();
    EXPECT_TRUE(s.localChanges.empty());

    // The count and the two ends are pinned. The order of the eight datasets in between is left
    // open.
    ASSERT_EQ(s.diffs.size(), 10u);
    EXPECT_EQ(s.diffs.front(), std::make_pair(SyncDataset::teams, true));
    EXPECT_EQ(s.diffs.back(), std::make_pair(SyncDataset::attendanceCodes, true));
    // Exact counts, so a follow-up step of the join that runs twice fails just as one left out
    // does.
    EXPECT_EQ(s.parkedRetries, 1);
    EXPECT_EQ(s.syncedFileDateRefreshes, 1);
    EXPECT_EQ(s.syncTimeRecords, 1);
    ASSERT_TRUE(s.notice().has_value());
    EXPECT_EQ(s.notice()->title, QStringLiteral("Folder Sync Is On"));
    EXPECT_EQ(s.notice()->message, QStringLiteral("summary 0 0 20"));
    EXPECT_TRUE(s.notice()->isGoodNews) << "a success, told without a warning sign";
    // The zone is saved by the engine's first send.
    EXPECT_EQ(s.engine()->pendingZoneSaves(), QList<CloudZoneID>{CloudZoneID{QStringLiteral("CoachData")}});
    EXPECT_EQ(s.status().kind, Kind::upToDate);
    EXPECT_EQ(s.meta().lastAppVersion, MacCloudSync::appVersionText());

    // On disk once the join finished.
    syncFilesQueue().waitUntilIdle();
    // Reads the files afresh instead of asking the engine, so a join known only in memory would
    // not pass.
    const LoadedSyncState onDisk = SyncStateFiles::readFolder(*s.boundFolder());
    EXPECT_TRUE(onDisk.meta.firstMergeDone);
    EXPECT_EQ(onDisk.meta.preSyncBackupName, s.preSyncBackupName());
}

TEST_F(EngineAttachTest, ARejoinMakesNoBackupAndNoAnnouncementAndQueuesNoZoneWhenReady)
{
    SyncMeta meta = joinedMeta();
    // With the zone on record as ready, the engine must not queue the zone save that a first join
    // queues.
    meta.zoneReady = true;
    boundWithState(meta);
    ScriptedSync& s = makeSync();
    s.start(store);
    ASSERT_TRUE(pumpUntil([&s] { return s.localDiffRuns > 0; }));
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_FALSE(s.preSyncBackupName().has_value());
    EXPECT_FALSE(hasNoticeTitled(s, QStringLiteral("Folder Sync Is On")));
    // No single dataset diff is recorded although localDiffRuns has moved. A rejoin leaves all
    // datasets marked dirty instead.
    EXPECT_TRUE(s.diffs.empty());
    EXPECT_EQ(s.dirty(), everyDataset());
    EXPECT_TRUE(s.engine()->pendingZoneSaves().isEmpty());
}

TEST_F(EngineAttachTest, AnotherVersionsEngineStateIsDropped)
{
    const QByteArray saved = ZoneSyncState().encode();
    {
        // The first round is the control: with the running version the saved bytes come through
        // unchanged. Without it, the second round would also pass if the engine state were never
        // loaded at all.
        SyncMeta meta = joinedMeta();
        boundWithState(meta, saved);
        ScriptedSync& s = makeSync();
        s.start(store);
        ASSERT_TRUE(pumpUntil([&s] { return s.engine() != nullptr; }));
        EXPECT_EQ(s.engineState(), std::optional<QByteArray>(saved));
    }
    // makeSync hands out a reference, so leaving the block does not end the first sync object. It
    // is dropped here, before the state folder is written again for the second round.
    sync.reset();
    SyncMeta older = joinedMeta();
    // Only the version text differs from the first round. The engine state is the same bytes, so
    // its loss can only come from the version.
    older.lastAppVersion = QStringLiteral("0.1 (1) Mac");
    boundWithState(older, saved);
    ScriptedSync& s = makeSync();
    s.start(store);
    ASSERT_TRUE(pumpUntil([&s] { return s.engine() != nullptr; }));
    EXPECT_FALSE(s.engineState().has_value());
    EXPECT_EQ(s.meta().lastAppVersion, MacCloudSync::appVersionText());
    // The new version text is in memory but still waits for a save, so the file can hold the old
    // one at this point.
    EXPECT_TRUE(s.metaUnsaved());
}

TEST_F(EngineAttachTest, ADetachDuringTheLoadLeavesNothingBehind)
{
    boundWithState(joinedMeta());
    ScriptedSync& s = makeSync();
    s.start(store);
    // Stops inside the window between start and the making of the engine, which is where the
    // detach has to land.
    ASSERT_TRUE(pumpUntil([&s] { return s.isStarting(); }));
    s.switching().detach();
    // Nothing is expected to happen, so there is no condition to wait for. The fixed pump gives a
    // load that carried on after the detach time to show itself.
    pump(300);
    EXPECT_EQ(s.engine(), nullptr);
    EXPECT_FALSE(s.isStarting());
    // The file says true, so false here shows that the loaded state was not taken over after the
    // detach.
    EXPECT_FALSE(s.meta().firstMergeDone);
    EXPECT_EQ(backendsMade, 1); // the setup check's; no engine was made
}

TEST_F(EngineAttachTest, SuspectMarksMadeDuringTheLoadSurviveIt)
{
    SyncMeta meta = joinedMeta();
    // Saved and live marks overlap on purpose: facilities is suspect only on disk, meets only in
    // memory, and teams has a hold in both places with different reasons.
    meta.suspect = {SyncDataset::facilities};
    meta.holdOnce = {{SyncDataset::teams, HeldDeletionReason::many}};
    boundWithState(meta);
    ScriptedSync& s = makeSync();
    s.start(store);
    ASSERT_TRUE(pumpUntil([&s] { return s.isStarting(); }));
    // Made after start but before the files are taken over. A load that simply replaced the state
    // in memory would lose these marks.
    s.markSuspect(SyncDataset::teams);
    s.markSuspect(SyncDataset::meets);
    std::map<SyncDataset, HeldDeletionReason> hold{{SyncDataset::teams, HeldDeletionReason::unreadable}};
    s.setHoldOnce(hold);
    ASSERT_TRUE(pumpUntil([&s] { return s.engine() != nullptr; }));
    // The suspects are the union of both sides: facilities from disk, teams and meets from memory.
    EXPECT_EQ(s.meta().suspect,
              (std::set<SyncDataset>{SyncDataset::teams, SyncDataset::meets, SyncDataset::facilities}));
    // Where both sides have a hold for the same dataset the live one wins: teams was saved as many
    // and set to unreadable during the load.
    EXPECT_EQ(s.meta().holdOnce.at(SyncDataset::teams), HeldDeletionReason::unreadable);
    EXPECT_EQ(s.unreadableDatasets(),
              (SyncDatasetList{SyncDataset::teams, SyncDataset::meets, SyncDataset::facilities}));
}

TEST_F(EngineAttachTest, TheFileOlderCheckAllowsOneSecond)
{
    boundWithState(joinedMeta());
    ScriptedSync& s = makeSync();
    s.start(store);
    ASSERT_TRUE(pumpUntil([&s] { return s.engine() != nullptr; }));
    // The texts as through iCloud (the folder backend's are checked below).
    defaults->setValue(QString::fromLatin1(MacCloudSync::backendKey), QStringLiteral("cloudkit"));
    // Clears what the attach may have announced, so the notice checks below speak for the
    // file-older check alone.
    s.reporting().setNotice(std::nullopt);
    const QDateTime synced(QDate(2026, 1, 5), QTime(14, 0), Qt::UTC);
    s.setSyncedFileDate(synced);

    // Half a second older is within the allowance, so no dataset is marked and no notice appears.
    s.checkFileOlderThanICloud(synced.addMSecs(-500));
    EXPECT_TRUE(s.meta().iCloudWins.empty());
    EXPECT_FALSE(s.notice().has_value());

    const QDateTime older = synced.addSecs(-2);
    // Two seconds is past the allowance. All datasets are marked so that iCloud's copy wins, and
    // the recorded date moves back to that of the older file, 13:59:58 instead of 14:00:00.
    s.checkFileOlderThanICloud(older);
    EXPECT_EQ(s.meta().iCloudWins, everyDataset());
    EXPECT_EQ(s.meta().syncedFileDate, older);
    ASSERT_TRUE(s.notice().has_value());
    EXPECT_EQ(s.notice()->title, QStringLiteral("This Database's File Is Older Than iCloud"));
    // The timestamps in the message are worded relative to the current time, so the expected text
    // takes it from the scheduler's clock and not from the system's.
    const QDateTime now = scheduler.currentDateTime();
    EXPECT_EQ(s.notice()->message,
              QStringLiteral("The file was replaced by an older copy since this computer last synced (")
                  + syncTimestampText(older, now) + QStringLiteral(" instead of ") + syncTimestampText(synced, now)
                  + QStringLiteral("). So nothing older goes up over newer data: where this file and iCloud differ, "
                                   "iCloud's copy is kept, and this file's version is saved under Replaced Edits in "
                                   "iCloud Sync, where you can put it back. Anything only this file has still goes up."));
    // Written at once.
    syncFilesQueue().waitUntilIdle();
    EXPECT_EQ(SyncStateFiles::readFolder(*s.boundFolder()).meta.iCloudWins, everyDataset());
}

TEST_F(EngineAttachTest, TheFileOlderNoticeNamesTheBackendInUse)
{
    struct Case {
        const char* backend;
        QString title;
        QString place;
    };
    const Case cases[] = {
        {"folder", QStringLiteral("This Database's File Is Older Than the Sync Folder"),
         QStringLiteral("where this file and the sync folder differ, the sync folder's copy is kept, and this file's "
                        "version is saved under Replaced Edits in Folder Sync, where")},
        {"cloudkit", QStringLiteral("This Database's File Is Older Than iCloud"),
         QStringLiteral("where this file and iCloud differ, iCloud's copy is kept, and this file's version is saved "
                        "under Replaced Edits in iCloud Sync, where")},
    };
    boundWithState(joinedMeta());
    ScriptedSync& s = makeSync();
    s.start(store);
    ASSERT_TRUE(pumpUntil([&s] { return s.engine() != nullptr; }));
    const QDateTime synced(QDate(2026, 1, 5), QTime(14, 0), Qt::UTC);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.backend);
        // The words follow the setting at the time of the notice. Changing it under a running
        // engine is enough, with no new attach.
        defaults->setValue(QString::fromLatin1(MacCloudSync::backendKey), QString::fromLatin1(c.backend));
        s.reporting().setNotice(std::nullopt);
        // Needed in each round, because the check moves the recorded date to the older file's.
        // Without it the second round would compare 13:59:58 with 13:59:58 and give no notice.
        s.setSyncedFileDate(synced);
        s.checkFileOlderThanICloud(synced.addSecs(-2));
        ASSERT_TRUE(s.notice().has_value());
        EXPECT_EQ(s.notice()->title, c.title);
        EXPECT_TRUE(s.notice()->message.contains(c.place)) << s.notice()->message.toStdString();
    }
}

TEST_F(EngineAttachTest, TheDataRemovedNoticeNamesTheBackendInUse)
{
    boundWithState(joinedMeta());
    ScriptedSync& s = makeSync();
    s.start(store);
    ASSERT_TRUE(pumpUntil([&s] { return s.engine() != nullptr; }));
    const std::pair<const char*, const char*> cases[] = {
        {"folder", "Sync Folder Data Removed"},
        {"cloudkit", "iCloud Data Removed"},
    };
    for (const auto& [backend, title] : cases) {
        SCOPED_TRACE(backend);
        defaults->setValue(QString::fromLatin1(MacCloudSync::backendKey), QString::fromLatin1(backend));
        const SyncNotice notice = s.reporting().dataRemovedNotice();
        EXPECT_EQ(notice.title, QString::fromLatin1(title));
        const bool folder = QLatin1String(backend) == QLatin1String("folder");
        // Works both ways: the iCloud text must name iCloud, and the folder text must not mention
        // it anywhere.
        EXPECT_EQ(notice.message.contains(QStringLiteral("iCloud")), !folder) << notice.message.toStdString();
        EXPECT_TRUE(notice.message.contains(QStringLiteral("Everything on this computer is unchanged")));
    }
}

TEST_F(EngineAttachTest, SafetyBackupNamesCountUp)
{
    QTemporaryDir dir;
    EXPECT_EQ(safetyBackupPathFor(dir.path(), QStringLiteral("X.qvlbak")),
              dir.filePath(QStringLiteral("Before iCloud sync - X.qvlbak")));
    // Takes the names one after another. With "X" taken the next is "X-2", and with both taken it
    // is "X-3".
    for (const char* taken : {"Before iCloud sync - X.qvlbak", "Before iCloud sync - X-2.qvlbak"}) {
        QFile file(dir.filePath(QString::fromLatin1(taken)));
        // Opening for writing creates the empty file, which is all it takes for the name to count
        // as used.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // True in the first round only, since "X-2.qvlbak" does not end in "- X.qvlbak". The state
        // after the second round is checked below the loop.
        if (QString::fromLatin1(taken).endsWith(QStringLiteral("- X.qvlbak"))) {
            EXPECT_EQ(safetyBackupPathFor(dir.path(), QStringLiteral("X.qvlbak")),
                      dir.filePath(QStringLiteral("Before iCloud sync - X-2.qvlbak")));
        }
    }
    EXPECT_EQ(safetyBackupPathFor(dir.path(), QStringLiteral("X.qvlbak")),
              dir.filePath(QStringLiteral("Before iCloud sync - X-3.qvlbak")));
    // The folder backend's backups count on their own.
    EXPECT_EQ(safetyBackupPathFor(dir.path(), QStringLiteral("X.qvlbak"), QString::fromLatin1(folderSafetyBackupPrefix)),
              dir.filePath(QStringLiteral("Before folder sync - X.qvlbak")));
}

TEST_F(EngineAttachTest, AFailedBackupShowsTheProblemAndMakesNoEngine)
{
    // A file where the backups folder belongs: no backup can be written.
    writeFile(defaultBackupsFolder(), "in the way");
    openSavedDatabase(QStringLiteral("Lions.rurozu"));
    enableAndBindOpenDatabase();
    ScriptedSync& s = makeSync();
    s.start(store);
    ASSERT_TRUE(pumpUntil([&s] { return s.reporting().problems().contains(SyncProblemSource::other); }));
    // The problem is already on show. The extra turns would let an attach that went on regardless
    // make its engine and be caught.
    pump(50);
    EXPECT_EQ(s.engine(), nullptr);
    EXPECT_FALSE(s.isStarting());
    // The backup's own reason is a full sentence set in the outer parentheses, and it has
    // parentheses of its own.
    const QString text = QStringLiteral(
        "Before this computer joins the sync folder, it makes a backup of this database \u2014 and that backup "
        "couldn't be made (The backup file couldn't be written to the backups folder (see Database \u25b8 Backups).). "
        "Nothing was changed. Check the backups folder under Database, then choose Sync Now to try again.");
    EXPECT_EQ(s.status(), SyncStatus::withText(Kind::problem, text));

    // Fixed: the next attach backs up and goes on.
    QFile::remove(defaultBackupsFolder());
    // The same sync object attaches again, without a new start, now that the file in the way is
    // gone.
    s.switching().attach();
    ASSERT_TRUE(pumpUntil([&s] { return s.engine() != nullptr; }));
    // A backup that succeeds also takes back the problem the failed one left, so the status does
    // not stay on it.
    EXPECT_FALSE(s.reporting().problems().contains(SyncProblemSource::other));
    EXPECT_TRUE(s.preSyncBackupName().has_value());
}

TEST_F(EngineAttachTest, TheBackupWaitsForAFileBeingOpened)
{
    openSavedDatabase(QStringLiteral("Lions.rurozu"));
    // The outer optional tells whether the task has finished, the inner one whether it made a
    // backup. It is shared with the task, which may outlive this function if an assertion ends the
    // test early.
    auto result = std::make_shared<std::optional<std::optional<QString>>>();
    // The coroutine gets the store and the result as parameters, not captures: parameters are kept
    // in its frame, while captures would go with the temporary lambda when the spawning statement
    // ends.
    const ActionWhileOpening seen = runWhileOpeningAnotherDatabase(store, [&] {
        (void)spawn(nullptr, [](DatabaseStore* st, std::shared_ptr<std::optional<std::optional<QString>>> out) -> Task<void> {
            *out = co_await makeSafetyBackup(*st);
        }(&store, result), scheduler);
        // Runs whatever is ready, so a backup that did not wait for the open would have its result
        // by the next check.
        scheduler.runUntilIdle();
        // Still waiting for the open to end.
        EXPECT_FALSE(result->has_value());
    });
    // Without this the test could pass although the callback, and the check inside it, never ran.
    ASSERT_TRUE(seen.ranWhileOpening);
    ASSERT_TRUE(pumpUntil([&result] { return result->has_value(); }));
    ASSERT_TRUE(result->value().has_value());
    EXPECT_TRUE(QFileInfo::exists(*result->value()));
    EXPECT_TRUE(QFileInfo(*result->value()).fileName().startsWith(QStringLiteral("Before iCloud sync - ")))
        << "the prefix the caller does not name";
}

TEST_F(EngineAttachTest, TheAccountCheckFollowsTheAccountStatus)
{
    boundWithState(joinedMeta());
    ScriptedSync& s = makeSync();
    s.start(store);
    // Waits until the join's work is over, so the status kinds below come from the account alone.
    ASSERT_TRUE(pumpUntil([&s] { return s.localDiffRuns > 0; }));
    struct Case {
        CloudAccountStatus status;
        bool missing;
        std::optional<QString> problem;
        Kind kind;
    };
    const Case cases[] = {
        {CloudAccountStatus::available, false, std::nullopt, Kind::upToDate},
        {CloudAccountStatus::noAccount, true, std::nullopt, Kind::noAccount},
        // Signing in again is its own state, not a problem: everything waits.
        {CloudAccountStatus::temporarilyUnavailable, false, std::nullopt, Kind::signInToResume},
        // Through the folder (the backend here), in the folder's words.
        {CloudAccountStatus::restricted, false, folderServiceWords().restrictedProblem, Kind::problem},
        {CloudAccountStatus::couldNotDetermine, false, std::nullopt, Kind::upToDate},
    };
    // The cases share one engine and run in order, so each also shows that the one before left
    // nothing: restricted sets an account problem, and couldNotDetermine after it expects none.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.status));
        // Only an available account carries a user id. The other states come with an empty one.
        backend->setAccount(CloudAccount{c.status, c.status == CloudAccountStatus::available ? QStringLiteral("u") : QString()});
        runTask(scheduler, s.checkAccount());
        EXPECT_EQ(s.accountDescriptions.back(), c.status);
        EXPECT_EQ(s.accountMissing(), c.missing);
        if (c.problem)
            EXPECT_EQ(s.reporting().problems().at(SyncProblemSource::account), *c.problem);
        else
            EXPECT_FALSE(s.reporting().problems().contains(SyncProblemSource::account));
        EXPECT_EQ(s.status().kind, c.kind);
        EXPECT_EQ(s.waitingForSignIn(), c.kind == Kind::signInToResume);
    }
    // A failed question changes nothing.
    const auto descriptions = s.accountDescriptions.size();
    backend->failNext(FaultyCloudDatabase::Operation::accountStatus,
                      CloudError(CloudErrorCode::networkFailure, QStringLiteral("net")));
    runTask(scheduler, s.checkAccount());
    // An answered question adds one description, as the loop shows. An unchanged count means the
    // failed one was not taken for an answer.
    EXPECT_EQ(s.accountDescriptions.size(), descriptions);
}

// An engine dropped when another database opens no longer reacts to the
// backend's account changes (each would be an account question of its own)
// and is freed once nothing is under way in it.
TEST_F(EngineAttachTest, ADroppedEngineAsksNothingMoreAndIsFreed)
{
    boundWithState(joinedMeta());
    ScriptedSync& s = makeSync();
    s.start(store);
    ASSERT_TRUE(pumpUntil([&s] { return s.localDiffRuns > 0; }));
    // A QPointer turns null when the object is destroyed, so the test can watch for that without
    // keeping the engine alive.
    QPointer<ZoneSyncEngine> dropped = s.engine();
    ASSERT_TRUE(dropped);
    s.switching().detach();
    // Counted after the detach and before the signal, so questions from the attach itself do not
    // matter.
    const int asked = backend->calls(FaultyCloudDatabase::Operation::accountStatus);
    Q_EMIT backend->accountChanged();
    // The detach does not free the engine on the spot, so its end is awaited. The pump after it
    // gives a late account question time to be counted.
    ASSERT_TRUE(pumpUntil([&dropped] { return dropped.isNull(); }));
    pump(50);
    EXPECT_EQ(backend->calls(FaultyCloudDatabase::Operation::accountStatus), asked);
}

// The backend is replaced three times (the folder setting changes) while an
// account question is inside each new one: a replaced backend lives while
// its question is under way and goes once it is answered; the engine's
// backend lives as long as the engine does, replaced or not.
TEST_F(EngineAttachTest, AReplacedBackendIsFreedWhenTheLastCallInItEnds)
{
    ScriptedSync& s = joinedSync();
    // The fixture's backend pointer moves on to each new backend, so the one the engine was made
    // with is kept here.
    QPointer<FaultyCloudDatabase> engineBackend = backend;
    ASSERT_TRUE(engineBackend);
    std::vector<QPointer<FaultyCloudDatabase>> made;
    std::vector<TaskHandle> questions;
    for (int i = 0; i < 3; ++i) {
        // A path of its own in each round makes the settings differ, so a new backend has to be
        // made.
        const QString folder = pathIn(QStringLiteral("cloud%1").arg(i));
        QDir().mkpath(folder);
        defaults->setValue(QString::fromLatin1(MacCloudSync::folderPathKey), folder);
        ASSERT_NE(s.switching().backendForCurrentSettings(), nullptr);
        // Round 0 must differ from the engine's backend and later rounds from the one made just
        // before.
        ASSERT_NE(backend, made.empty() ? engineBackend.data() : made.back().data());
        // Delays of 10, 20 and 30 seconds make the questions end one by one as the clock moves on
        // in steps of 10.
        backend->setDelay(std::chrono::seconds(10 * (i + 1)));
        made.emplace_back(backend);
        questions.push_back(spawn(s.taskOwner(), s.switching().checkAccountStatus(), scheduler));
        // Lets the question get inside this backend before the next round replaces it. Otherwise
        // it might not be under way yet.
        pump(20);
    }
    const auto alive = [&made] {
        std::vector<bool> flags;
        for (const auto& b : made)
            flags.push_back(!b.isNull());
        return flags;
    };
    EXPECT_EQ(alive(), (std::vector<bool>{true, true, true}));

    // Each question ends in turn, and only then its backend goes.
    advance(10s);
    ASSERT_TRUE(pumpUntil([&] { return questions[0].isFinished() && made[0].isNull(); }));
    EXPECT_EQ(alive(), (std::vector<bool>{false, true, true}));
    EXPECT_FALSE(questions[1].isFinished());
    advance(10s);
    ASSERT_TRUE(pumpUntil([&] { return questions[1].isFinished() && made[1].isNull(); }));
    // The current backend stays with nothing in it.
    advance(10s);
    // Only the answer is awaited here, not the end of the backend: this is the one the settings
    // still ask for.
    ASSERT_TRUE(pumpUntil([&] { return questions[2].isFinished(); }));
    pump(50);
    EXPECT_EQ(alive(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(s.backend(), made[2].data());

    // The engine still works through the backend it was made with; it goes
    // with the engine.
    EXPECT_TRUE(engineBackend);
    QPointer<ZoneSyncEngine> engine = s.engine();
    ASSERT_TRUE(engine);
    EXPECT_EQ(&engine->database(), engineBackend.data());
    // The detach lets go of the engine and with it the replaced backend it was using. The current
    // backend does not hang on the engine and stays.
    s.switching().detach();
    ASSERT_TRUE(pumpUntil([&] { return engine.isNull() && engineBackend.isNull(); }));
    EXPECT_TRUE(made[2]);
}

TEST_F(EngineAttachTest, AFailedFirstFetchIsReportedAndTheJoinTriedAgainWhenActive)
{
    openSavedDatabase(QStringLiteral("Lions.rurozu"));
    enableAndBindOpenDatabase();
    ScriptedSync& s = makeSync();
    s.start(store);
    ASSERT_TRUE(pumpUntil([&s] { return s.engine() != nullptr; }));
    // Set as soon as the engine exists and before the scheduler runs on, so the failure meets the
    // join's first fetch.
    backend->failNext(FaultyCloudDatabase::Operation::fetchDatabaseChanges,
                      CloudError(CloudErrorCode::internalError, QStringLiteral("boom")));
    ASSERT_TRUE(pumpUntil([&s] { return s.reporting().problems().contains(SyncProblemSource::fetch); }));
    // The join stays open on record, so the next attempt is again a first join with its
    // announcement.
    EXPECT_FALSE(s.meta().firstMergeDone);
    EXPECT_FALSE(s.inFirstMerge());
    EXPECT_EQ(s.reporting().problems().at(SyncProblemSource::fetch),
              QStringLiteral("Something went wrong getting your data from the sync folder: boom"));
    EXPECT_FALSE(hasNoticeTitled(s, QStringLiteral("Folder Sync Is On")));

    // The failure was set for one call only, so the fetch started by becoming active goes through
    // and the join can finish.
    s.appDidBecomeActive();
    ASSERT_TRUE(pumpUntil([&s] { return s.meta().firstMergeDone; }));
    EXPECT_TRUE(hasNoticeTitled(s, QStringLiteral("Folder Sync Is On")));
}

} // namespace engine_attach_test
