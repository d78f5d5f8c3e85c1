#include "sync/engine/mac_cloud_sync.h"

#include "model/json_coding.h"
#include "platform/async/files_queue.h"
#include "platform/cloud/cloud_error.h"
#include "platform/cloud/network_monitor.h"
#include "platform/task_scheduler.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "sync/engine/status/sync_error_texts.h"

#include <QDir>
#include <QTimeZone>
#include <QTimer>
#include <QVariantMap>

#include <algorithm>

namespace qvl {

namespace mac_cloud_sync {
namespace {

using namespace std::chrono_literals;

constexpr auto fetchInterval = std::chrono::milliseconds(300'000);
constexpr auto foregroundFetchGap = std::chrono::milliseconds(60'000);
// How often the clocks are compared to tell a wake from sleep, and by how
// much more the wall clock must have run than the program's timers.
constexpr auto wakeCheckInterval = std::chrono::milliseconds(30'000);
constexpr qint64 sleptAtLeastMs = 60'000;

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

std::set<SyncDataset> everyDataset()
{
    const std::vector<SyncDataset> all = allCases<SyncDataset>();
    return std::set<SyncDataset>(all.begin(), all.end());
}

} // namespace
} // namespace mac_cloud_sync

MacCloudSync::MacCloudSync(Services services, QObject* parent)
    : QObject(parent), m_context(services.scheduler, this, *this), m_saved(m_context, m_files, services.defaults),
      m_incoming(m_context, m_saved, PartLink<OutgoingForIncoming>(m_outgoing), PartLink<KeptForIncoming>(m_kept)),
      m_outgoing(m_context, m_saved, m_files, m_incoming, PartLink<KeptForOutgoing>(m_kept), *this),
      m_kept(m_context, m_saved, m_incoming, m_outgoing, m_files), m_binding(m_context, services.defaults),
      m_attachment(m_context, m_saved, m_incoming, m_outgoing, m_files, m_binding, *this, *this,
                   std::move(services.backends)),
      m_defaults(services.defaults), m_network(services.network), m_adapterFactory(std::move(services.adapters)),
      m_files(syncFilesQueue(), services.stateRoot)
{
    using mac_cloud_sync::key;
    m_isEnabled = m_defaults.boolValue(key(enabledKey), false);
    m_syncedDatabasePath = m_binding.storedPath();
    m_statusPart.setStatus(m_isEnabled ? Status::of(Status::Kind::starting) : Status::of(Status::Kind::off));
    if (!m_isEnabled)
        return;
    m_saved.loadSettings();
}

MacCloudSync::~MacCloudSync()
{
    // Tasks are freed first (with the task owner); a body freed inside the
    // exclusive section then hands it to nobody.
    m_fetchTimer.reset();
    m_context.endTasks();
    m_attachment.endEngines();
}

// ----- what every part asks ------------------------------------------------------

bool MacCloudSync::backendAwaitsChanges() const
{
    return m_attachment.backend() && m_attachment.backend()->awaitsChanges();
}

std::optional<QString> MacCloudSync::problem(SyncProblemSource source) const
{
    const auto it = m_problems.find(source);
    return it == m_problems.end() ? std::nullopt : std::optional<QString>(it->second);
}

void MacCloudSync::setProblem(SyncProblemSource source, const std::optional<QString>& text)
{
    if (text)
        m_problems[source] = *text;
    else
        m_problems.erase(source);
}

void MacCloudSync::noteDatasetChangedAt(SyncDataset dataset, const QDateTime& at)
{
    SyncDatasetDates published = m_datasetChangedAt;
    published[dataset] = at;
    publish(m_datasetChangedAt, published, &MacCloudSync::datasetChangedAtChanged);
}

void MacCloudSync::noteParkedCount(qint64 count)
{
    publish(m_parkedCount, count, &MacCloudSync::parkedCountChanged);
}

void MacCloudSync::noteSetAside(const std::map<SyncDataset, qint64>& setAside)
{
    if (std::exchange(m_setAside, setAside) != setAside)
        updateStatus();
}

void MacCloudSync::noteKeptHere()
{
    publish(m_openDatabaseHasSyncState, true, &MacCloudSync::openDatabaseHasSyncStateChanged);
}

// ----- what the sends' outcomes ask ----------------------------------------------

ZoneSyncEngine* MacCloudSync::engineWithSerial(quint64 serial) const
{
    return m_attachment.engineWithSerial(serial);
}

void MacCloudSync::noteCloudUnreachable()
{
    m_cloudUnreachable = true;
    refreshOffline();
}

void MacCloudSync::sendsWentThrough()
{
    m_problems.erase(ProblemSource::send);
    m_sendsPausedForServerSetup = false;
    m_cloudUnreachable = false;
    refreshOffline();
    recordSyncTime();
}

// ----- what attaching asks -----------------------------------------------------------

void MacCloudSync::publishSetupProblem(const std::optional<QString>& problem)
{
    publish(m_setupProblem, problem, &MacCloudSync::setupProblemChanged);
}

void MacCloudSync::metaLoaded()
{
    publish(m_lastSyncedAt, m_saved.meta().lastSyncedAt, &MacCloudSync::lastSyncedAtChanged);
    publish(m_preSyncBackupName, m_saved.meta().preSyncBackupName, &MacCloudSync::preSyncBackupNameChanged);
    publish(m_datasetChangedAt, SyncDatasetDates(m_saved.meta().datasetChangedAt),
            &MacCloudSync::datasetChangedAtChanged);
}

void MacCloudSync::backupMade(const QString& name)
{
    publish(m_preSyncBackupName, OptionalText(name), &MacCloudSync::preSyncBackupNameChanged);
}

void MacCloudSync::publishWorking(bool working)
{
    publish(m_isWorking, working, &MacCloudSync::isWorkingChanged);
}

void MacCloudSync::publishEnabled(bool enabled)
{
    publish(m_isEnabled, enabled, &MacCloudSync::isEnabledChanged);
    m_defaults.setValue(QString::fromLatin1(enabledKey), enabled);
}

void MacCloudSync::publishActiveForOpenDatabase(bool active)
{
    publish(m_isActiveForOpenDatabase, active, &MacCloudSync::isActiveForOpenDatabaseChanged);
}

void MacCloudSync::publishHasSyncState(bool has)
{
    publish(m_openDatabaseHasSyncState, has, &MacCloudSync::openDatabaseHasSyncStateChanged);
}

void MacCloudSync::folderShown(const std::optional<QString>& folder)
{
    if (m_kept.showCopies({}))
        Q_EMIT conflictCopiesChanged();
    if (folder)
        launch(loadConflictsFor(*folder));
}

void MacCloudSync::fetchingNow()
{
    m_lastForegroundFetch = m_context.scheduler().elapsed();
}

void MacCloudSync::syncNowClears()
{
    m_problems.erase(ProblemSource::fetch);
    m_problems.erase(ProblemSource::send);
    m_problems.erase(ProblemSource::other);
    m_sendsPausedForServerSetup = false;
    m_cloudUnreachable = false;
    publish(m_isOffline, !m_networkReachable, &MacCloudSync::isOfflineChanged);
}

void MacCloudSync::engineStateCleared(bool reset)
{
    m_kept.withdrawHeldQuestion();
    m_problems.clear();
    m_sendsPausedForServerSetup = false;
    m_accountMissing = false;
    m_waitingForSignIn = false;
    if (reset) {
        publish(m_lastSyncedAt, OptionalDate(), &MacCloudSync::lastSyncedAtChanged);
        publish(m_preSyncBackupName, OptionalText(), &MacCloudSync::preSyncBackupNameChanged);
        publish(m_datasetChangedAt, SyncDatasetDates(), &MacCloudSync::datasetChangedAtChanged);
    }
    publish(m_parkedCount, qint64(0), &MacCloudSync::parkedCountChanged);
    m_setAside.clear();
    publish(m_pendingByDataset, SyncDatasetCounts(), &MacCloudSync::pendingByDatasetChanged);
    publish(m_unlinkedDatasets, SyncDatasetList(), &MacCloudSync::unlinkedDatasetsChanged);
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
    std::optional<QString> problem = co_await entitlementProblem();
    publish(m_setupProblem, problem, &MacCloudSync::setupProblemChanged);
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
    if (m_isEnabled && !m_setupProblem)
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
    scheduleFetchTick();
    m_wakeCheckElapsed = m_context.scheduler().elapsed();
    m_wakeCheckDate = m_context.scheduler().currentDateTime();
    scheduleWakeCheck();
}

void MacCloudSync::scheduleWakeCheck()
{
    m_wakeTimer = m_context.scheduler().schedule(mac_cloud_sync::wakeCheckInterval, [this] {
        const auto elapsed = m_context.scheduler().elapsed();
        const QDateTime date = m_context.scheduler().currentDateTime();
        const qint64 timers = (elapsed - m_wakeCheckElapsed).count();
        const qint64 wall = m_wakeCheckDate.msecsTo(date);
        m_wakeCheckElapsed = elapsed;
        m_wakeCheckDate = date;
        scheduleWakeCheck();
        // The monotonic clock stands still while the computer sleeps; the
        // wall clock does not.
        if (wall - timers >= mac_cloud_sync::sleptAtLeastMs)
            react([this] { didWake(); });
    });
}

void MacCloudSync::didWake()
{
    if (!m_isEnabled || !m_context.engine() || !m_saved.meta().firstMergeDone)
        return;
    m_lastForegroundFetch = m_context.scheduler().elapsed();
    m_attachment.startBackgroundFetch();
    m_context.engine()->retryWaitingNow();
    m_outgoing.markAllDirty();
    m_outgoing.scheduleDiff(1.0);
}

void MacCloudSync::backendIsBack()
{
    if (!m_isEnabled || !m_context.engine() || !m_saved.meta().firstMergeDone)
        return;
    m_context.engine()->retryWaitingNow();
    m_outgoing.markAllDirty();
    m_outgoing.scheduleDiff(1.0);
}

void MacCloudSync::scheduleFetchTick()
{
    m_fetchTimer = m_context.scheduler().schedule(mac_cloud_sync::fetchInterval, [this] {
        scheduleFetchTick();
        react([this] { periodicFetch(); });
    });
}

void MacCloudSync::openSyncedDatabaseAtLaunch()
{
    DatabaseStore* store = m_context.documentStore();
    if (!m_isEnabled || !store || !store->currentPath().isEmpty() || store->isDirty())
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
    const bool wasActive = m_context.engine() && m_isActiveForOpenDatabase;
    std::optional<QDateTime> date;
    if (m_context.documentStore())
        date = SyncBinding::fileDate(m_context.documentStore()->currentPath());
    m_attachment.evaluateOpenDatabase();
    if (wasActive && m_isActiveForOpenDatabase && m_context.engine()) {
        m_attachment.checkFileOlderThanSynced(date);
        noteSyncedDatabaseReopened();
    }
}

void MacCloudSync::appDidBecomeActive()
{
    refreshUnreadableDatasets();
    if (!m_isEnabled)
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
    const auto now = m_context.scheduler().elapsed();
    if (!m_lastForegroundFetch || now - *m_lastForegroundFetch > mac_cloud_sync::foregroundFetchGap) {
        m_lastForegroundFetch = now;
        m_attachment.startBackgroundFetch();
    }
    if (m_problems.contains(ProblemSource::send)) {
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
    if (!m_isEnabled || !m_context.engine() || !m_saved.meta().firstMergeDone || !m_networkReachable)
        return;
    m_lastForegroundFetch = m_context.scheduler().elapsed();
    m_attachment.startBackgroundFetch();
}

void MacCloudSync::networkChanged(bool reachable)
{
    const bool wasOffline = m_isOffline;
    m_networkReachable = reachable;
    if (reachable)
        m_cloudUnreachable = false;
    publish(m_isOffline, !reachable, &MacCloudSync::isOfflineChanged);
    if (wasOffline && !m_isOffline && m_context.engine()) {
        if (!m_saved.meta().firstMergeDone) {
            if (!m_attachment.inFirstMerge())
                launch(m_attachment.join(m_context.engineSerial()));
        } else {
            m_attachment.startBackgroundFetch();
            m_outgoing.markAllDirty();
            m_outgoing.scheduleDiff(1.0);
        }
    }
    updateStatus();
}

void MacCloudSync::refreshOffline()
{
    publish(m_isOffline, !m_networkReachable || m_cloudUnreachable, &MacCloudSync::isOfflineChanged);
}

// ----- errors ----------------------------------------------------------------------
// A failure touches the setup, the network, the account, the sends and the
// status alike: it is the coordinator's to sort out.

void MacCloudSync::handleSyncError(const std::exception& error, const QString& operation, ProblemSource source)
{
    if (isProductionSchemaError(error)) {
        pauseSendsForServerSetup(true);
        return;
    }
    if (const auto* cloud = dynamic_cast<const CloudError*>(&error); cloud && cloud->codeNumber() <= 24) {
        const int code = cloud->codeNumber();
        if (code == 5 || code == 8 || code == 24) {
            publish(m_setupProblem,
                    OptionalText(serviceWords().notSetUpText(code, backendSettings().containerIdentifier)),
                    &MacCloudSync::setupProblemChanged);
        } else if (code == 3 || code == 4) {
            m_cloudUnreachable = true;
            publish(m_isOffline, true, &MacCloudSync::isOfflineChanged);
        } else if (code == 9) {
            m_accountMissing = true;
        }
    }
    if (const auto* cloud = dynamic_cast<const CloudError*>(&error);
        cloud && cloud->code() == CloudErrorCode::accountTemporarilyUnavailable) {
        setWaitingForSignIn(true);
        return;
    }
    if (const auto text = syncErrorText(error, operation, backendSettings().containerIdentifier, syncsThroughFolder()))
        m_problems[source] = *text;
    updateStatus();
}

} // namespace qvl
