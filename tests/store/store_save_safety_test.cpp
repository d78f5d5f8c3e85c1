// The team file is never lost or silently rewritten: steady edits reach it
// within the longest wait, a newer version's file and a file another program
// holds are left whole, a file moved away is not made again, a save is done
// only when the disk has confirmed it, and a failure is told once and tried
// again.

#include "store/store_files_support.h"

#include "common/database_store_test_access.h"
#include "common/manual_scheduler.h"
#include "store/files/backup_file_io.h"
#include "store/database_store.h"
#include "store/writes/unsaved_work.h"
#include "store/document/document_reading.h"
#include "store/document/document_files.h"
#include "store/document/document_coding.h"
#include "bench/synthetic_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <unistd.h>

namespace qvl::test {
namespace store_save_safety_test {
namespace {

// The files of a folder other than the ones named, hidden ones included: a
// temporary copy left behind shows here.
QStringList strayFiles(const QString& folder, const QStringList& expected)
{
    QStringList stray;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        if (!expected.contains(name))
            stray << name;
    }
    return stray;
}

class StoreSaveSafetyTest : public StoreFilesTest {
protected:
    void SetUp() override
    {
        StoreFilesTest::SetUp();
        store.setScheduler(&clock);
        store.setPresenter(&presenter);
    }
    void TearDown() override
    {
        setFileSyncForTests(nullptr);
        StoreFilesTest::TearDown();
    }

    // Moves the store's clock and lets the writes it started finish.
    void advance(int ms)
    {
        clock.advance(ms);
        settle();
    }

    QString openNew(const QString& name = QStringLiteral("Lions.rurozu"))
    {
        const QString path = writeDatabase(databaseWithContent(), name);
        store.files().openDatabase(path);
        EXPECT_EQ(store.currentPath(), path);
        return path;
    }

    ManualScheduler clock;
    ScriptedPresenter presenter;
    DatabaseStore store;
};

// ----- the longest wait ---------------------------------------------------------------------------

// A coach keying results every 2 seconds never leaves the 3-second quiet
// wait: with the store's own timings every edit is still in the file at most
// the longest wait after it was made.
TEST_F(StoreSaveSafetyTest, SteadyEditsReachTheFileWithinTheLongestWait)
{
    const QString path = openNew();
    const StoreTimings timings;
    constexpr int every = 2000;
    QStringList made;
    QList<int> madeAt;
    for (int t = 0; t <= 60000; t += every) {
        const QString name = QStringLiteral("Swim %1").arg(t);
        ASSERT_TRUE(addAthlete(store, name));
        made << name;
        madeAt << t;
        advance(every);
        const int now = t + every;
        const QByteArray onDisk = readFile(path);
        for (qsizetype i = 0; i < made.size(); ++i) {
            if (madeAt[i] <= now - timings.autosaveLongestWaitMs)
                ASSERT_TRUE(hasAthlete(onDisk, made[i])) << made[i].toStdString() << " at " << now << " ms";
        }
    }
}

// A document of this version whose records hold only what it writes, nulls
// and empty values included, opens for writing.
TEST_F(StoreSaveSafetyTest, ADocumentOfThisVersionIsNotTakenForANewerOne)
{
    // An optional name only the second athlete holds, and one the first
    // holds as null.
    TeamDatabase db = databaseWithContent();
    Athlete born;
    born.firstName = QStringLiteral("Bea");
    born.lastName = QStringLiteral("Born");
    born.birthDate = QDateTime(QDate(2012, 3, 4), QTime(0, 0), Qt::UTC);
    db.athletes.append(born);
    QByteArray document = qvl::encodeDatabase(db);
    document.replace("\"firstName\":\"Ada\"", "\"firstName\":\"Ada\",\"team2ID\":null");
    const QString path = pathIn(QStringLiteral("Current.rurozu"));
    writeFile(path, document);
    store.files().openDatabase(path);
    ASSERT_EQ(store.currentPath(), path);
    EXPECT_FALSE(store.isReadOnly()) << DatabaseStoreTestAccess::readOnlyReason(store).toStdString();
    EXPECT_TRUE(presenter.questions.empty());
}

// One edit and a pause: written after the quiet wait, not before.
TEST_F(StoreSaveSafetyTest, ALoneEditIsWrittenAfterTheQuietWait)
{
    const QString path = openNew();
    const StoreTimings timings;
    ASSERT_TRUE(addAthlete(store, QStringLiteral("Alone")));
    advance(timings.autosaveMs - 1);
    EXPECT_FALSE(hasAthlete(readFile(path), QStringLiteral("Alone")));
    advance(1);
    EXPECT_TRUE(hasAthlete(readFile(path), QStringLiteral("Alone")));
    EXPECT_FALSE(store.isDirty());
}

// ----- what a save writes -------------------------------------------------------------------------

// A large database is written in the parts it was encoded in. Each save and
// autosave leaves exactly the document's bytes in the file, which opens as
// the database saved, and knows the file it wrote as its own: the save after
// it is not told that someone else changed it.
TEST_F(StoreSaveSafetyTest, ALargeDatabaseIsWrittenWholeAndKnownAsItsOwnAtEverySave)
{
    const QString path =
        writeDatabase(bench::syntheticDatabase(bench::sizesForMegabytes(2)), QStringLiteral("Large.rurozu"));
    store.files().openDatabase(path);
    ASSERT_EQ(store.currentPath(), path);
    const auto fileIsTheDatabase = [&](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_FALSE(store.isDirty());
        const QByteArray file = readFile(path);
        ASSERT_GT(file.size(), 1 << 20);
        EXPECT_TRUE(file == qvl::encodeDatabase(store.db()));
        EXPECT_TRUE(qvl::encodeDatabase(qvl::decodeDatabase(file)) == file);
        EXPECT_EQ(qvl::decodeDatabase(file).athletes.size(), store.db().athletes.size());
    };
    ASSERT_TRUE(addAthlete(store, QStringLiteral("Saved")));
    ASSERT_TRUE(store.save(path, true));
    fileIsTheDatabase("a save");
    ASSERT_TRUE(addAthlete(store, QStringLiteral("Autosaved")));
    advance(StoreTimings().autosaveMs);
    EXPECT_TRUE(hasAthlete(readFile(path), QStringLiteral("Autosaved")));
    fileIsTheDatabase("an autosave");
    ASSERT_TRUE(addAthlete(store, QStringLiteral("SavedAgain")));
    ASSERT_TRUE(store.save(path, true));
    fileIsTheDatabase("the save after it");
    EXPECT_TRUE(presenter.questions.empty());
    EXPECT_EQ(strayFiles(QFileInfo(path).absolutePath(),
                         {QStringLiteral("Large.rurozu"), QFileInfo(DocumentLock::lockFilePath(path)).fileName()}),
              QStringList());
}

// ----- a newer version's file ---------------------------------------------------------------------

struct NewerCase {
    const char* name;
    QByteArray (*make)(QByteArray document);
};

QByteArray withVersion5(QByteArray document)
{
    return document.replace("\"schemaVersion\":4", "\"schemaVersion\":5");
}

QByteArray withUnknownRootKey(QByteArray document)
{
    // Sorted keys: an unknown list between the known ones.
    return document.replace("\"teams\":", "\"swimmingClubs\":[{\"id\":\"x\"}],\"teams\":");
}

QByteArray withUnknownAthleteKey(QByteArray document)
{
    return document.replace("\"firstName\":\"Ada\"", "\"firstName\":\"Ada\",\"guardianPhone\":\"555-0100\"");
}

TEST_F(StoreSaveSafetyTest, ANewerVersionsFileIsNeverWrittenOver)
{
    const NewerCase cases[] = {
        {"schemaVersion 5", withVersion5},
        {"an unknown top-level key", withUnknownRootKey},
        {"an unknown athlete key", withUnknownAthleteKey},
    };
    for (const NewerCase& item : cases) {
        SCOPED_TRACE(item.name);
        const QByteArray document = item.make(qvl::encodeDatabase(databaseWithContent()));
        ASSERT_NE(document, qvl::encodeDatabase(databaseWithContent()));
        const QString path = pathIn(QStringLiteral("Newer.rurozu"));
        writeFile(path, document);
        presenter.questions.clear();
        presenter.answers = {0}; // OK
        store.files().openDatabase(path);
        ASSERT_EQ(store.currentPath(), path);
        EXPECT_TRUE(store.isReadOnly());
        ASSERT_EQ(presenter.questions.size(), 1u);
        EXPECT_TRUE(presenter.questions[0].detail.contains(QStringLiteral("newer version")));
        EXPECT_FALSE(store.isDirty());
        EXPECT_TRUE(presenter.questions[0].buttons.contains(QStringLiteral("Save As\u2026")));

        // Edits, an hour of the clock, an explicit save: the bytes stay.
        ASSERT_TRUE(addAthlete(store, QStringLiteral("Kept")));
        advance(3600 * 1000);
        presenter.answers = {1}; // Cancel the offered Save As
        EXPECT_FALSE(store.save(path, false));
        settle();
        EXPECT_EQ(readFile(path), document);

        // Save As writes a new file, which is this store's to write.
        const QString copy = pathIn(QStringLiteral("Copy.rurozu"));
        QFile::remove(copy);
        presenter.saveAnswers = {copy};
        ASSERT_TRUE(store.saveAs());
        EXPECT_TRUE(hasAthlete(readFile(copy), QStringLiteral("Kept")));
        EXPECT_EQ(readFile(path), document);
        EXPECT_FALSE(store.isReadOnly());
        ASSERT_TRUE(addAthlete(store, QStringLiteral("Later")));
        advance(StoreTimings().autosaveMs);
        EXPECT_TRUE(hasAthlete(readFile(copy), QStringLiteral("Later")));
    }
}

// ----- one file, one writer -------------------------------------------------------------------------

TEST_F(StoreSaveSafetyTest, TheSecondProgramOnAFileIsToldWhoHasItAndNeverWrites)
{
    const QString path = openNew(QStringLiteral("Shared.rurozu"));
    ASSERT_NE(DatabaseStoreTestAccess::documentLock(store), nullptr);

    ScriptedPresenter otherPresenter;
    DatabaseStore other;
    other.setScheduler(&clock);
    other.setPresenter(&otherPresenter);
    otherPresenter.answers = {0}; // Open Read-Only
    other.files().openDatabase(path);
    ASSERT_EQ(otherPresenter.questions.size(), 1u);
    EXPECT_TRUE(otherPresenter.questions[0].detail.contains(QSysInfo::machineHostName()));
    ASSERT_EQ(other.currentPath(), path);
    EXPECT_TRUE(other.isReadOnly());

    // Both edit and both autosave together: exactly one writes.
    ASSERT_TRUE(addAthlete(store, QStringLiteral("Ours")));
    ASSERT_TRUE(addAthlete(other, QStringLiteral("Theirs")));
    advance(StoreTimings().autosaveMs);
    const QByteArray onDisk = readFile(path);
    EXPECT_TRUE(hasAthlete(onDisk, QStringLiteral("Ours")));
    EXPECT_FALSE(hasAthlete(onDisk, QStringLiteral("Theirs")));
    EXPECT_FALSE(store.isDirty());
    EXPECT_TRUE(other.isDirty());
    EXPECT_FALSE(other.save(path, true));
    EXPECT_TRUE(other.lastMessage() && other.lastMessage()->title.contains(QStringLiteral("read-only")));

    // Cancelled, the second program opens nothing.
    ScriptedPresenter thirdPresenter;
    DatabaseStore third;
    third.setPresenter(&thirdPresenter);
    third.files().openDatabase(path);
    EXPECT_TRUE(third.currentPath().isEmpty());

    // The lock goes with the file: once the first program has moved on, the
    // file opens for writing.
    store.files().createNewDatabase();
    EXPECT_FALSE(QFileInfo::exists(DocumentLock::lockFilePath(path)));
    DatabaseStore fourth;
    fourth.files().openDatabase(path);
    EXPECT_FALSE(fourth.isReadOnly());
    EXPECT_NE(DatabaseStoreTestAccess::documentLock(fourth), nullptr);
}

// A share whose server passes no lock on still shows the lock file of a
// program on another computer; one that ended without removing it can be
// taken over when the user says so.
TEST_F(StoreSaveSafetyTest, ALockFileOfAnotherComputerIsHonouredUntilTheUserTakesItOver)
{
    const QString path = writeDatabase(databaseWithContent(), QStringLiteral("Shared.rurozu"));
    writeFile(DocumentLock::lockFilePath(path), QByteArray("coach\nother-laptop\n4242\n2026-01-05T09:00:00Z\n"));
    const QByteArray before = readFile(path);

    presenter.answers = {0}; // Open Read-Only
    store.files().openDatabase(path);
    ASSERT_EQ(presenter.questions.size(), 1u);
    EXPECT_TRUE(presenter.questions[0].detail.contains(QStringLiteral("coach on other-laptop")));
    EXPECT_EQ(presenter.questions[0].buttons,
              (QStringList{QStringLiteral("Open Read-Only"), QStringLiteral("Open Anyway"), QStringLiteral("Cancel")}));
    EXPECT_TRUE(store.isReadOnly());
    ASSERT_TRUE(addAthlete(store, QStringLiteral("Here")));
    advance(StoreTimings().autosaveMs);
    EXPECT_EQ(readFile(path), before);

    store.files().createNewDatabase();
    presenter.answers = {1, 1}; // Don't Save, then Open Anyway
    store.files().openDatabase(path);
    EXPECT_FALSE(store.isReadOnly());
    ASSERT_NE(DatabaseStoreTestAccess::documentLock(store), nullptr);
    EXPECT_TRUE(readFile(DocumentLock::lockFilePath(path)).contains(QSysInfo::machineHostName().toUtf8()));
}

namespace {
std::atomic<bool> writeElsewhereOnce{false};
QString elsewherePath;

// The other program's save lands while this one's copy is being written.
int syncAfterAnotherWrite(int descriptor)
{
    if (writeElsewhereOnce.exchange(false)) {
        QFile file(elsewherePath);
        if (file.open(QIODevice::WriteOnly)) {
            TeamDatabase theirs = databaseWithContent();
            Athlete a;
            a.lastName = QStringLiteral("Theirs");
            theirs.athletes.append(a);
            file.write(qvl::encodeDatabase(theirs));
        }
    }
    return ::fsync(descriptor);
}
} // namespace

// Two programs on a share that passes no lock on: the stamp is checked again
// just before the rename, and a save found there is a conflict, never
// "saved".
TEST_F(StoreSaveSafetyTest, AWriteFoundJustBeforeTheRenameIsAConflict)
{
    DocumentLock::setLockingForTests(false);
    const QString path = openNew(QStringLiteral("Shared.rurozu"));
    ASSERT_TRUE(addAthlete(store, QStringLiteral("Ours")));
    elsewherePath = path;
    writeElsewhereOnce = true;
    setFileSyncForTests(syncAfterAnotherWrite);
    presenter.answers = {3}; // Cancel
    advance(StoreTimings().autosaveMs);
    DocumentLock::setLockingForTests(true);
    EXPECT_FALSE(writeElsewhereOnce);
    EXPECT_TRUE(hasAthlete(readFile(path), QStringLiteral("Theirs")));
    EXPECT_FALSE(hasAthlete(readFile(path), QStringLiteral("Ours")));
    EXPECT_TRUE(store.isDirty());
    EXPECT_TRUE(store.hasDiskConflict());
    ASSERT_EQ(presenter.questions.size(), 1u);
    EXPECT_TRUE(presenter.questions[0].title.contains(QStringLiteral("changed elsewhere")));
    EXPECT_EQ(strayFiles(QFileInfo(path).absolutePath(), {QStringLiteral("Shared.rurozu")}), QStringList());
}

// ----- a file gone from its path ----------------------------------------------------------------------

TEST_F(StoreSaveSafetyTest, AFileGoneBetweenAutosavesIsToldAndNotMadeAgain)
{
    struct Case {
        const char* name;
        void (*remove)(const QString& path, const QString& elsewhere);
    };
    const Case cases[] = {
        {"moved", [](const QString& path, const QString& elsewhere) { ASSERT_TRUE(QFile::rename(path, elsewhere)); }},
        {"deleted", [](const QString& path, const QString&) { ASSERT_TRUE(QFile::remove(path)); }},
        {"its folder removed",
         [](const QString& path, const QString&) { ASSERT_TRUE(QDir(QFileInfo(path).absolutePath()).removeRecursively()); }},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const QString path = writeDatabase(databaseWithContent(), QStringLiteral("%1/Lions.rurozu").arg(item.name));
        store.files().openDatabase(path);
        ASSERT_TRUE(addAthlete(store, QStringLiteral("First")));
        advance(StoreTimings().autosaveMs);
        ASSERT_TRUE(hasAthlete(readFile(path), QStringLiteral("First")));

        const QString elsewhere = pathIn(QStringLiteral("Stick %1.rurozu").arg(item.name));
        item.remove(path, elsewhere);
        const QByteArray moved = readFile(elsewhere);
        presenter.questions.clear();
        presenter.answers = {1}; // Not Now
        ASSERT_TRUE(addAthlete(store, QStringLiteral("Second")));
        advance(StoreTimings().autosaveMs);
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_EQ(readFile(elsewhere), moved);
        ASSERT_EQ(presenter.questions.size(), 1u);
        EXPECT_TRUE(presenter.questions[0].title.contains(QStringLiteral("no longer where it was")));
        EXPECT_TRUE(presenter.questions[0].buttons.contains(QStringLiteral("Save As\u2026")));
        EXPECT_TRUE(store.isDirty());

        // Told once; the next edits wait for Save As, which keeps them all.
        ASSERT_TRUE(addAthlete(store, QStringLiteral("Third")));
        advance(StoreTimings().autosaveMs);
        EXPECT_EQ(presenter.questions.size(), 1u);
        EXPECT_FALSE(QFileInfo::exists(path));
        const QString copy = pathIn(QStringLiteral("Saved %1.rurozu").arg(item.name));
        presenter.saveAnswers = {copy};
        ASSERT_TRUE(store.saveAs());
        EXPECT_TRUE(hasAthlete(readFile(copy), QStringLiteral("Third")));
        EXPECT_FALSE(store.isDirty());
    }
}

// ----- a save done only when it is on the disk ------------------------------------------------------------

namespace {
std::atomic<int> syncCalls{0};
std::atomic<int> failingCall{0};

// The n-th sync (1: the new copy's data, 2: the folder) fails as a disk with
// an I/O error would.
int syncFailingAt(int descriptor)
{
    if (++syncCalls == failingCall) {
        errno = EIO;
        return -1;
    }
    return ::fsync(descriptor);
}
} // namespace

TEST_F(StoreSaveSafetyTest, AFailedSyncIsAFailedSave)
{
    struct Case {
        const char* name;
        int failingCall;
        bool oldFileKept;
    };
    const Case cases[] = {
        {"the new copy's data", 1, true},
        {"the folder after the rename", 2, false},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const QString path = writeDatabase(databaseWithContent(), QStringLiteral("%1/Lions.rurozu").arg(item.failingCall));
        store.files().openDatabase(path);
        const QByteArray before = readFile(path);
        ASSERT_TRUE(addAthlete(store, QStringLiteral("Unconfirmed")));
        presenter.warnings.clear();
        syncCalls = 0;
        failingCall = item.failingCall;
        setFileSyncForTests(syncFailingAt);
        EXPECT_FALSE(store.save(path, false));
        setFileSyncForTests(nullptr);
        EXPECT_TRUE(store.isDirty());
        EXPECT_TRUE(store.isNotSaved());
        ASSERT_EQ(presenter.warnings.size(), 1u);
        EXPECT_TRUE(presenter.warnings[0].detail.contains(QStringLiteral("did not confirm")));
        if (item.oldFileKept)
            EXPECT_EQ(readFile(path), before);
        EXPECT_EQ(strayFiles(QFileInfo(path).absolutePath(),
                             {QStringLiteral("Lions.rurozu"), QFileInfo(DocumentLock::lockFilePath(path)).fileName()}),
                  QStringList());
    }
}

// ----- failures told once and tried again -------------------------------------------------------------------

int syncAlwaysFailing(int)
{
    errno = EIO;
    return -1;
}

TEST_F(StoreSaveSafetyTest, AFailingAutosaveIsToldOnceAndTriedAgainByItself)
{
    const QString path = openNew();
    setFileSyncForTests(syncAlwaysFailing);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(addAthlete(store, QStringLiteral("Edit %1").arg(i)));
        advance(StoreTimings().autosaveMs);
    }
    EXPECT_EQ(presenter.warnings.size(), 1u);
    EXPECT_TRUE(store.isNotSaved());
    EXPECT_TRUE(store.isDirty());

    // The disk recovers: the store writes without another edit, and says so.
    setFileSyncForTests(nullptr);
    advance(StoreTimings().saveRetryMs);
    EXPECT_FALSE(store.isNotSaved());
    EXPECT_FALSE(store.isDirty());
    EXPECT_TRUE(hasAthlete(readFile(path), QStringLiteral("Edit 3")));
    ASSERT_TRUE(store.lastMessage());
    EXPECT_TRUE(store.lastMessage()->detail.contains(QStringLiteral("saved again")));
}

TEST_F(StoreSaveSafetyTest, WorkOfAFileThatCannotBeSavedIsKeptForTheNextStart)
{
    openNew();
    ASSERT_TRUE(addAthlete(store, QStringLiteral("Unsaved")));
    setFileSyncForTests(syncAlwaysFailing);
    EXPECT_FALSE(store.save(store.currentPath(), true));
    setFileSyncForTests(nullptr);
    ASSERT_TRUE(store.unsavedWork().keepUnsavedCopyOfUnsavableFile());
    const QStringList kept = DatabaseStoreTestAccess::unsavedWorkFiles();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(hasAthlete(readFile(kept[0]), QStringLiteral("Unsaved")));

    // Saved elsewhere instead, the work is saved: no "Not Saved" any more.
    EXPECT_TRUE(store.isNotSaved());
    presenter.saveAnswers = {pathIn(QStringLiteral("Elsewhere.rurozu"))};
    ASSERT_TRUE(store.saveAs());
    EXPECT_FALSE(store.isNotSaved());
}

// ----- a damaged file leads to its backup ----------------------------------------------------------------------

TEST_F(StoreSaveSafetyTest, ADamagedFileNamesItsNewestReadableBackupAndRestoringKeepsItsID)
{
    const QString path = openNew();
    const QUuid id = store.ensureDatabaseID();
    ASSERT_TRUE(store.save(path, true));
    const std::optional<QString> older = store.backUpNow();
    ASSERT_TRUE(older);
    ASSERT_TRUE(addAthlete(store, QStringLiteral("In the newer backup")));
    const std::optional<QString> newer = store.backUpNow();
    ASSERT_TRUE(newer);
    ASSERT_NE(*older, *newer);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    setModified(*older, now.addSecs(-7200));
    setModified(*newer, now.addSecs(-3600));
    // The newer backup cut short, the file cut in half.
    const QByteArray newerBytes = readFile(*newer);
    writeFile(*newer, newerBytes.left(newerBytes.size() / 2));
    setModified(*newer, now.addSecs(-3600));
    const QByteArray document = readFile(path);
    writeFile(path, document.left(document.size() / 2));
    store.files().createNewDatabase();

    presenter.questions.clear();
    presenter.answers = {0}; // Restore Backup
    store.files().openDatabase(path);
    ASSERT_EQ(presenter.questions.size(), 1u);
    const QString detail = presenter.questions[0].detail;
    EXPECT_TRUE(detail.contains(QFileInfo(*older).fileName()));
    EXPECT_TRUE(detail.contains(QStringLiteral("damaged")));
    EXPECT_TRUE(detail.contains(QFileInfo(*newer).fileName()));

    // Restored over the damaged file, and saved, under the backup's ID.
    EXPECT_EQ(store.currentPath(), path);
    EXPECT_EQ(store.db().databaseID, id);
    ASSERT_TRUE(store.save(path, true));
    EXPECT_EQ(qvl::readDatabaseID(path), id);

    // The damaged backup restored by hand is called damaged.
    presenter.warnings.clear();
    store.files().restoreBackup(*newer, true);
    ASSERT_EQ(presenter.warnings.size(), 1u);
    EXPECT_TRUE(presenter.warnings[0].title.contains(QStringLiteral("damaged")));
}

} // namespace
} // namespace store_save_safety_test
} // namespace qvl::test
