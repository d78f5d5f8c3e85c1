// Whole-document work off the main thread: opening, saving, backing up and
// restoring leave the main thread serving its events; the store changes only
// when the work is done; edits that arrive meanwhile are kept or refused
// with a message; failures are reported as they always were.
//
// The writes queue is held shut by a gate that only the main thread's event
// loop opens (a zero-time timer), so the tests do not depend on how fast the
// machine is.

#include "store/store_files_support.h"
#include "store/document/document_files.h"
#include "store/document/document_coding.h"
#include "store/backups/database_store_backups.h"

#include "common/queue_gate.h"
#include "model/import_log_entry.h"
#include "platform/async/task.h"
#include "store/edits/import_recording.h"
#include "common/database_store_test_access.h"
#include "store/edits/store_edits.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <optional>

namespace qvl::test {
namespace store_document_work_test {
namespace {

// What the main thread saw while an operation ran.
struct Observed {
    // Stays false if the operation returned without running an event loop, so a test can tell that
    // case from one where the callback looked and found nothing.
    bool eventLoopRan = false;
    DocumentWork work = DocumentWork::none;
    QString description;
    bool dirtyDuringWork = false;
    // Starts at -1 because 0 is a real count, that of an empty database.
    qint64 resultsDuringWork = -1;
};

// A database of many repeated records (the gate, not its size, keeps the
// work going while the main thread looks).
TeamDatabase largeDatabase(const QString& name)
{
    // The tests expect exactly 1000 results with the first at 60.0, so databaseWithContent must
    // bring at least one athlete to own the swims and no results of its own.
    TeamDatabase db = databaseWithContent(name);
    const QUuid athleteID = db.athletes.first().id;
    Meet meet;
    meet.id = QUuid::createUuid();
    meet.name = QStringLiteral("Dual");
    db.meets.append(meet);
    for (int i = 0; i < 1000; ++i) {
        SwimResult result;
        result.id = QUuid::createUuid();
        result.athleteID = athleteID;
        result.meetID = meet.id;
        // Times run from 60.00 for i = 0 to 69.99 for i = 999. An untouched first result therefore
        // reads 60.0, which the tests tell apart from their edits to 50.0 and 42.0.
        result.time = 60.0 + i / 100.0;
        db.results.append(result);
    }
    return db;
}

// Fixture for operations that look synchronous to their caller but serve events while they wait. A
// test opens a large database, then passes the operation to runGated, which looks at the store
// from inside that wait.
class StoreDocumentWorkTest : public StoreFilesTest {
protected:
    void SetUp() override
    {
        StoreFilesTest::SetUp();
        store.setPresenter(&presenter);
        // No autosave of its own while a test looks at a file.
        DatabaseStoreTestAccess::setTimings(store, {.autosaveMs = 3600000, .importSnapshotMs = 3600000, .safetyMs = 3600000});
    }

    // The database is named after the file without its extension, so "Lions.rurozu" holds "Lions".
    // The path check is an EXPECT because an ASSERT can't be used in a function that returns a
    // value.
    QString openLarge(const QString& name)
    {
        const QString path = writeDatabase(largeDatabase(QFileInfo(name).completeBaseName()), name);
        store.files().openDatabase(path);
        EXPECT_EQ(store.currentPath(), path);
        return path;
    }

    // Runs `operation` with the writes queue held shut; the main thread's
    // event loop records what it sees, runs `meanwhile` and opens the gate.
    Observed runGated(const std::function<void()>& operation, const std::function<void()>& meanwhile = {})
    {
        Observed seen;
        // The gate has to exist before the operation starts; otherwise the work could finish
        // before the main thread had looked at anything.
        auto gate = std::make_unique<QueueGate>();
        // A zero-time timer fires only once an event loop runs, and here that is the loop the
        // operation runs while it waits. An operation that blocked the main thread instead would
        // leave the gate shut.
        QTimer::singleShot(0, &store, [&] {
            seen.eventLoopRan = true;
            seen.work = store.documentWork();
            seen.description = store.documentWorkDescription();
            // Runs before the dirty flag and the result count are read, so those two show what the
            // edit did, or that it was refused.
            if (meanwhile)
                meanwhile();
            seen.dirtyDuringWork = store.isDirty();
            seen.resultsDuringWork = store.db().results.size();
            // Opened last, so everything above is seen while the work is still held up.
            gate->open();
        });
        operation();
        // The operation must return only after its work has ended, not merely after queueing it.
        EXPECT_FALSE(store.isDocumentWorkInFlight());
        gate.reset();
        return seen;
    }

    // Returns the store's own answer, which is false when the edit is refused. The database must
    // have at least one result, as index 0 is not checked.
    static bool editFirstResult(DatabaseStore& s, double time)
    {
        return s.mutate(QStringLiteral("Edit Result"), [time](TeamDatabase& db) { db.results[0].time = time; });
    }

    // Takes the bytes of a database document, not of a backup archive. With no results, value(0)
    // gives a default result instead of reading out of range, so the comparison fails without a
    // crash.
    static double firstResultTimeIn(const QByteArray& document)
    {
        return qvl::decodeDatabase(document).results.value(0).time;
    }

    ScriptedPresenter presenter;
    DatabaseStore store;
};

TEST_F(StoreDocumentWorkTest, EachOperationLeavesTheMainThreadServingEventsAndSaysWhatItDoes)
{
    const QString path = openLarge(QStringLiteral("Lions.rurozu"));
    const QString backup = pathIn(QStringLiteral("Lions copy.qvlbak"));
    // Written before any gate is in place, so that the restore case has a file to read. Its name
    // differs from the database's, which shows that the restore description comes from the
    // backup's file name.
    store.backups().writeBackupFile(backup);
    struct Case {
        const char* name;
        std::function<void()> operation;
        DocumentWork work;
        QString description;
    };
    const std::vector<Case> cases{
        {"save", [&] { EXPECT_TRUE(store.save(path, false)); }, DocumentWork::saving,
         QStringLiteral("Saving \u201cLions\u201d\u2026")},
        {"back up now", [&] { EXPECT_TRUE(store.backUpNow()); }, DocumentWork::backingUp,
         QStringLiteral("Backing Up \u201cLions\u201d\u2026")},
        {"back up to a file", [&] { store.backups().writeBackupFile(pathIn(QStringLiteral("Other.qvlbak"))); },
         DocumentWork::backingUp, QStringLiteral("Backing Up \u201cLions\u201d\u2026")},
        {"open", [&] { store.files().openDatabase(path); }, DocumentWork::opening,
         QStringLiteral("Opening \u201cLions\u201d\u2026")},
        {"restore", [&] { store.files().restoreBackup(backup, false); }, DocumentWork::restoring,
         QStringLiteral("Restoring \u201cLions copy\u201d\u2026")},
        {"read another database", [&] { EXPECT_EQ(store.files().readOtherDatabase(path).results.size(), 1000); },
         DocumentWork::reading, QStringLiteral("Reading \u201cLions\u201d\u2026")},
    };
    // The cases share one store and run in order. Opening and restoring bring back the same
    // content and the others leave it alone, so each case must end with 1000 results. Warnings are
    // not cleared between cases, so one from an early case fails the later ones too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Observed seen = runGated(c.operation);
        EXPECT_TRUE(seen.eventLoopRan);
        EXPECT_EQ(seen.work, c.work);
        EXPECT_EQ(seen.description, c.description);
        EXPECT_EQ(store.documentWork(), DocumentWork::none);
        EXPECT_TRUE(store.documentWorkDescription().isEmpty());
        EXPECT_EQ(store.db().results.size(), 1000);
        EXPECT_TRUE(presenter.warnings.empty());
    }
    // writeBackupFile is called without looking at a result, so the file itself is the proof that
    // it was written.
    EXPECT_TRUE(QFileInfo::exists(pathIn(QStringLiteral("Other.qvlbak"))));
}

TEST_F(StoreDocumentWorkTest, TheStoreChangesOnlyWhenTheWorkIsDone)
{
    const QString first = openLarge(QStringLiteral("First.rurozu"));
    TeamDatabase other = largeDatabase(QStringLiteral("Second"));
    // One result fewer, so the count tells which database the store holds: 1000 for the first, 999
    // for the second.
    other.results.removeLast();
    const QString second = writeDatabase(other, QStringLiteral("Second.rurozu"));

    QString pathDuringWork;
    const Observed seen = runGated([&] { store.files().openDatabase(second); },
                                   [&] { pathDuringWork = store.currentPath(); });
    EXPECT_TRUE(seen.eventLoopRan);
    EXPECT_EQ(pathDuringWork, first);
    EXPECT_EQ(seen.resultsDuringWork, 1000);
    EXPECT_EQ(store.currentPath(), second);
    EXPECT_EQ(store.db().results.size(), 999);
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Opened Second.rurozu"));
}

TEST_F(StoreDocumentWorkTest, AnEditDuringASaveIsKeptAndSavedLater)
{
    const QString path = openLarge(QStringLiteral("Lions.rurozu"));
    // Gives the save a value of its own to write. The first result goes from 60.0 to 50.0 before
    // the save and to 42.0 during it, so the file shows which moment was saved.
    EXPECT_TRUE(editFirstResult(store, 50.0));

    const Observed seen = runGated([&] { EXPECT_TRUE(store.save(path, false)); },
                                   [&] { EXPECT_TRUE(editFirstResult(store, 42.0)); });
    ASSERT_TRUE(seen.eventLoopRan);
    // The file holds the database as it was when Save was chosen; the edit
    // made meanwhile is in the store, still to be saved.
    EXPECT_EQ(firstResultTimeIn(readFile(path)), 50.0);
    EXPECT_EQ(store.db().results[0].time, 42.0);
    EXPECT_TRUE(store.isDirty());
    // Finishing the save must not cancel the autosave that the later edit needs. It is only
    // scheduled here, because the fixture sets the delay to 3600000 ms, one hour.
    EXPECT_TRUE(DatabaseStoreTestAccess::isAutosaveScheduled(store));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Result"));
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Saved"));

    // Started by hand instead of waiting out the hour. The write finishes later, so the file is
    // read only once the store is no longer dirty.
    DatabaseStoreTestAccess::autosave(store);
    ASSERT_TRUE(waitUntil([&] { return !store.isDirty(); }));
    EXPECT_EQ(firstResultTimeIn(readFile(path)), 42.0);
}

TEST_F(StoreDocumentWorkTest, AnEditDuringABackupIsKeptOutOfTheBackupButNotLost)
{
    openLarge(QStringLiteral("Lions.rurozu"));
    std::optional<QString> backup;
    const Observed seen =
        runGated([&] { backup = store.backUpNow(); }, [&] { EXPECT_TRUE(editFirstResult(store, 42.0)); });
    ASSERT_TRUE(seen.eventLoopRan);
    ASSERT_TRUE(backup);
    // The backup is an archive, so its database.json member is taken out before decoding. It holds
    // 60.0, the time from before the edit.
    EXPECT_EQ(firstResultTimeIn(member(readFile(*backup), QStringLiteral("database.json"))), 60.0);
    EXPECT_EQ(store.db().results[0].time, 42.0);
    // The backup date and the edit to 42.0 must both be in the store: recording the backup may not
    // put the older database back over the edit.
    EXPECT_TRUE(store.db().preferences.lastBackup);
    EXPECT_TRUE(store.isDirty());
}

TEST_F(StoreDocumentWorkTest, AnEditWhileAnotherDatabaseIsPutInPlaceIsRefusedWithAMessage)
{
    const QString first = openLarge(QStringLiteral("First.rurozu"));
    const QString backup = pathIn(QStringLiteral("First.qvlbak"));
    store.backups().writeBackupFile(backup);
    const QString second = writeDatabase(largeDatabase(QStringLiteral("Second")), QStringLiteral("Second.rurozu"));
    struct Case {
        const char* name;
        std::function<void()> operation;
    };
    const std::vector<Case> cases{
        {"open", [&] { store.files().openDatabase(second); }},
        {"restore", [&] { store.files().restoreBackup(backup, true); }},
    };
    // The restore case starts with Second open, left there by the open case. Both databases have
    // 60.0 as their first time, so the same check after the work serves both cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<StoreMessage> refusal;
        quint64 revisionBefore = 0;
        quint64 revisionAfter = 0;
        const Observed seen = runGated(c.operation, [&] {
            // Taken inside the work, so that only the attempts below lie between the two readings.
            revisionBefore = store.revision();
            // Every edit entry point answers that it made no change, so that
            // no caller reports success over the refusal.
            EXPECT_FALSE(editFirstResult(store, 42.0));
            EXPECT_FALSE(store.mutateWithoutUndo([](TeamDatabase& db) { db.name = QStringLiteral("Changed"); }));
            EXPECT_FALSE(edits::saveAthlete(store, Athlete{}));
            // Uses the id of a result that exists, so false can't just mean there was nothing to
            // delete.
            EXPECT_FALSE(edits::deleteResults(store, QStringLiteral("Delete Swim"), {store.db().results[0].id}));
            EXPECT_FALSE(edits::addLane(store));
            EXPECT_FALSE(edits::clearImportLog(store));
            AttendanceCode hidden = AttendanceCode::factoryDefaults().back();
            hidden.isHidden = true; // a hidden code may always go
            // This call answers with an enum, so a refusal has its own value, distinct from the
            // other outcomes.
            EXPECT_EQ(edits::deleteAttendanceCodes(store, {hidden}), AttendanceCodeMutationResult::editRefused);
            EXPECT_FALSE(recordImport(store, ImportLogEntry{}));
            // Undo's answer is not looked at here; the unchanged revision shows that it did
            // nothing.
            store.undo();
            revisionAfter = store.revision();
            // Copied out now, since the message of the finished open or restore may replace it
            // before the checks run.
            refusal = store.lastMessage();
        });
        ASSERT_TRUE(seen.eventLoopRan);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->title, QStringLiteral("Change not made"));
        EXPECT_TRUE(refusal->isError);
        EXPECT_EQ(revisionAfter, revisionBefore);
        // Neither the database being replaced nor the new one took the edit.
        EXPECT_FALSE(seen.dirtyDuringWork);
        EXPECT_EQ(store.db().results[0].time, 60.0);
        EXPECT_TRUE(store.undoStack().isEmpty());
    }
    (void)first;
}

TEST_F(StoreDocumentWorkTest, AnotherDatabaseAskedForDuringASaveOpensAfterIt)
{
    const QString path = openLarge(QStringLiteral("Lions.rurozu"));
    const QString other = writeDatabase(databaseWithContent(QStringLiteral("Tigers")), QStringLiteral("Tigers.rurozu"));
    QString pathWhenSaved;
    // Notes the path at the first moment the store becomes clean, which is when the save ends. The
    // isEmpty test keeps a later signal, such as one from opening Tigers, from overwriting it.
    QObject::connect(&store, &DatabaseStore::dirtyChanged, &store, [&](bool dirty) {
        if (!dirty && pathWhenSaved.isEmpty())
            pathWhenSaved = store.currentPath();
    });
    // Makes the store dirty, so that the save has a change to clear and dirtyChanged is sent with
    // false.
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) { db.name = QStringLiteral("Lions!"); }));

    const Observed seen = runGated([&] { EXPECT_TRUE(store.save(path, true)); }, [&] { store.files().openDatabase(other); });
    ASSERT_TRUE(seen.eventLoopRan);
    EXPECT_EQ(store.currentPath(), path); // not yet: it waits for the save
    EXPECT_EQ(pathWhenSaved, path);
    // The waiting open starts only when the event loop runs again after save has returned, so the
    // test has to serve events for it.
    ASSERT_TRUE(waitUntil([&] { return store.currentPath() == other; }));
    EXPECT_EQ(qvl::decodeDatabase(readFile(path)).name, QStringLiteral("Lions!"));
}

TEST_F(StoreDocumentWorkTest, FailuresInTheWorkAreReportedAsBefore)
{
    const QString path = openLarge(QStringLiteral("Lions.rurozu"));
    const QString damaged = pathIn(QStringLiteral("Damaged.rurozu"));
    writeFile(damaged, QByteArrayLiteral("{\"athletes\": ["));
    const QString notBackup = pathIn(QStringLiteral("Notes.qvlbak"));
    writeFile(notBackup, QByteArrayLiteral("not an archive"));
    const QString missingFolder = pathIn(QStringLiteral("missing/Lions.rurozu"));
    // An edit that changes nothing still marks the store dirty. The check after each failure
    // relies on this to show that unsaved changes were kept.
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase&) {}));

    struct Case {
        const char* name;
        std::function<void()> operation;
        QString title;
    };
    const std::vector<Case> cases{
        {"save", [&] { EXPECT_FALSE(store.save(missingFolder, false)); }, QStringLiteral("Could not save")},
        {"open", [&] { store.files().openDatabase(damaged); }, QStringLiteral("Could not open \u201cDamaged.rurozu\u201d")},
        {"restore", [&] { store.files().restoreBackup(notBackup, false); }, QStringLiteral("Not a Quorvel backup")},
        {"back up to a file", [&] { store.backups().writeBackupFile(pathIn(QStringLiteral("missing/x.qvlbak"))); },
         QStringLiteral("Backup failed")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that exactly one warning is expected from each failure.
        presenter.warnings.clear();
        const Observed seen = runGated(c.operation);
        EXPECT_TRUE(seen.eventLoopRan);
        ASSERT_EQ(presenter.warnings.size(), 1u);
        EXPECT_EQ(presenter.warnings[0].title, c.title);
        // The open database is left as it was, unsaved changes and all.
        EXPECT_EQ(store.currentPath(), path);
        EXPECT_TRUE(store.isDirty());
        EXPECT_EQ(store.db().results.size(), 1000);
    }
}

// While the store serves events during a save, coroutine steps wait for the
// save to end (they would otherwise run one inside another).
TEST(StoreResumeHold, HeldWhileASaveServesEvents)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    DatabaseStore store;
    // Empty means the timer never fired, which is a different failure from firing while resumes
    // were not held.
    std::optional<bool> heldDuringSave;
    auto gate = std::make_unique<QueueGate>();
    QTimer::singleShot(0, &store, [&] {
        heldDuringSave = ResumeHold::active();
        gate->open();
    });
    // Checked on both sides of the save, so the hold is shown to begin with it and to be released
    // when it ends.
    EXPECT_FALSE(ResumeHold::active());
    EXPECT_TRUE(store.save(folder.filePath(QStringLiteral("Held.rurozu")), true));
    gate.reset();
    ASSERT_TRUE(heldDuringSave.has_value());
    EXPECT_TRUE(*heldDuringSave);
    EXPECT_FALSE(ResumeHold::active());
}

} // namespace
} // namespace store_document_work_test
} // namespace qvl::test
