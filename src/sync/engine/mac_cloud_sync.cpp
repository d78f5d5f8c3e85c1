#include "sync/engine/mac_cloud_sync.h"

#include "model/json_coding.h"
#include "platform/async/files_queue.h"
#include "platform/cloud/cloud_error.h"
#include "platform/cloud/network_monitor.h"
#include "platform/task_scheduler.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "platform/build_info.h"

#include <QCoreApplication>

#include <algorithm>

namespace qvl {

namespace mac_cloud_sync {
namespace {

std::set<SyncDataset> everyDataset()
{
    const std::vector<SyncDataset> all = allCases<SyncDataset>();
    return std::set<SyncDataset>(all.begin(), all.end());
}

} // namespace
} // namespace mac_cloud_sync

MacCloudSync::MacCloudSync(Services services, QObject* parent)
    : QObject(parent), m_context(services.scheduler, this, m_reports), m_saved(m_context, m_files, services.defaults),
      m_incoming(m_context, m_saved, PartLink<OutgoingForIncoming>(m_outgoing), PartLink<KeptForIncoming>(m_kept)),
      m_outgoing(m_context, m_saved, m_files, m_incoming, PartLink<KeptForOutgoing>(m_kept), m_reports),
      m_kept(m_context, m_saved, m_incoming, m_outgoing, m_files), m_binding(m_context, services.defaults),
      m_attachment(m_context, m_saved, m_incoming, m_outgoing, m_files, m_binding, m_events, m_reports,
                   std::move(services.backends)),
      m_published(m_kept), m_timers(services.scheduler),
      m_reports({m_context, m_saved, m_incoming, m_outgoing, m_kept, m_binding, m_attachment, m_files, m_published,
                 m_timers, services.defaults},
                std::move(services.adapters)),
      m_events(m_context, m_saved, m_incoming, m_outgoing, m_attachment, m_published, m_reports),
      m_files(syncFilesQueue(), services.stateRoot), m_defaults(services.defaults), m_network(services.network)
{
    const bool enabled = m_defaults.boolValue(QString::fromLatin1(enabledKey), false);
    m_published.m_isEnabled = enabled;
    m_published.m_syncedDatabasePath = m_binding.storedPath();
    m_published.m_status.setStatus(enabled ? Status::of(Status::Kind::starting) : Status::of(Status::Kind::off));
    if (!enabled)
        return;
    m_saved.loadSettings();
}

MacCloudSync::~MacCloudSync()
{
    // Tasks are freed first (with the task owner); a body freed inside the
    // exclusive section then hands it to nobody.
    m_timers.stopFetchTick();
    m_context.endTasks();
    m_attachment.endEngines();
}

// ----- start-up -------------------------------------------------------------

void MacCloudSync::start(DatabaseStore& store)
{
    if (m_startRequested || m_context.documentStore())
        return;
    m_startRequested = true;
    m_context.setStore(&store);
    // The first step runs now: when the setup check answers without waiting
    // (a sync folder), the synced file is open before this returns, so the
    // launch does not reopen the last database over it.
    (void)spawnNow(m_context.taskOwner(), startUp(), m_context.scheduler());
}

Task<void> MacCloudSync::startUp()
{
    m_reports.publishSetupProblem(co_await m_reports.entitlementProblem());
    m_attachment.noteSetupChecked();
    installObservers();
    // Later changes of the open file only; the current one is evaluated below.
    connect(m_context.documentStore(), &DatabaseStore::currentPathChanged, this,
            [this] { react([this] { m_attachment.evaluateOpenDatabase(); }); });
    connect(&m_network, &NetworkMonitor::reachableChanged, this,
            [this](bool reachable) { react([this, reachable] { networkChanged(reachable); }); });
    if (!m_network.isReachable())
        networkChanged(false);
    // The backend announcing changes stands in for remote notifications:
    // the engine fetches on its own while it syncs automatically.
    if (m_published.isEnabled() && !m_published.setupProblem())
        openSyncedDatabaseAtLaunch();
    m_attachment.evaluateOpenDatabase();
}

void MacCloudSync::installObservers()
{
    DatabaseStore* store = m_context.documentStore();
    if (!store)
        return;
    connect(store, &DatabaseStore::localChange, this, [this] {
        // The engine's own writes into the store (the safety backup's stamp)
        // are no edits of the user.
        if (m_context.writingDepth() > 0)
            return;
        QPointer<DatabaseStore> from(qobject_cast<DatabaseStore*>(sender()));
        react([this, from] {
            if (from && from == m_context.documentStore())
                m_outgoing.noteLocalChange(mac_cloud_sync::everyDataset());
        });
    });
    connect(store, &DatabaseStore::databaseSwitched, this, [this] { react([this] { databaseDidSwitch(); }); });
    // A save has just replaced the file (an undo back to the saved state
    // also lands here, and finds the identity unchanged).
    connect(store, &DatabaseStore::dirtyChanged, this, [this](bool dirty) {
        if (!dirty)
            react([this] { m_binding.refreshBookmarkAfterSave(); });
    });
    m_timers.start([this] { react([this] { periodicFetch(); }); }, [this] { react([this] { didWake(); }); });
}

void MacCloudSync::didWake()
{
    if (!m_published.isEnabled() || !m_context.engine() || !m_saved.meta().firstMergeDone)
        return;
    m_timers.noteForegroundFetch();
    m_attachment.startBackgroundFetch();
    m_context.engine()->retryWaitingNow();
    m_outgoing.markAllDirty();
    m_outgoing.scheduleDiff(1.0);
}

void MacCloudSync::openSyncedDatabaseAtLaunch()
{
    DatabaseStore* store = m_context.documentStore();
    if (!m_published.isEnabled() || !store || !store->currentPath().isEmpty() || store->isDirty())
        return;
    if (const auto path = m_binding.resolveBoundFile()) {
        // Opening asks about unsaved changes and reads the file while the
        // main thread serves events.
        ResumeHold hold;
        store->open(*path);
    }
}

void MacCloudSync::databaseDidSwitch()
{
    const bool wasActive = m_context.engine() && m_published.isActiveForOpenDatabase();
    std::optional<QDateTime> date;
    if (m_context.documentStore())
        date = SyncBinding::fileDate(m_context.documentStore()->currentPath());
    m_attachment.evaluateOpenDatabase();
    if (wasActive && m_published.isActiveForOpenDatabase() && m_context.engine()) {
        m_attachment.checkFileOlderThanICloud(date);
        noteSyncedDatabaseReopened();
    }
}

void MacCloudSync::appDidBecomeActive()
{
    m_reports.refreshUnreadableDatasets();
    if (!m_published.isEnabled())
        return;
    if (!m_context.engine()) {
        m_attachment.evaluateOpenDatabase();
        return;
    }
    if (!m_saved.meta().firstMergeDone) {
        launch(m_attachment.join(m_context.engineSerial()));
        return;
    }
    launch(m_attachment.checkAccount());
    if (m_timers.takeForegroundFetch())
        m_attachment.startBackgroundFetch();
    if (m_reports.reach().problems.contains(ProblemSource::send)) {
        m_outgoing.markAllDirty();
        m_outgoing.scheduleDiff(1.5);
    }
}

void MacCloudSync::appWillTerminate()
{
    saveStateAndWait();
}

void MacCloudSync::periodicFetch()
{
    // A backend that could not be reached is tried again by this fetch:
    // a folder that comes back tells no one else.
    if (!m_published.isEnabled() || !m_context.engine() || !m_saved.meta().firstMergeDone || !m_reports.reach().networkReachable)
        return;
    m_timers.noteForegroundFetch();
    m_attachment.startBackgroundFetch();
}

void MacCloudSync::networkChanged(bool reachable)
{
    const bool wasOffline = m_published.isOffline();
    m_reports.noteNetwork(reachable);
    if (wasOffline && !m_published.isOffline() && m_context.engine()) {
        if (!m_saved.meta().firstMergeDone) {
            if (!m_attachment.inFirstMerge())
                launch(m_attachment.join(m_context.engineSerial()));
        } else {
            m_attachment.startBackgroundFetch();
            m_outgoing.markAllDirty();
            m_outgoing.scheduleDiff(1.0);
        }
    }
    m_reports.updateStatus();
}

void MacCloudSync::noteSyncedDatabaseReopened()
{
    m_reports.refreshUnreadableDatasets();
    if (!m_published.isEnabled() || !m_published.isActiveForOpenDatabase())
        return;
    const QDateTime now = m_context.scheduler().currentDateTime();
    std::map<SyncDataset, HeldDeletionReason> holdOnce = m_saved.meta().holdOnce;
    for (SyncDataset dataset : allCases<SyncDataset>()) {
        m_saved.touch(dataset, now);
        holdOnce[dataset] = HeldDeletionReason::restore;
        m_incoming.noteWrittenHere(dataset);
    }
    m_saved.setHoldOnce(holdOnce);
    m_saved.persistTouchedAt();
    m_outgoing.markAllDirty();
    m_outgoing.scheduleDiff(1.5);
}

QString MacCloudSync::appVersionText()
{
    const QString version = QCoreApplication::applicationVersion();
    const std::optional<QString> build = applicationBuildNumber();
    return (version.isEmpty() ? QStringLiteral("?") : version) + QStringLiteral(" (") + build.value_or(QStringLiteral("?"))
        + QStringLiteral(") Mac");
}

} // namespace qvl
