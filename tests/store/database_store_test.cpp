/*
 * Drives a database store through edits, undo and redo, background writes, sync changes, merges
 * and index lookups, and checks what each leaves behind. The fixture gives a test its own
 * temporary folder, a fake presenter that records warnings and beeps, and a store with a short
 * autosave delay. Changes go in through mutate, its variants, applySyncChange or the edits
 * functions; results are read from db(), the undo and redo stacks, signals, and files decoded from
 * disk. Autosave needs a running event loop and a writes queue that outlives any one store, so
 * tests that look at background writes pump events and the fixture drains the queue at the end.
 */
#include "store/database_store.h"
#include "store/document/document_reading.h"
#include "store/document/document_coding.h"
#include "store/files/backup_file_io.h"
#include "store/edits/store_edits.h"

#include "store/fake_presenter.h"

#include "bench/synthetic_database.h"
#include "model/index_checks.h"

#include "common/store_busy.h"
#include "common/database_store_test_access.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <chrono>
#include <limits>
#include <new>
#include <thread>

#include <gtest/gtest.h>

namespace qvl {
namespace database_store_test {
namespace {

// Runs the event loop until `done` holds or a minute passes: a small
// database's write, given room for two cores kept busy under the
// sanitizers.
template <typename Predicate>
bool waitFor(Predicate done)
{
    QDeadlineTimer deadline(60'000);
    // The predicate is asked first, so a condition that already holds returns without processing a
    // single event.
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents returns as soon as nothing is pending, so without this pause the loop
        // would spin and take processor time from the write it waits for.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Asked once more, so a condition that came true during the last pass still counts after the
    // deadline. On a timeout the caller gets false instead of a hang.
    return done();
}

// Runs for the whole time whatever happens, unlike waitFor. It serves to let a timer fire, or to
// show that nothing more happens in that span.
void processFor(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// A file that cannot be opened and one whose decoding throws Error both give a default database,
// so a test can poll a path before the write has landed. A caller therefore has to check for the
// names it expects: a missing file looks just like one without athletes.
TeamDatabase readDatabase(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return TeamDatabase{};
    try {
        return qvl::decodeDatabase(f.readAll());
    } catch (const Error&) {
        return TeamDatabase{};
    }
}

// The store, with a way to give it a file without the open flow.
class TestStore : public DatabaseStore {
public:
    // The file need not exist yet. Tests pass a name in a still empty folder, and the first write
    // creates it.
    void giveFile(const QString& path) { setCurrentPath(path); }
};

// Only the last name varies, because tests compare databases through lastNames(). Two calls with
// the same name still give two athletes with different ids, which the merge test relies on.
Athlete athleteNamed(const QString& last)
{
    Athlete a;
    a.lastName = last;
    a.firstName = QStringLiteral("Sam");
    return a;
}

// Passes no typing run, so two calls in a row are two undo steps. A refused edit is reported as a
// failure, but the test goes on.
void addAthlete(DatabaseStore& store, const QString& last)
{
    EXPECT_TRUE(store.mutate(QStringLiteral("Add Athlete"), [&](TeamDatabase& db) { db.athletes.append(athleteNamed(last)); }));
}

// Keeps the order of the list, so comparing the result checks the order of the athletes as well as
// who is there.
QStringList lastNames(const TeamDatabase& db)
{
    QStringList names;
    for (const Athlete& a : db.athletes)
        names << a.lastName;
    return names;
}

// The order of the data members matters. They are destroyed from last to first: the store goes
// before the presenter it was given and before the folder its files lie in.
class DatabaseStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here keeps the test body from running, so no test works with a folder
        // that could not be made.
        ASSERT_TRUE(m_dir.isValid());
        store.setPresenter(&presenter);
        StoreTimings fast;
        // The waits in the tests are chosen around this delay: 10 ms between the edits of a burst
        // stays below it, 80 and 100 ms reach past it. Change them together.
        fast.autosaveMs = 40;
        fast.importSnapshotMs = 60000; // automatic backups are not what these tests look at
        DatabaseStoreTestAccess::setTimings(store, fast);
    }
    // Runs while the fixture's members still exist, so a write the test left in the queue ends
    // before the store and the temporary folder go.
    void TearDown() override { DatabaseStore::writesQueue().waitUntilIdle(); }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    test::FakePresenter presenter;
    TestStore store;
};

TEST_F(DatabaseStoreTest, ANewStoreHoldsTheStarterCodesAndIsClean)
{
    EXPECT_EQ(store.db().codes.size(), 10);
    EXPECT_EQ(store.db().codes.first().code, QStringLiteral("FR"));
    EXPECT_EQ(store.db().codes.last().description, QStringLiteral("Junior Varsity"));
    EXPECT_FALSE(store.isDirty());
    EXPECT_TRUE(store.undoStack().isEmpty());
    // The ten starter codes do not count as content. A code added to them or altered does, as
    // EveryUserListCountsAsContent checks.
    EXPECT_FALSE(store.hasContent());
    EXPECT_EQ(store.displayTitle(), QStringLiteral("New Team Database"));
    EXPECT_EQ(store.summaryLine(), QStringLiteral("0 teams \u00b7 0 athletes \u00b7 0 meets \u00b7 0 results"));
}

TEST_F(DatabaseStoreTest, AnEditRecordsAStepEvenWhenItChangesNothing)
{
    int localChanges = 0;
    QObject::connect(&store, &DatabaseStore::localChange, [&] { ++localChanges; });
    const QDateTime before = store.db().updatedAt;
    const quint64 revision = store.revision();
    // mutate does not compare the database before and after: an empty function still gives a named
    // step, a dirty store, a scheduled autosave and one localChange. mutateIfChanged is the call
    // that compares.
    EXPECT_TRUE(store.mutate(QStringLiteral("Nothing"), [](TeamDatabase&) {}));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Nothing"));
    EXPECT_TRUE(store.isDirty());
    EXPECT_TRUE(DatabaseStoreTestAccess::isAutosaveScheduled(store));
    EXPECT_EQ(localChanges, 1);
    // Equal times are allowed, since both can fall within the same tick of the clock.
    EXPECT_GE(store.db().updatedAt, before);
    EXPECT_GT(store.revision(), revision);
}

// An import that finds everything already stored leaves no step; one that
// changed a single value anywhere, or only read records through writable
// accessors, is judged by the values.
TEST_F(DatabaseStoreTest, AnEditThatMayChangeNothingLeavesAStepOnlyWhenItDid)
{
    bench::SyntheticSizes sizes;
    sizes.athletes = 60;
    sizes.meets = 6;
    sizes.results = 600;
    // Loaded without undo, so the history is still empty when the first case runs.
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db = bench::syntheticDatabase(sizes); }));
    ASSERT_FALSE(store.db().results.isEmpty());
    struct Case {
        const char* what;
        std::function<void(TeamDatabase&)> change;
        bool changes;
    };
    // The cases run in turn on one store, so each starts from what the earlier ones left; the
    // checks below compare with values taken just before the case. The dropped counts are written
    // by their case and still expected to give unchanged, so they take no part in the comparison.
    const Case cases[] = {
        {"nothing", [](TeamDatabase&) {}, false},
        {"records reached through writable accessors and left as they were",
         [](TeamDatabase& db) {
             // Reaching a record through a writable accessor can give it storage of its own, so
             // asking whether storage is still shared would not settle this case. The values
             // decide: each assignment writes back what was there.
             SwimResult& swim = db.results[db.results.size() / 2];
             swim.time = swim.time + 0;
             db.teams.first().name = db.teams.first().name;
             db.meets[0].events.front().number = db.meets.at(0).events.front().number;
         },
         false},
        {"only the counts of what a read dropped", [](TeamDatabase& db) { db.droppedOnDecode[QStringLiteral("x")] = 1; },
         false},
        {"one split of one swim",
         [](TeamDatabase& db) {
             // One extra split in the third record from the end: a comparison that looked only at
             // list sizes or at the first records would miss it.
             SwimResult& swim = db.results[db.results.size() - 3];
             swim.splits.push_back(swim.time + 1);
         },
         true},
        {"a swim added", [](TeamDatabase& db) { db.results.append(db.results.at(0)); }, true},
        {"an event's letter", [](TeamDatabase& db) { db.meets[1].events.back().letter = QStringLiteral("B"); }, true},
        {"a preference", [](TeamDatabase& db) { db.preferences.defaultLanes += 1; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qsizetype steps = store.undoStack().size();
        const quint64 revision = store.revision();
        const DatabaseStore::EditOutcome outcome = store.mutateIfChanged(QStringLiteral("Import"), c.change);
        EXPECT_EQ(outcome, c.changes ? DatabaseStore::EditOutcome::applied : DatabaseStore::EditOutcome::unchanged);
        // With the seven cases in order the stack grows 0, 0, 0, 1, 2, 3, 4.
        EXPECT_EQ(store.undoStack().size(), steps + (c.changes ? 1 : 0));
        // An edit found to change nothing must leave the revision where it was, not just the
        // stack.
        EXPECT_EQ(store.revision() > revision, c.changes);
    }
}

TEST_F(DatabaseStoreTest, UndoAndRedoExchangeWholeSnapshots)
{
    addAthlete(store, QStringLiteral("Ames"));
    addAthlete(store, QStringLiteral("Baker"));
    store.undo();
    EXPECT_EQ(lastNames(store.db()), QStringList{QStringLiteral("Ames")});
    EXPECT_EQ(store.redoActionName(), QStringLiteral("Add Athlete"));
    store.redo();
    EXPECT_EQ(lastNames(store.db()), (QStringList{QStringLiteral("Ames"), QStringLiteral("Baker")}));
    EXPECT_TRUE(store.isDirty());

    // A new edit clears what could be redone.
    store.undo();
    addAthlete(store, QStringLiteral("Cole"));
    EXPECT_TRUE(store.redoStack().isEmpty());
    // The redo stack was emptied by adding Cole, so this call changes nothing and asks the
    // presenter for a beep.
    store.redo();
    EXPECT_EQ(presenter.beeps, 1);
    EXPECT_EQ(lastNames(store.db()), (QStringList{QStringLiteral("Ames"), QStringLiteral("Cole")}));

    // The history holds two steps here, Ames and Cole. The first two calls take them back; the
    // third finds nothing and gives the second beep.
    store.undo();
    store.undo();
    store.undo();
    EXPECT_EQ(presenter.beeps, 2);
    EXPECT_TRUE(store.db().athletes.isEmpty());
}

// A change without undo (a setting, the import log) made between the steps
// of the history stays through every undo and redo, before and after it.
TEST_F(DatabaseStoreTest, AChangeWithoutUndoStaysThroughEveryUndoAndRedo)
{
    addAthlete(store, QStringLiteral("Ames"));
    addAthlete(store, QStringLiteral("Baker"));
    store.undo();
    ASSERT_EQ(store.redoStack().size(), 1);
    // Made while one step waits to be redone. An ordinary edit would clear that step, this one
    // must not.
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) { db.name = QStringLiteral("Typed Name"); }));
    // Redo stays possible, and does not throw the change away.
    ASSERT_EQ(store.redoStack().size(), 1);
    store.redo();
    EXPECT_EQ(lastNames(store.db()), (QStringList{QStringLiteral("Ames"), QStringLiteral("Baker")}));
    EXPECT_EQ(store.db().name, QStringLiteral("Typed Name"));

    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) { db.preferences.backupReminderDays = 3; }));
    // The states these two calls go back to were first recorded before the name and the reminder
    // were set. Restoring them as recorded would lose both values, so the store has to carry such
    // changes into its history.
    store.undo();
    store.undo();
    EXPECT_TRUE(store.db().athletes.isEmpty());
    EXPECT_EQ(store.db().name, QStringLiteral("Typed Name"));
    EXPECT_EQ(store.db().preferences.backupReminderDays, 3);
    store.redo();
    EXPECT_EQ(lastNames(store.db()), QStringList{QStringLiteral("Ames")});
    EXPECT_EQ(store.db().name, QStringLiteral("Typed Name"));
    EXPECT_EQ(store.db().preferences.backupReminderDays, 3);
    // After two undos and one redo, the step for Ames is the one to undo and the step for Baker
    // waits to be redone.
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Athlete"));

    // A setting a named step changed stays that step's: its undo takes back
    // that setting alone, and a change of records without undo (a database
    // loaded in place) is not carried into the history.
    EXPECT_TRUE(store.mutate(QStringLiteral("Set Default NCAA Division"),
                             [](TeamDatabase& db) { db.preferences.defaultNCAADivision = QStringLiteral("D2"); }));
    // Mixes a setting with a record on purpose: the undo below has to keep the 4 and drop the
    // athlete.
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) {
        db.preferences.backupReminderDays = 4;
        db.athletes.append(athleteNamed(QStringLiteral("Loaded")));
    }));
    store.undo();
    // Passes for no division as well as for another one. What matters is that the value set by the
    // undone step is gone.
    EXPECT_NE(store.db().preferences.defaultNCAADivision, std::optional<QString>(QStringLiteral("D2")));
    EXPECT_EQ(store.db().preferences.backupReminderDays, 4);
    EXPECT_EQ(lastNames(store.db()), QStringList{QStringLiteral("Ames")});
}

// Keystrokes in one field make one step; anything else in between, another
// field, an undo, starts a new one.
TEST_F(DatabaseStoreTest, ARunOfTypingInOneFieldIsOneStep)
{
    // A key joins the last step only if both the run and the action name are the same as that
    // step's. The defaults make it easy to vary one of the two at a time.
    const auto type = [&](const QString& text, const QString& run, const QString& name = QStringLiteral("Edit Team")) {
        EXPECT_TRUE(store.mutate(name, [&](TeamDatabase& db) { db.name = text; }, run));
    };
    const QString original = store.db().name;

    type(QStringLiteral("L"), QStringLiteral("name"));
    type(QStringLiteral("Li"), QStringLiteral("name"));
    type(QStringLiteral("Lio"), QStringLiteral("name"));
    ASSERT_EQ(store.undoStack().size(), 1);
    // One undo goes to the state before the first key, and one redo to the state after the last;
    // the texts L and Li are not reachable.
    store.undo();
    EXPECT_EQ(store.db().name, original);
    store.redo();
    EXPECT_EQ(store.db().name, QStringLiteral("Lio"));

    // After a redo the next keystroke is a step of its own.
    type(QStringLiteral("Lion"), QStringLiteral("name"));
    // One step came back with the redo and this key adds the second, although it has the same run
    // and name as the step before it.
    EXPECT_EQ(store.undoStack().size(), 2);
    // Another field, an edit without a run, another name: each a new step.
    type(QStringLiteral("Lions"), QStringLiteral("code"));
    EXPECT_EQ(store.undoStack().size(), 3);
    addAthlete(store, QStringLiteral("Ames"));
    type(QStringLiteral("Lions!"), QStringLiteral("code"));
    // Adding the athlete is step four. It also breaks the run, so the next key in the same field
    // is step five instead of joining step three.
    EXPECT_EQ(store.undoStack().size(), 5);
    type(QStringLiteral("Lions!!"), QStringLiteral("code"), QStringLiteral("Edit Meet"));
    // The run is still that of the last step, but the action name differs, and that is enough for
    // a new step.
    EXPECT_EQ(store.undoStack().size(), 6);
    // Edits without a run never merge.
    type(QStringLiteral("A"), QString());
    type(QStringLiteral("B"), QString());
    // Two empty runs are equal as strings but do not count as the same run, so six steps become
    // eight.
    EXPECT_EQ(store.undoStack().size(), 8);
    // A change without undo does not end the run.
    type(QStringLiteral("C"), QStringLiteral("name"));
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) { db.preferences.backupReminderDays = 2; }));
    type(QStringLiteral("CD"), QStringLiteral("name"));
    // C opens step nine and CD joins it, even though a setting was changed between the two keys.
    EXPECT_EQ(store.undoStack().size(), 9);
    // Takes back C and CD together, which leaves the B of step eight, while the setting made in
    // the middle of the run stays.
    store.undo();
    EXPECT_EQ(store.db().name, QStringLiteral("B"));
    EXPECT_EQ(store.db().preferences.backupReminderDays, 2);

    // Ending the run (the field was left) makes the next key of the same
    // field a step of its own.
    type(QStringLiteral("Ann"), QStringLiteral("name"));
    store.endTypingRun();
    type(QStringLiteral("Dan"), QStringLiteral("name"));
    // Eight steps were left after the undo; Ann is the ninth and Dan the tenth. Without
    // endTypingRun, Dan would have joined Ann and the count would be nine.
    EXPECT_EQ(store.undoStack().size(), 10);
    store.undo();
    EXPECT_EQ(store.db().name, QStringLiteral("Ann"));
}

// The keys after the first of a run change the database itself, not a copy
// of its lists: a set of thousands of rows is not copied again per key. A
// copy held elsewhere (a write in the background) keeps what it holds, a
// key that fails keeps what it wrote as a change, and one undo takes the
// whole run back.
TEST_F(DatabaseStoreTest, TheKeysOfARunChangeTheDatabaseInPlaceAndLeaveCopiesAlone)
{
    TimeStandardSet set;
    set.rows.resize(3);
    EXPECT_TRUE(store.mutate(QStringLiteral("Add Time Standard"), [&](TeamDatabase& db) { db.standards = {set}; }));
    // Taken after the set was added and before the first key, so it is the state that undoing the
    // run must bring back.
    const TeamDatabase original = store.db();
    int changes = 0;
    QObject::connect(&store, &DatabaseStore::databaseChanged, [&] { ++changes; });
    const auto type = [&](qint64 distance) {
        // The run names one field of one row, so repeated calls form a single step. The result is
        // returned, not checked here, to let the caller decide.
        return store.mutate(
            QStringLiteral("Edit Time Standard"),
            [&](TeamDatabase& db) { db.standards[0].rows[1].distance = distance; },
            QStringLiteral("set:/rows/1/distance"));
    };
    const auto distance = [](const TeamDatabase& db) { return db.standards.at(0).rows.at(1).distance; };

    EXPECT_TRUE(type(100));
    // Taken only after the first key. That key records the undo step, whose state must keep the
    // old rows, so it is the one that may copy the list. constData reads the address without
    // causing a copy itself.
    const TimeStandardSet* shown = store.db().standards.constData();
    quint64 revision = store.revision();
    EXPECT_TRUE(type(200));
    // The same address shows that the second key wrote into the existing list.
    EXPECT_EQ(store.db().standards.constData(), shown);
    EXPECT_EQ(store.revision(), revision + 1);

    // This copy shares its lists with the store, so the next key has to separate them first: the
    // copy stays at 200 while the store goes on to 300.
    const TeamDatabase held = store.db();
    EXPECT_TRUE(type(300));
    EXPECT_EQ(distance(held), 200);
    EXPECT_EQ(distance(store.db()), 300);

    revision = store.revision();
    // The exception comes after the value was written. In the middle of a run there is no earlier
    // state for this one key to fall back on, so the store keeps the 400 and must announce it like
    // any other change.
    EXPECT_THROW((void)store.mutate(
                     QStringLiteral("Edit Time Standard"),
                     [&](TeamDatabase& db) {
                         db.standards[0].rows[1].distance = 400;
                         throw std::bad_alloc();
                     },
                     QStringLiteral("set:/rows/1/distance")),
                 std::bad_alloc);
    EXPECT_EQ(distance(store.db()), 400);
    EXPECT_EQ(store.revision(), revision + 1);
    // Four keys were typed, 100, 200, 300 and the failing 400, and each gave one signal. Leaving
    // out the last would leave pages showing 300.
    EXPECT_EQ(changes, 4);

    // Adding the set is one step and the four keys together are the other.
    ASSERT_EQ(store.undoStack().size(), 2);
    store.undo();
    EXPECT_EQ(store.db().standards, original.standards);
    store.redo();
    // The redo brings back the value of the failed key too, since it belongs to the run.
    EXPECT_EQ(distance(store.db()), 400);
}

TEST_F(DatabaseStoreTest, ChangesFromSyncAreNotReportedAsLocal)
{
    int localChanges = 0;
    QObject::connect(&store, &DatabaseStore::localChange, [&] { ++localChanges; });
    addAthlete(store, QStringLiteral("Ames"));
    EXPECT_EQ(localChanges, 1);
    EXPECT_TRUE(store.applySyncChange([](TeamDatabase& db) { db.athletes.append(athleteNamed(QStringLiteral("Sync"))); }));
    EXPECT_EQ(localChanges, 1);
    // The step for Ames existed until the sync change came. Applying one empties both stacks, so
    // no undo can go back to a state from before it.
    EXPECT_TRUE(store.undoStack().isEmpty());
    EXPECT_TRUE(store.redoStack().isEmpty());
    // Without a file there is nowhere to save to at once, so the store stays dirty. The next test
    // shows the case with a file.
    EXPECT_TRUE(store.isDirty());
    EXPECT_TRUE(store.currentPath().isEmpty());
    EXPECT_FALSE(store.isApplyingSyncChange());
}

TEST_F(DatabaseStoreTest, ASyncChangeOfADatabaseWithAFileIsSavedAtOnceAndQuietly)
{
    const QString file = path(QStringLiteral("Club.rurozu"));
    store.giveFile(file);
    EXPECT_TRUE(store.applySyncChange([](TeamDatabase& db) { db.athletes.append(athleteNamed(QStringLiteral("Sync"))); }));
    // No events are pumped between the call and this check: the write has to be finished when
    // applySyncChange returns, not left to the autosave.
    EXPECT_FALSE(store.isDirty());
    // A save asked for by the user posts a message titled Saved; this one must post none.
    EXPECT_FALSE(store.lastMessage().has_value());
    EXPECT_EQ(lastNames(readDatabase(file)), QStringList{QStringLiteral("Sync")});
}

TEST_F(DatabaseStoreTest, ASyncChangeWhileAnotherDatabaseOpensIsRefusedWithoutAnyChange)
{
    addAthlete(store, QStringLiteral("Ames"));
    // Starts as true so that the false checked below can only come from the call itself.
    bool answer = true;
    bool ran = false;
    const test::ActionWhileOpening seen = test::runWhileOpeningAnotherDatabase(store, [&] {
        answer = store.applySyncChange([&ran](TeamDatabase& db) {
            ran = true;
            db.athletes.append(athleteNamed(QStringLiteral("Sync")));
        });
    });
    // If the action had not run during the opening, the checks on ran and on the database would
    // pass without showing anything, so the test stops here.
    ASSERT_TRUE(seen.ranWhileOpening);
    EXPECT_FALSE(answer);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(seen.changedNothing());
    EXPECT_FALSE(store.isApplyingSyncChange());
}

TEST_F(DatabaseStoreTest, ASyncChangeThatThrowsChangesNothingAndEndsTheSyncFlag)
{
    addAthlete(store, QStringLiteral("Ames"));
    const quint64 revision = store.revision();
    // The function has already added an athlete when it throws. Unlike a failing key within a
    // typing run, nothing of it may remain, so the revision and the list are compared with those
    // from before.
    EXPECT_THROW((void)store.applySyncChange([](TeamDatabase& db) {
        db.athletes.append(athleteNamed(QStringLiteral("Sync")));
        throw Error(QStringLiteral("Broken"), QStringLiteral("A mapping failed."));
    }),
                 Error);
    // The flag has to be cleared on the way out of an exception as well. If it stayed set, later
    // edits by the user would pass for sync changes and give no localChange.
    EXPECT_FALSE(store.isApplyingSyncChange());
    EXPECT_EQ(store.revision(), revision);
    EXPECT_EQ(store.db().athletes.size(), 1);
    // Later local edits count as local again.
    int localChanges = 0;
    QObject::connect(&store, &DatabaseStore::localChange, [&] { ++localChanges; });
    addAthlete(store, QStringLiteral("Baker"));
    EXPECT_EQ(localChanges, 1);
}

TEST_F(DatabaseStoreTest, UndoAndRedoKeepTheDatabaseIDGivenAfterTheEdit)
{
    addAthlete(store, QStringLiteral("Ames"));
    addAthlete(store, QStringLiteral("Baker"));
    // Neither recorded state can contain an id, because it is given only after both edits. Going
    // back to such a state must not remove it.
    ASSERT_FALSE(store.db().databaseID.has_value());
    const QUuid id = store.ensureDatabaseID();
    store.undo();
    EXPECT_EQ(store.db().athletes.size(), 1);
    EXPECT_EQ(store.db().databaseID, std::optional<QUuid>(id));
    store.undo();
    EXPECT_EQ(store.db().databaseID, std::optional<QUuid>(id));
    store.redo();
    store.redo();
    EXPECT_EQ(store.db().athletes.size(), 2);
    EXPECT_EQ(store.db().databaseID, std::optional<QUuid>(id));
    // An id that exists is returned as it is; a new one is made only when there is none.
    EXPECT_EQ(store.ensureDatabaseID(), id);
}

TEST_F(DatabaseStoreTest, TheImportSnapshotStartsWhenTheNewestImportLogEntryChanges)
{
    // An ordinary edit leaves the import log alone and must not schedule a snapshot.
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase& db) { db.name = QStringLiteral("x"); }));
    EXPECT_FALSE(DatabaseStoreTestAccess::isImportSnapshotScheduled(store));
    // Put at the front, where the log keeps its newest entry.
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) { db.importLog.prepend(ImportLogEntry{}); }));
    EXPECT_TRUE(DatabaseStoreTestAccess::isImportSnapshotScheduled(store));

    DatabaseStore other;
    EXPECT_TRUE(other.mutateWithoutUndo([](TeamDatabase& db) { db.importLog.append(ImportLogEntry{}); }));
    DatabaseStoreTestAccess::setTimings(other, StoreTimings{});
    // Emptying the log takes the newest entry from one to none, and a snapshot is expected to be
    // scheduled after that too.
    EXPECT_TRUE(other.mutate(QStringLiteral("Clear Log"), [](TeamDatabase& db) { db.importLog.clear(); }));
    EXPECT_TRUE(DatabaseStoreTestAccess::isImportSnapshotScheduled(other));
}

TEST_F(DatabaseStoreTest, ABurstOfEditsIsWrittenOnceAfterTheLast)
{
    const QString file = path(QStringLiteral("Team.rurozu"));
    store.giveFile(file);
    int cleanEvents = 0;
    // Counts only the changes from dirty to clean, one for each write that leaves nothing unsaved.
    QObject::connect(&store, &DatabaseStore::dirtyChanged, [&](bool dirty) { cleanEvents += dirty ? 0 : 1; });
    for (int i = 0; i < 3; ++i) {
        addAthlete(store, QStringLiteral("Burst %1").arg(i));
        // Three rounds take about 30 ms, which is less than the autosave delay of 40 ms, so the
        // file must not exist when the loop ends.
        processFor(10);
    }
    EXPECT_FALSE(QFile::exists(file)); // nothing written before the burst ends
    ASSERT_TRUE(waitFor([&] { return !store.isDirty(); }));
    // Well over two autosave delays: a second write of the same burst would show up as another
    // clean event.
    processFor(100);
    EXPECT_EQ(cleanEvents, 1);
    EXPECT_EQ(lastNames(readDatabase(file)).size(), 3);
}

TEST_F(DatabaseStoreTest, AnEditMadeWhileAWriteRunsIsWrittenNext)
{
    const QString file = path(QStringLiteral("Team.rurozu"));
    store.giveFile(file);
    addAthlete(store, QStringLiteral("First"));
    // Hold the writes queue so the first write is still running when the
    // second edit comes.
    std::atomic<bool> release{false};
    // The write started below lines up behind this job and cannot finish until the flag is set.
    // The job refers to a local variable and TearDown waits for the queue, so nothing between here
    // and the release may leave the test early; that is why only EXPECT is used in between.
    DatabaseStore::writesQueue().async([&] {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    DatabaseStoreTestAccess::autosave(store);
    EXPECT_TRUE(DatabaseStoreTestAccess::isBackgroundWriteInFlight(store));
    addAthlete(store, QStringLiteral("Second"));
    processFor(80); // the second edit's autosave finds the write running
    release = true;
    // The end of the first write is not enough for a clean store, since that write was started
    // before Second was added. The wait after this one covers the write that follows.
    ASSERT_TRUE(waitFor([&] { return !DatabaseStoreTestAccess::isBackgroundWriteInFlight(store); }));
    ASSERT_TRUE(waitFor([&] { return !store.isDirty(); }));
    EXPECT_EQ(lastNames(readDatabase(file)), (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
}

TEST_F(DatabaseStoreTest, NeverSavedWorkIsKeptAsAPrivateRecoveryCopy)
{
    for (int i = 0; i < 3; ++i)
        addAthlete(store, QStringLiteral("Unsaved %1").arg(i));
    // All three parts are needed: the copy has a path, no write is under way, and the file is
    // really there. Only then can its content and permissions be checked.
    ASSERT_TRUE(waitFor([&] { return !DatabaseStoreTestAccess::recoveryPath(store).isEmpty() && !DatabaseStoreTestAccess::isBackgroundWriteInFlight(store)
                                     && QFile::exists(DatabaseStoreTestAccess::recoveryPath(store)); }));
    EXPECT_TRUE(DatabaseStoreTestAccess::recoveryPath(store).contains(QStringLiteral("/Unsaved Work/Unsaved-")));
    EXPECT_TRUE(DatabaseStoreTestAccess::recoveryPath(store).endsWith(QStringLiteral(".rurozu")));
    EXPECT_EQ(lastNames(readDatabase(DatabaseStoreTestAccess::recoveryPath(store))).size(), 3);
    EXPECT_TRUE(store.isDirty()); // a recovery copy is not the database's own file
    // Masks out everything but the read bits of the group and of others. Both must be off, because
    // the copy holds work the user has not chosen to store anywhere.
    EXPECT_EQ(QFile::permissions(DatabaseStoreTestAccess::recoveryPath(store)) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    const QString first = DatabaseStoreTestAccess::recoveryPath(store);
    addAthlete(store, QStringLiteral("More"));
    // Polls the path noted earlier, so this succeeds only if the later write goes to the same copy
    // and not to a second file.
    ASSERT_TRUE(waitFor([&] { return lastNames(readDatabase(first)).size() == 4; }));
    EXPECT_EQ(DatabaseStoreTestAccess::recoveryPath(store), first);
}

TEST_F(DatabaseStoreTest, AnEmptyNeverSavedDatabaseLeavesNoRecoveryCopy)
{
    addAthlete(store, QStringLiteral("Ames"));
    ASSERT_TRUE(waitFor([&] { return !DatabaseStoreTestAccess::recoveryPath(store).isEmpty() && QFile::exists(DatabaseStoreTestAccess::recoveryPath(store)); }));
    const QString copy = DatabaseStoreTestAccess::recoveryPath(store);
    // Without athletes the database has nothing worth recovering, so the next autosave gives up
    // the copy instead of writing an empty one.
    EXPECT_TRUE(store.mutate(QStringLiteral("Delete Athlete"), [](TeamDatabase& db) { db.athletes.clear(); }));
    ASSERT_TRUE(waitFor([&] { return DatabaseStoreTestAccess::recoveryPath(store).isEmpty(); }));
    // The cleared path does not by itself show that the file is gone. Draining the queue lets any
    // work still pending for it finish before the check.
    DatabaseStore::writesQueue().waitUntilIdle();
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_TRUE(store.isDirty());
}

TEST_F(DatabaseStoreTest, AFailedSaveKeepsTheDatabaseDirtyAndSaysSo)
{
    addAthlete(store, QStringLiteral("Ames"));
    // The folder does not exist and save does not create it, so the write fails, the call returns
    // false and the presenter gets one warning.
    EXPECT_FALSE(store.save(path(QStringLiteral("no such folder/Club.rurozu")), false));
    EXPECT_TRUE(store.isDirty());
    ASSERT_EQ(presenter.warnings.size(), 1);
    EXPECT_EQ(presenter.warnings.first().title, QStringLiteral("Could not save"));
    ASSERT_TRUE(store.lastMessage().has_value());
    EXPECT_TRUE(store.lastMessage()->isError);

    // A failed save does not block the next one: the same store saves to a usable path, and the
    // message then gives the file's name without its folder.
    EXPECT_TRUE(store.save(path(QStringLiteral("Club.rurozu")), false));
    EXPECT_FALSE(store.isDirty());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Saved"));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("Club.rurozu"));
}

TEST_F(DatabaseStoreTest, MessagesAreNewEachTimeTheyArePosted)
{
    store.postMessage(QStringLiteral("Saved"), QStringLiteral("x"));
    const QUuid first = store.lastMessage()->id;
    store.postMessage(QStringLiteral("Saved"), QStringLiteral("x"));
    // Same title and same detail, yet a new id, so whoever shows messages can tell a repeated one
    // from the one already on screen.
    EXPECT_NE(store.lastMessage()->id, first);
    store.showError(QStringLiteral("Backup failed"), QString());
    // Exactly one warning: the two posted messages did not go through the presenter, only the
    // error did.
    ASSERT_EQ(presenter.warnings.size(), 1);
    EXPECT_EQ(presenter.warnings.first().detail, QString());
}

TEST_F(DatabaseStoreTest, TheDatabaseIdIsReadFromAFileWithoutDecodingIt)
{
    struct Case {
        const char* content;
        bool found;
    };
    // In the first case athletes is a number where the database has a list, and the id is still
    // found: the other keys are not checked. A value that is no UUID, a missing key, an array at
    // the top and text that is not JSON all give no id instead of an error.
    const Case cases[] = {
        {R"({"databaseID":"5D7E9A0B-1C2D-4E3F-8A9B-0C1D2E3F4A5B","athletes":5})", true},
        {R"({"databaseID":"not a uuid"})", false},
        {R"({"name":"old file"})", false},
        {R"([1,2])", false},
        {"not json", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const QString file = path(QStringLiteral("id.rurozu"));
        qvl::writeFileAtomically(file, QByteArray(c.content));
        EXPECT_EQ(qvl::readDatabaseID(file).has_value(), c.found);
    }
    // A file that is not there is answered in the same way, with an empty result.
    EXPECT_FALSE(qvl::readDatabaseID(path(QStringLiteral("missing.rurozu"))).has_value());

    const QUuid id = store.ensureDatabaseID();
    EXPECT_EQ(store.ensureDatabaseID(), id);
    // Giving the database an id is not treated as an edit the user would have to save.
    EXPECT_FALSE(store.isDirty());
}

TEST_F(DatabaseStoreTest, TheIndexIsRebuiltOnlyAfterAChange)
{
    addAthlete(store, QStringLiteral("Ames"));
    const DatabaseIndex* first = &store.index();
    EXPECT_EQ(first->athletes.size(), 1);
    // Asked for again without a change in between, the store hands out the same object.
    EXPECT_EQ(&store.index(), first);
    // This changes the database but none of its lists, so the index must still give the same
    // answers.
    store.ensureDatabaseID();
    EXPECT_EQ(store.index().athletes.size(), 1);
    addAthlete(store, QStringLiteral("Baker"));
    EXPECT_EQ(store.index().athletes.size(), 2);
}

TEST_F(DatabaseStoreTest, AnEditOfOneResultSharesEveryOtherRecordWithItsUndoStep)
{
    Meet meet;
    EXPECT_TRUE(store.mutate(QStringLiteral("Add Results"), [&](TeamDatabase& db) {
        db.meets.append(meet);
        for (int i = 0; i < 4; ++i) {
            SwimResult r;
            r.meetID = meet.id;
            // The four times are 60, 61, 62 and 63; the one at position 2, with 62, is edited
            // below.
            r.time = 60 + i;
            db.results.append(r);
        }
    }));
    const QUuid editedID = store.db().results.at(2).id;
    EXPECT_TRUE(edits::updateResults(store, {editedID}, QStringLiteral("Edit Time"), [](SwimResult& r) { r.time = 59.5; }));

    const TeamDatabase& now = store.db();
    // The last undo step holds the state from before the edit. This is a reference into the stack,
    // so it must not be used after the undo further down.
    const TeamDatabase& before = store.undoStack().last().database;
    ASSERT_EQ(now.results.size(), 4);
    EXPECT_EQ(now.results.at(2).time, 59.5);
    EXPECT_EQ(before.results.at(2).time, 62);
    // Equal addresses mean that both states hold one and the same record. That is expected for
    // positions 0, 1 and 3, while position 2 must have a record of its own, or the edit would have
    // altered the undo step as well.
    for (qsizetype i = 0; i < 4; ++i)
        EXPECT_EQ(&now.results.at(i) == &before.results.at(i), i != 2) << i;
    EXPECT_EQ(&now.meets.at(0), &before.meets.at(0));

    store.undo();
    EXPECT_EQ(store.db().results.at(2).time, 62);
}

TEST_F(DatabaseStoreTest, TheIndexFollowsEachEditedListAndKeepsTheOthers)
{
    addAthlete(store, QStringLiteral("Ames"));
    Meet meet;
    MeetEvent event;
    meet.events = {event};
    Meet other;
    EXPECT_TRUE(store.mutate(QStringLiteral("Add"), [&](TeamDatabase& db) {
        db.meets = {meet, other};
        SwimResult r;
        r.meetID = meet.id;
        r.athleteID = db.athletes.at(0).id;
        db.results.append(r);
        MeetEntry e;
        e.meetID = meet.id;
        db.entries.append(e);
    }));
    const DatabaseIndex* first = &store.index();
    ASSERT_NE(first->athlete(store.db().athletes.at(0).id), nullptr);
    EXPECT_EQ(first->resultsByMeet.value(meet.id).size(), 1);
    // Kept as a copy, since a later call of index() may change or replace the object that first
    // points to. The copy shares its data with the table, which makes the isSharedWith check below
    // possible.
    const QHash<QUuid, Athlete> firstAthletes = first->athletes;

    // A result moves to the other meet: the groups follow, the tables of the
    // untouched lists are the same ones.
    EXPECT_TRUE(edits::updateResults(store, {store.db().results.at(0).id}, QStringLiteral("Move"), [&](SwimResult& r) { r.meetID = other.id; }));
    const DatabaseIndex& second = store.index();
    EXPECT_TRUE(second.resultsByMeet.value(meet.id).isEmpty());
    EXPECT_EQ(second.resultsByMeet.value(other.id).size(), 1);
    // The result still belongs to the same athlete, but the athlete's group holds the result too
    // and has to show its new meet.
    EXPECT_EQ(second.resultsByAthlete.value(store.db().athletes.at(0).id).at(0).meetID, other.id);
    // Sharing proves that the athlete table was carried over; a rebuilt table with equal content
    // would fail here.
    EXPECT_TRUE(second.athletes.isSharedWith(firstAthletes));
    EXPECT_TRUE(second.events.contains(event.id));
    EXPECT_EQ(second.entriesByMeet.value(meet.id).size(), 1);

    // Each other list, once edited, shows in the new index.
    addAthlete(store, QStringLiteral("Baker"));
    EXPECT_EQ(store.index().athletes.size(), 2);
    // The last meet is the one the result was moved to. Its lookup must now give null, while the
    // first meet is still found.
    EXPECT_TRUE(store.mutate(QStringLiteral("Drop Meet"), [&](TeamDatabase& db) { db.meets.removeLast(); }));
    EXPECT_EQ(store.index().meet(other.id), nullptr);
    EXPECT_NE(store.index().meet(meet.id), nullptr);
    EXPECT_TRUE(store.mutate(QStringLiteral("Drop Entry"), [&](TeamDatabase& db) { db.entries.clear(); }));
    EXPECT_TRUE(store.index().entriesByMeet.isEmpty());
    Team team;
    team.code = QStringLiteral("SWIM");
    EXPECT_TRUE(store.mutate(QStringLiteral("Add Team"), [&](TeamDatabase& db) { db.teams.append(team); }));
    EXPECT_EQ(store.index().teamCode(team.id), QStringLiteral("SWIM"));
    // Going back has to update the index as an edit does, so the team just added is no longer
    // found.
    store.undo();
    EXPECT_EQ(store.index().team(team.id), nullptr);
}

// The store's edits, undo and redo, each followed by the index the pages ask
// for: the index brought up to date holds what a new one would.
TEST_F(DatabaseStoreTest, TheIndexAfterEachEditUndoAndRedoIsTheIndexOfTheDatabase)
{
    ASSERT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) {
        db = bench::syntheticDatabase({.athletes = 300, .meets = 20, .results = 1500, .seed = 3});
    }));
    // Builds the index before the first step, so that the steps test bringing an existing index up
    // to date and not building a first one.
    store.index();
    // A reference, so the steps below pick their records from the database as the steps before
    // them left it.
    const TeamDatabase& db = store.db();
    // The remainder keeps a position valid when earlier steps have deleted records: with 1300
    // results left, position 1400 would give the record at 100. The list must not be empty.
    const auto resultID = [&](qsizetype i) { return db.results.at(i % db.results.size()).id; };
    // Returns a copy, which a step can alter freely and then hand to saveAthlete; the store's own
    // record is not touched.
    const auto athleteAt = [&](qsizetype i) { return db.athletes.at(i % db.athletes.size()); };
    struct Step {
        const char* name;
        std::function<bool()> run;
    };
    const std::vector<Step> steps{
        {"a result's time",
         [&] { return edits::updateResults(store, {resultID(700)}, QStringLiteral("Edit"), [](SwimResult& r) { r.time += 1; }); }},
        {"a result given to another athlete", [&] {
             // The id is fetched before the edit starts, so the function that changes the result
             // does not read the store while it is being edited.
             const QUuid to = athleteAt(11).id;
             return edits::updateResults(store, {resultID(701)}, QStringLiteral("Edit"), [&](SwimResult& r) { r.athleteID = to; });
         }},
        {"an athlete renamed", [&] {
             Athlete a = athleteAt(40);
             a.lastName = QStringLiteral("Renamed");
             return edits::saveAthlete(store, a);
         }},
        {"an athlete moved to another team", [&] {
             Athlete a = athleteAt(41);
             // Falls back to no team if the generated database has none, because last() needs a
             // list that is not empty.
             a.teamID = db.teams.isEmpty() ? std::nullopt : std::optional(db.teams.last().id);
             return edits::saveAthlete(store, a);
         }},
        {"an athlete deleted with results",
         [&] { return edits::deleteAthletes(store, QStringLiteral("Delete"), {athleteAt(42).id}); }},
        {"an athlete added", [&] { return edits::saveAthlete(store, athleteNamed(QStringLiteral("New"))); }},
        {"a meet added", [&] {
             Meet m;
             m.name = QStringLiteral("New Meet");
             m.events.push_back(MeetEvent());
             return edits::saveMeet(store, m);
         }},
        {"an entry added", [&] {
             MeetEntry e;
             e.meetID = db.meets.at(3).id;
             e.athleteID = athleteAt(5).id;
             return edits::saveEntry(store, e);
         }},
        {"results deleted",
         [&] { return edits::deleteResults(store, QStringLiteral("Delete"), {resultID(10), resultID(900), resultID(1400)}); }},
        {"a meet deleted with its results",
         [&] { return edits::deleteMeets(store, QStringLiteral("Delete"), {db.meets.at(7).id}); }},
        {"every result written", [&] {
             return store.mutate(QStringLiteral("All"), [](TeamDatabase& d) {
                 for (SwimResult& r : d.results)
                     r.time += 0.01;
             });
         }},
    };
    for (const Step& step : steps) {
        // Stops at the first failure, since the later steps build on the state this one leaves.
        ASSERT_TRUE(step.run()) << step.name;
        // The expected side is built from scratch out of the current database, so anything the
        // update forgot or kept too long shows as a difference.
        ASSERT_TRUE(test::sameIndex(store.index(), DatabaseIndex(store.db()))) << "after " << step.name;
    }
    // Takes back the last three steps: the change to all results, the deleted meet and the deleted
    // results. The two redos then repeat the deletions, results first.
    for (int i = 0; i < 3; ++i) {
        store.undo();
        ASSERT_TRUE(test::sameIndex(store.index(), DatabaseIndex(store.db()))) << "after undo " << i;
    }
    for (int i = 0; i < 2; ++i) {
        store.redo();
        ASSERT_TRUE(test::sameIndex(store.index(), DatabaseIndex(store.db()))) << "after redo " << i;
    }
    // Two steps back at once before the index is asked for again.
    store.undo();
    store.undo();
    // The index was last asked for two changes ago, so it has to catch up over both at once.
    ASSERT_TRUE(test::sameIndex(store.index(), DatabaseIndex(store.db()))) << "after two undos";
    // The name is empty once no step is left, which ends the loop at the generated database,
    // loaded without undo.
    while (store.undoActionName())
        store.undo();
    EXPECT_TRUE(test::sameIndex(store.index(), DatabaseIndex(store.db()))) << "back at the start";
}

TEST_F(DatabaseStoreTest, StatusQueries)
{
    // With no athletes there is nothing to back up, so a reminder would be pointless even though
    // no backup was ever made.
    EXPECT_FALSE(store.isBackupOverdue()); // never backed up, no athlete yet
    addAthlete(store, QStringLiteral("Ames"));
    // Never backed up: counted from when the database was made.
    for (const auto& [daysAgo, overdue] : {std::pair{0, false}, std::pair{6, false}, std::pair{8, true}}) {
        SCOPED_TRACE(daysAgo);
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
            db.preferences.backupReminderDays = 7;
            // The extra minute puts the date clearly past the full day. With a limit of 7 days, 6
            // days and a minute is still in time, 8 days and a minute is overdue.
            db.createdAt = QDateTime::currentDateTimeUtc().addDays(-daysAgo).addSecs(-60);
        }));
        EXPECT_EQ(store.isBackupOverdue(), overdue);
    }
    struct Case {
        qint64 reminderDays;
        qint64 secondsAgo;
        bool overdue;
    };
    // Seven days are 604800 seconds, and the first two cases lie 5 seconds to either side: 604795
    // is in time, 604805 is overdue. The margin leaves room for the time that passes before the
    // query. With 0 or a negative number of days the reminder is off, so even 100 days are not
    // overdue.
    for (const Case c : {Case{7, 7 * 86400 - 5, false}, Case{7, 7 * 86400 + 5, true}, Case{0, 100 * 86400, false},
                         Case{-1, 100 * 86400, false}}) {
        SCOPED_TRACE(c.secondsAgo);
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
            db.preferences.backupReminderDays = c.reminderDays;
            db.preferences.lastBackup = QDateTime::currentDateTimeUtc().addSecs(-c.secondsAgo);
        }));
        EXPECT_EQ(store.isBackupOverdue(), c.overdue);
    }

    // A cleared name has a title of its own, different from the one a new store shows.
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) { db.name.clear(); }));
    EXPECT_EQ(store.displayTitle(), QStringLiteral("Untitled Database"));
    EXPECT_TRUE(DatabaseStore::importFileExtensions().contains(QStringLiteral("dsv8z")));
    // An exact count, so adding or removing an import format means changing this number too.
    EXPECT_EQ(DatabaseStore::importFileExtensions().size(), 22);
    EXPECT_FALSE(DatabaseStore::importFileExtensions().contains(QStringLiteral("rurozu")));
}

TEST_F(DatabaseStoreTest, EveryUserListCountsAsContent)
{
    // Most entries put a single default record into one list, since its mere presence has to
    // count. The last two concern codes, where a list that is not empty proves nothing: one adds a
    // code to the starter set, the other only rewords an existing one.
    const std::function<void(TeamDatabase&)> fills[] = {
        [](TeamDatabase& db) { db.pastSwims.append(StopwatchSwim{}); },
        [](TeamDatabase& db) { db.facilities.append(Facility{}); },
        [](TeamDatabase& db) { db.setTemplates.append(SetTemplateRecord{}); },
        [](TeamDatabase& db) { db.favoriteFilters.append(FavoriteFilter{}); },
        [](TeamDatabase& db) { db.customAgeGroups.append(CustomAgeGroup{}); },
        [](TeamDatabase& db) { db.relayBestTimes.append(RelayBestTime{}); },
        [](TeamDatabase& db) { db.practiceGroups.append(PracticeGroup{}); },
        [](TeamDatabase& db) {
            Code code;
            code.code = QStringLiteral("A1");
            db.codes.append(code);
        },
        [](TeamDatabase& db) { db.codes.first().description = QStringLiteral("First years"); },
    };
    int i = 0;
    for (const auto& fill : fills) {
        SCOPED_TRACE(i++);
        // A new store for each entry, so that content from one cannot make the next one pass.
        DatabaseStore s;
        EXPECT_TRUE(s.mutateWithoutUndo(fill));
        EXPECT_TRUE(s.hasContent());
    }
}

TEST_F(DatabaseStoreTest, MergesAreOneUndoStepAndSkipPlansWithNothingToDo)
{
    addAthlete(store, QStringLiteral("Ames"));
    addAthlete(store, QStringLiteral("Ames"));
    const QUuid survivor = store.db().athletes.at(0).id;
    const QUuid duplicate = store.db().athletes.at(1).id;
    // Holds the duplicate's id by value, so it stays usable in each plan it is copied into. The
    // count of 2 is fixed, which makes it easy to see below how many plans really ran.
    const auto removeDuplicate = [duplicate](TeamDatabase& db) {
        db.athletes.removeIf([&](const Athlete& a) { return a.id == duplicate; });
        return MergeSummary{QStringLiteral("Merge"), QStringLiteral("Merged 1 athlete."),
                            {{QStringLiteral("swim moved"), QStringLiteral("swims moved"), 2}}};
    };
    const int steps = int(store.undoStack().size());
    // A plan whose only member is the survivor has nothing to merge, and one whose survivor is not
    // in the database has nothing to merge into. Both return no summary and leave no step.
    EXPECT_FALSE(edits::mergeAthletes(store, StoreMergePlan{survivor, {survivor}, removeDuplicate}).has_value());
    EXPECT_FALSE(edits::mergeAthletes(store, StoreMergePlan{QUuid::createUuid(), {duplicate}, removeDuplicate}).has_value());
    EXPECT_EQ(store.undoStack().size(), steps);

    // The second plan names a survivor that does not exist and is skipped, so the headline speaks
    // of one group and the count stays 2 instead of adding up to 4.
    const auto summary = edits::mergeDuplicateAthletes(store, 
        {StoreMergePlan{survivor, {survivor, duplicate}, removeDuplicate},
         StoreMergePlan{QUuid::createUuid(), {QUuid::createUuid(), duplicate}, removeDuplicate}});
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->headline, QStringLiteral("Merged 1 group of duplicate athletes."));
    ASSERT_EQ(summary->counts.size(), 1);
    EXPECT_EQ(summary->counts.first().count, 2);
    EXPECT_EQ(store.db().athletes.size(), 1);
    // The whole batch is one step under a name of its own, and a single undo brings the removed
    // athlete back.
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Merge Duplicate Athletes"));
    store.undo();
    EXPECT_EQ(store.db().athletes.size(), 2);
}

TEST_F(DatabaseStoreTest, ANumberJsonCannotHoldFailsTheSaveAndLeavesTheFileAlone)
{
    addAthlete(store, QStringLiteral("Ames"));
    const QString file = path(QStringLiteral("Club.rurozu"));
    // A good save first, so there is a file whose bytes the failing saves can be compared with.
    ASSERT_TRUE(store.save(file, false));
    const auto contents = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray saved = contents();
    ASSERT_FALSE(saved.isEmpty());

    // JSON has no way to write any of these three values, so encoding has to fail before the
    // existing file is replaced.
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        // Emptied in each round so that exactly one warning can be expected from the save below.
        presenter.warnings.clear();
        EXPECT_TRUE(store.mutate(QStringLiteral("Edit Result"), [&](TeamDatabase& db) {
            SwimResult result;
            result.time = bad;
            // Replaces the whole list, so each round has just one bad value. The edit itself is
            // accepted; only the save refuses it.
            db.results = {result};
        }));
        EXPECT_FALSE(store.save(file, false));
        EXPECT_TRUE(store.isDirty());
        ASSERT_EQ(presenter.warnings.size(), 1);
        EXPECT_EQ(presenter.warnings.first().title, QStringLiteral("Could not save"));
        // Compares the raw bytes, so even a rewrite with equal content but another layout would be
        // noticed. The listing after it includes hidden files, in case a temporary name starts
        // with a dot.
        EXPECT_EQ(contents(), saved);
        // No temporary file is left beside it either.
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Club.rurozu")});
    }
}

} // namespace
} // namespace database_store_test
} // namespace qvl
