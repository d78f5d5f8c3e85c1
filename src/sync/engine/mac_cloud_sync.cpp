#include "sync/engine/mac_cloud_sync.h"

#include "model/json_coding.h"
#include "platform/async/files_queue.h"
#include "platform/cloud/cloud_error.h"
#include "platform/cloud/network_monitor.h"
#include "platform/task_scheduler.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "sync/engine/sync_error_texts.h"

#include <QDir>
#include <QFileInfo>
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

std::optional<QDateTime> fileDate(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    const QDateTime modified = info.lastModified().toUTC();
    if (!modified.isValid())
        return std::nullopt;
    return modified;
}

// A dataset's diff whose count of queued saves nobody reads.
Task<void> withoutCount(Task<qint64> diff)
{
    (void)co_await std::move(diff);
}

} // namespace
} // namespace mac_cloud_sync

MacCloudSync::MacCloudSync(Services services, QObject* parent)
    : QObject(parent), m_context(services.scheduler, this), m_saved(m_context, m_files, services.defaults),
      m_incoming(m_context, m_saved), m_outgoing(m_context, m_saved, m_files), m_kept(m_context, m_saved, m_incoming, m_files),
      m_binding(m_context, services.defaults),
      m_attachment(m_context, m_saved, m_incoming, m_outgoing, m_files, m_binding, *this, std::move(services.backends)),
      m_defaults(services.defaults), m_network(services.network),
      m_adapterFactory(std::move(services.adapters)),
      m_files(syncFilesQueue(), services.stateRoot)
{
    // The pane and the status learn of a question held or withdrawn.
    m_kept.heldDeletions().setOnChanged([this] { Q_EMIT heldDeletionChanged(); });
    m_pauseReasonOf = [this] { return pauseReasonForOpenDatabase(); };
    // What the parts ask of the coordinator.
    m_context.setOnDiffWanted([this](double seconds) { scheduleDiff(seconds); });
    m_context.setOnError([this](const std::exception& error, const QString& operation, ProblemSource source) {
        handleSyncError(error, operation, source);
    });
    m_saved.setSyncIsOn([this] { return m_isEnabled; });
    m_binding.setSyncsOpenDatabase([this] { return m_isEnabled && m_isActiveForOpenDatabase; });
    wireIncoming();
    wireKeptData();
    wireOutgoing();
    wireBinding();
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

// What arrives reaches the steps tests stand in for through the virtuals,
// tells the kept data and the outgoing side what they keep, and has its
// values published here.
void MacCloudSync::wireIncoming()
{
    IncomingChanges::Hooks hooks;
    hooks.applyArriving = [this](std::vector<IncomingRecord> records, std::vector<QString> deletions,
                                 std::map<QString, ParkedRecord> parked, SyncDataset dataset) {
        return applyArriving(std::move(records), std::move(deletions), std::move(parked), dataset);
    };
    hooks.refreshParkedCount = [this] { refreshParkedCount(); };
    hooks.refreshSyncedFileDate = [this] { refreshSyncedFileDate(); };
    hooks.saveSoon = [this] { scheduleStateSave(); };
    hooks.updateStatus = [this] { updateStatus(); };
    hooks.diffOwnEdits = [this](SyncDataset dataset) {
        m_outgoing.dirty().erase(dataset);
        return mac_cloud_sync::withoutCount(diffDataset(dataset, false));
    };
    hooks.meetsAboutToGo = [this](std::vector<QString> deletions) { return meetsAboutToGo(std::move(deletions)); };
    hooks.keepRemovedMeets = [this](const std::vector<MeetAboutToGo>& meets) { keepRemovedMeets(meets); };
    hooks.teamsAboutToGo = [this](std::vector<QString> deletions) { return m_kept.teamsAboutToGo(std::move(deletions)); };
    hooks.keepRemovedTeams = [this](const std::vector<TeamAboutToGo>& teams) { m_kept.keepRemovedTeams(teams); };
    hooks.meetsArrived = [this] { m_kept.giveBackWhatStaysHere(); };
    hooks.saveConflictCopy = [this](SyncDataset dataset, const QString& key, const QByteArray& payload,
                                    bool fromOtherDevice, bool justInCase, const std::optional<QByteArray>& base,
                                    const std::optional<QByteArray>& lostTo) {
        saveConflictCopy(dataset, key, payload, fromOtherDevice, justInCase, base, lostTo);
    };
    hooks.replacedTag = [this](const QString& recordName, const std::optional<QString>& tag) {
        if (tag)
            m_outgoing.replacedTags()[recordName] = *tag;
        else
            m_outgoing.replacedTags().erase(recordName);
    };
    hooks.datasetChanged = [this](SyncDataset dataset, const QDateTime& at) {
        SyncDatasetDates published = m_datasetChangedAt;
        published[dataset] = at;
        publish(m_datasetChangedAt, published, &MacCloudSync::datasetChangedAtChanged);
    };
    hooks.parkedCountChanged = [this](qint64 count) {
        publish(m_parkedCount, count, &MacCloudSync::parkedCountChanged);
    };
    hooks.setAsideChanged = [this](const std::map<SyncDataset, qint64>& setAside) {
        if (std::exchange(m_setAside, setAside) != setAside)
            updateStatus();
    };
    hooks.backendAwaitsChanges = [this] { return backend() && backend()->awaitsChanges(); };
    m_incoming.setHooks(std::move(hooks));
}

// The kept data marks datasets for the diff, shows its notices in the words
// of the service in use, and has its values published here.
void MacCloudSync::wireKeptData()
{
    KeptData::Hooks hooks;
    hooks.noteLocalChange = [this](const std::set<SyncDataset>& datasets) { noteLocalChange(datasets); };
    hooks.markDirty = [this](const std::set<SyncDataset>& datasets) {
        m_outgoing.dirty().insert(datasets.begin(), datasets.end());
    };
    hooks.diffRunning = [this] { return m_outgoing.diffRunning(); };
    hooks.saveSoon = [this] { scheduleStateSave(); };
    hooks.setNotice = [this](const SyncNotice& notice) { setNotice(notice); };
    hooks.noticeShown = [this] { return m_statusPart.notice().has_value(); };
    hooks.refreshUnreadableDatasets = [this] { refreshUnreadableDatasets(); };
    hooks.serviceWords = [this]() -> const SyncServiceWords& { return serviceWords(); };
    hooks.buildAdapters = [this] { buildAdapters(); };
    hooks.copiesChanged = [this] { Q_EMIT conflictCopiesChanged(); };
    hooks.keptHere = [this] {
        publish(m_openDatabaseHasSyncState, true, &MacCloudSync::openDatabaseHasSyncStateChanged);
    };
    m_kept.setHooks(std::move(hooks));
}

// The outgoing side reaches the diff and the local diff tests stand in for
// through the virtuals.
void MacCloudSync::wireOutgoing()
{
    OutgoingChanges::Hooks hooks;
    hooks.runLocalDiff = [this] { return runLocalDiff(); };
    hooks.diffDataset = [this](SyncDataset dataset, bool firstMerge) { return diffDataset(dataset, firstMerge); };
    hooks.saveFileBeforeSending = [this] { return saveFileBeforeSending(); };
    hooks.updateStatus = [this] { updateStatus(); };
    hooks.runsForOpenDatabase = [this] { return m_isEnabled && m_isActiveForOpenDatabase; };
    hooks.engineWithSerial = [this](quint64 serial) { return m_attachment.engineWithSerial(serial); };
    hooks.versionText = [] { return appVersionText(); };
    hooks.saveSoon = [this] { scheduleStateSave(); };
    hooks.noteDatasetChanged = [this](SyncDataset dataset) { m_incoming.noteDatasetChanged(dataset); };
    hooks.forgetServerCopy = [this](SyncDataset dataset, const QString& key) {
        m_incoming.forgetServerCopy(dataset, key);
    };
    hooks.ledgerOf = [this](SyncDataset dataset) { return m_incoming.ledger(dataset); };
    hooks.accountMissing = [this] { m_accountMissing = true; };
    hooks.setWaitingForSignIn = [this](bool waiting) { setWaitingForSignIn(waiting); };
    hooks.pauseSendsForServerSetup = [this](bool pause) { pauseSendsForServerSetup(pause); };
    hooks.placeName = [this] { return placeName(); };
    hooks.syncsThroughFolder = [this] { return syncsThroughFolder(); };
    hooks.applyArriving = [this](std::vector<IncomingRecord> records, std::vector<QString> deletions,
                                 std::map<QString, ParkedRecord> parked, SyncDataset dataset) {
        return applyArriving(std::move(records), std::move(deletions), std::move(parked), dataset);
    };
    hooks.fetchThenRediff = [this](quint64 serial, std::set<SyncDataset> datasets) {
        launch(fetchThenRediff(serial, std::move(datasets)));
    };
    hooks.cloudUnreachable = [this] {
        m_cloudUnreachable = true;
        refreshOffline();
    };
    hooks.sendsWentThrough = [this] {
        m_problems.erase(ProblemSource::send);
        m_sendsPausedForServerSetup = false;
        m_cloudUnreachable = false;
        refreshOffline();
        recordSyncTime();
    };
    hooks.sendsPaused = [this] { return m_sendsPausedForServerSetup; };
    wireOutgoingDiff(hooks);
    m_outgoing.setHooks(std::move(hooks));
}

// ----- the binding's hooks ----------------------------------------------------
// Attaching reaches the status, the notices, the published values, the
// backend, the record-zone engine made here and the steps tests stand in for
// through these.

void MacCloudSync::wireBinding()
{
    SyncAttachment::Hooks hooks;
    hooks.isEnabled = [this] { return m_isEnabled; };
    hooks.hasSetupProblem = [this] { return m_setupProblem.has_value(); };
    hooks.updateStatus = [this] { updateStatus(); };
    hooks.setNotice = [this](const SyncNotice& notice) { setNotice(notice); };
    hooks.serviceWords = [this]() -> const SyncServiceWords& { return serviceWords(); };
    hooks.versionText = [] { return appVersionText(); };
    hooks.buildAdapters = [this] { buildAdapters(); };
    hooks.backendSettings = [this] { return backendSettings(); };
    hooks.metaLoaded = [this] {
        publish(m_lastSyncedAt, m_saved.meta().lastSyncedAt, &MacCloudSync::lastSyncedAtChanged);
        publish(m_preSyncBackupName, m_saved.meta().preSyncBackupName, &MacCloudSync::preSyncBackupNameChanged);
        publish(m_datasetChangedAt, SyncDatasetDates(m_saved.meta().datasetChangedAt),
                &MacCloudSync::datasetChangedAtChanged);
    };
    hooks.backupMade = [this](const QString& name) {
        publish(m_preSyncBackupName, OptionalText(name), &MacCloudSync::preSyncBackupNameChanged);
    };
    hooks.setProblem = [this](ProblemSource source, const std::optional<QString>& text) {
        if (text)
            m_problems[source] = *text;
        else
            m_problems.erase(source);
    };
    hooks.refreshParkedCount = [this] { refreshParkedCount(); };
    hooks.refreshUnreadableDatasets = [this] { refreshUnreadableDatasets(); };
    hooks.retryParkedRecords = [this] { return retryParkedRecords(); };
    hooks.runLocalDiff = [this] { return runLocalDiff(); };
    hooks.fetchingNow = [this] { m_lastForegroundFetch = m_context.scheduler().elapsed(); };
    hooks.refreshSyncedFileDate = [this] { refreshSyncedFileDate(); };
    hooks.recordSyncTime = [this] { recordSyncTime(); };
    hooks.firstSyncSummary = [this](qint64 added, qint64 replaced, qint64 outgoing) {
        return firstSyncSummary(added, replaced, outgoing);
    };
    hooks.setAccountDescription = [this](CloudAccountStatus status) { setAccountDescription(status); };
    hooks.setAccountMissing = [this](bool missing) { m_accountMissing = missing; };
    hooks.setWaitingForSignIn = [this](bool waiting) { setWaitingForSignIn(waiting); };

    hooks.entitlementProblem = [this] { return entitlementProblem(); };
    hooks.setSetupProblem = [this](const std::optional<QString>& problem) {
        publish(m_setupProblem, problem, &MacCloudSync::setupProblemChanged);
    };
    hooks.isWorking = [this] { return m_isWorking; };
    hooks.setWorking = [this](bool working) { publish(m_isWorking, working, &MacCloudSync::isWorkingChanged); };
    hooks.accountNotice = [this](CloudAccountStatus status) { return accountNotice(status); };
    hooks.bind = [this](const QString& path, const QUuid& databaseID) { bind(path, databaseID); };
    hooks.clearBinding = [this] { clearBinding(); };
    hooks.setEnabled = [this](bool enabled) {
        publish(m_isEnabled, enabled, &MacCloudSync::isEnabledChanged);
        m_defaults.setValue(QString::fromLatin1(enabledKey), enabled);
    };
    hooks.setActiveForOpenDatabase = [this](bool active) {
        publish(m_isActiveForOpenDatabase, active, &MacCloudSync::isActiveForOpenDatabaseChanged);
    };
    hooks.setHasSyncState = [this](bool has) {
        publish(m_openDatabaseHasSyncState, has, &MacCloudSync::openDatabaseHasSyncStateChanged);
    };
    hooks.evaluateOpenDatabase = [this] { evaluateOpenDatabase(); };
    hooks.syncNowClears = [this] {
        m_problems.erase(ProblemSource::fetch);
        m_problems.erase(ProblemSource::send);
        m_problems.erase(ProblemSource::other);
        m_sendsPausedForServerSetup = false;
        m_cloudUnreachable = false;
        publish(m_isOffline, !m_networkReachable, &MacCloudSync::isOfflineChanged);
    };
    hooks.folderShown = [this](const std::optional<QString>& folder) {
        if (m_kept.copies().show({}))
            Q_EMIT conflictCopiesChanged();
        if (folder)
            launch(loadConflictsFor(*folder));
    };
    hooks.engineStateCleared = [this](bool reset) {
        m_kept.heldDeletions().withdraw();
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
    };
    m_attachment.setHooks(std::move(hooks));
}

// One dataset's diff holds deletions back, keeps replaced edits and settles
// the meets waiting for their swims through the kept data, and reads and
// moves on the generations of what arrives; the save before sending shows
// its failure among the engine's problems.
void MacCloudSync::wireOutgoingDiff(OutgoingChanges::Hooks& hooks)
{
    hooks.generationOf = [this](SyncDataset dataset) {
        const auto it = m_incoming.generations().find(dataset);
        return it == m_incoming.generations().end() ? qint64(0) : it->second;
    };
    hooks.advanceGeneration = [this](SyncDataset dataset) { ++m_incoming.generations()[dataset]; };
    hooks.keepReplacedEdit = [this](SyncDataset dataset, const QString& key, const QByteArray& payload) {
        saveConflictCopy(dataset, key, payload, false, false);
    };
    hooks.deferMeetsWithSwims = [this](std::set<QString>& meetDeletions) {
        m_kept.deferMeetsWithSwims(meetDeletions);
    };
    hooks.waitingMeetsAmong = [this](const std::set<QString>& swimDeletions) {
        return m_kept.heldDeletions().waitingMeetsAmong(swimDeletions, m_kept.swimsLedger());
    };
    hooks.queueWaitingMeets = [this](const std::set<QString>& heldWithSwims) {
        m_kept.queueWaitingMeets(heldWithSwims);
    };
    hooks.holdDeletions = [this](const std::set<QString>& keys, SyncDataset dataset, const SyncLedgerEntries& entries,
                                 HeldDeletionReason reason, const std::set<QString>& meetKeys) {
        m_kept.publishHeldDeletion(keys, dataset, entries, reason, meetKeys);
    };
    hooks.withdrawHeldDeletion = [this](SyncDataset dataset) { m_kept.heldDeletions().withdraw(dataset); };
    hooks.refreshUnreadableDatasets = [this] { refreshUnreadableDatasets(); };
    hooks.refreshSyncedFileDate = [this] { refreshSyncedFileDate(); };
    // The file sent from, and keeping this computer's data.
    hooks.sendProblem = [this]() -> std::optional<QString> {
        const auto it = m_problems.find(ProblemSource::send);
        return it == m_problems.end() ? std::nullopt : std::optional<QString>(it->second);
    };
    hooks.setSendProblem = [this](const std::optional<QString>& problem) {
        if (problem)
            m_problems[ProblemSource::send] = *problem;
        else
            m_problems.erase(ProblemSource::send);
    };
    hooks.syncIsOn = [this] { return m_isEnabled; };
    hooks.clearUnreadableHold = [this](SyncDataset dataset) { clearUnreadableHold(dataset); };
    hooks.noteLocalChange = [this](const std::set<SyncDataset>& datasets) { noteLocalChange(datasets); };
}

// ----- start-up -------------------------------------------------------------

void MacCloudSync::start(DatabaseStore& store)
{
    if (m_startRequested || m_context.store())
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
    m_setupChecked = true;
    installObservers();
    // Later changes of the open file only; the current one is evaluated below.
    connect(m_context.store(), &DatabaseStore::currentPathChanged, this,
            [this] { react([this] { evaluateOpenDatabase(); }); });
    connect(&m_network, &NetworkMonitor::reachableChanged, this,
            [this](bool reachable) { react([this, reachable] { networkChanged(reachable); }); });
    if (!m_network.isReachable())
        networkChanged(false);
    // The backend announcing changes stands in for remote notifications:
    // the engine fetches on its own while it syncs automatically.
    if (m_isEnabled && !m_setupProblem)
        openSyncedDatabaseAtLaunch();
    evaluateOpenDatabase();
}

void MacCloudSync::installObservers()
{
    DatabaseStore* store = m_context.store();
    if (!store)
        return;
    connect(store, &DatabaseStore::localChange, this, [this] {
        // The engine's own writes into the store (the safety backup's stamp)
        // are no edits of the user.
        if (m_context.writingDepth() > 0)
            return;
        QPointer<DatabaseStore> from(qobject_cast<DatabaseStore*>(sender()));
        react([this, from] {
            if (from && from == m_context.store())
                noteLocalChange(mac_cloud_sync::everyDataset());
        });
    });
    connect(store, &DatabaseStore::databaseSwitched, this, [this] { react([this] { databaseDidSwitch(); }); });
    // A save has just replaced the file (an undo back to the saved state
    // also lands here, and finds the identity unchanged).
    connect(store, &DatabaseStore::dirtyChanged, this, [this](bool dirty) {
        if (!dirty)
            react([this] { refreshBookmarkAfterSave(); });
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
    startBackgroundFetch();
    m_context.engine()->retryWaitingNow();
    m_outgoing.dirty() = mac_cloud_sync::everyDataset();
    scheduleDiff(1.0);
}

void MacCloudSync::backendIsBack()
{
    if (!m_isEnabled || !m_context.engine() || !m_saved.meta().firstMergeDone)
        return;
    m_context.engine()->retryWaitingNow();
    m_outgoing.dirty() = mac_cloud_sync::everyDataset();
    scheduleDiff(1.0);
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
    DatabaseStore* store = m_context.store();
    if (!m_isEnabled || !store || !store->currentPath().isEmpty() || store->isDirty())
        return;
    if (const auto path = resolveBoundFile()) {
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
    if (m_context.store())
        date = mac_cloud_sync::fileDate(m_context.store()->currentPath());
    evaluateOpenDatabase();
    if (wasActive && m_isActiveForOpenDatabase && m_context.engine()) {
        checkFileOlderThanICloud(date);
        noteSyncedDatabaseReopened();
    }
}

void MacCloudSync::appDidBecomeActive()
{
    refreshUnreadableDatasets();
    if (!m_isEnabled)
        return;
    if (!m_context.engine()) {
        evaluateOpenDatabase();
        return;
    }
    if (!m_saved.meta().firstMergeDone) {
        launch(join(engineSerial()));
        return;
    }
    launch(checkAccount());
    const auto now = m_context.scheduler().elapsed();
    if (!m_lastForegroundFetch || now - *m_lastForegroundFetch > mac_cloud_sync::foregroundFetchGap) {
        m_lastForegroundFetch = now;
        startBackgroundFetch();
    }
    if (m_problems.contains(ProblemSource::send)) {
        m_outgoing.dirty() = mac_cloud_sync::everyDataset();
        scheduleDiff(1.5);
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
    startBackgroundFetch();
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
                launch(join(engineSerial()));
        } else {
            startBackgroundFetch();
            m_outgoing.dirty() = mac_cloud_sync::everyDataset();
            scheduleDiff(1.0);
        }
    }
    updateStatus();
}

void MacCloudSync::refreshOffline()
{
    publish(m_isOffline, !m_networkReachable || m_cloudUnreachable, &MacCloudSync::isOfflineChanged);
}

// ----- deciding whether sync runs -----------------------------------------------

void MacCloudSync::evaluateOpenDatabase()
{
    DatabaseStore* store = m_context.store();
    if (!store || !m_setupChecked)
        return;
    const std::optional<QUuid> id = store->db().databaseID;
    const std::optional<QString> folder = id ? std::optional<QString>(m_files.folder(*id)) : std::nullopt;
    const bool runs = m_isEnabled && !m_setupProblem && openDatabaseIsBound();
    if (runs) {
        if (!m_context.engine() && !m_attachment.isStarting()) {
            m_attachment.setFileDateAtOpen(mac_cloud_sync::fileDate(store->currentPath()));
            setBoundFolder(folder);
            if (!store->currentPath().isEmpty() && id)
                bind(store->currentPath(), *id);
            publish(m_isActiveForOpenDatabase, true, &MacCloudSync::isActiveForOpenDatabaseChanged);
            attach();
        } else {
            publish(m_isActiveForOpenDatabase, true, &MacCloudSync::isActiveForOpenDatabaseChanged);
        }
    } else {
        if (m_context.engine() || m_attachment.isStarting())
            detach();
        publish(m_isActiveForOpenDatabase, false, &MacCloudSync::isActiveForOpenDatabaseChanged);
        setBoundFolder(folder);
    }
    publish(m_openDatabaseHasSyncState, folder.has_value() && QFileInfo::exists(*folder),
            &MacCloudSync::openDatabaseHasSyncStateChanged);
    refreshUnreadableDatasets();
    updateStatus();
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
            publish(m_setupProblem, OptionalText(notSignedForICloudText(code, backendSettings().containerIdentifier)),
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
