// The one table of the service's words: which service a setting means, and
// the engine naming it as the table does whatever the setting's spelling.

#include "sync/engine/local_changes_support.h"

#include "sync/engine/attachment/safety_backup.h"
#include "sync/engine/status/sync_service_words.h"

namespace sync_service_words_test {

using namespace qvl;
using namespace qvl::test;
using Kind = SyncStatus::Kind;

// No setting is the folder's; every setting but "folder" is iCloud's, so the
// page, the sidebar and the engine can never name two services at once.
TEST(SyncServiceWordsTest, EachSettingNamesOneService)
{
    struct Case {
        const char* what;
        QString backend;
        bool folder;
    };
    for (const Case& c : {Case{"no setting", QString(), true}, Case{"the folder", QStringLiteral("folder"), true},
                          Case{"iCloud", QStringLiteral("cloudkit"), false},
                          Case{"a backend this build lacks", QStringLiteral("elsewhere"), false}}) {
        SCOPED_TRACE(c.what);
        const SyncServiceWords& words = syncServiceWords(c.backend);
        EXPECT_EQ(&words, c.folder ? &folderServiceWords() : &iCloudServiceWords());
        EXPECT_EQ(words.throughFolder, c.folder);
    }
    // Each table names its own service in every word, and the backend value
    // it stands for picks it again.
    const SyncServiceWords& folder = folderServiceWords();
    const SyncServiceWords& iCloud = iCloudServiceWords();
    EXPECT_EQ(&syncServiceWords(folder.backend), &folder);
    EXPECT_EQ(&syncServiceWords(iCloud.backend), &iCloud);
    EXPECT_EQ(folder.pageTitle, QStringLiteral("Folder Sync"));
    EXPECT_EQ(iCloud.pageTitle, QStringLiteral("iCloud Sync"));
    EXPECT_EQ(folder.safetyBackupPrefix, QString::fromLatin1(folderSafetyBackupPrefix));
    EXPECT_EQ(iCloud.safetyBackupPrefix, QString::fromLatin1(safetyBackupPrefix));
    for (const QString& word : {folder.pageTitle, folder.place, folder.placeAtStart, folder.placeOwner,
                                folder.placeInTitle, folder.placeOwnerAgain, folder.safetyBackupPrefix}) {
        EXPECT_TRUE(word.contains(QLatin1String("folder"), Qt::CaseInsensitive)) << word.toStdString();
        EXPECT_FALSE(word.contains(QLatin1String("iCloud"), Qt::CaseInsensitive)) << word.toStdString();
    }
    for (const QString& word : {iCloud.pageTitle, iCloud.place, iCloud.placeAtStart, iCloud.placeOwner,
                                iCloud.placeInTitle, iCloud.placeOwnerAgain, iCloud.safetyBackupPrefix}) {
        EXPECT_TRUE(word.contains(QLatin1String("iCloud"))) << word.toStdString();
        EXPECT_FALSE(word.contains(QLatin1String("folder"), Qt::CaseInsensitive)) << word.toStdString();
    }
}

class SyncServiceWordsEngineTest : public LocalChangesTest {};

// The engine reads the setting itself: with none, or an empty one, it syncs
// through the folder and says so in every text the table gives it.
TEST_F(SyncServiceWordsEngineTest, TheEngineNamesTheServiceOfItsSetting)
{
    struct Case {
        const char* what;
        std::optional<QString> setting;
        bool folder;
    };
    LocalSync& s = makeLocal();
    const QString backendKey = QString::fromLatin1(MacCloudSync::backendKey);
    for (const Case& c : {Case{"no setting", std::nullopt, true}, Case{"an empty setting", QString(), true},
                          Case{"the folder", QStringLiteral("folder"), true},
                          Case{"iCloud", QStringLiteral("cloudkit"), false}}) {
        SCOPED_TRACE(c.what);
        if (c.setting)
            defaults->setValue(backendKey, *c.setting);
        else
            defaults->remove(backendKey);
        const SyncServiceWords& words = c.folder ? folderServiceWords() : iCloudServiceWords();
        EXPECT_EQ(s.reporting().syncsThroughFolder(), c.folder);
        EXPECT_EQ(s.reporting().serviceName(), words.pageTitle);
        EXPECT_EQ(s.reporting().placeName(), words.place);
        EXPECT_EQ(s.reporting().safetyBackupNamePrefix(), words.safetyBackupPrefix);
        s.setStatusForTest(SyncStatus::withText(Kind::notSetUp, QStringLiteral("why")));
        EXPECT_EQ(s.reporting().statusText(), c.folder ? QStringLiteral("Not set up for the sync folder")
                                           : QStringLiteral("Not set up for iCloud"));
        s.setStatusForTest(SyncStatus::of(Kind::starting));
        EXPECT_EQ(s.reporting().statusText(), c.folder ? QStringLiteral("Joining the sync folder\u2026")
                                           : QStringLiteral("Joining iCloud\u2026"));
    }
}

} // namespace sync_service_words_test
