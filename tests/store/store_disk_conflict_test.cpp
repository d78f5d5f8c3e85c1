// Two copies of the program with one database open, each saving: the second
// to save finds the file changed under it and asks, and nothing either made
// is lost without a word.

#include "store/store_files_support.h"

#include "store/files/backup_file_io.h"
#include "store/database_store.h"
#include "store/document/document_files.h"
#include "store/document/document_coding.h"
#include "common/database_store_test_access.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>

namespace qvl::test {
namespace store_disk_conflict_test {
namespace {

Athlete athleteNamed(const QString& last)
{
    Athlete a;
    a.lastName = last;
    a.firstName = QStringLiteral("Sam");
    return a;
}

bool hasAthlete(const TeamDatabase& db, const QString& last)
{
    return std::any_of(db.athletes.begin(), db.athletes.end(), [&](const Athlete& a) { return a.lastName == last; });
}

class StoreDiskConflictTest : public StoreFilesTest {
protected:
    void SetUp() override
    {
        StoreFilesTest::SetUp();
        // The two copies share a folder that passes no lock on, as a network
        // share may: the file's stamp is what keeps their saves apart.
        DocumentLock::setLockingForTests(false);
        path = writeDatabase(databaseWithContent(), QStringLiteral("Shared.rurozu"));
        StoreTimings timings;
        timings.autosaveMs = 20;
        DatabaseStoreTestAccess::setTimings(ours, timings);
        DatabaseStoreTestAccess::setTimings(theirs, timings);
        ours.setPresenter(&presenter);
        ours.files().openDatabase(path);
        theirs.files().openDatabase(path);
        // The other copy saves an athlete of its own after both opened.
        ASSERT_TRUE(theirs.mutate(QStringLiteral("Add Athlete"),
                                  [](TeamDatabase& db) { db.athletes.append(athleteNamed(QStringLiteral("Theirs"))); }));
        ASSERT_TRUE(theirs.save(path, true));
        settle();
    }

    void addOurs()
    {
        ASSERT_TRUE(ours.mutate(QStringLiteral("Add Athlete"),
                                [](TeamDatabase& db) { db.athletes.append(athleteNamed(QStringLiteral("Ours"))); }));
    }

    void TearDown() override
    {
        DocumentLock::setLockingForTests(true);
        StoreFilesTest::TearDown();
    }

    TeamDatabase onDisk(const QString& file) const { return qvl::decodeDatabase(readFile(file)); }

    QString path;
    ScriptedPresenter presenter;
    DatabaseStore ours;
    DatabaseStore theirs;
};

TEST_F(StoreDiskConflictTest, SavingAsksAndSaveACopyKeepsBothChanges)
{
    addOurs();
    const QString copy = pathIn(QStringLiteral("Ours.rurozu"));
    presenter.answers = {0};
    presenter.saveAnswers = {copy};
    EXPECT_TRUE(ours.save(path, false));
    ASSERT_EQ(presenter.questions.size(), 1u);
    EXPECT_EQ(presenter.questions[0].buttons,
              (QStringList{QStringLiteral("Save a Copy"), QStringLiteral("Replace Their Changes"),
                           QStringLiteral("Open Theirs"), QStringLiteral("Cancel")}));
    EXPECT_TRUE(hasAthlete(onDisk(path), QStringLiteral("Theirs")));
    EXPECT_FALSE(hasAthlete(onDisk(path), QStringLiteral("Ours")));
    EXPECT_TRUE(hasAthlete(onDisk(copy), QStringLiteral("Ours")));
    EXPECT_EQ(ours.currentPath(), copy);
    EXPECT_FALSE(ours.hasDiskConflict());
}

TEST_F(StoreDiskConflictTest, ReplaceTheirChangesWritesOver)
{
    addOurs();
    presenter.answers = {1};
    EXPECT_TRUE(ours.save(path, false));
    EXPECT_TRUE(hasAthlete(onDisk(path), QStringLiteral("Ours")));
    EXPECT_FALSE(hasAthlete(onDisk(path), QStringLiteral("Theirs")));
    // Written by this copy now: the next save asks nothing.
    addOurs();
    EXPECT_TRUE(ours.save(path, false));
    EXPECT_EQ(presenter.questions.size(), 1u);
}

TEST_F(StoreDiskConflictTest, SavingRightAfterThisCopysOwnAutosaveAsksNothing)
{
    addOurs();
    presenter.answers = {1};
    ASSERT_TRUE(ours.save(path, false));
    addOurs();
    // The autosave's write waits in the queue behind a held job and the save
    // is queued behind it; the held job is let go once the save waits, so the
    // autosave writes the file before the save looks at it.
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    DatabaseStore::writesQueue().async([released] { released.wait(); });
    DatabaseStoreTestAccess::autosave(ours);
    QTimer::singleShot(0, [&release] { release.set_value(); });
    EXPECT_TRUE(ours.save(path, false));
    settle();
    EXPECT_EQ(presenter.questions.size(), 1u);
    EXPECT_FALSE(ours.hasDiskConflict());
    EXPECT_TRUE(hasAthlete(onDisk(path), QStringLiteral("Ours")));
}

TEST_F(StoreDiskConflictTest, OpenTheirsShowsTheOtherCopysAthlete)
{
    addOurs();
    presenter.answers = {2};
    EXPECT_FALSE(ours.save(path, false));
    settle();
    EXPECT_TRUE(hasAthlete(ours.db(), QStringLiteral("Theirs")));
    EXPECT_FALSE(hasAthlete(ours.db(), QStringLiteral("Ours")));
    EXPECT_FALSE(ours.isDirty());
    EXPECT_TRUE(hasAthlete(onDisk(path), QStringLiteral("Theirs")));
}

TEST_F(StoreDiskConflictTest, AutosaveNeverWritesOverTheOtherCopy)
{
    ours.setPresenter(nullptr);
    addOurs();
    ASSERT_TRUE(waitUntil([&] { return ours.hasDiskConflict(); }));
    settle();
    EXPECT_TRUE(hasAthlete(onDisk(path), QStringLiteral("Theirs")));
    EXPECT_FALSE(hasAthlete(onDisk(path), QStringLiteral("Ours")));
    EXPECT_TRUE(ours.isDirty());
    // Later edits do not write either, until someone answers.
    addOurs();
    settle();
    EXPECT_FALSE(hasAthlete(onDisk(path), QStringLiteral("Ours")));
    // Cancelling the question leaves the file alone as well.
    ours.setPresenter(&presenter);
    presenter.answers = {3};
    EXPECT_FALSE(ours.save(path, false));
    EXPECT_FALSE(hasAthlete(onDisk(path), QStringLiteral("Ours")));
    EXPECT_TRUE(ours.hasDiskConflict());
}

TEST_F(StoreDiskConflictTest, TheSameBytesWrittenAgainAreNoChange)
{
    // This copy writes over once, so it knows the file; then something
    // rewrites the very same bytes with a new time (a sync tool, a copy
    // back): the hash tells nothing changed, and the next save asks nothing.
    addOurs();
    presenter.answers = {1};
    ASSERT_TRUE(ours.save(path, true));
    ASSERT_EQ(presenter.questions.size(), 1u);
    const QByteArray ourBytes = readFile(path);
    writeFile(path, ourBytes);
    setModified(path, QDateTime::currentDateTimeUtc().addSecs(60));
    addOurs();
    EXPECT_TRUE(ours.save(path, true));
    EXPECT_EQ(presenter.questions.size(), 1u);
    EXPECT_EQ(onDisk(path).athletes.size(), ours.db().athletes.size());
}

struct stat statOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

// Another program's save that size and modification time cannot show: a
// separate process writes `to` over the first `from` in place, and the
// file's times are then set back to what they were, to the nanosecond.
void overwriteKeepingSizeAndTime(const QString& path, const QByteArray& from, const QByteArray& to)
{
    ASSERT_EQ(from.size(), to.size());
    const qsizetype at = readFile(path).indexOf(from);
    ASSERT_GE(at, 0);
    const struct stat before = statOf(path);
    QProcess dd;
    dd.start(QStringLiteral("/bin/dd"), {QStringLiteral("of=") + path, QStringLiteral("bs=1"),
                                         QStringLiteral("seek=%1").arg(at), QStringLiteral("conv=notrunc"),
                                         QStringLiteral("status=none")});
    ASSERT_TRUE(dd.waitForStarted());
    dd.write(to);
    dd.closeWriteChannel();
    ASSERT_TRUE(dd.waitForFinished());
    ASSERT_EQ(dd.exitCode(), 0) << dd.readAllStandardError().toStdString();
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    const struct stat after = statOf(path);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    ASSERT_TRUE(readFile(path).contains(to));
}

class SameSizeSaveTest : public StoreFilesTest {};

TEST_F(SameSizeSaveTest, AnotherProgramsSaveThatKeepsSizeAndTimeIsAskedAbout)
{
    enum class Known { byOpening, byOwnSave };
    enum class Writer { save, autosave };
    const struct {
        const char* name;
        Known known;
        Writer writer;
    } rows[] = {
        {"the file as opened, then Save", Known::byOpening, Writer::save},
        {"the file as this copy saved it, then Save", Known::byOwnSave, Writer::save},
        {"the file as opened, then the autosave", Known::byOpening, Writer::autosave},
        {"the file as this copy saved it, then the autosave", Known::byOwnSave, Writer::autosave},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = writeDatabase(databaseWithContent(), QStringLiteral("Shared %1.rurozu").arg(&row - rows));
        if (row.known == Known::byOpening) {
            // Last changed long ago, as a file someone opens usually was.
            const struct timespec anHourAgo[2] = {{::time(nullptr) - 3600, 250'000'000},
                                                  {::time(nullptr) - 3600, 250'000'000}};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), anHourAgo, 0), 0);
        }
        ScriptedPresenter presenter;
        DatabaseStore ours;
        StoreTimings timings;
        timings.autosaveMs = 20;
        DatabaseStoreTestAccess::setTimings(ours, timings);
        ours.setPresenter(&presenter);
        ours.files().openDatabase(path);
        ASSERT_EQ(ours.currentPath(), path);
        if (row.known == Known::byOwnSave) {
            ASSERT_TRUE(ours.mutate(QStringLiteral("Add Athlete"),
                                    [](TeamDatabase& db) { db.athletes.append(athleteNamed(QStringLiteral("First"))); }));
            ASSERT_TRUE(ours.save(path, true));
            ASSERT_TRUE(presenter.questions.empty());
            // An autosave the edit had asked for finishes first: a write of
            // ours still under way when the other program writes is a race
            // no check before writing can close.
            settle();
        } else {
            // The other program saves a while after this copy opened the file.
            QThread::msleep(30);
        }

        overwriteKeepingSizeAndTime(path, "Lovell", "Lowell");
        ASSERT_TRUE(ours.mutate(QStringLiteral("Add Athlete"),
                                [](TeamDatabase& db) { db.athletes.append(athleteNamed(QStringLiteral("Ours"))); }));
        if (row.writer == Writer::save) {
            presenter.answers = {3}; // Cancel
            EXPECT_FALSE(ours.save(path, false));
            ASSERT_EQ(presenter.questions.size(), 1u);
            EXPECT_TRUE(presenter.questions[0].title.contains(QStringLiteral("was changed elsewhere")));
        } else {
            ours.setPresenter(nullptr);
            ASSERT_TRUE(waitUntil([&] { return ours.hasDiskConflict(); }));
            settle();
        }
        EXPECT_TRUE(ours.hasDiskConflict());
        // Their change is still in the file; ours is not written over it.
        const TeamDatabase disk = qvl::decodeDatabase(readFile(path));
        EXPECT_TRUE(hasAthlete(disk, QStringLiteral("Lowell")));
        EXPECT_FALSE(hasAthlete(disk, QStringLiteral("Ours")));
    }
}

TEST_F(SameSizeSaveTest, TheStampDecidesWhenTheBytesMustBeRead)
{
    const QString path = pathIn(QStringLiteral("stamped.rurozu"));
    const QByteArray ours = "{\"name\":\"Lovell\"}";
    writeFile(path, ours);
    const FileStamp written = stampOfFile(path, ours);
    EXPECT_FALSE(fileChangedSince(written, maxDatabaseFileBytes)); // the bytes it knows

    // A same-size write whose size and times match the stamp's (as within
    // one tick of a coarse clock): the stamp as the file now stands, but with
    // the hash of what this copy wrote.
    overwriteKeepingSizeAndTime(path, "Lovell", "Lowell");
    const struct stat st = statOf(path);
    FileStamp unseen = written;
    unseen.size = qint64(st.st_size);
    unseen.modifiedNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    unseen.changedNs = qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    unseen.device = quint64(st.st_dev);
    unseen.inode = quint64(st.st_ino);
    unseen.timesMayHideAWrite = true;
    EXPECT_TRUE(fileChangedSince(unseen, maxDatabaseFileBytes));
    // Taken well after the file's last tick, such a stamp is trusted.
    unseen.timesMayHideAWrite = false;
    EXPECT_FALSE(fileChangedSince(unseen, maxDatabaseFileBytes));

    // Another file put in its place with the same size and times (an atomic
    // save): its new identity and change time have the bytes read, and only
    // other bytes are a change.
    const QByteArray current = readFile(path);
    const struct {
        const char* name;
        QByteArray bytes;
        bool changed;
    } replacements[] = {
        {"the same bytes", current, false},
        {"other bytes of the same size", QByteArray("{\"name\":\"Lovett\"}"), true},
    };
    for (const auto& row : replacements) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(row.bytes.size(), current.size());
        FileStamp known = stampOfFile(path, current);
        known.timesMayHideAWrite = false;
        const QString replacement = pathIn(QStringLiteral("replacement.rurozu"));
        writeFile(replacement, row.bytes);
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(replacement).constData(), times, 0), 0);
        const quint64 before = quint64(statOf(path).st_ino);
        ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(path).constData()), 0);
        ASSERT_NE(quint64(statOf(path).st_ino), before);
        EXPECT_EQ(fileChangedSince(known, maxDatabaseFileBytes), row.changed);
    }
}

} // namespace
} // namespace store_disk_conflict_test
} // namespace qvl::test
