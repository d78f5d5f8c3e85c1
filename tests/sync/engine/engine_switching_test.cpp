// Turning sync on and off, making the open database the synced one, and
// Sync Now.

#include "sync/engine/local_changes_support.h"
#include "store/document/document_files.h"

#include "platform/cloud/cloud_error.h"
#include "sync/engine/status/sync_error_texts.h"

#include <QVariantMap>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace engine_switching_test {

using namespace qvl;
using namespace qvl::test;
using namespace std::chrono_literals;

using Op = FaultyCloudDatabase::Operation;

// The tests drive the actions of switching() against the fixture's backend and then look at what
// is left behind: the binding keys and the enabled flag in defaults, the state folder, the backups
// and the notice. Many start from offWithSavedDatabase() or from joinedLocal(). The actions are
// tasks: runTask carries one to its end, while spawn leaves it waiting, so that a test can change
// something halfway.
class EngineSwitchingTest : public LocalChangesTest {
protected:
    // Sync off, a saved database open, the setup checked.
    LocalSync& offWithSavedDatabase(const QString& name = QStringLiteral("Lions.rurozu"))
    {
        // The database is opened before start(), so sync finds a saved file from the beginning. A
        // test that wants another backend or a prepared folder has to arrange it before calling
        // this helper, since the setup check runs in here.
        openSavedDatabase(name);
        LocalSync& s = makeLocal();
        s.start(store);
        pump(50);
        // Counting begins only after the start has settled, so the number holds what the test's
        // own action causes. A test that calls this helper twice begins at zero again.
        workingChanges = 0;
        QObject::connect(&s.published(), &SyncPublished::isWorkingChanged, [this] { ++workingChanges; });
        return s;
    }

    // A backups folder that does not exist gives an empty list, the same as one without files, so
    // an empty result means that no backup was made.
    QStringList backups() const { return QDir(defaultBackupsFolder()).entryList(QDir::Files, QDir::Name); }

    // One key is enough for true, so false means that no part of a binding was left behind. The
    // question is whether a key exists, not what it holds: an empty value would count as well.
    bool bindingWritten() const
    {
        return defaults->contains(QString::fromLatin1(MacCloudSync::databaseIDKey))
            || defaults->contains(QString::fromLatin1(MacCloudSync::databasePathKey))
            || defaults->contains(QString::fromLatin1(MacCloudSync::databaseBookmarkKey));
    }

    // This is what a refused turn-on must leave. Both the live object and the stored settings are
    // checked, since either could be left on while the other is off. The ASSERT for the notice
    // leaves only this helper, so the checks in the calling test still run.
    void expectLeftOff(const LocalSync& s, const QString& title, const QString& message)
    {
        ASSERT_TRUE(s.notice().has_value());
        EXPECT_EQ(s.notice()->title, title);
        EXPECT_EQ(s.notice()->message, message);
        EXPECT_FALSE(s.isWorking());
        EXPECT_FALSE(s.isEnabled());
        EXPECT_FALSE(bindingWritten());
        // A key that was never written counts as off, just like one that holds false.
        EXPECT_FALSE(defaults->boolValue(QString::fromLatin1(MacCloudSync::enabledKey), false));
    }

    // The changes are counted through the signal because isWorking(), read after a task has ended,
    // cannot show that it was true for a while.
    int workingChanges = 0;
};

// The missing file has to be noticed before the work begins. A check made later would raise
// isWorking and lower it again, giving at least 2 changes where 0 are expected.
TEST_F(EngineSwitchingTest, TurningOnWithoutASavedFileAsksForOneAndNeverStartsWorking)
{
    LocalSync& s = makeLocal();
    s.start(store);
    pump(50);
    // This test does not go through offWithSavedDatabase(), which would open a saved file, so it
    // needs a counter of its own.
    int changes = 0;
    QObject::connect(&s.published(), &SyncPublished::isWorkingChanged, [&changes] { ++changes; });
    runTask(scheduler, s.switching().turnOn());
    expectLeftOff(s, QStringLiteral("Save This Database First"),
                  QStringLiteral("Sync works with a database saved in a file. Choose File \u25b8 Save As\u2026 to save it, "
                                 "then turn sync on."));
    EXPECT_EQ(changes, 0);
}

// A setup problem also stops turnOn() before isWorking is raised. The message of the notice is the
// setup problem itself, word for word.
TEST_F(EngineSwitchingTest, TurningOnWithoutABackendTellsTheSetupProblem)
{
    // The backend has to be set before the helper runs, because the helper's setup check is what
    // finds the problem.
    defaults->setValue(QString::fromLatin1(MacCloudSync::backendKey), QStringLiteral("none-such"));
    LocalSync& s = offWithSavedDatabase();
    runTask(scheduler, s.switching().turnOn());
    ASSERT_TRUE(s.setupProblem().has_value());
    expectLeftOff(s, QStringLiteral("This Copy Isn't Set Up for iCloud"), *s.setupProblem());
    EXPECT_EQ(workingChanges, 0);
}

// The four answers differ in accountDescription() and share one notice. A new status needs a row
// here with its own description.
TEST_F(EngineSwitchingTest, AnAccountThatIsNotAvailableLeavesSyncOffWithItsNotice)
{
    struct Case {
        CloudAccountStatus status;
        QString description;
        QString title;
        QString message;
    };
    // Through the shared folder (the backend here) an account that can't be
    // used is a folder that can't be read: the notice names the folder, not
    // iCloud, whatever the answer. "Couldn't check" is the one the folder
    // itself gives, while it is missing or unreadable.
    const QString title = QStringLiteral("Couldn't Read the Sync Folder");
    const QString message = QStringLiteral("The sync folder is missing or can't be read just now (a network share not "
                                           "connected, or a sync service still downloading). Check that it's there, "
                                           "then try again.");
    const Case cases[] = {
        {CloudAccountStatus::noAccount, QStringLiteral("No synced data found"), title, message},
        {CloudAccountStatus::temporarilyUnavailable, QStringLiteral("Temporarily unavailable \u2014 finish signing in"),
         title, message},
        {CloudAccountStatus::restricted, QStringLiteral("Restricted on this computer"), title, message},
        {CloudAccountStatus::couldNotDetermine, QStringLiteral("Couldn't check just now"), title, message},
    };
    // One sync object goes through all the answers, which also shows that a refused attempt does
    // not stand in the way of the next one.
    LocalSync& s = offWithSavedDatabase();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        backend->setAccount(CloudAccount{c.status, {}});
        runTask(scheduler, s.switching().turnOn());
        EXPECT_EQ(s.accountDescription(), c.description);
        expectLeftOff(s, c.title, c.message);
        // The account is asked before the safety backup is made, so a refusal at this point must
        // not leave a backup file behind.
        EXPECT_TRUE(backups().isEmpty());
    }
}

// A folder this computer may read but not write is there: the notice says
// it is read-only, not missing.
TEST_F(EngineSwitchingTest, TurningOnWithAReadOnlyFolderSaysItIsReadOnly)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes every folder";
    LocalSync& s = offWithSavedDatabase();
    // The write bit goes only after the helper has run, so turnOn() is the first to meet the
    // read-only folder. The owner keeps the right to read and to enter; without these the folder
    // would be unreadable, which is the other notice.
    ASSERT_TRUE(QFile::setPermissions(cloudFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // In the test above the same answer gives "Couldn't Read the Sync Folder". Here the
    // permissions of the folder turn it into the read-only notice.
    backend->setAccount(CloudAccount{CloudAccountStatus::couldNotDetermine, {}});
    runTask(scheduler, s.switching().turnOn());
    // Write access comes back before the checks, because a folder without it could not be emptied
    // afterwards.
    QFile::setPermissions(cloudFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    expectLeftOff(s, QStringLiteral("The Sync Folder Is Read-Only"),
                  QStringLiteral("This computer can read the sync folder but not write to it. Choose a folder you can "
                                 "write to, or ask for write access to this one, then try again."));
}

// A folder written by a newer version is the folder's problem, not this
// copy's: the notice names the folder.
TEST_F(EngineSwitchingTest, TurningOnWithAFolderOfANewerVersionNamesTheFolder)
{
    const QString root = cloudFolder + QStringLiteral("/QuorvelCloud/Production");
    ASSERT_TRUE(QDir().mkpath(root));
    QFile layout(root + QStringLiteral("/layout"));
    ASSERT_TRUE(layout.open(QIODevice::WriteOnly));
    // The number has to stay above the layout that this code writes itself, or the folder would no
    // longer count as one of a newer version.
    layout.write("9\n");
    // QFile buffers its writes, so the file is closed here to have the number on disk before sync
    // reads the folder.
    layout.close();
    LocalSync& s = offWithSavedDatabase();
    // The account check reads the folder's layout; the setup check after it
    // knows the problem.
    s.switching().recheckSetup();
    ASSERT_TRUE(pumpUntil([&s] { return s.accountDescription() != QStringLiteral("Not checked yet"); }));
    s.switching().recheckSetup();
    ASSERT_TRUE(pumpUntil([&s] { return s.setupProblem().has_value(); }));
    runTask(scheduler, s.switching().turnOn());
    expectLeftOff(s, QStringLiteral("The Sync Folder Can't Be Used"), *s.setupProblem());
    EXPECT_FALSE(s.notice()->title.contains(QStringLiteral("iCloud")));
}

// An answer that reports a bad account gives a fixed message, but a question that fails has its
// error told: the message is "Sync wasn't turned on. " followed by the text that accountErrorText
// makes for the folder.
TEST_F(EngineSwitchingTest, AnAccountQuestionThatFailsSaysTheFolderCouldNotBeUsed)
{
    LocalSync& s = offWithSavedDatabase();
    const CloudError error(CloudErrorCode::networkFailure, QStringLiteral("The line is down."));
    backend->failNext(Op::accountStatus, error);
    runTask(scheduler, s.switching().turnOn());
    // Through the folder (the backend here) the notice names the folder.
    expectLeftOff(s, QStringLiteral("Couldn't Use the Sync Folder"),
                  QStringLiteral("Sync wasn't turned on. ") + accountErrorText(error, QString(), true));
}

// Turning on saves the database and makes a backup before it binds anything. Each half blocks one
// of the two, and both must end with sync off and no binding written.
TEST_F(EngineSwitchingTest, ADatabaseThatCannotBeSavedOrBackedUpIsNotTurnedOn)
{
    {
        LocalSync& s = offWithSavedDatabase();
        const QString path = store.currentPath();
        ASSERT_TRUE(QFile::remove(path));
        // A folder at the database's path makes the save fail for the superuser too, since a file
        // cannot take the place of a directory. Removing permissions would not hold the superuser
        // back.
        ASSERT_TRUE(QDir().mkpath(path));
        runTask(scheduler, s.switching().turnOn());
        expectLeftOff(s, QStringLiteral("Folder Sync Not Turned On"),
                      QStringLiteral("This database couldn't be saved, so sync was left off. Nothing was changed."));
        ASSERT_TRUE(QDir(path).removeRecursively());
    }
    {
        // A file where the backups folder belongs.
        writeFile(defaultBackupsFolder(), "in the way");
        LocalSync& s = offWithSavedDatabase(QStringLiteral("Sharks.rurozu"));
        runTask(scheduler, s.switching().turnOn());
        expectLeftOff(s, QStringLiteral("Folder Sync Not Turned On"),
                      QStringLiteral("The safety backup couldn't be made, so sync was left off. The backup file "
                                     "couldn't be written to the backups folder (see Database \u25b8 Backups)."));
        // Without a backup there must be no engine either, because syncing would then have begun
        // with nothing to go back to.
        EXPECT_EQ(s.engine(), nullptr);
    }
}

// The binding is there as soon as the task ends and is checked straight away. The first merge goes
// on after that, so its results are pumped for further down.
TEST_F(EngineSwitchingTest, TurningOnBacksUpStartsAFreshStateBindsAndJoins)
{
    openSavedDatabase(QStringLiteral("Lions.rurozu"));
    // Left from an earlier time in this database's state folder.
    LocalSync& s = makeLocal();
    // The state folder belongs to the database's ID, so its path is known and it can be filled
    // before sync is turned on.
    const QString folder = s.keeping().stateFiles().folder(*store.db().databaseID);
    // These leftovers are told apart by their fate: the state and the ledger marked "old" must be
    // replaced by fresh ones, while the index of the conflict copies must still be there.
    writeFile(QDir(folder).filePath(QStringLiteral("meta.json")), "old");
    writeFile(QDir(folder).filePath(QStringLiteral("ledger-teams.plist")), "old");
    writeFile(QDir(folder).filePath(QStringLiteral("Conflicts/index.json")), "[]");
    s.start(store);
    pump(50);

    runTask(scheduler, s.switching().turnOn());
    EXPECT_FALSE(s.isWorking());
    EXPECT_TRUE(s.isEnabled());
    EXPECT_TRUE(defaults->boolValue(QString::fromLatin1(MacCloudSync::enabledKey), false));
    // The ID is stored as upper-case text without braces. QUuid writes lower case, hence the
    // toUpper().
    EXPECT_EQ(defaults->stringValue(QString::fromLatin1(MacCloudSync::databaseIDKey)),
              store.db().databaseID->toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(defaults->stringValue(QString::fromLatin1(MacCloudSync::databasePathKey)), store.currentPath());
    EXPECT_TRUE(defaults->contains(QString::fromLatin1(MacCloudSync::databaseBookmarkKey)));
    ASSERT_TRUE(s.preSyncBackupName().has_value());
    // Comparing the whole list shows two things at once: exactly one backup was made, and it is
    // the one whose name sync remembers.
    EXPECT_EQ(backups(), QStringList{*s.preSyncBackupName()});
    EXPECT_TRUE(s.preSyncBackupName()->startsWith(QStringLiteral("Before folder sync - ")));
    EXPECT_TRUE(s.openDatabaseHasSyncState());
    EXPECT_TRUE(s.isActiveForOpenDatabase());
    EXPECT_EQ(s.boundFolder(), std::optional<QString>(folder));
    // State files are written through a queue of their own. Until it is idle the folder may still
    // hold the old files.
    syncFilesQueue().waitUntilIdle();
    EXPECT_NE(readFile(QDir(folder).filePath(QStringLiteral("meta.json"))), "old");
    EXPECT_NE(readFile(QDir(folder).filePath(QStringLiteral("ledger-teams.plist"))), "old");
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Conflicts/index.json"))));

    ASSERT_TRUE(pumpUntil([&s] { return s.meta().firstMergeDone; }));
    EXPECT_EQ(s.meta().preSyncBackupName, s.preSyncBackupName());
    EXPECT_EQ(s.meta().lastAppVersion, std::optional<QString>(MacCloudSync::appVersionText()));
    EXPECT_TRUE(s.meta().turnedOnAt.has_value());
    ASSERT_TRUE(s.notice().has_value());
    EXPECT_EQ(s.notice()->title, QStringLiteral("Folder Sync Is On"));
    // A second press while on does nothing.
    s.reporting().setNotice(std::nullopt);
    // The notice was cleared just before, so the one from the first run cannot be taken for a new
    // one.
    runTask(scheduler, s.switching().turnOn());
    EXPECT_FALSE(s.notice().has_value());
}

// The user can open another database while turnOn() waits for the account. Once the answer is in,
// the open database is no longer the one the request was for, so the task has to stop without a
// binding, a backup or a change to the newcomer.
TEST_F(EngineSwitchingTest, ADatabaseOpenedWhileTheAccountIsCheckedIsNotBound)
{
    LocalSync& s = offWithSavedDatabase();
    // The delay keeps the account question open until advance() moves the clock by the same 1000
    // ms. Everything between the two happens while turnOn() is waiting.
    backend->setDelay(1000ms);
    (void)spawn(nullptr, s.switching().turnOn(), scheduler);
    pump(50); // the account question waits
    ASSERT_TRUE(s.isWorking());
    // A second request while turning on does nothing.
    runTask(scheduler, s.switching().turnOn());
    EXPECT_FALSE(s.notice().has_value());
    EXPECT_TRUE(s.isWorking());
    openSavedDatabase(QStringLiteral("Other.rurozu"));
    // The ID is noted once the second database is open, so the comparison at the end shows that
    // turning on did not replace it.
    const std::optional<QUuid> other = store.db().databaseID;
    advance(1000ms);
    ASSERT_TRUE(pumpUntil([&s] { return !s.isWorking(); }));
    EXPECT_FALSE(s.isEnabled());
    EXPECT_FALSE(bindingWritten());
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_EQ(store.db().databaseID, other);
    // Anything written into the newcomer on the way would show as unsaved changes, even with the
    // ID unchanged.
    EXPECT_FALSE(store.isDirty());
}

// A database without an ID must also count as a different one. If the task took the missing ID as
// a reason to make one, as it might for the database it was started for, the wrong file would end
// up bound.
TEST_F(EngineSwitchingTest, ADatabaseWithoutAnIDOpenedMeanwhileIsNotGivenOne)
{
    LocalSync& s = offWithSavedDatabase();
    backend->setDelay(1000ms);
    (void)spawn(nullptr, s.switching().turnOn(), scheduler);
    pump(50);
    ASSERT_TRUE(s.isWorking());
    openSavedDatabase(QStringLiteral("NoID.rurozu"), std::nullopt);
    advance(1000ms);
    ASSERT_TRUE(pumpUntil([&s] { return !s.isWorking(); }));
    EXPECT_FALSE(store.db().databaseID.has_value());
    EXPECT_FALSE(bindingWritten());
}

TEST_F(EngineSwitchingTest, TurningOffForgetsTheBindingAndStateButKeepsCopiesAndAdapterFiles)
{
    LocalSync& s = offWithSavedDatabase();
    runTask(scheduler, s.switching().turnOn());
    ASSERT_TRUE(pumpUntil([&s] { return s.meta().firstMergeDone; }));
    // The path is kept now, because turning off forgets the bound folder and the files below are
    // looked for afterwards.
    const QString folder = *s.boundFolder();
    writeFile(QDir(folder).filePath(QStringLiteral("adapters/teams.json")), "{}");
    s.saveConflictCopy(SyncDataset::teams, QStringLiteral("k"), "kept", false, true);
    syncFilesQueue().waitUntilIdle();
    // The file has to exist before turning off, or its absence later would prove nothing.
    ASSERT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("meta.json"))));

    SyncNotice why;
    why.title = QStringLiteral("Why");
    // The notice handed to turnOff() is shown unchanged, so a caller can tell the user why sync
    // went off.
    s.switching().turnOff(why);
    EXPECT_EQ(s.notice(), std::optional<SyncNotice>(why));
    EXPECT_FALSE(s.isEnabled());
    EXPECT_EQ(s.engine(), nullptr);
    EXPECT_FALSE(bindingWritten());
    EXPECT_FALSE(s.isActiveForOpenDatabase());
    EXPECT_EQ(s.status(), SyncStatus::of(SyncStatus::Kind::off));
    // The removal has to be waited for as well; looking sooner could still find meta.json.
    syncFilesQueue().waitUntilIdle();
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("meta.json"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("adapters/teams.json"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Conflicts/index.json"))));
    // This stays true with the binding and meta.json gone: what turning off leaves in the folder
    // still counts as sync state.
    EXPECT_TRUE(s.openDatabaseHasSyncState());

    // Turning off while off runs all the same.
    s.switching().turnOff();
    EXPECT_EQ(s.status(), SyncStatus::of(SyncStatus::Kind::off));
}

// Sync stays enabled throughout. While the second database is open the status is paused, and
// syncThisDatabase() then makes that database the bound one and clears the state of the first.
TEST_F(EngineSwitchingTest, SyncThisDatabaseMovesTheBindingAndRemovesTheOldState)
{
    LocalSync& s = offWithSavedDatabase();
    runTask(scheduler, s.switching().turnOn());
    ASSERT_TRUE(pumpUntil([&s] { return s.meta().firstMergeDone; }));
    // boundFolder() will name the new database's folder after the move, so the old path is noted
    // here to check that its state went away.
    const QString oldFolder = *s.boundFolder();
    syncFilesQueue().waitUntilIdle();
    ASSERT_TRUE(QFileInfo::exists(QDir(oldFolder).filePath(QStringLiteral("meta.json"))));

    const QUuid other = openSavedDatabase(QStringLiteral("Sharks.rurozu"));
    pump(50);
    ASSERT_EQ(s.status(), SyncStatus::paused(SyncPauseReason::otherDatabase));
    runTask(scheduler, s.switching().syncThisDatabase());
    EXPECT_TRUE(s.isEnabled());
    EXPECT_EQ(defaults->stringValue(QString::fromLatin1(MacCloudSync::databaseIDKey)),
              other.toString(QUuid::WithoutBraces).toUpper());
    syncFilesQueue().waitUntilIdle();
    EXPECT_FALSE(QFileInfo::exists(QDir(oldFolder).filePath(QStringLiteral("meta.json"))));
    EXPECT_EQ(s.boundFolder(), std::optional<QString>(s.keeping().stateFiles().folder(other)));
}

// A copy carries the same database ID as the original, so the ID alone cannot tell them apart and
// the file itself has to be compared. Sync Now on the copy must neither raise isWorking nor ask
// the backend for changes.
TEST_F(EngineSwitchingTest, SyncNowOnACopyOfTheSyncedDatabaseOnlyLooksAgain)
{
    LocalSync& s = joinedLocal();
    const QUuid id = *store.db().databaseID;
    const QString copy = pathIn(QStringLiteral("Copy.rurozu"));
    ASSERT_TRUE(QFile::copy(store.currentPath(), copy));
    store.files().openDatabase(copy);
    pump(50);
    // This is the condition for the test: with another ID the pause would be for another database,
    // not for a copy.
    ASSERT_EQ(store.db().databaseID, std::optional<QUuid>(id));
    ASSERT_EQ(s.engine(), nullptr);
    // The count is taken after joining, so only fetches caused by Sync Now would make a
    // difference.
    const int fetches = backend->calls(Op::fetchDatabaseChanges);
    int changes = 0;
    QObject::connect(&s.published(), &SyncPublished::isWorkingChanged, [&changes] { ++changes; });
    runTask(scheduler, s.switching().syncNow());
    pump(50);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(backend->calls(Op::fetchDatabaseChanges), fetches);
    EXPECT_EQ(s.status(), SyncStatus::paused(SyncPauseReason::copyOfSyncedDatabase));
}

// Saving replaces the bound file, and the file system may give its old inode
// number to the next file made, such as a copy next to it. The bookmark
// still names that number: the copy must not be taken for the bound file.
TEST_F(EngineSwitchingTest, ACopyGivenTheOldInodeNumberOfTheSyncedFileIsNotTakenForIt)
{
    LocalSync& s = joinedLocal();
    const QString bound = store.currentPath();
    const QString copy = pathIn(QStringLiteral("Copy.rurozu"));
    ASSERT_TRUE(QFile::copy(bound, copy));
    const QString bookmarkKey = QString::fromLatin1(MacCloudSync::databaseBookmarkKey);
    // statx is used because it can report the birth time of a file, which the plain stat structure
    // on Linux does not have. stx_mask then says whether the file system filled it in.
    struct statx info {};
    ASSERT_EQ(::statx(AT_FDCWD, QFile::encodeName(copy).constData(), 0, STATX_INO | STATX_BTIME, &info), 0);
    if (!(info.stx_mask & STATX_BTIME))
        GTEST_SKIP() << "this file system keeps no birth times, by which a reused inode number is told apart";
    // Only the device and the inode are changed to those of the copy; the rest of the bookmark
    // still describes the bound file. This plays out a reused number without depending on the file
    // system to hand one out.
    QVariantMap bookmark = defaults->value(bookmarkKey).toMap();
    bookmark.insert(QStringLiteral("device"), QString::number(quint64(makedev(info.stx_dev_major, info.stx_dev_minor))));
    bookmark.insert(QStringLiteral("inode"), QString::number(quint64(info.stx_ino)));
    defaults->setValue(bookmarkKey, bookmark);

    // The bookmark's number now leads to the copy, yet the answer must remain the bound path.
    EXPECT_EQ(s.resolveBoundFile(), std::optional<QString>(bound));
    EXPECT_FALSE(s.isBoundFile(copy));
    store.files().openDatabase(copy);
    pump(50);
    EXPECT_EQ(s.engine(), nullptr);
    EXPECT_FALSE(s.isActiveForOpenDatabase());
    EXPECT_EQ(s.status(), SyncStatus::paused(SyncPauseReason::copyOfSyncedDatabase));

    // Renamed in its folder, the synced file itself is still followed.
    store.files().openDatabase(bound);
    ASSERT_TRUE(pumpUntil([&s] { return s.isActiveForOpenDatabase(); }));
    // With the copy gone and the synced file renamed, neither old path exists any more, so the
    // file has to be found by something other than its path.
    ASSERT_TRUE(QFile::remove(copy));
    const QString renamed = pathIn(QStringLiteral("Renamed.rurozu"));
    ASSERT_TRUE(QFile::rename(bound, renamed));
    EXPECT_EQ(s.resolveBoundFile(), std::optional<QString>(renamed));
}

// Saving writes a new file in the old one's place. The bookmark then names
// the new file, so renaming the synced file after a save is still followed.
TEST_F(EngineSwitchingTest, ARenameAfterASaveIsStillFollowed)
{
    LocalSync& s = joinedLocal();
    const QString bound = store.currentPath();
    // An inode number belongs to the file and not to its path: it stays the same through a rename
    // and differs once a new file has taken the old one's place.
    const auto inodeOf = [](const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? quint64(info.st_ino) : quint64(0);
    };
    const quint64 before = inodeOf(bound);
    ASSERT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d.teams.append(Team()); }));
    ASSERT_TRUE(store.save(bound, true));
    // If the save kept the inode, the bookmark from before it would still fit and the test would
    // show nothing.
    ASSERT_NE(inodeOf(bound), before) << "the save wrote the file in place";
    const QString bookmarkKey = QString::fromLatin1(MacCloudSync::databaseBookmarkKey);
    const auto bookmarkedInode = [&] { return defaults->value(bookmarkKey).toMap().value(QStringLiteral("inode")).toString(); };
    // The bookmark may be renewed only some time after save() returns. A rename before that would
    // leave it naming the file that the save replaced.
    ASSERT_TRUE(pumpUntil([&] { return bookmarkedInode() == QString::number(inodeOf(bound)); }));

    const QString renamed = pathIn(QStringLiteral("Renamed.rurozu"));
    ASSERT_TRUE(QFile::rename(bound, renamed));
    EXPECT_EQ(s.resolveBoundFile(), std::optional<QString>(renamed));
}

// A join that did not finish is taken up again by Sync Now. Clearing firstMergeDone puts a joined
// sync back to that point, and the new "Folder Sync Is On" notice and the further diffs asked of
// the adapter show that the join really ran.
TEST_F(EngineSwitchingTest, SyncNowBeforeTheFirstMergeJoins)
{
    LocalSync& s = joinedLocal();
    s.editMeta().firstMergeDone = false;
    s.reporting().setNotice(std::nullopt);
    const size_t asked = adapter(SyncDataset::teams).diffsAsked.size();
    runTask(scheduler, s.switching().syncNow());
    EXPECT_TRUE(s.meta().firstMergeDone);
    ASSERT_TRUE(s.notice().has_value());
    EXPECT_EQ(s.notice()->title, QStringLiteral("Folder Sync Is On"));
    EXPECT_GT(adapter(SyncDataset::teams).diffsAsked.size(), asked);
    EXPECT_FALSE(s.isWorking());
}

// This is a full run on a joined database: the adapter's diff enters the ledger, changes are
// fetched, what is pending is sent, and the time is stamped.
TEST_F(EngineSwitchingTest, SyncNowDiffsFetchesSendsAndStampsTheTime)
{
    LocalSync& s = joinedLocal();
    // The clock moves a minute on from the join, so a time stamped while joining cannot pass for
    // the new one.
    advance(60'000ms);
    pump(100);
    // Problems are planted first, so finding none of the three later means that this run cleared
    // them.
    s.setProblemsForSyncNow();
    // The adapter will report one changed item with the key "m". The same key has to turn up in
    // pendingSince, which shows that Sync Now asked for the diff and recorded it.
    adapter(SyncDataset::meets).diff = LocalDiff{{{QStringLiteral("m"), "meet"}}, {}, {}, 1};
    const int sends = s.batchRequests;
    runTask(scheduler, s.switching().syncNow());
    EXPECT_FALSE(s.isWorking());
    EXPECT_EQ(s.lastSyncedAt(), std::optional<QDateTime>(scheduler.currentDateTime()));
    EXPECT_FALSE(s.reporting().problems().contains(SyncProblemSource::fetch));
    EXPECT_FALSE(s.reporting().problems().contains(SyncProblemSource::other));
    EXPECT_FALSE(s.reporting().problems().contains(SyncProblemSource::send));
    EXPECT_TRUE(s.keeping().ledger(SyncDataset::meets).pendingSince.contains(QStringLiteral("m")));
    // The send asked for what to send.
    EXPECT_GT(s.batchRequests, sends);
}

// The fetch comes before the send, so its failure must end the run there. The waiting item "m"
// gives the run something to send, without which an unchanged count of batch requests would mean
// little.
TEST_F(EngineSwitchingTest, AFailedFetchSendsNothingAndIsReportedAsSyncing)
{
    LocalSync& s = joinedLocal();
    const OptionalDate synced = s.lastSyncedAt();
    advance(60'000ms);
    pump(100);
    const CloudError error(CloudErrorCode::internalError, QStringLiteral("Broken."));
    backend->failNext(Op::fetchDatabaseChanges, error);
    adapter(SyncDataset::meets).diff = LocalDiff{{{QStringLiteral("m"), "meet"}}, {}, {}, 1};
    const int sends = s.batchRequests;
    runTask(scheduler, s.switching().syncNow());
    // The expected text is made with the activity "syncing", and the problem is looked up under
    // other, not under fetch: the failure is told as one of the whole run.
    const QString expected = *syncErrorText(error, QStringLiteral("syncing"), QString());
    EXPECT_TRUE(expected.startsWith(QStringLiteral("Something went wrong syncing: ")));
    EXPECT_EQ(s.reporting().problems().at(SyncProblemSource::other), expected);
    EXPECT_EQ(s.batchRequests, sends);
    // The time stays at the last run that worked, although the clock has moved on by a minute; a
    // failed run must not look like a sync.
    EXPECT_EQ(s.lastSyncedAt(), synced);
    EXPECT_FALSE(s.isWorking());
}

} // namespace engine_switching_test
