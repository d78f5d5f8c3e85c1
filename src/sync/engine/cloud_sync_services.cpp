/*
 * Puts together the real parts of the sync engine and hands out the one shared instance. The
 * services carry a factory that the engine calls with its current settings whenever it needs a
 * backend, so the choice of backend is made then and not at startup. The scheduler and network
 * monitor are passed by reference and must outlive the engine built on them.
 */
#include "sync/engine/cloud_sync_services.h"

#include "platform/cloud/cloud_database.h"
#include "platform/cloud/cloudkit_web/cloudkit_web_backend.h"
#include "platform/cloud/folder/folder_cloud_database.h"
#include "platform/cloud/network_monitor.h"
#include "platform/task_scheduler.h"
#include "platform/user_defaults.h"
#include "sync/mappings/mac_sync_adapters.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace qvl {

std::unique_ptr<CloudDatabase> makeCloudBackend(const CloudBackendSettings& settings, TaskScheduler& scheduler)
{
    // An empty name counts as "folder", so settings never written still give a backend.
    if (settings.backend.isEmpty() || settings.backend == QLatin1String("folder"))
        // The zone the data is kept in is the one whose files are looked at
        // for changes, from the first look on.
        return std::make_unique<FolderCloudDatabase>(
            settings.folderPath, cloudKitEnvironment(), scheduler, nullptr, QString(),
            std::set<CloudZoneID>{CloudZoneID{QString::fromLatin1(syncZoneName)}});
    if (settings.backend == QLatin1String(cloudKitWebBackendName)) {
        CloudKitWebSettings web;
        web.containerIdentifier = settings.containerIdentifier;
        web.environment = settings.environment;
        web.apiToken = settings.apiToken;
        // Cut to 16 bits: 0 to 65535 pass unchanged, while 65536 would become 0.
        web.signInPort = quint16(settings.signInPort);
        return makeCloudKitWebDatabase(web);
    }
    // For an unknown name the engine gets no backend, and turning sync on ends with the setup
    // notice.
    return nullptr;
}

MacCloudSync::Adapters makeEngineAdapters(StoreFace& store, const QString& folder, SyncEngineSink& sink)
{
    return makeMacSyncAdapters(store, folder, &sink);
}

QString standardSyncStateRoot()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("CloudSync"));
}

MacCloudSync::Services cloudSyncServices(UserDefaults& defaults, const QString& stateRoot, TaskScheduler& scheduler,
                                         NetworkMonitor& network)
{
    TaskScheduler* clock = &scheduler;
    return MacCloudSync::Services{
        defaults,
        stateRoot,
        [clock](const CloudBackendSettings& settings) { return makeCloudBackend(settings, *clock); },
        scheduler,
        network,
        &makeEngineAdapters,
    };
}

MacCloudSync& MacCloudSync::shared()
{
    // The QPointer becomes null when the application object deletes the engine, so it never
    // dangles.
    static QPointer<MacCloudSync> instance;
    if (!instance) {
        // The monitor goes with the engine; the engine with the application
        // object, before the statics it uses are gone.
        auto* network = new NetworkMonitor;
        instance = new MacCloudSync(cloudSyncServices(UserDefaults::standard(), standardSyncStateRoot(),
                                                      TaskScheduler::mainThread(), *network),
                                    QCoreApplication::instance());
        // As a child, the monitor is deleted in the QObject base destructor, after the engine's
        // own members are gone.
        network->setParent(instance);
    }
    return *instance;
}

} // namespace qvl
