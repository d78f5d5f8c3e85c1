// Two copies of the program with one database open, each saving: the second
// to save finds the file changed under it and asks, and nothing either made
// is lost without a word.

#include "store/store_files_support.h"

#include "store/backup_file_io.h"
#include "store/database_store.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <future>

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
        path = writeDatabase(databaseWithContent(), QStringLiteral("Shared.rurozu"));
        StoreTimings timings;
        timings.autosaveMs = 20;
        ours.setTimings(timings);
        theirs.setTimings(timings);
        ours.setPresenter(&presenter);
        ours.openDatabase(path);
        theirs.openDatabase(path);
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

    TeamDatabase onDisk(const QString& file) const { return DatabaseStore::decodeDatabase(readFile(file)); }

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
    ours.autosave();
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

} // namespace
} // namespace store_disk_conflict_test
} // namespace qvl::test
