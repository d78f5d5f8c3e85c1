// The engine's settings, start-up, reactions to the shell, the network and
// the timer, the decision whether sync runs, and the binding to one file.

#include "sync/engine/engine_test_support.h"
#include "store/document/document_files.h"

#include "sync/state/conflict_copy_store.h"

#include <QVariantMap>

namespace engine_start_test {

using namespace qvl;
using namespace qvl::test;
using namespace std::chrono_literals;
using Kind = SyncStatus::Kind;

// Drives one scripted engine through its settings, a document store and a scheduler the test moves
// by hand, and checks when it attaches to the open file, pauses or refuses to run. Most tests
// write the settings first, since the engine reads them when it is made, then call makeSync and
// start(store) and pump until the queued work has run. joinedSync gives an engine that has already
// joined and is attached. The fixture's sync member holds the engine, so a reference from makeSync
// or joinedSync ends with sync.reset() and must be taken anew.
class EngineStartTest : public EngineTest {
protected:
};

// Settings can hold names and values this program does not know. Loading drops them one by one and
// keeps the rest, and writing back stores only what was kept.
TEST_F(EngineStartTest, TouchTimesLoadWhatIsReadableAndResetsAreWrittenSorted)
{
    const QDateTime when(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
    // Three entries: a good one, one with an unknown dataset name, and a known dataset whose value
    // is no date. Only "teams" survives, hence the size of 1.
    QVariantMap touched;
    touched.insert(QStringLiteral("teams"), when);
    touched.insert(QStringLiteral("notADataset"), when);
    touched.insert(QStringLiteral("meets"), QStringLiteral("yesterday"));
    defaults->setValue(QString::fromLatin1(MacCloudSync::touchedAtKey), touched);
    defaults->setValue(QString::fromLatin1(MacCloudSync::deliberateResetsKey),
                       QStringList{QStringLiteral("swimResults"), QStringLiteral("bogus"), QStringLiteral("attendanceCodes")});
    // Without this flag neither setting would be read, as the next test shows.
    defaults->setValue(QString::fromLatin1(MacCloudSync::enabledKey), true);

    ScriptedSync& s = makeSync();
    EXPECT_EQ(s.status().kind, Kind::starting);
    ASSERT_EQ(s.touchedAt().size(), 1u);
    EXPECT_EQ(s.touchedAt().at(SyncDataset::teams), when);
    EXPECT_EQ(s.deliberateResets(), (std::set<SyncDataset>{SyncDataset::swimResults, SyncDataset::attendanceCodes}));
    // "meets" was dropped on loading, so asking for its date gives the fallback, the start of
    // 1970, and not an error.
    EXPECT_EQ(s.touchDate(SyncDataset::meets), syncEpoch());
    EXPECT_EQ(syncEpoch(), QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));

    s.persistDeliberateResets();
    // The names went in with swimResults first and come out in alphabetical order.
    EXPECT_EQ(defaults->value(QString::fromLatin1(MacCloudSync::deliberateResetsKey)).toStringList(),
              (QStringList{QStringLiteral("attendanceCodes"), QStringLiteral("swimResults")}));
    s.persistTouchedAt();
    const QVariantMap written = defaults->value(QString::fromLatin1(MacCloudSync::touchedAtKey)).toMap();
    // The two entries that could not be loaded are gone from the settings as well after one write.
    EXPECT_EQ(written.keys(), QStringList{QStringLiteral("teams")});
}

// Touch times and deliberate resets matter only to a running sync, so they stay unread while it is
// off. The path of the synced file is still loaded.
TEST_F(EngineStartTest, WithSyncOffNeitherMapIsRead)
{
    QVariantMap touched;
    touched.insert(QStringLiteral("teams"), QDateTime::currentDateTimeUtc());
    defaults->setValue(QString::fromLatin1(MacCloudSync::touchedAtKey), touched);
    defaults->setValue(QString::fromLatin1(MacCloudSync::deliberateResetsKey), QStringList{QStringLiteral("teams")});
    defaults->setValue(QString::fromLatin1(MacCloudSync::databasePathKey), QStringLiteral("/somewhere/A.rurozu"));

    ScriptedSync& s = makeSync();
    EXPECT_EQ(s.status().kind, Kind::off);
    EXPECT_TRUE(s.touchedAt().empty());
    EXPECT_TRUE(s.deliberateResets().empty());
    EXPECT_EQ(s.syncedDatabasePath(), OptionalText(QStringLiteral("/somewhere/A.rurozu")));
}

TEST_F(EngineStartTest, ASetupProblemOpensNothingAndShowsNotSetUp)
{
    TeamDatabase db = databaseWithContent();
    db.databaseID = QUuid::createUuid();
    // The file exists and its ID and path are bound correctly, so the missing folder is the only
    // thing that can keep it from opening.
    const QString path = writeDatabase(db, QStringLiteral("Bound.rurozu"));
    defaults->setValue(QString::fromLatin1(MacCloudSync::enabledKey), true);
    defaults->setValue(QString::fromLatin1(MacCloudSync::databaseIDKey), db.databaseID->toString());
    defaults->setValue(QString::fromLatin1(MacCloudSync::databasePathKey), path);
    // No sync folder chosen: the folder backend cannot be used.
    defaults->setValue(QString::fromLatin1(MacCloudSync::folderPathKey), QString());

    ScriptedSync& s = makeSync();
    s.start(store);
    // The setup check answers later, not inside start(), so the test has to wait for it.
    ASSERT_TRUE(pumpUntil([&s] { return s.setupProblem().has_value(); }));
    // Gives a file opened by mistake the time to show up before the path is checked.
    pump(50);
    EXPECT_TRUE(store.currentPath().isEmpty());
    EXPECT_EQ(s.status().kind, Kind::notSetUp);
    EXPECT_EQ(s.status().text, *s.setupProblem());
    EXPECT_EQ(s.engine(), nullptr);
}

// The bound file may replace the empty database a launch begins with, but never one that holds
// unsaved edits.
TEST_F(EngineStartTest, AtLaunchTheBoundFileOpensOnlyOverTheNewUneditedDatabase)
{
    TeamDatabase db = databaseWithContent(QStringLiteral("Sharks"));
    db.databaseID = QUuid::createUuid();
    const QString path = writeDatabase(db, QStringLiteral("Bound.rurozu"));
    defaults->setValue(QString::fromLatin1(MacCloudSync::enabledKey), true);
    defaults->setValue(QString::fromLatin1(MacCloudSync::databaseIDKey), db.databaseID->toString());
    defaults->setValue(QString::fromLatin1(MacCloudSync::databasePathKey), path);

    {
        // The inner block ends this reference before the engine behind it is thrown away below.
        ScriptedSync& s = makeSync();
        s.start(store);
        ASSERT_TRUE(pumpUntil([this] { return !store.currentPath().isEmpty(); }));
        EXPECT_EQ(QFileInfo(store.currentPath()).fileName(), QStringLiteral("Bound.rurozu"));
        ASSERT_TRUE(pumpUntil([&s] { return s.isActiveForOpenDatabase(); }));
    }

    // A user who edited the new database first keeps it.
    sync.reset();
    DatabaseStore edited;
    edited.setPresenter(&presenter);
    ASSERT_TRUE(edited.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d.teams.append(Team()); }));
    // The edit must have made the store dirty, or the second half would only repeat the first.
    ASSERT_TRUE(edited.isDirty());
    ScriptedSync& again = makeSync();
    again.start(edited);
    // Nothing is expected to happen, so there is no condition to wait for, just time in which a
    // wrong opening would be seen.
    pump(200);
    EXPECT_TRUE(edited.currentPath().isEmpty());
    EXPECT_EQ(again.status().kind, Kind::paused);
    EXPECT_EQ(again.status().pauseReason, SyncPauseReason::notSaved);
    // The edited store is local to this test and would be destroyed before the fixture's engine,
    // so the engine that was started on it has to go first.
    sync.reset();
}

// Attaching before the check has answered could start sync with a backend that cannot be used, so
// early calls must leave the engine unattached.
TEST_F(EngineStartTest, NothingIsDecidedBeforeTheSetupCheckAnswers)
{
    openSavedDatabase(QStringLiteral("Lions.rurozu"));
    enableAndBindOpenDatabase();
    // No folder: the check will find a problem, so sync must never attach.
    defaults->setValue(QString::fromLatin1(MacCloudSync::folderPathKey), QString());
    ScriptedSync& s = makeSync();
    s.start(store);
    // Both calls are ways to trigger the decision, made here before the scheduler has run and so
    // before the check's answer is in.
    s.appDidBecomeActive();
    s.evaluateOpenDatabase();
    EXPECT_FALSE(s.isStarting());
    EXPECT_FALSE(s.isActiveForOpenDatabase());
    pump(100);
    EXPECT_TRUE(s.setupProblem().has_value());
    EXPECT_FALSE(s.isStarting());
    EXPECT_EQ(s.engine(), nullptr);
    EXPECT_EQ(s.status().kind, Kind::notSetUp);
}

// The engine is told of an edit through the scheduler and not within the store's signal, so it
// does not run in the middle of the edit.
TEST_F(EngineStartTest, EditsOfTheHeldStoreReachTheEngineAfterTheCurrentWork)
{
    ScriptedSync& s = makeSync();
    s.start(store);
    // Lets start-up finish first, so that the one entry counted below comes from the edit.
    pump(50);
    ASSERT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d.teams.append(Team()); }));
    // Queued: nothing inside the signal itself.
    EXPECT_TRUE(s.localChanges.empty());
    scheduler.runUntilIdle();
    ASSERT_EQ(s.localChanges.size(), 1u);
    // The edit touched only teams, yet all datasets are reported: the signal does not say what
    // changed, and finding out is left to the diff.
    EXPECT_EQ(s.localChanges[0], everyDataset());

    // Another store's edits are not this engine's business.
    DatabaseStore other;
    ASSERT_TRUE(other.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d.teams.append(Team()); }));
    scheduler.runUntilIdle();
    EXPECT_EQ(s.localChanges.size(), 1u);
}

TEST_F(EngineStartTest, BecomingActiveFetchesOnlyAfterSixtySeconds)
{
    ScriptedSync& s = joinedSync();
    ASSERT_TRUE(s.engine());
    // Sets the time of the last fetch, from which the limit is counted.
    s.periodicFetch(); // the timer's fetch
    const auto fetchedAt = scheduler.elapsed();
    ASSERT_EQ(s.lastForegroundFetch(), fetchedAt);

    scheduler.advance(30s);
    s.appDidBecomeActive();
    EXPECT_EQ(s.lastForegroundFetch(), fetchedAt);

    // 30 and 31 seconds make 61, just over the limit. The call at 30 seconds did not move the
    // stamp, or only 31 would count here.
    scheduler.advance(31s);
    s.appDidBecomeActive();
    EXPECT_EQ(s.lastForegroundFetch(), scheduler.elapsed());
}

// A failed send may have left changes behind, so coming back to the app marks every dataset for a
// diff, though not at once.
TEST_F(EngineStartTest, BecomingActiveWithASendProblemDiffsEverythingAfterOneAndAHalfSeconds)
{
    ScriptedSync& s = joinedSync();
    // joinedSync has already run diffs, so the test counts from here.
    const int runs = s.localDiffRuns;
    s.handleSyncError(CloudError(CloudErrorCode::quotaExceeded, QStringLiteral("full")), QStringLiteral("uploading a change"),
                      SyncProblemSource::send);
    s.appDidBecomeActive();
    EXPECT_EQ(s.dirty(), everyDataset());
    EXPECT_TRUE(s.diffScheduled());
    // 1499 ms must not be enough and 1 ms more must be, which pins the delay at exactly 1.5
    // seconds.
    scheduler.advance(1499ms);
    EXPECT_EQ(s.localDiffRuns, runs);
    scheduler.advance(1ms);
    EXPECT_EQ(s.localDiffRuns, runs + 1);
    EXPECT_FALSE(s.diffScheduled());
}

TEST_F(EngineStartTest, TheNetworkReturningDuringTheFirstMergeOnlyRefreshesTheStatus)
{
    openSavedDatabase(QStringLiteral("Lions.rurozu"));
    enableAndBindOpenDatabase();
    ScriptedSync& s = makeSync();
    // Makes each diff take a second of scheduler time, so the merge is still going on when the
    // network drops and returns.
    s.diffDuration = 1s;
    s.start(store);
    // Waiting for a first diff makes sure the merge is truly under way and not merely announced.
    ASSERT_TRUE(pumpUntil([&s] { return s.inFirstMerge() && !s.diffs.empty(); }));
    s.networkChanged(false);
    EXPECT_EQ(s.status().kind, Kind::offline);
    // Each join describes the account again, so this number would grow if a second one were
    // started.
    const int accountsBefore = int(s.accountDescriptions.size());
    s.networkChanged(true);
    EXPECT_EQ(s.status().kind, Kind::starting);
    // No second join, no fetch and no diff were started.
    EXPECT_EQ(int(s.accountDescriptions.size()), accountsBefore);
    EXPECT_FALSE(s.diffScheduled());
    for (int i = 0; i < 10 && !s.meta().firstMergeDone; ++i)
        advance(1s);
    ASSERT_TRUE(pumpUntil([&s] { return s.meta().firstMergeDone; }));
    // Exactly one first merge ran: ten diffs.
    EXPECT_EQ(s.diffs.size(), 10u);
}

// Each condition is taken away in turn, and the time of the last fetch shows whether the timer did
// anything.
TEST_F(EngineStartTest, TheTimerFetchesOnlyWhenOnAttachedMergedAndOnline)
{
    ScriptedSync& s = joinedSync();
    const int fetchesBefore = backend->calls(FaultyCloudDatabase::Operation::fetchDatabaseChanges);
    s.networkChanged(false);
    advance(300s);
    // The joined engine has made no timer fetch yet, so the tick while offline must leave this
    // empty.
    EXPECT_FALSE(s.lastForegroundFetch().has_value());
    s.networkChanged(true);
    // The network coming back fetches and diffs everything a second later.
    EXPECT_EQ(s.dirty(), everyDataset());
    pumpUntil([&] { return backend->calls(FaultyCloudDatabase::Operation::fetchDatabaseChanges) > fetchesBefore; });
    const int afterReturn = backend->calls(FaultyCloudDatabase::Operation::fetchDatabaseChanges);
    // The result of the wait above is not checked there, so this line is what fails if no fetch
    // came.
    EXPECT_GT(afterReturn, fetchesBefore);
    // This is counted from the fetches made after the network's return, so the rise checked below
    // needs a further one from the timer.
    advance(300s);
    ASSERT_TRUE(s.lastForegroundFetch().has_value());
    EXPECT_TRUE(pumpUntil([&] { return backend->calls(FaultyCloudDatabase::Operation::fetchDatabaseChanges) > afterReturn; }));

    // Not attached: another database open.
    openSavedDatabase(QStringLiteral("Other.rurozu"));
    pump(50);
    ASSERT_EQ(s.engine(), nullptr);
    const auto last = s.lastForegroundFetch();
    // Another full period passes with no engine attached, and the stamp must stay where it was.
    advance(300s);
    EXPECT_EQ(s.lastForegroundFetch(), last);
}

// A file opened again may be an older copy put back in place. What it lacks could look like
// deletions, so those are held once and every dataset is compared anew.
TEST_F(EngineStartTest, TheSyncedFileOpenedAgainHoldsItsDeletionsAndIsDiffedEverywhere)
{
    ScriptedSync& s = joinedSync();
    ASSERT_TRUE(s.engine());
    // A copy taken before the file is opened again, to compare with afterwards.
    const auto generations = s.generations();
    const QString path = store.currentPath();
    store.files().openDatabase(path);
    scheduler.runUntilIdle();
    ASSERT_TRUE(s.engine());
    EXPECT_TRUE(s.isActiveForOpenDatabase());
    for (SyncDataset dataset : allCases<SyncDataset>()) {
        EXPECT_EQ(s.meta().holdOnce.at(dataset), HeldDeletionReason::restore);
        EXPECT_EQ(s.touchedAt().at(dataset), scheduler.currentDateTime());
        // A dataset without a generation so far starts at 1, and one that had 4 goes to 5. The
        // higher number marks results of older diffs as out of date.
        EXPECT_EQ(s.generations().at(dataset), generations.count(dataset) ? generations.at(dataset) + 1 : 1);
    }
    EXPECT_EQ(s.dirty(), everyDataset());
    EXPECT_TRUE(s.diffScheduled());
    // Written at once, the touch times to the settings.
    syncFilesQueue().waitUntilIdle();
    // Read back from disk, not from memory, once the file queue is empty. There are ten datasets,
    // so ten holds are expected.
    EXPECT_EQ(SyncStateFiles::readFolder(*s.boundFolder()).meta.holdOnce.size(), 10u);
    EXPECT_EQ(defaults->value(QString::fromLatin1(MacCloudSync::touchedAtKey)).toMap().size(), 10);
}

// ----- whether sync runs for the open database -------------------------------------

TEST_F(EngineStartTest, TheDecisionTable)
{
    // The first five flags say how things stand before the decision, where "engine" means one is
    // already attached. The last two are what evaluateOpenDatabase must make of it.
    struct Case {
        const char* name;
        bool enabled;
        bool setupProblem;
        bool bound;
        bool engine;
        bool working;
        bool activeAfter;
        Kind status;
    };
    const Case cases[] = {
        {"off, engine", false, false, true, true, false, false, Kind::off},
        {"off, none", false, false, true, false, false, false, Kind::off},
        {"turning on", false, false, false, false, true, false, Kind::turningOn},
        {"setup problem, engine", true, true, true, true, false, false, Kind::notSetUp},
        {"setup problem, none", true, true, true, false, false, false, Kind::notSetUp},
        {"other database, engine", true, false, false, true, false, false, Kind::paused},
        {"other database, none", true, false, false, false, false, false, Kind::paused},
        {"bound, none", true, false, true, false, false, true, Kind::starting},
        {"bound, engine", true, false, true, true, false, true, Kind::upToDate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row begins with no engine and a freshly bound file, so nothing carries over from
        // the row before.
        sync.reset();
        defaults->remove(QString::fromLatin1(MacCloudSync::enabledKey));
        openSavedDatabase(QStringLiteral("Bound.rurozu"));
        enableAndBindOpenDatabase();
        ScriptedSync* s = nullptr;
        if (c.engine) {
            s = &joinedSync();
            ASSERT_TRUE(s->engine());
        } else {
            defaults->setValue(QString::fromLatin1(MacCloudSync::enabledKey), c.enabled);
            s = &makeSync();
            s->start(store);
            pump(50);
            // Start-up decides by itself. In the row "bound, none" it attaches before the flags
            // are set, so that engine is replaced with one that has not been started.
            if (c.enabled && !c.setupProblem && c.bound) {
                // The start-up itself took the attach row.
                EXPECT_TRUE(s->isStarting() || s->engine());
                sync.reset();
                s = &makeSync();
            }
        }
        // Done only now, so that an engine joined above could attach to its file first. A random
        // ID then makes the open file a different database.
        if (!c.bound)
            defaults->setValue(QString::fromLatin1(MacCloudSync::databaseIDKey), QUuid::createUuid().toString());
        s->setEnabledFlag(c.enabled);
        s->setWorking(c.working);
        s->setSetupProblem(c.setupProblem ? OptionalText(QStringLiteral("not set up")) : OptionalText());
        if (!s->engine() && c.enabled && !c.setupProblem && c.bound) {
            // Not started: hold the store through start-up without its own evaluation.
            s->start(store);
            pumpUntil([s] { return s->isActiveForOpenDatabase(); });
        }
        s->evaluateOpenDatabase();
        EXPECT_EQ(s->isActiveForOpenDatabase(), c.activeAfter);
        // An engine must be left only if there was one and sync may go on. In "off, engine" that
        // is true and false, so it has to be gone; in "bound, engine" it stays.
        EXPECT_EQ(s->engine() != nullptr, c.engine && c.activeAfter);
        // The starting row may already have moved on when it is checked, so either starting or
        // attached is accepted.
        if (c.status != Kind::starting)
            EXPECT_EQ(s->status().kind, c.status);
        else
            EXPECT_TRUE(s->isStarting() || s->engine());
        // Lets work begun by this row finish before the next one drops the engine.
        pump(100);
    }
    sync.reset();
}

// One engine stays alive throughout while the open file changes, so each reason also shows that
// the decision is made again after an opening.
TEST_F(EngineStartTest, PauseReasons)
{
    defaults->setValue(QString::fromLatin1(MacCloudSync::enabledKey), true);
    ScriptedSync& s = makeSync();
    s.start(store);
    pump(50);
    // Never saved.
    EXPECT_EQ(s.status(), SyncStatus::paused(SyncPauseReason::notSaved));

    // Saved without an ID.
    openSavedDatabase(QStringLiteral("NoID.rurozu"), std::nullopt);
    pump(50);
    EXPECT_EQ(s.status(), SyncStatus::paused(SyncPauseReason::otherDatabase));

    // A copy of the bound file made in the file manager: same ID, other path.
    const QUuid id = openSavedDatabase(QStringLiteral("Bound.rurozu"));
    const QString bound = store.currentPath();
    enableAndBindOpenDatabase();
    const QString copy = pathIn(QStringLiteral("Bound copy.rurozu"));
    // Copied on disk, so the copy carries the same database ID and only the path tells the two
    // apart.
    ASSERT_TRUE(QFile::copy(bound, copy));
    defaults->setValue(QString::fromLatin1(MacCloudSync::databaseIDKey), id.toString());
    store.files().openDatabase(copy);
    pump(50);
    EXPECT_EQ(s.status(), SyncStatus::paused(SyncPauseReason::copyOfSyncedDatabase));
    EXPECT_FALSE(s.isActiveForOpenDatabase());

    // A bound ID that is no UUID makes nothing the bound database or a copy.
    defaults->setValue(QString::fromLatin1(MacCloudSync::databaseIDKey), QStringLiteral("not-a-uuid"));
    EXPECT_FALSE(s.boundDatabaseID().has_value());
    // The copy is still open. With no readable ID to compare, it is no longer known as a copy and
    // counts as another database.
    s.evaluateOpenDatabase();
    EXPECT_EQ(s.status(), SyncStatus::paused(SyncPauseReason::otherDatabase));
}

// ----- the binding ---------------------------------------------------------------------

TEST_F(EngineStartTest, ARenameInPlaceStaysBoundAndThePathIsRewritten)
{
    openSavedDatabase(QStringLiteral("Bound.rurozu"));
    ScriptedSync& s = makeSync();
    s.bind(store.currentPath(), *store.db().databaseID);
    const QString old = store.currentPath();
    const QString renamed = pathIn(QStringLiteral("Renamed.rurozu"));
    // Renamed behind the program's back, so the stored path now points at nothing.
    ASSERT_TRUE(QFile::rename(old, renamed));
    EXPECT_EQ(s.resolveBoundFile(), OptionalText(renamed));
    EXPECT_TRUE(s.isBoundFile(renamed));

    // Moved to another folder: not followed.
    QDir().mkpath(pathIn(QStringLiteral("elsewhere")));
    const QString moved = pathIn(QStringLiteral("elsewhere/Renamed.rurozu"));
    ASSERT_TRUE(QFile::rename(renamed, moved));
    EXPECT_FALSE(s.resolveBoundFile().has_value());
    EXPECT_FALSE(s.isBoundFile(moved));

    // Back in place under the new name, opened: sync attaches and rewrites
    // the path.
    ASSERT_TRUE(QFile::rename(moved, renamed));
    defaults->setValue(QString::fromLatin1(MacCloudSync::enabledKey), true);
    // The old engine goes before the file is opened, so the attaching checked below is the work of
    // a fresh start. The reference s is dead from here on.
    sync.reset();
    store.files().openDatabase(renamed);
    ScriptedSync& started = makeSync();
    started.start(store);
    ASSERT_TRUE(pumpUntil([&started] { return started.isActiveForOpenDatabase(); }));
    // The stored path still had the old name until sync attached, and now both the setting and the
    // engine give the new one.
    EXPECT_EQ(defaults->stringValue(QString::fromLatin1(MacCloudSync::databasePathKey)), renamed);
    EXPECT_EQ(started.syncedDatabasePath(), OptionalText(renamed));
    pump(100);
}

TEST_F(EngineStartTest, ClearingTheBindingRemovesItsThreeKeys)
{
    openSavedDatabase(QStringLiteral("Bound.rurozu"));
    ScriptedSync& s = makeSync();
    s.bind(store.currentPath(), *store.db().databaseID);
    // bind is given only a path and an ID but stores a bookmark as a third key, which clearing
    // must remove too.
    EXPECT_TRUE(defaults->contains(QString::fromLatin1(MacCloudSync::databaseBookmarkKey)));
    EXPECT_EQ(s.boundDatabaseID(), store.db().databaseID);
    s.clearBinding();
    for (const char* key : {MacCloudSync::databaseIDKey, MacCloudSync::databasePathKey, MacCloudSync::databaseBookmarkKey})
        EXPECT_FALSE(defaults->contains(QString::fromLatin1(key))) << key;
    EXPECT_FALSE(s.syncedDatabasePath().has_value());
}

// No path was ever stored here, so the message has to put a word in its place.
TEST_F(EngineStartTest, SyncedDatabaseNotFoundNamesUnknownWithoutAPath)
{
    ScriptedSync& s = makeSync();
    s.start(store);
    pump(50);
    s.switching().openSyncedDatabase();
    ASSERT_TRUE(s.notice().has_value());
    EXPECT_EQ(s.notice()->title, QStringLiteral("Synced Database Not Found"));
    // Through the folder (the backend here) the notice names the folder.
    EXPECT_EQ(s.notice()->message,
              QStringLiteral("The database that syncs through the sync folder (unknown) couldn't be found. If you moved "
                             "or renamed it, open it with File \u25b8 Open, then choose Sync This Database in Folder "
                             "Sync."));
    EXPECT_EQ(s.recentNotices().size(), 1);
    // Changed while the engine is running: the wording goes by the setting at the time of the
    // call, not by the one read at start-up.
    defaults->setValue(QString::fromLatin1(MacCloudSync::backendKey), QStringLiteral("cloudkit"));
    s.switching().openSyncedDatabase();
    ASSERT_TRUE(s.notice().has_value());
    EXPECT_EQ(s.notice()->message,
              QStringLiteral("The database that syncs with iCloud (unknown) couldn't be found. If you moved or renamed "
                             "it, open it with File \u25b8 Open, then choose Sync This Database in iCloud Sync."));
}

// Conflict copies are loaded in the background, so a load can come back after another folder has
// become current. Its result must not appear there.
TEST_F(EngineStartTest, TheStateFolderFollowsTheOpenDatabaseAndDropsLateConflictLoads)
{
    ScriptedSync& s = makeSync();
    const QString a = s.keeping().stateFiles().folder(QUuid::createUuid());
    // A conflict copy in folder A.
    s.keeping().stateFiles().setCurrentFolder(a);
    ConflictCopyStore copies(s.keeping().stateFiles());
    ConflictCopy copy;
    copy.id = QUuid::createUuid();
    copy.key = QStringLiteral("k");
    copy.title = QStringLiteral("A Team");
    copy.savedAt = QDateTime::currentDateTimeUtc();
    copies.save(copy, "payload", {}, {copy});
    // The copy has to be on disk before the engine looks for it.
    syncFilesQueue().waitUntilIdle();
    // Back to the unbound folder, so that binding to A below is a real change and sets off a load.
    s.keeping().stateFiles().setCurrentFolder(s.keeping().stateFiles().unboundFolder());

    s.bindStateFolder(a);
    ASSERT_TRUE(pumpUntil([&s] { return s.conflictCopies().size() == 1; }));
    // The same folder again: no reload, the list stays.
    int changes = 0;
    QObject::connect(&s.published(), &SyncPublished::conflictCopiesChanged, [&changes] { ++changes; });
    s.bindStateFolder(a);
    // Leaves time for a reload that should not come; the counter would show it.
    pump(50);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(s.conflictCopies().size(), 1);

    // A load that returns after the folder moved on is dropped.
    s.bindStateFolder(std::nullopt);
    s.bindStateFolder(s.keeping().stateFiles().folder(QUuid::createUuid()));
    s.bindStateFolder(std::nullopt);
    // Lets earlier file work finish, so the last pair of calls races on its own: A's load is
    // started and the folder is left again at once.
    syncFilesQueue().waitUntilIdle();
    s.bindStateFolder(a);
    s.bindStateFolder(std::nullopt);
    pump(100);
    EXPECT_TRUE(s.conflictCopies().isEmpty());
    // Binding to no folder means the shared unbound one, not an empty path.
    EXPECT_EQ(s.keeping().stateFiles().currentFolder(), s.keeping().stateFiles().unboundFolder());
}

// A detach only lets go of the running engine. A reset also forgets the sync history and removes
// files from the state folder.
TEST_F(EngineStartTest, DetachAndResetClearDifferentThings)
{
    ScriptedSync& s = joinedSync();
    ASSERT_TRUE(s.engine());
    ASSERT_TRUE(s.preSyncBackupName().has_value());
    const QString folder = *s.boundFolder();
    // Made by hand, so that each folder surely exists and its being there or gone after the reset
    // means something.
    QDir().mkpath(folder + QStringLiteral("/Conflicts"));
    QDir().mkpath(folder + QStringLiteral("/adapters"));
    QDir().mkpath(folder + QStringLiteral("/Outgoing"));
    // Puts a ledger file on disk for the reset to remove. It is committed under the current
    // engine's serial number.
    ASSERT_TRUE(s.commitLedger(SyncLedger(), SyncDataset::teams, s.engineSerial()));
    s.saveState();
    syncFilesQueue().waitUntilIdle();
    ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("/meta.json")));
    ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("/ledger-teams.plist")));
    const auto generations = s.generations();
    const qint64 starts = s.startCount();

    s.switching().detach();
    EXPECT_EQ(s.engine(), nullptr);
    // The start count goes up although nothing starts, so a start still in progress can tell that
    // it has been overtaken.
    EXPECT_EQ(s.startCount(), starts + 1);
    EXPECT_TRUE(s.ledgers().empty());
    EXPECT_FALSE(s.meta().firstMergeDone);
    EXPECT_TRUE(s.adapters().empty());
    EXPECT_TRUE(s.preSyncBackupName().has_value()); // kept by a detach
    for (SyncDataset dataset : allCases<SyncDataset>())
        EXPECT_EQ(s.generations().at(dataset), generations.count(dataset) ? generations.at(dataset) + 1 : 1);

    s.switching().resetSyncState(folder);
    EXPECT_FALSE(s.preSyncBackupName().has_value());
    EXPECT_FALSE(s.lastSyncedAt().has_value());
    EXPECT_TRUE(s.touchedAt().empty());
    // Saved after the reset: not removed by it.
    s.setEnabledFlag(true);
    s.keeping().stateFiles().setCurrentFolder(folder);
    // Queued behind the reset's removal. The file is there in the end only if the two run in that
    // order.
    s.keeping().stateFiles().saveMeta(SyncMeta());
    syncFilesQueue().waitUntilIdle();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/meta.json")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/ledger-teams.plist")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Outgoing")));
    // Conflict copies and adapter files outlive a reset, while the ledgers and the outgoing files
    // do not.
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Conflicts")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/adapters")));
}

TEST_F(EngineStartTest, DetachAndResetTable)
{
    // True means the thing is still there afterwards. The two rows are opposites: a detach drops
    // the engine and its adapters and keeps the records of past syncing, and a reset does the
    // reverse.
    struct Expect {
        bool engineKept;
        bool adaptersKept;
        bool touchedKept;
        bool resetsKept;
        bool lastSyncedKept;
        bool changedAtKept;
        bool backupNameKept;
    };
    struct Case {
        const char* name;
        bool reset;
        Expect expect;
    };
    const Case cases[] = {
        {"detach", false, {false, false, true, true, true, true, true}},
        {"reset", true, {true, true, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sync.reset();
        ScriptedSync& s = joinedSync();
        ASSERT_TRUE(s.engine());
        // Fills the state first, since a field that was empty all along would pass as cleared.
        s.fillEngineState();
        const auto generations = s.generations();
        const qint64 starts = s.startCount();
        const OptionalText backupName = s.preSyncBackupName();
        ASSERT_TRUE(backupName.has_value());
        // Without a folder the reset has no state files to remove, so this row is about memory and
        // settings alone.
        if (c.reset)
            s.switching().resetSyncState(std::nullopt);
        else
            s.switching().detach();

        EXPECT_EQ(s.engine() != nullptr, c.expect.engineKept);
        EXPECT_EQ(!s.adapters().empty(), c.expect.adaptersKept);
        EXPECT_EQ(!s.touchedAt().empty(), c.expect.touchedKept);
        EXPECT_EQ(!s.deliberateResets().empty(), c.expect.resetsKept);
        // The settings are checked beside the memory, or a cleared value could return at the next
        // launch.
        EXPECT_EQ(defaults->value(QString::fromLatin1(MacCloudSync::touchedAtKey)).toMap().isEmpty(), !c.expect.touchedKept);
        EXPECT_EQ(defaults->value(QString::fromLatin1(MacCloudSync::deliberateResetsKey)).toStringList().isEmpty(),
                  !c.expect.resetsKept);
        EXPECT_EQ(s.lastSyncedAt().has_value(), c.expect.lastSyncedKept);
        EXPECT_EQ(!s.datasetChangedAt().empty(), c.expect.changedAtKept);
        EXPECT_EQ(s.preSyncBackupName() == backupName, c.expect.backupNameKept);
        // Cleared by both.
        EXPECT_EQ(s.startCount(), starts + 1);
        EXPECT_FALSE(s.isStarting());
        for (SyncDataset dataset : allCases<SyncDataset>())
            EXPECT_EQ(s.generations().at(dataset), generations.count(dataset) ? generations.at(dataset) + 1 : 1);
        EXPECT_TRUE(s.ledgers().empty());
        EXPECT_EQ(s.meta(), SyncMeta());
        EXPECT_FALSE(s.engineState().has_value());
        EXPECT_TRUE(s.dirty().empty());
        EXPECT_FALSE(s.heldDeletion().has_value());
        EXPECT_TRUE(s.reporting().problems().empty());
        EXPECT_FALSE(s.sendsPausedForServerSetup());
        EXPECT_FALSE(s.accountMissing());
        EXPECT_TRUE(s.unsavedLedgers().empty());
        EXPECT_FALSE(s.metaUnsaved());
        EXPECT_EQ(s.parkedCount(), 0);
        EXPECT_TRUE(s.pendingByDataset().empty());
        EXPECT_TRUE(s.joinBuffer().empty());
        EXPECT_TRUE(s.unlinkedDatasets().isEmpty());
        EXPECT_FALSE(s.diffScheduled());
    }
    sync.reset();
}

// The state folder is in use while sync runs, so removing it is refused then. Otherwise it is the
// open database's folder that goes, not the bound one's.
TEST_F(EngineStartTest, RemovingThisComputersStateIsRefusedWhileSyncing)
{
    ScriptedSync& s = joinedSync();
    const QString folder = *s.boundFolder();
    ASSERT_TRUE(s.isActiveForOpenDatabase());
    s.switching().removeThisComputersSyncState();
    syncFilesQueue().waitUntilIdle();
    EXPECT_TRUE(QFileInfo::exists(folder));

    // Another database open: the bound one's state stays; the open one's goes.
    const QUuid other = openSavedDatabase(QStringLiteral("Other.rurozu"));
    pump(50);
    const QString otherFolder = s.keeping().stateFiles().folder(other);
    // A folder holding nothing but adapters is enough to count as sync state.
    QDir().mkpath(otherFolder + QStringLiteral("/adapters"));
    // The folder was made after the file was opened, so the engine has to look again before it can
    // report it.
    s.evaluateOpenDatabase();
    EXPECT_TRUE(s.openDatabaseHasSyncState());
    s.switching().removeThisComputersSyncState();
    syncFilesQueue().waitUntilIdle();
    EXPECT_FALSE(QFileInfo::exists(otherFolder));
    EXPECT_FALSE(s.openDatabaseHasSyncState());
    // Removing the open database's state must not cost the bound one its ledgers, or it would have
    // to join afresh.
    EXPECT_TRUE(QFileInfo::exists(folder));
}

} // namespace engine_start_test
