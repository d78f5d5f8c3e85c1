// One file, one writer, whatever the folder: a folder whose lock call fails
// (but for "held") keeps the file the coach's, guarded by the lock file's
// note; two writers that reach the replace at the same moment are never both
// told "saved", whether or not the file system can exchange two files; a
// save cut short between its steps is put right at the next open; every
// path to one file finds it held; Save As onto a file another program holds
// asks first.

#include "store/store_files_support.h"
#include "store/document/document_files.h"
#include "store/document/document_coding.h"

#include "common/database_store_test_access.h"

#include "store/files/backup_file_io.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSysInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace qvl::test {
namespace store_lock_and_race_test {
namespace {

std::atomic<int> lockError{0};

int failingLock(int, int)
{
    errno = lockError.load();
    return -1;
}

// The ID of a process that has ended (and been reaped).
qint64 endedProcessID()
{
    QProcess child;
    child.start(QStringLiteral("/bin/true"), {});
    EXPECT_TRUE(child.waitForStarted());
    const qint64 pid = child.processId();
    EXPECT_TRUE(child.waitForFinished());
    return pid;
}

class StoreLockTest : public StoreFilesTest {
protected:
    void SetUp() override
    {
        StoreFilesTest::SetUp();
        store.setPresenter(&presenter);
    }
    void TearDown() override
    {
        DocumentLock::setLockCallForTests(nullptr);
        StoreFilesTest::TearDown();
    }

    ScriptedPresenter presenter;
    DatabaseStore store;
};

// A network folder whose lock service is not running, a file system without
// locks: the file opens for writing, the note says what is not seen, and the
// lock file keeps a second program of this computer off it. A note that a
// program of this computer left when it ended is taken over without a word.
TEST_F(StoreLockTest, AFolderWhoseLockCallFailsKeepsTheFileWritableGuardedByTheNote)
{
    struct Case {
        const char* name;
        int error;
        bool oldNote;
    };
    const Case cases[] = {
        {"ENOLCK", ENOLCK, false},       {"EOPNOTSUPP", EOPNOTSUPP, false}, {"EINVAL", EINVAL, false},
        {"ENOLCK, an old note", ENOLCK, true}, {"EOPNOTSUPP, an old note", EOPNOTSUPP, true},
        {"EINVAL, an old note", EINVAL, true},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const QString path = writeDatabase(databaseWithContent(), QStringLiteral("%1/Lions.rurozu").arg(item.name));
        if (item.oldNote)
            writeFile(DocumentLock::lockFilePath(path),
                      QStringLiteral("coach\n%1\n%2\n2026-01-05T09:00:00Z\n")
                          .arg(QSysInfo::machineHostName())
                          .arg(endedProcessID())
                          .toUtf8());
        lockError = item.error;
        DocumentLock::setLockCallForTests(failingLock);
        presenter.questions.clear();
        store.files().openDatabase(path);
        ASSERT_EQ(store.currentPath(), path);
        EXPECT_TRUE(presenter.questions.empty());
        EXPECT_FALSE(store.isReadOnly()) << DatabaseStoreTestAccess::readOnlyReason(store).toStdString();
        ASSERT_NE(DatabaseStoreTestAccess::documentLock(store), nullptr);
        EXPECT_TRUE(DatabaseStoreTestAccess::documentLock(store)->isNoteOnly());
        ASSERT_TRUE(store.lastMessage());
        EXPECT_TRUE(store.lastMessage()->detail.contains(QStringLiteral("takes no file locks")));
        EXPECT_TRUE(readFile(DocumentLock::lockFilePath(path)).contains(QByteArray::number(::getpid())));
        ASSERT_TRUE(addAthlete(store, QStringLiteral("Saved")));
        ASSERT_TRUE(store.save(path, true));
        EXPECT_TRUE(hasAthlete(readFile(path), QStringLiteral("Saved")));

        // A second program here finds the note of one that runs.
        ScriptedPresenter otherPresenter;
        otherPresenter.answers = {0}; // Open Read-Only
        DatabaseStore other;
        other.setPresenter(&otherPresenter);
        other.files().openDatabase(path);
        ASSERT_EQ(otherPresenter.questions.size(), 1u);
        EXPECT_TRUE(other.isReadOnly());

        store.files().createNewDatabase();
        EXPECT_FALSE(QFileInfo::exists(DocumentLock::lockFilePath(path)));
        DocumentLock::setLockCallForTests(nullptr);
    }
}

// Only "held" means held, with or without a note.
TEST_F(StoreLockTest, AHeldLockIsStillAnotherProgramsFile)
{
    const QString path = writeDatabase(databaseWithContent(), QStringLiteral("Held.rurozu"));
    lockError = EWOULDBLOCK;
    DocumentLock::setLockCallForTests(failingLock);
    presenter.answers = {0}; // Open Read-Only
    store.files().openDatabase(path);
    ASSERT_EQ(presenter.questions.size(), 1u);
    EXPECT_TRUE(store.isReadOnly());
    EXPECT_EQ(DatabaseStoreTestAccess::documentLock(store), nullptr);
}

// Save As onto a file that another program has open asks before writing
// over it.
TEST_F(StoreLockTest, SaveAsOntoAFileAnotherProgramHoldsAsksFirst)
{
    const QString theirs = writeDatabase(databaseWithContent(QStringLiteral("Theirs")), QStringLiteral("Theirs.rurozu"));
    DatabaseStore holder;
    holder.files().openDatabase(theirs);
    ASSERT_NE(DatabaseStoreTestAccess::documentLock(holder), nullptr);
    const QByteArray before = readFile(theirs);

    const QString ours = writeDatabase(databaseWithContent(), QStringLiteral("Ours.rurozu"));
    store.files().openDatabase(ours);
    ASSERT_TRUE(addAthlete(store, QStringLiteral("Ours")));
    presenter.saveAnswers = {theirs};
    presenter.answers = {1}; // Cancel
    EXPECT_FALSE(store.saveAs());
    ASSERT_EQ(presenter.questions.size(), 1u);
    EXPECT_TRUE(presenter.questions[0].title.contains(QStringLiteral("open somewhere else")));
    EXPECT_EQ(readFile(theirs), before);
    EXPECT_EQ(store.currentPath(), ours);

    presenter.saveAnswers = {theirs};
    presenter.answers = {0}; // Replace
    EXPECT_TRUE(store.saveAs());
    EXPECT_TRUE(hasAthlete(readFile(theirs), QStringLiteral("Ours")));
    EXPECT_EQ(store.currentPath(), theirs);
}

// ----- two writers at the same moment ----------------------------------------------------------

// Both writers' copies are on the disk before either replaces the file:
// each waits at the data sync until the other has got there too, so that
// both reach the check and the replace together, as two large saves whose
// disk syncs end at once do.
std::atomic<int> arrived{0};
std::atomic<int> expected{0};

int syncThenWaitForTheOther(int descriptor)
{
    struct stat st {};
    const int result = ::fdatasync(descriptor);
    if (::fstat(descriptor, &st) == 0 && S_ISREG(st.st_mode)) {
        const int target = expected.load();
        arrived.fetch_add(1);
        QElapsedTimer waited;
        waited.start();
        while (arrived.load() < target && waited.elapsed() < 60000)
            std::this_thread::yield();
    }
    return result;
}

// What a folder holds besides the named files, hidden ones included.
QStringList strayFiles(const QString& folder, const QStringList& expectedNames)
{
    QStringList stray;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        if (!expectedNames.contains(name))
            stray << name;
    }
    return stray;
}

// On file systems with the exchange and on those whose exchange answers
// EINVAL (a user-space view of the folder, a network share): exactly one of
// two writers is told "saved", and its copy is the file.
TEST(StoreSaveRace, TwoWritersAtOnceAreNeverBothSaved)
{
    struct Case {
        const char* name;
        bool exchange;
        bool unnamedTemporaries;
        qsizetype size;
        int rounds;
    };
    const Case cases[] = {
        {"exchange, 20 MB", true, true, qsizetype(20) << 20, 10},
        {"no exchange, 20 MB", false, true, qsizetype(20) << 20, 10},
        {"no exchange, named temporaries, 1 MB", false, false, qsizetype(1) << 20, 40},
    };
    setFileSyncForTests(syncThenWaitForTheOther);
    const auto restore = qScopeGuard([] {
        setFileSyncForTests(nullptr);
        setFileExchangeForTests(true);
        setUnnamedTemporariesForTests(true);
    });
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        setFileExchangeForTests(item.exchange);
        setUnnamedTemporariesForTests(item.unnamedTemporaries);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("Shared.rurozu"));
        const QByteArray base(item.size, 'b');
        QByteArray first(item.size, 'x');
        QByteArray second(item.size, 'y');

        for (int round = 0; round < item.rounds; ++round) {
            SCOPED_TRACE(round);
            // Each round starts from a file both writers know.
            {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                ASSERT_EQ(file.write(base), base.size());
            }
            const FileStamp known = stampOfFile(path, readFile(path));
            first[0] = char('0' + round % 10);
            second[0] = char('0' + round % 10);
            arrived = 0;
            expected = 2;

            FileState outcomes[2] = {FileState::gone, FileState::gone};
            std::string errors[2];
            const auto write = [&](int which, const QByteArray* bytes) {
                try {
                    outcomes[which] = replaceFileIfAsKnown(path, *bytes, FileAccess::keepExisting, known);
                } catch (const Error& e) {
                    errors[which] = e.what();
                }
            };
            std::thread a(write, 0, &first);
            std::thread b(write, 1, &second);
            a.join();
            b.join();
            ASSERT_EQ(errors[0], std::string());
            ASSERT_EQ(errors[1], std::string());

            const int saved = int(outcomes[0] == FileState::asKnown) + int(outcomes[1] == FileState::asKnown);
            ASSERT_EQ(saved, 1) << "both told saved, or neither";
            // The other is told of a change, not of a file gone.
            EXPECT_NE(outcomes[0], FileState::gone);
            EXPECT_NE(outcomes[1], FileState::gone);
            const QByteArray onDisk = readFile(path);
            EXPECT_EQ(onDisk == first, outcomes[0] == FileState::asKnown);
            EXPECT_EQ(onDisk == second, outcomes[1] == FileState::asKnown);
            EXPECT_EQ(strayFiles(folder.path(), {QStringLiteral("Shared.rurozu")}), QStringList());
        }
    }
}

// ----- a save cut short between its steps -------------------------------------------------------

// The name a save without the exchange gives the file while it has it out
// of its place, as a program with that process ID on this computer makes it.
QString takenOutName(const QString& fileName, qint64 pid)
{
    const QString host = QString::fromLatin1(
        QCryptographicHash::hash(QSysInfo::machineHostName().toUtf8(), QCryptographicHash::Md5).toHex().left(8));
    return QStringLiteral(".%1.qvlout-%2-%3-Ab12Cd").arg(fileName, host).arg(pid);
}

// A program killed with the file out of its place: the next open puts it
// back (its place empty) or lets the copy put in stand (its place taken),
// and nothing is left beside the file.
TEST_F(StoreLockTest, ASaveCutShortWithTheFileTakenOutIsPutRightAtTheNextOpen)
{
    struct Case {
        const char* name;
        bool copyPutIn;
    };
    const Case cases[] = {{"killed before the copy was put in", false}, {"killed after the copy was put in", true}};
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("Lions.rurozu"));
        writeFile(path, qvl::encodeDatabase(databaseWithContent()));
        const QString out = folder.filePath(takenOutName(QStringLiteral("Lions.rurozu"), endedProcessID()));
        ASSERT_TRUE(QFile::rename(path, out));
        if (item.copyPutIn) {
            TeamDatabase newer = databaseWithContent();
            newer.name = QStringLiteral("Put in");
            writeFile(path, qvl::encodeDatabase(newer));
        }

        DatabaseStore opened;
        opened.files().openDatabase(path);
        ASSERT_EQ(opened.currentPath(), path);
        EXPECT_EQ(opened.db().name, item.copyPutIn ? QStringLiteral("Put in") : QStringLiteral("Lions"));
        EXPECT_FALSE(opened.isReadOnly());
        EXPECT_EQ(strayFiles(folder.path(), {QStringLiteral("Lions.rurozu"),
                                             QFileInfo(DocumentLock::lockFilePath(path)).fileName()}),
                  QStringList());
    }
}

// ----- every path to one file ------------------------------------------------------------------

// As a user-space view of a folder grants every lock asked of it: the locks
// taken through it are its own, unseen by programs reaching the folder by
// another path.
int lockOfItsOwn(int, int)
{
    return 0;
}

// A second path to the file (a link to its folder, a link to the file, a
// view whose locks are its own): the second program is told that the file
// is open, and opens it read-only.
TEST_F(StoreLockTest, EveryPathToOneFileFindsItHeld)
{
    struct Case {
        const char* name;
        bool linkToFolder;
        bool ownLocks;
    };
    const Case cases[] = {
        {"a link to the folder", true, false},
        {"a link to the file", false, false},
        {"a link to the folder, locks of its own", true, true},
        {"a link to the file, locks of its own", false, true},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("real/Lions.rurozu"));
        writeFile(path, qvl::encodeDatabase(databaseWithContent()));
        const QString second = item.linkToFolder ? folder.filePath(QStringLiteral("view/Lions.rurozu"))
                                                 : folder.filePath(QStringLiteral("other/Link.rurozu"));
        if (item.linkToFolder) {
            ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("real")), folder.filePath(QStringLiteral("view"))));
        } else {
            ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("other"))));
            ASSERT_TRUE(QFile::link(path, second));
        }
        DocumentLock::setLockCallForTests(item.ownLocks ? lockOfItsOwn : nullptr);

        DatabaseStore first;
        first.files().openDatabase(path);
        ASSERT_EQ(first.currentPath(), path);
        ASSERT_FALSE(first.isReadOnly());

        ScriptedPresenter otherPresenter;
        otherPresenter.answers = {0}; // Open Read-Only
        DatabaseStore other;
        other.setPresenter(&otherPresenter);
        other.files().openDatabase(second);
        ASSERT_EQ(otherPresenter.questions.size(), 1u);
        EXPECT_TRUE(otherPresenter.questions[0].title.contains(QStringLiteral("open somewhere else")));
        EXPECT_TRUE(other.isReadOnly());
        EXPECT_EQ(DatabaseStoreTestAccess::documentLock(other), nullptr);

        // Once the first program lets it go, the other path takes it.
        first.files().createNewDatabase();
        DatabaseStore later;
        later.files().openDatabase(second);
        EXPECT_FALSE(later.isReadOnly()) << DatabaseStoreTestAccess::readOnlyReason(later).toStdString();
        DocumentLock::setLockCallForTests(nullptr);
    }
}

// Two programs opening one file at the same instant by two paths whose
// locks are their own: one of them holds it, never both.
TEST_F(StoreLockTest, TwoOpensAtOnceByTwoPathsNeverBothHoldTheFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("real/Lions.rurozu"));
    writeFile(path, qvl::encodeDatabase(databaseWithContent()));
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("real")), folder.filePath(QStringLiteral("view"))));
    const QString second = folder.filePath(QStringLiteral("view/Lions.rurozu"));
    DocumentLock::setLockCallForTests(lockOfItsOwn);

    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        std::atomic<int> ready{0};
        DocumentLock::Attempt attempts[2];
        const auto open = [&](int which, const QString& at) {
            ready.fetch_add(1);
            while (ready.load() < 2)
                std::this_thread::yield();
            attempts[which] = DocumentLock::take(at);
        };
        std::thread a(open, 0, path);
        std::thread b(open, 1, second);
        a.join();
        b.join();
        const int held = int(attempts[0].lock != nullptr) + int(attempts[1].lock != nullptr);
        ASSERT_EQ(held, 1);
        EXPECT_TRUE(attempts[0].heldBy || attempts[1].heldBy);
    }
}

} // namespace
} // namespace store_lock_and_race_test
} // namespace qvl::test
