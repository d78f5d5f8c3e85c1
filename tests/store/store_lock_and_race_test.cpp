// One file, one writer, whatever the folder: a folder whose lock call fails
// (but for "held") keeps the file the coach's, guarded by the lock file's
// note; two writers that reach the replace at the same moment are never both
// told "saved"; Save As onto a file another program holds asks first.

#include "store/store_files_support.h"

#include "common/database_store_test_access.h"

#include "store/backup_file_io.h"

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
        store.openDatabase(path);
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
        other.openDatabase(path);
        ASSERT_EQ(otherPresenter.questions.size(), 1u);
        EXPECT_TRUE(other.isReadOnly());

        store.createNewDatabase();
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
    store.openDatabase(path);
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
    holder.openDatabase(theirs);
    ASSERT_NE(DatabaseStoreTestAccess::documentLock(holder), nullptr);
    const QByteArray before = readFile(theirs);

    const QString ours = writeDatabase(databaseWithContent(), QStringLiteral("Ours.rurozu"));
    store.openDatabase(ours);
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

TEST(StoreSaveRace, TwoWritersOfA20MBFileAtOnceAreNeverBothSaved)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Shared.rurozu"));
    constexpr qsizetype size = qsizetype(20) << 20;
    const QByteArray base(size, 'b');
    QByteArray first(size, 'x');
    QByteArray second(size, 'y');
    setFileSyncForTests(syncThenWaitForTheOther);
    const auto restore = qScopeGuard([] { setFileSyncForTests(nullptr); });

    constexpr int rounds = 10;
    for (int round = 0; round < rounds; ++round) {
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
        const QByteArray onDisk = readFile(path);
        EXPECT_EQ(onDisk == first, outcomes[0] == FileState::asKnown);
        EXPECT_EQ(onDisk == second, outcomes[1] == FileState::asKnown);
        EXPECT_EQ(strayFiles(folder.path(), {QStringLiteral("Shared.rurozu")}), QStringList());
    }
}

} // namespace
} // namespace store_lock_and_race_test
} // namespace qvl::test
