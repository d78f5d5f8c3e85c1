// Saving under a new name, restoring backups, switching databases and the
// recent-databases list.

#include "store/store_files_support.h"
#include "store/document/recent_databases.h"
#include "store/document/document_reading.h"
#include "store/document/document_files.h"
#include "store/document/document_coding.h"

#include "common/test_support.h"
#include "platform/user_defaults.h"
#include "store/repairs/load_time_checks.h"
#include "store/backups/zip_writer.h"
#include "common/database_store_test_access.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace qvl::test {
namespace {

// Drives a DatabaseStore through Save As, restore, database switching and reopening at launch,
// using real files and user defaults. A test typically opens a database or edits the untitled one,
// queues the answers ScriptedPresenter will give, and then makes the call that asks for them. The
// outcome is read from three sides: the store's state, the bytes on disk, and the warnings,
// suggested names and start folders the presenter recorded. Answers must be queued before the
// call, because the store asks during it. Autosave tests also wait for the background write to end
// before they look at the recovery copy.
class StoreSwitchTest : public StoreFilesTest {
protected:
    // The base fixture is set up first, and the presenter is attached before a test body can make
    // the store ask anything.
    void SetUp() override
    {
        StoreFilesTest::SetUp();
        store.setPresenter(&presenter);
    }

    // Opens a database with the given content from a file of the test.
    QString openWith(const TeamDatabase& db, const QString& name)
    {
        const QString path = writeDatabase(db, name);
        store.files().openDatabase(path);
        return path;
    }

    // Declared before the store on purpose: members are destroyed in reverse order, so the
    // presenter the store was handed outlives it.
    ScriptedPresenter presenter;
    DatabaseStore store;
};

// ----- Save As ------------------------------------------------------------------------------

TEST_F(StoreSwitchTest, SaveAsGivesASeparateFileANewDatabaseID)
{
    // Two fixed IDs let the checks tell a kept ID, a freshly made one and one taken over from the
    // overwritten file apart.
    const QUuid firstID = QUuid::createUuid();
    const QUuid otherID = QUuid::createUuid();
    TeamDatabase withID = databaseWithContent();
    withID.databaseID = firstID;
    TeamDatabase other = databaseWithContent(QStringLiteral("Other"));
    other.databaseID = otherID;

    struct Case {
        // The target is a function, not a path, because two cases ask for store.currentPath(),
        // which is right only after the loop has opened Open.rurozu.
        const char* name;
        // Prepares the chosen file; returns its path.
        std::function<QString()> target;
        bool databaseHasID;
        bool expectNewID;
    };
    // The rule the table spells out: the ID is kept when the target is the open file, under any
    // spelling, or already holds this ID. It is replaced when the target is new, unreadable or
    // holds another ID. A database that has no ID is not given one by Save As.
    const std::vector<Case> cases = {
        {"a new file", [&] { return pathIn(QStringLiteral("New.rurozu")); }, true, true},
        {"the open file itself", [&] { return store.currentPath(); }, true, false},
        {"the open file spelled differently",
         [&] { return QFileInfo(store.currentPath()).absolutePath() + QStringLiteral("/./Open.rurozu"); }, true, false},
        {"another copy of this database", [&] { return writeDatabase(withID, QStringLiteral("Copy.rurozu")); }, true,
         false},
        {"a file of another database", [&] { return writeDatabase(other, QStringLiteral("Other.rurozu")); }, true,
         true},
        {"an unreadable file",
         [&] {
             // The file exists but no ID can be read from it, so it counts like a file of
             // something else and the saved database gets a new ID.
             writeFile(pathIn(QStringLiteral("Junk.rurozu")), "junk");
             return pathIn(QStringLiteral("Junk.rurozu"));
         },
         true, true},
        {"a database without an ID", [&] { return pathIn(QStringLiteral("NoID.rurozu")); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that removing the ID in the last one does not touch
        // withID. It also stays as it was opened, for the class-year key compared below.
        TeamDatabase db = withID;
        if (!c.databaseHasID)
            db.databaseID.reset();
        openWith(db, QStringLiteral("Open.rurozu"));
        // Two edits and one undo leave a step on both sides: the undo stack goes 1, 2, 1 and the
        // redo stack 0, 0, 1. The open name is then "Edited", with "Edited twice" waiting to be
        // redone.
        EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d.name = QStringLiteral("Edited"); }));
        EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d.name = QStringLiteral("Edited twice"); }));
        store.undo();
        settle();
        const QString target = c.target();
        presenter.saveAnswers = {target};

        ASSERT_TRUE(store.saveAs());

        EXPECT_EQ(store.currentPath(), target);
        EXPECT_FALSE(store.isDirty());
        EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Saved"));
        // A copy, so the later undo is compared with the ID as it stood right after the save.
        const std::optional<QUuid> id = store.db().databaseID;
        if (!c.databaseHasID) {
            EXPECT_FALSE(id);
        } else if (c.expectNewID) {
            ASSERT_TRUE(id);
            // The new ID must differ from both known ones: keeping firstID would give two separate
            // files one identity, and otherID belongs to the file that was just overwritten.
            EXPECT_NE(*id, firstID);
            EXPECT_NE(*id, otherID);
        } else {
            EXPECT_EQ(id, firstID);
        }
        // Read back from the disk, so memory and file must agree. For the database without an ID
        // both sides are empty.
        EXPECT_EQ(qvl::readDatabaseID(target), id);
        // The class-year check made when the file was opened goes with the
        // new ID: the copy's next open does not advance the classes again.
        EXPECT_EQ(UserDefaults::standard().value(lastClassAdvanceCheckKey(store.db())).toDateTime(),
                  UserDefaults::standard().value(lastClassAdvanceCheckKey(db)).toDateTime());
        // The history keeps its steps and takes the database's ID.
        ASSERT_EQ(store.undoStack().size(), 1);
        ASSERT_EQ(store.redoStack().size(), 1);
        // A history step holds a whole database, ID included. If a step kept the old ID, undoing
        // after the save would put the original's identity back into the copy.
        EXPECT_EQ(store.undoStack()[0].database.databaseID, id);
        EXPECT_EQ(store.redoStack()[0].database.databaseID, id);
        store.undo();
        EXPECT_EQ(store.db().databaseID, id);
        // value(0) gives an empty string for an empty list, so a missing entry fails the
        // comparison instead of reading out of bounds.
        EXPECT_EQ(qvl::RecentDatabases::existing().value(0), QFileInfo(target).absoluteFilePath());
    }
}

TEST_F(StoreSwitchTest, AFailedSaveAsChangesNothing)
{
    TeamDatabase db = databaseWithContent();
    const QUuid id = QUuid::createUuid();
    db.databaseID = id;
    const QString open = openWith(db, QStringLiteral("Open.rurozu"));
    // An edit that alters nothing still counts: mutate returns true and the store becomes dirty,
    // which the isDirty check after the failed save relies on.
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase&) {}));

    // The folder does not exist, so the write must fail. This is the one queued answer; the second
    // saveAs below finds none left and is treated as cancelled.
    presenter.saveAnswers = {pathIn(QStringLiteral("no such folder/New.rurozu"))};
    EXPECT_FALSE(store.saveAs());
    // A save to a new file would have brought a new ID, so this shows that a failed write does not
    // leave that ID behind in the open database.
    EXPECT_EQ(store.db().databaseID, id);
    EXPECT_EQ(store.currentPath(), open);
    EXPECT_TRUE(store.isDirty());
    ASSERT_FALSE(presenter.warnings.empty());
    EXPECT_EQ(presenter.warnings.back().title, QStringLiteral("Could not save"));

    // Cancelling the panel changes nothing either.
    EXPECT_FALSE(store.saveAs());
    EXPECT_EQ(store.currentPath(), open);
}

TEST_F(StoreSwitchTest, SaveAsSuggestsTheNameAndEndsTheRecoveryCopy)
{
    // No file has been opened, so this nameless database has no path and its autosave goes to a
    // recovery copy.
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) {
        d = databaseWithContent();
        d.name.clear();
    }));
    DatabaseStoreTestAccess::autosave(store);
    // The autosave is written in the background; the recovery path and file are looked at only
    // once that write has ended.
    ASSERT_TRUE(waitUntil([&] { return !DatabaseStoreTestAccess::isBackgroundWriteInFlight(store); }));
    const QString recovery = DatabaseStoreTestAccess::recoveryPath(store);
    ASSERT_TRUE(QFileInfo::exists(recovery));

    presenter.saveAnswers = {pathIn(QStringLiteral("Named.rurozu"))};
    ASSERT_TRUE(store.saveAs());
    // With the name cleared there is nothing to build a file name from, so a general one is
    // suggested.
    EXPECT_EQ(presenter.suggestedSaveNames, std::vector<QString>{QStringLiteral("Team Database.rurozu")});
    settle();
    // Once the work is in a named file the recovery copy has to go from the disk, from the store
    // and from the list of unsaved work; otherwise saved work would still be listed as unsaved.
    EXPECT_FALSE(QFileInfo::exists(recovery));
    EXPECT_TRUE(DatabaseStoreTestAccess::recoveryPath(store).isEmpty());
    EXPECT_TRUE(DatabaseStoreTestAccess::unsavedWorkFiles().isEmpty());

    EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d.name = QStringLiteral("Lions / Masters"); }));
    // An empty answer cancels the panel, yet the presenter has already recorded the suggested
    // name, which is what this part checks.
    presenter.saveAnswers = {std::nullopt};
    EXPECT_FALSE(store.saveAs());
    // A slash would separate folders in a path, so "Lions / Masters" is suggested as "Lions -
    // Masters".
    EXPECT_EQ(presenter.suggestedSaveNames.back(), QStringLiteral("Lions - Masters.rurozu"));
}

// ----- restoring -----------------------------------------------------------------------------

TEST_F(StoreSwitchTest, ABackupIsAValidZipWithTwoMembersAndRestoresEqual)
{
    const QString open = openWith(databaseWithContent(), QStringLiteral("Lions.rurozu"));
    // Taken before the backup, since backing up changes the open database: it gives it an ID and
    // notes the last backup.
    const TeamDatabase before = store.db();
    const std::optional<QString> backup = store.backUpNow();
    ASSERT_TRUE(backup);

    // A common zip tool accepts the archive.
    const int rc = std::system(
        (QStringLiteral("unzip -tqq '") + *backup + QStringLiteral("' > /dev/null 2>&1")).toLocal8Bit().constData());
    // unzip -t checks the stored data of the members and exits with 0 when all is well. The test
    // therefore needs that tool on the machine; without it the shell returns a nonzero code.
    EXPECT_EQ(rc, 0);
    const QByteArray archive = readFile(*backup);
    EXPECT_EQ(memberNames(archive), (QStringList{QStringLiteral("database.json"), QStringLiteral("README.txt")}));
    // The backup is named by the database ID, which the database was given
    // for it.
    ASSERT_TRUE(store.db().databaseID);
    TeamDatabase identified = before;
    identified.databaseID = store.db().databaseID;
    // Compared byte for byte with the state from before the backup plus the ID, so the archived
    // document carries the new ID but not the note that this backup was made.
    EXPECT_EQ(member(archive, QStringLiteral("database.json")), qvl::encodeDatabase(identified));

    // Removes the athletes so that the comparison after the restore can pass only if the content
    // really came from the archive.
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d.athletes.clear(); }));
    store.files().restoreBackup(*backup, false);
    TeamDatabase restored = store.db();
    TeamDatabase expected = identified;
    // The backup itself is the only thing the backup changed.
    expected.preferences.lastBackup = restored.preferences.lastBackup;
    EXPECT_EQ(qvl::encodeDatabase(restored), qvl::encodeDatabase(expected));
    EXPECT_EQ(store.currentPath(), open); // same database: its file stays the target
    // The restored content is in memory only, while the file still holds what was last saved, so
    // the store must ask for a save.
    EXPECT_TRUE(store.isDirty());
    // The history from before the restore is dropped, so undo cannot step back across it.
    EXPECT_TRUE(store.undoStack().isEmpty());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Restored"));
    EXPECT_EQ(store.lastMessage()->detail, QFileInfo(*backup).fileName() + QStringLiteral(" \u2014 save to keep it."));
}

TEST_F(StoreSwitchTest, RestoringABackupOfAnotherDatabaseLeavesTheOpenFileAlone)
{
    TeamDatabase mine = databaseWithContent(QStringLiteral("Mine"));
    mine.databaseID = QUuid::createUuid();
    TeamDatabase theirs = databaseWithContent(QStringLiteral("Theirs"));
    theirs.databaseID = QUuid::createUuid();

    openWith(theirs, QStringLiteral("Theirs.rurozu"));
    const std::optional<QString> backup = store.backUpNow();
    ASSERT_TRUE(backup);

    // The open file stays the save target exactly when the two optional IDs compare equal. Two
    // missing IDs are equal, so that case keeps the file, while an ID against a missing one does
    // not.
    struct Case {
        const char* name;
        std::optional<QUuid> openID;
        std::optional<QUuid> backupID;
        bool keepsFile;
    };
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const Case cases[] = {
        {"same ID", a, a, true},
        {"different IDs", a, b, false},
        {"open database without ID", std::nullopt, b, false},
        {"backup without ID", a, std::nullopt, false},
        {"neither has an ID", std::nullopt, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TeamDatabase backedUp = theirs;
        backedUp.databaseID = c.backupID;
        // Packed by hand, because backUpNow gives a database without an ID one, and so could not
        // produce the backups without an ID needed here.
        ZipWriter zip;
        zip.add(QStringLiteral("database.json"), qvl::encodeDatabase(backedUp));
        const QString path = pathIn(QStringLiteral("case.qvlbak"));
        writeFile(path, zip.archiveData());

        mine.databaseID = c.openID;
        const QString open = openWith(mine, QStringLiteral("Mine.rurozu"));
        // Read before the restore, as the reference for what the open file must still hold after
        // the autosave below.
        const QByteArray onDisk = readFile(open);
        store.files().restoreBackup(path, false);
        EXPECT_EQ(store.db().name, QStringLiteral("Theirs"));
        // Without a kept file the path is empty, so a later save has no target until the user
        // chooses one.
        EXPECT_EQ(store.currentPath(), c.keepsFile ? open : QString());
        if (!c.keepsFile) {
            // Saving now cannot put the other database into the open file.
            DatabaseStoreTestAccess::autosave(store);
            settle();
            EXPECT_EQ(readFile(open), onDisk);
        }
    }
}

TEST_F(StoreSwitchTest, RestoreFindsTheDocumentOrRefusesTheFile)
{
    const QString open = openWith(databaseWithContent(QStringLiteral("Open")), QStringLiteral("Open.rurozu"));
    const QByteArray document = qvl::encodeDatabase(databaseWithContent(QStringLiteral("Nested")));
    // Members are added in the order given. The nested case puts README.txt first, so a restore
    // that simply took the first member would fail.
    auto archiveOf = [](const std::vector<std::pair<QString, QByteArray>>& members) {
        ZipWriter zip;
        for (const auto& [name, data] : members)
            zip.add(name, data);
        return zip.archiveData();
    };

    struct Case {
        const char* name;
        QString file;
        // The literals contain no zero byte, at which the conversion to QByteArray would stop. In
        // the damaged case the bytes 3 and 4 complete the signature that begins a zip member; that
        // is why it is reported as damaged, while plain junk is no backup at all.
        QByteArray bytes;
        QString warning; // empty: restores
    };
    const Case cases[] = {
        {"document inside a folder of the archive", QStringLiteral("nested.qvlbak"),
         archiveOf({{QStringLiteral("README.txt"), "hello"}, {QStringLiteral("backup/database.json"), document}}), {}},
        {"only a README", QStringLiteral("readme.qvlbak"), archiveOf({{QStringLiteral("README.txt"), "hello"}}),
         QStringLiteral("Not a Quorvel backup")},
        {"not a zip archive", QStringLiteral("junk.qvlbak"), "junk junk junk", QStringLiteral("Not a Quorvel backup")},
        {"a document that is no database", QStringLiteral("bad.qvlbak"),
         archiveOf({{QStringLiteral("database.json"), "{\"x\": 1}"}}), QStringLiteral("Could not restore")},
        // A backup, but one whose members can no longer be read.
        {"a damaged backup", QStringLiteral("damaged.qvlbak"), "PK\x03\x04junk", QStringLiteral("The backup is damaged")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before the open as well as the restore, so the count of one below covers this
        // pass alone and would also show a warning from opening.
        presenter.warnings.clear();
        const QString path = pathIn(c.file);
        writeFile(path, c.bytes);
        // Opened again on each pass, because the first case replaces the open database with
        // "Nested" and the refusals are judged by "Open" still being there.
        store.files().openDatabase(open);
        store.files().restoreBackup(path, false);
        if (c.warning.isEmpty()) {
            EXPECT_TRUE(presenter.warnings.empty());
            EXPECT_EQ(store.db().name, QStringLiteral("Nested"));
        } else {
            // Stops here if there is no warning, as the next line indexes the list.
            ASSERT_EQ(presenter.warnings.size(), 1u);
            EXPECT_EQ(presenter.warnings[0].title, c.warning);
            if (c.warning == QLatin1String("Not a Quorvel backup")) {
                EXPECT_EQ(presenter.warnings[0].detail, QStringLiteral("The file doesn't contain database.json."));
            }
            // A refused file leaves the name, the path and the saved state of the open database
            // untouched.
            EXPECT_EQ(store.db().name, QStringLiteral("Open"));
            EXPECT_EQ(store.currentPath(), open);
            EXPECT_FALSE(store.isDirty());
        }
    }

    // A database document chosen in the restore panel is opened as itself.
    const QString plain = writeDatabase(databaseWithContent(QStringLiteral("Plain")), QStringLiteral("Plain.rurozu"));
    presenter.openAnswers = {plain};
    store.files().restoreFromBackup();
    EXPECT_EQ(presenter.openSuffixes.back(),
              (QStringList{QStringLiteral("qvlbak"), QStringLiteral("zip"), QStringLiteral("rurozu")}));
    // Unlike a restored backup, the chosen document becomes the save target and starts out saved.
    EXPECT_EQ(store.currentPath(), plain);
    EXPECT_FALSE(store.isDirty());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Opened Plain.rurozu"));
}

TEST_F(StoreSwitchTest, ARestoredBackupWithUnreadableRecordsIsReported)
{
    QByteArray document = readFixture(QStringLiteral("store/unreadable_athletes.rurozu"));
    ZipWriter zip;
    zip.add(QStringLiteral("database.json"), document);
    const QString path = pathIn(QStringLiteral("Club.qvlbak"));
    writeFile(path, zip.archiveData());

    store.files().restoreBackup(path, true);
    // The counts are kept by kind of record; the fixture has two athletes that cannot be read, and
    // the same 2 appears in the warning text.
    EXPECT_EQ(store.lastOpenDroppedItems(), (std::map<QString, qint64>{{QStringLiteral("athletes"), 2}}));
    ASSERT_EQ(presenter.warnings.size(), 1u);
    EXPECT_EQ(presenter.warnings[0].detail,
              QStringLiteral("2 athletes could not be read (possibly written by a newer version) and were left out; "
                             "everything else opened normally. Saving will remove them from this file."));
    // Nothing was open before the restore, and the backup's own path is not taken as the save
    // target.
    EXPECT_TRUE(store.currentPath().isEmpty());
}

// ----- switching -----------------------------------------------------------------------------

TEST_F(StoreSwitchTest, SwitchingAwayFromNeverSavedWorkFilesItsCopyAsAnUnsavedBackup)
{
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d = databaseWithContent(QStringLiteral("Draft: A/B")); }));
    DatabaseStoreTestAccess::autosave(store);
    ASSERT_TRUE(waitUntil([&] { return !DatabaseStoreTestAccess::isBackgroundWriteInFlight(store); }));
    const QString recovery = DatabaseStoreTestAccess::recoveryPath(store);
    ASSERT_TRUE(QFileInfo::exists(recovery));
    // A later edit not yet autosaved is brought into the copy first.
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d.athletes.append(Athlete{}); }));

    int switched = 0;
    // A connection to a lambda without a receiver object is direct, so the count is up to date as
    // soon as createNewDatabase returns.
    QObject::connect(&store, &DatabaseStore::databaseSwitched, [&] { ++switched; });
    presenter.answers = {1}; // Don't Save
    store.files().createNewDatabase();

    EXPECT_EQ(switched, 1);
    EXPECT_FALSE(QFileInfo::exists(recovery));
    EXPECT_TRUE(DatabaseStoreTestAccess::recoveryPath(store).isEmpty());
    EXPECT_FALSE(store.isDirty());
    EXPECT_EQ(store.db().codes.size(), 10);
    const QDir autoFolder(defaultBackupsFolder() + QStringLiteral("/Auto"));
    const QStringList filed = autoFolder.entryList(QDir::Files);
    ASSERT_EQ(filed.size(), 1);
    // Both the colon and the slash of "Draft: A/B" become hyphens, giving "Draft- A-B". The time
    // stamp comes from the clock, so only its shape of eight and six digits is matched.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Draft- A-B \\(unsaved [0-9]{8}-[0-9]{6}\\)\\.qvlbak$"))
                    .match(filed[0])
                    .hasMatch())
        << filed[0].toStdString();
    const QByteArray archive = readFile(autoFolder.filePath(filed[0]));
    EXPECT_EQ(memberNames(archive), (QStringList{QStringLiteral("database.json"), QStringLiteral("README.txt")}));
    // One athlete comes from databaseWithContent and one from the edit after the autosave. A count
    // of 1 would mean the copy was filed without being brought up to date.
    EXPECT_EQ(qvl::decodeDatabase(member(archive, QStringLiteral("database.json"))).athletes.size(), 2);
    // The note contains text that changes from run to run, so only its fixed beginning and end are
    // compared.
    EXPECT_TRUE(member(archive, QStringLiteral("README.txt"))
                    .startsWith("Quorvel: a database that was never saved to a file, kept "));
    EXPECT_TRUE(member(archive, QStringLiteral("README.txt")).endsWith(".\nRestore with File > Restore From Backup\u2026\n"));
}

TEST_F(StoreSwitchTest, WhenFilingFailsTheCopyStaysAndTheNextWorkGetsItsOwn)
{
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d = databaseWithContent(); }));
    DatabaseStoreTestAccess::autosave(store);
    ASSERT_TRUE(waitUntil([&] { return !DatabaseStoreTestAccess::isBackgroundWriteInFlight(store); }));
    // Kept in a local because the store forgets this path when it switches.
    const QString first = DatabaseStoreTestAccess::recoveryPath(store);
    // The backups folder cannot be made: a file is in its place.
    writeFile(defaultBackupsFolder(), "in the way");

    presenter.answers = {1};
    store.files().createNewDatabase();
    // The copy could not be filed, so this file is the one place the abandoned work still exists
    // and must not be deleted.
    EXPECT_TRUE(QFileInfo::exists(first));
    // The store lets go of the path all the same; if it held on to it, the next autosave would
    // overwrite the kept copy.
    EXPECT_TRUE(DatabaseStoreTestAccess::recoveryPath(store).isEmpty());

    EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) { d = databaseWithContent(QStringLiteral("Next")); }));
    DatabaseStoreTestAccess::autosave(store);
    ASSERT_TRUE(waitUntil([&] { return !DatabaseStoreTestAccess::isBackgroundWriteInFlight(store); }));
    EXPECT_NE(DatabaseStoreTestAccess::recoveryPath(store), first);
    EXPECT_EQ(DatabaseStoreTestAccess::unsavedWorkFiles().size(), 2);
    // The first copy still reads "Lions", the name databaseWithContent uses by default, so the
    // autosave of "Next" went to a file of its own.
    EXPECT_EQ(qvl::decodeDatabase(readFile(first)).name, QStringLiteral("Lions"));
}

// ----- recent databases ------------------------------------------------------------------------

// Which recent database reopens is the recent list's to say; the store
// reopens it only when nothing is open yet.
TEST_F(StoreSwitchTest, ReopeningAtLaunchOpensTheNewestDatabaseWhenNothingIsOpen)
{
    const QString wanted = writeDatabase(databaseWithContent(QStringLiteral("Wanted")), QStringLiteral("Wanted.rurozu"));
    // Recorded after the database, this is the more recent of the two, yet "Wanted" has to open: a
    // backup is not reopened at launch.
    const QString backup = pathIn(QStringLiteral("Wanted-20240101-101010.qvlbak"));
    writeFile(backup, "zip");
    for (const QString& path : {wanted, backup})
        RecentDatabases::record(path);

    // Not while unsaved work is open.
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [](TeamDatabase&) {}));
    store.files().reopenMostRecentDatabase();
    EXPECT_TRUE(store.currentPath().isEmpty());

    // A new store has no file and no edits but sees the same recent list, which is kept in the
    // user defaults and not in the store.
    DatabaseStore fresh;
    fresh.files().reopenMostRecentDatabase();
    EXPECT_EQ(fresh.currentPath(), wanted);
    EXPECT_EQ(fresh.db().name, QStringLiteral("Wanted"));
    // Not when a file is open already.
    RecentDatabases::record(writeDatabase(databaseWithContent(), QStringLiteral("Newest.rurozu")));
    // "Newest" now heads the list, so the path would change if the open file did not hold the
    // reopening back.
    fresh.files().reopenMostRecentDatabase();
    EXPECT_EQ(fresh.currentPath(), wanted);

    // Removing the stored list stands for a first launch: with nothing to reopen, the store stays
    // without a file.
    UserDefaults::standard().remove(QStringLiteral("qvl.recentDatabases"));
    DatabaseStore empty;
    empty.files().reopenMostRecentDatabase();
    EXPECT_TRUE(empty.currentPath().isEmpty());
}

// ----- the restore panel ------------------------------------------------------------------------

TEST_F(StoreSwitchTest, TheRestorePanelStartsInTheBackupsFolder)
{
    openWith(databaseWithContent(), QStringLiteral("Lions.rurozu"));
    // No answer is queued, so the panel is cancelled and nothing is restored; the presenter still
    // records the folder it was asked to start in.
    store.files().restoreFromBackup();
    ASSERT_EQ(presenter.openStartFolders.size(), 1u);
    EXPECT_EQ(presenter.openStartFolders[0], defaultBackupsFolder());

    // The folder set in Preferences, when it is used.
    const QString own = pathIn(QStringLiteral("my backups"));
    // The folder is really made, so the preference points to one that exists when the panel opens.
    ASSERT_TRUE(QDir().mkpath(own));
    TeamDatabase db = databaseWithContent();
    db.preferences.backupDirectory = own;
    openWith(db, QStringLiteral("Tigers.rurozu"));
    store.files().restoreFromBackup();
    ASSERT_EQ(presenter.openStartFolders.size(), 2u);
    EXPECT_EQ(presenter.openStartFolders[1], own);

    // Open… keeps the presenter's usual folder.
    store.files().openAnotherDatabase();
    ASSERT_EQ(presenter.openStartFolders.size(), 3u);
    // The open database still has its own backup folder set, so the empty start folder shows that
    // the setting affects the restore panel and not the ordinary open panel.
    EXPECT_EQ(presenter.openStartFolders[2], QString());
}

} // namespace
} // namespace qvl::test
