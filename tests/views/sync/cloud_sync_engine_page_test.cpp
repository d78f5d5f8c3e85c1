// The sync page over the real engine and the shared-folder backend: turning
// sync on from a database never saved and off again, the engine's changes
// reaching the page once per turn, and the engine's own checks behind Clear
// Messages and Show.

#include "views/sync/cloud_sync_alerts_model.h"
#include "views/sync/cloud_sync_pane_model.h"

#include "platform/cloud/cloudkit_web/cloudkit_web_database.h"
#include "platform/cloud/folder/folder_cloud_database.h"
#include "support/fake_cloudkit_server.h"
#include "sync/engine/cloud_sync_services.h"
#include "sync/engine/local_changes_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace cloud_sync_engine_page_test {

using namespace qvl;
using namespace qvl::test;
using Confirm = CloudSyncConfirmationKind;

class CloudSyncEnginePageTest : public LocalChangesTest {
protected:
    void TearDown() override
    {
        page.reset();
        source.reset();
        LocalChangesTest::TearDown();
    }

    LocalSync& startEngine()
    {
        LocalSync& s = makeLocal();
        s.start(store);
        pump(50);
        source = std::make_unique<MacCloudSyncSource>(s, *defaults, scheduler);
        page = std::make_unique<CloudSyncPaneModel>(*source, store);
        page->setRevealer({[this](const QString& file) { shownFiles << file; },
                           [this](const QString& folder) { openedFolders << folder; }});
        QObject::connect(source.get(), &CloudSyncSource::changed, [this] { ++sourceChanges; });
        // The page on screen checks the setup and the account again. The
        // first account question makes the backend's folders, and two first
        // questions at once can race to make them (the loser answers "not
        // checked"), so turning on waits for it.
        page->appeared();
        EXPECT_TRUE(pumpUntil([&s] { return s.accountDescription() != QLatin1String("Not checked yet"); }));
        pump(20);
        return s;
    }

    std::unique_ptr<MacCloudSyncSource> source;
    std::unique_ptr<CloudSyncPaneModel> page;
    QStringList shownFiles;
    QStringList openedFolders;
    int sourceChanges = 0;
};

TEST_F(CloudSyncEnginePageTest, TheSwitchSavesTurnsOnThroughTheFolderAndTurnsOff)
{
    LocalSync& s = startEngine();
    EXPECT_EQ(s.accountDescription(), QStringLiteral("Signed in"));
    ASSERT_TRUE(store.currentPath().isEmpty());

    page->setSwitch(true);
    ASSERT_TRUE(page->confirmation().has_value());
    ASSERT_EQ(page->confirmation()->kind, Confirm::saveFirst);
    presenter.saveAnswers.push_back(pathIn(QStringLiteral("Team.rurozu")));
    page->answerConfirmation(Confirm::saveFirst, 0);
    ASSERT_TRUE(page->confirmation().has_value());
    ASSERT_EQ(page->confirmation()->kind, Confirm::turnOn);
    EXPECT_TRUE(page->confirmation()->message.startsWith(QStringLiteral("This computer syncs Team.rurozu through the sync folder.")));
    EXPECT_FALSE(s.isEnabled());

    page->answerConfirmation(Confirm::turnOn, 0);
    ASSERT_TRUE(pumpUntil([&s] { return s.isEnabled() && s.meta().firstMergeDone && !s.isWorking(); }))
        << (s.notice() ? s.notice()->title.toStdString() : std::string());
    pump(50);
    QCoreApplication::processEvents();

    const CloudSyncStatusCard status = page->statusCard();
    EXPECT_TRUE(status.switchOn);
    EXPECT_TRUE(status.syncNowShown);
    EXPECT_TRUE(status.syncNow.enabled);
    EXPECT_TRUE(page->serviceCard().locked);
    EXPECT_FALSE(page->isVisible(CloudSyncSection::whileOff));
    const CloudSyncDatabaseCard database = page->databaseCard();
    ASSERT_TRUE(database.boundPath.has_value());
    EXPECT_EQ(QFileInfo(*database.boundPath).fileName(), QStringLiteral("Team.rurozu"));
    EXPECT_TRUE(database.showFileShown);
    ASSERT_TRUE(database.safetyBackupText.has_value());
    EXPECT_TRUE(database.safetyBackupText->startsWith(QStringLiteral("Before folder sync - ")));
    // The data went to the shared folder.
    EXPECT_FALSE(QDir(cloudFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    // The safety backup is shown selected through the engine's own check.
    page->showSafetyBackup();
    ASSERT_EQ(shownFiles.size(), 1);
    EXPECT_EQ(QFileInfo(shownFiles[0]).fileName(), *s.preSyncBackupName());
    EXPECT_TRUE(openedFolders.isEmpty());

    // Turning off: the engine's burst of changes reaches the page once.
    page->setSwitch(false);
    ASSERT_TRUE(page->confirmation().has_value());
    EXPECT_EQ(page->confirmation()->kind, Confirm::turnOff);
    sourceChanges = 0;
    page->answerConfirmation(Confirm::turnOff, 0);
    EXPECT_FALSE(s.isEnabled());
    EXPECT_EQ(sourceChanges, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(sourceChanges, 1);
    EXPECT_FALSE(page->statusCard().switchOn);
    EXPECT_FALSE(page->statusCard().syncNowShown);
    EXPECT_EQ(s.status(), SyncStatus::of(SyncStatus::Kind::off));
    EXPECT_TRUE(page->isVisible(CloudSyncSection::whileOff));
    EXPECT_FALSE(page->serviceCard().locked);
    EXPECT_FALSE(page->databaseCard().boundPath.has_value());
    EXPECT_EQ(page->offCard()->removeStateShown, s.openDatabaseHasSyncState());
}

TEST_F(CloudSyncEnginePageTest, ClearMessagesAndTheBackupsFolderThroughTheEngine)
{
    LocalSync& s = startEngine();
    SyncNotice told;
    told.title = QStringLiteral("Hello");
    s.reporting().setNotice(told);
    QCoreApplication::processEvents();
    ASSERT_TRUE(page->messagesCard().has_value());
    page->clearMessages();
    EXPECT_TRUE(s.recentNotices().isEmpty());
    EXPECT_FALSE(page->messagesCard().has_value());

    // A name from the state files with a folder part opens the folder.
    EXPECT_FALSE(s.reporting().safetyBackupPath(QStringLiteral("../x")).has_value());
    page->showSafetyBackup();
    EXPECT_TRUE(shownFiles.isEmpty());
    EXPECT_EQ(openedFolders.size(), 1);

    // The folder setting is the engine's.
    page->setFolderChooser([](const QString&) { return std::optional<QString>(QStringLiteral("/srv/shared")); });
    page->chooseFolder();
    EXPECT_EQ(s.switching().backendSettings().folderPath, QStringLiteral("/srv/shared"));
    EXPECT_EQ(page->serviceCard().folderText, QStringLiteral("/srv/shared"));
}

TEST_F(CloudSyncEnginePageTest, AHeldDeletionIsPutBackByEscapeAndTheWaitingNoticeFollows)
{
    LocalSync& s = startEngine();
    CloudSyncAlertsModel alerts(*source);
    s.publishHeldDeletion({QStringLiteral("a"), QStringLiteral("b")}, SyncDataset::practiceGroups, {},
                          HeldDeletionReason::many);
    SyncNotice later;
    later.title = QStringLiteral("Later");
    s.reporting().setNotice(later);
    QCoreApplication::processEvents();
    ASSERT_TRUE(alerts.prompt().has_value());
    ASSERT_TRUE(alerts.prompt()->isHeld());
    EXPECT_EQ(alerts.title(), QStringLiteral("Remove 2 practice groups Everywhere?"));
    ASSERT_TRUE(page->heldCard().has_value());
    EXPECT_EQ(page->heldCard()->subtitle, QStringLiteral("Remove 2 practice groups everywhere?"));

    alerts.cancel(*alerts.prompt());
    EXPECT_FALSE(s.heldDeletion().has_value());
    ASSERT_TRUE(alerts.prompt().has_value());
    EXPECT_EQ(alerts.title(), QStringLiteral("Later"));
    alerts.answer(*alerts.prompt(), 0);
    EXPECT_FALSE(s.notice().has_value());
    ASSERT_FALSE(s.recentNotices().isEmpty());
    EXPECT_EQ(s.recentNotices().first().title, QStringLiteral("Later"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->heldCard().has_value());
    EXPECT_TRUE(page->messagesCard().has_value());
}

// The program's own backend factory behind the engine: the iCloud choice
// makes the CloudKit Web Services backend from the card's fields, and new
// fields make a new one at once.
TEST_F(CloudSyncEnginePageTest, TheICloudChoiceMakesTheWebBackendAndNewSettingsTakeEffectAtOnce)
{
    const QString container = QStringLiteral("iCloud.app.example.harnel");
    const QString apiToken = QStringLiteral("api-5f1e0c2d9b8a7f6e");
    // No keyring: a sign-in would live in memory only.
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + pathIn(QStringLiteral("no-bus")).toUtf8());
    FakeCloudKitServer server(container, apiToken);
    ASSERT_TRUE(server.start());
    MacCloudSync::Services services = localServices();
    services.backends = [this, &server](const CloudBackendSettings& settings) {
        std::unique_ptr<CloudDatabase> backend = makeCloudBackend(settings, scheduler);
        // Apple's service is never asked from a test.
        if (auto* web = qobject_cast<CloudKitWebDatabase*>(backend.get()))
            EXPECT_TRUE(web->client().setBaseAddress(server.baseAddress()));
        return backend;
    };
    local = std::make_unique<LocalSync>(std::move(services));
    local->start(store);
    pump(50);
    source = std::make_unique<MacCloudSyncSource>(*local, *defaults, scheduler);
    page = std::make_unique<CloudSyncPaneModel>(*source, store);

    page->setBackend(QStringLiteral("cloudkit"));
    pump();
    EXPECT_EQ(local->switching().backendSettings().backend, QStringLiteral("cloudkit"));
    ASSERT_TRUE(page->serviceCard().iCloud.has_value());
    // Without a container and an API token it is not set up, and says how.
    const std::optional<QString> problem = runTask(scheduler, local->entitlementProblem());
    ASSERT_TRUE(problem.has_value());
    EXPECT_TRUE(problem->contains(QStringLiteral("API token"))) << problem->toStdString();

    page->setContainerIdentifier(container);
    page->setApiToken(apiToken);
    page->setEnvironment(QStringLiteral("Development"));
    pump();
    EXPECT_EQ(runTask(scheduler, local->entitlementProblem()), std::nullopt);
    CloudKitWebDatabase* web = source->cloudKitWebDatabase();
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->settings(), (CloudKitWebSettings{container, QStringLiteral("Development"), apiToken, 53123}));
    EXPECT_EQ(local->backend(), web) << "the card signs in the engine's own backend";

    // The engine asks the service with what the card holds.
    runTask(scheduler, web->acceptWebAuthToken(QStringLiteral("web-token")));
    server.acceptWebAuthToken(QStringLiteral("web-token"));
    local->switching().recheckSetup();
    ASSERT_TRUE(pumpUntil([&server] { return !server.requestLog().filter(QStringLiteral("users/caller")).isEmpty(); }));
    EXPECT_TRUE(server.requestLog().first().contains(container + QStringLiteral("/development/public/users/caller")))
        << server.requestLog().first().toStdString();
    EXPECT_EQ(page->serviceCard().iCloud->signInLine,
              QStringLiteral("Signed in until Quorvel quits: this computer has no keyring."));

    // A new API token or environment: a new backend, no restart.
    page->setApiToken(QStringLiteral("api-second"));
    pump();
    CloudKitWebDatabase* second = source->cloudKitWebDatabase();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, web);
    EXPECT_EQ(second->settings().apiToken, QStringLiteral("api-second"));
    page->setEnvironment(QStringLiteral("Production"));
    pump();
    ASSERT_NE(source->cloudKitWebDatabase(), nullptr);
    EXPECT_EQ(source->cloudKitWebDatabase()->settings().environment, QStringLiteral("Production"));

    page->setBackend(QStringLiteral("folder"));
    pump();
    EXPECT_EQ(source->cloudKitWebDatabase(), nullptr);
    EXPECT_NE(qobject_cast<FolderCloudDatabase*>(local->switching().backendForCurrentSettings()), nullptr);
    if (bus.isEmpty())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
}

} // namespace cloud_sync_engine_page_test
