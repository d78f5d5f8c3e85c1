// The bound database file on its own: it is followed through a rename by
// its identity, a copy carrying its ID is told apart from it, and the reason
// sync waits names which of the two is open.

#include "sync/engine/binding.h"

#include "common/manual_scheduler.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "store/store_files_support.h"
#include "sync/engine/engine_context.h"

#include <QFile>

#include <gtest/gtest.h>

namespace binding_test {

using namespace qvl;
using namespace qvl::test;

class BindingTest : public StoreFilesTest {
protected:
    void SetUp() override
    {
        StoreFilesTest::SetUp();
        context.setStore(&store);
        binding.setSyncsOpenDatabase([this] { return syncing; });
    }
    void TearDown() override
    {
        context.endTasks();
        StoreFilesTest::TearDown();
    }

    // Writes a database file with the given ID and opens it.
    QString openDatabaseFile(const QString& name, const QUuid& id)
    {
        TeamDatabase db = databaseWithContent();
        db.databaseID = id;
        const QString path = writeDatabase(db, name);
        open(path);
        return path;
    }
    void open(const QString& path)
    {
        store.openDatabase(path);
        EXPECT_TRUE(waitUntil([&] { return store.currentPath() == SyncBinding::standardizedPath(path); }));
    }

    ManualScheduler scheduler;
    QObject life;
    EngineContext context{scheduler, &life};
    UserDefaults defaults{pathIn(QStringLiteral("settings.ini"))};
    DatabaseStore store;
    SyncBinding binding{context, defaults};
    bool syncing = false;
};

TEST_F(BindingTest, TheBoundFileIsFollowedThroughARenameAndACopyIsNot)
{
    const QUuid id = QUuid::createUuid();
    const QString path = openDatabaseFile(QStringLiteral("Lions.rurozu"), id);
    EXPECT_EQ(binding.bind(path, id), SyncBinding::standardizedPath(path));
    EXPECT_EQ(binding.boundDatabaseID(), std::optional<QUuid>(id));
    EXPECT_TRUE(binding.openDatabaseIsBound());

    const QString copy = pathIn(QStringLiteral("Lions copy.rurozu"));
    ASSERT_TRUE(QFile::copy(path, copy));
    const QString renamed = pathIn(QStringLiteral("Lions 2027.rurozu"));
    ASSERT_TRUE(QFile::rename(path, renamed));

    // The copy carries the same ID and sits in the same folder: only the
    // file's identity tells the renamed file from it.
    EXPECT_EQ(binding.resolveBoundFile(), std::optional<QString>(SyncBinding::standardizedPath(renamed)));
    EXPECT_TRUE(binding.isBoundFile(renamed));
    EXPECT_FALSE(binding.isBoundFile(copy));

    open(copy);
    ASSERT_EQ(store.db().databaseID, std::optional<QUuid>(id));
    EXPECT_FALSE(binding.openDatabaseIsBound());
    EXPECT_EQ(binding.pauseReasonForOpenDatabase(), SyncPauseReason::copyOfSyncedDatabase);
    open(renamed);
    EXPECT_TRUE(binding.openDatabaseIsBound());

    binding.clearBinding();
    EXPECT_FALSE(binding.boundDatabaseID());
    EXPECT_FALSE(binding.resolveBoundFile());
    EXPECT_FALSE(binding.openDatabaseIsBound());
    EXPECT_EQ(binding.pauseReasonForOpenDatabase(), SyncPauseReason::otherDatabase);
}

// A bound ID that does not read binds nothing: no database is taken for the
// bound one on the strength of a damaged setting.
TEST_F(BindingTest, ABoundIDThatDoesNotReadBindsNothing)
{
    // Nothing saved is open yet.
    EXPECT_EQ(binding.pauseReasonForOpenDatabase(), SyncPauseReason::notSaved);
    const QUuid id = QUuid::createUuid();
    const QString path = openDatabaseFile(QStringLiteral("Lions.rurozu"), id);
    binding.bind(path, id);
    for (const QVariant& stored : {QVariant(QStringLiteral("not-a-uuid")), QVariant(QString()), QVariant(42)}) {
        defaults.setValue(QString::fromLatin1(SyncBinding::databaseIDKey), stored);
        EXPECT_FALSE(binding.boundDatabaseID()) << stored.toString().toStdString();
        EXPECT_FALSE(binding.openDatabaseIsBound()) << stored.toString().toStdString();
        EXPECT_EQ(binding.pauseReasonForOpenDatabase(), SyncPauseReason::otherDatabase);
    }
}

// Saving replaces the file; the bookmark is made again for the new file only
// while sync runs for it and nothing of it is unsaved.
TEST_F(BindingTest, ASaveRefreshesTheBookmarkOnlyWhileSyncRunsForTheOpenFile)
{
    const QUuid id = QUuid::createUuid();
    const QString path = openDatabaseFile(QStringLiteral("Lions.rurozu"), id);
    binding.bind(path, id);
    const QString key = QString::fromLatin1(SyncBinding::databaseBookmarkKey);
    const QVariant stale = QVariantMap{{QStringLiteral("path"), SyncBinding::standardizedPath(path)},
                                       {QStringLiteral("device"), QStringLiteral("1")},
                                       {QStringLiteral("inode"), QStringLiteral("1")}};
    defaults.setValue(key, stale);

    syncing = false;
    binding.refreshBookmarkAfterSave();
    EXPECT_EQ(defaults.value(key), stale);

    syncing = true;
    binding.refreshBookmarkAfterSave();
    EXPECT_NE(defaults.value(key), stale);
    // The stored path still finds the file when the bookmark names none.
    defaults.setValue(key, stale);
    EXPECT_EQ(binding.resolveBoundFile(), std::optional<QString>(SyncBinding::standardizedPath(path)));
}

} // namespace binding_test
