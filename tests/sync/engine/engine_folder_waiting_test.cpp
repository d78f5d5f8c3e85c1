// A shared folder that is empty, missing or out of reach is waited for:
// sync stays on and shows Offline, and no other account is taken for it.

#include "sync/engine/arrival_test_support.h"

#include <sys/stat.h>
#include <unistd.h>

namespace engine_folder_waiting_test {

using namespace qvl;
using namespace qvl::test;

// A single test walks every case on one joined sync, so each round must put the real folder back
// before the next begins.
class EngineFolderWaitingTest : public ArrivalTest {};

TEST_F(EngineFolderWaitingTest, AnEmptyMissingOrUnreachableFolderIsWaitedFor)
{
    struct Case {
        const char* name;
        std::function<void(const QString& folder)> make;
        bool needsNonRoot;
    };
    const Case cases[] = {
        {"empty", [](const QString& folder) { QDir().mkpath(folder); }, false},
        {"missing", [](const QString&) {}, false},
        {"a file in its place", [](const QString& folder) {
             QFile f(folder);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         }, false},
        {"unreadable", [](const QString& folder) {
             QDir().mkpath(folder);
             ::chmod(QFile::encodeName(folder).constData(), 0);
         }, true},
    };
    ArrivalSync& s = joined();
    // The real folder is moved aside, not deleted, so its contents come back unchanged. The name
    // is a sibling of the folder, which keeps the rename within one parent directory.
    const QString away = cloudFolder + QStringLiteral(".away");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && ::geteuid() == 0)
            continue; // the superuser reads every folder
        ASSERT_TRUE(s.isEnabled());
        // Read before the folder goes, so the comparison after the failed fetch has a time to hold
        // on to.
        const OptionalDate syncedBefore = s.lastSyncedAt();
        ASSERT_TRUE(QDir().rename(cloudFolder, away));
        c.make(cloudFolder);

        s.periodicFetch();
        ASSERT_TRUE(pumpUntil([&s] { return s.status().kind == MacCloudSync::Status::Kind::offline; }))
            << s.reporting().statusText().toStdString();
        EXPECT_TRUE(s.isEnabled());
        EXPECT_EQ(s.reporting().statusText(), QStringLiteral("Offline"));
        EXPECT_EQ(s.lastSyncedAt(), syncedBefore) << "a fetch that failed is no sync";
        for (const SyncNotice& notice : s.recentNotices())
            EXPECT_NE(notice.title, QStringLiteral("Folder Sync Turned Off")) << notice.message.toStdString();
        EXPECT_FALSE(QFileInfo::exists(cloudFolder + QStringLiteral("/QuorvelCloud")))
            << "nothing is made in a folder that is not there yet";

        // The folder is back: the next fetch syncs again.
        ::chmod(QFile::encodeName(cloudFolder).constData(), 0700);
        QFileInfo(cloudFolder).isDir() ? (void)QDir(cloudFolder).removeRecursively() : (void)QFile::remove(cloudFolder);
        ASSERT_TRUE(QDir().rename(away, cloudFolder));
        s.networkChanged(true);
        s.periodicFetch();
        ASSERT_TRUE(pumpUntil([&s] { return s.status().kind != MacCloudSync::Status::Kind::offline; }));
        EXPECT_TRUE(s.isEnabled());
    }
}

} // namespace engine_folder_waiting_test
