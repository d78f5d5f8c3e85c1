#pragma once

// The sync engine: keeps the ten synced datasets of one bound database file
// in step with the cloud through a record-zone engine. It starts with the
// store, follows its edits, the files it opens, the network and a 300 s
// timer, decides whether sync runs for the open database, binds to one file,
// attaches (state loaded, file-older check, safety backup, record-zone
// engine, account, first fetch and join), publishes its status and notices,
// and drains at quit.
//
// Main thread only. Every reaction to the store, the network, the timer and
// the shell runs as a step after the current work (posted on the scheduler),
// never inside the signal that caused it. Work that suspends remembers the
// serial of the record-zone engine it started with (or the attach generation)
// and ends without effect once another engine (or none) is current.
//
// Its parts own their state: the shared context (scheduler, task owner,
// store, current record-zone engine, adapters, exclusive section), the saved
// state, what arrives (IncomingChanges), what goes out: the dirty set, the
// diffs and the sends (OutgoingChanges), the held deletions and kept copies
// (KeptData), the status, and the binding with its attachment (attaching, on
// and off, backends and record-zone engines). What is still its own (the
// record-zone engine's events, the account) lives in files by concern
// (mac_cloud_sync_*.cpp). It gives every part the small EngineHost (through
// the context), the outgoing side its SendOutcomes and the attachment its
// AttachmentHost; the parts reach each other through the interfaces of
// engine_links.h, handed over when they are made. The steps tests stand in
// for are on the parts themselves.
//
// Its face is what the app and the pages ask: the published values and
// their signals, the start-up, the shell's events and quitting, and three
// roles over the parts (mac_cloud_sync_roles.h): the status and its texts,
// on and off, and what sync keeps for the coach. Everything else is its own.

#include "platform/async/task.h"
#include "platform/cloud/cloud_database.h"
#include "platform/cloud/zone_sync_engine.h"
#include "sync/adapter/cloud_sync_adapter.h"
#include "sync/adapter/sync_engine_sink.h"
#include "sync/engine/engine_context.h"
#include "sync/engine/engine_host.h"
#include "sync/engine/status/engine_status.h"
#include "sync/engine/outgoing/held_back_changes.h"
#include "sync/engine/kept/held_deletions.h"
#include "sync/engine/incoming/incoming_changes.h"
#include "sync/engine/attachment/binding.h"
#include "sync/engine/cloud_backend_settings.h"
#include "sync/engine/attachment/sync_attachment.h"
#include "sync/engine/kept/kept_data.h"
#include "sync/engine/outgoing/outgoing_changes.h"
#include "sync/engine/incoming/join_buffer.h"
#include "sync/engine/kept/kept_copies.h"
#include "sync/engine/saved_state.h"
#include "sync/engine/sync_engine_types.h"
#include "sync/engine/status/sync_service_words.h"
#include "sync/state/conflict_copy_store.h"
#include "sync/state/sync_ledger.h"
#include "sync/state/sync_meta.h"
#include "sync/state/sync_state_files.h"
#include "store/store_face.h"
#include "sync/wire/sync_dataset.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <type_traits>
#include <vector>

namespace qvl {

class DatabaseStore;

class NetworkMonitor;
class TaskScheduler;
class UserDefaults;

class MacCloudSync : public QObject,
                     public SyncEngineSink,
                     public ZoneSyncDelegate,
                     private EngineHost,
                     private SendOutcomes,
                     private AttachmentHost {
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY isEnabledChanged)
    Q_PROPERTY(qvl::SyncStatus status READ status NOTIFY statusChanged)
    Q_PROPERTY(qvl::OptionalDate lastSyncedAt READ lastSyncedAt NOTIFY lastSyncedAtChanged)
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY isWorkingChanged)
    Q_PROPERTY(qvl::OptionalHeldDeletion heldDeletion READ heldDeletion NOTIFY heldDeletionChanged)
    Q_PROPERTY(qvl::OptionalSyncNotice notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(qvl::SyncNoticeList recentNotices READ recentNotices NOTIFY recentNoticesChanged)
    Q_PROPERTY(qvl::ConflictCopyList conflictCopies READ conflictCopies NOTIFY conflictCopiesChanged)
    Q_PROPERTY(qint64 parkedCount READ parkedCount NOTIFY parkedCountChanged)
    Q_PROPERTY(qvl::SyncDatasetList unreadableDatasets READ unreadableDatasets NOTIFY unreadableDatasetsChanged)
    Q_PROPERTY(qvl::SyncDatasetList unlinkedDatasets READ unlinkedDatasets NOTIFY unlinkedDatasetsChanged)
    Q_PROPERTY(qvl::OptionalText preSyncBackupName READ preSyncBackupName NOTIFY preSyncBackupNameChanged)
    Q_PROPERTY(QString accountDescription READ accountDescription NOTIFY accountDescriptionChanged)
    Q_PROPERTY(qvl::SyncDatasetCounts pendingByDataset READ pendingByDataset NOTIFY pendingByDatasetChanged)
    Q_PROPERTY(qvl::SyncDatasetDates datasetChangedAt READ datasetChangedAt NOTIFY datasetChangedAtChanged)
    Q_PROPERTY(bool isOffline READ isOffline NOTIFY isOfflineChanged)
    Q_PROPERTY(qvl::OptionalText setupProblem READ setupProblem NOTIFY setupProblemChanged)
    Q_PROPERTY(qvl::OptionalText syncedDatabasePath READ syncedDatabasePath NOTIFY syncedDatabasePathChanged)
    Q_PROPERTY(bool isActiveForOpenDatabase READ isActiveForOpenDatabase NOTIFY isActiveForOpenDatabaseChanged)
    Q_PROPERTY(bool openDatabaseHasSyncState READ openDatabaseHasSyncState NOTIFY openDatabaseHasSyncStateChanged)

public:
    // The owner for tasks of others that use this engine: they end with it,
    // before its members go, not after (as tasks owned by the engine object
    // itself would, from QObject's destructor).
    QObject* taskOwner() const { return m_context.taskOwner(); }
    using Status = SyncStatus;
    using PauseReason = SyncPauseReason;
    using ProblemSource = SyncProblemSource;
    using Adapters = std::vector<std::shared_ptr<CloudSyncAdapter>>;
    // Makes the cloud backend from the settings; none when the settings name
    // no backend this build has.
    using BackendFactory = CloudBackendFactory;
    // One adapter per dataset for the store and the bound state folder,
    // reporting to the sink.
    using AdapterFactory = std::function<Adapters(StoreFace&, const QString& folder, SyncEngineSink&)>;

    struct Services {
        UserDefaults& defaults;
        // The root of the state folders ("CloudSync" in the data folder).
        QString stateRoot;
        BackendFactory backends;
        // Timers, sleeps and the clocks: the monotonic one for deadlines,
        // debounces and the 60 s test, the wall clock for stored dates.
        TaskScheduler& scheduler;
        NetworkMonitor& network;
        AdapterFactory adapters;
    };

    // The settings read here.
    static constexpr char enabledKey[] = "cloudSync.enabled";
    static constexpr auto& databasePathKey = SyncBinding::databasePathKey;
    static constexpr auto& databaseIDKey = SyncBinding::databaseIDKey;
    static constexpr auto& databaseBookmarkKey = SyncBinding::databaseBookmarkKey;
    static constexpr auto& touchedAtKey = SavedState::touchedAtKey;
    static constexpr auto& deliberateResetsKey = SavedState::deliberateResetsKey;
    static constexpr char backendKey[] = "cloudSync.backend";
    static constexpr char folderPathKey[] = "cloudSync.folderPath";
    static constexpr char containerIdentifierKey[] = "cloudSync.containerIdentifier";
    static constexpr char environmentKey[] = "cloudSync.environment";
    static constexpr char apiTokenKey[] = "cloudSync.apiToken";
    static constexpr char signInPortKey[] = "cloudSync.signInPort";
    // The zone all records live in.
    static constexpr auto& zoneName = syncZoneName;

    // The one engine of the program, made on first use over the standard
    // user defaults, the "CloudSync" folder in the data folder, the backend
    // the settings name, the main thread's scheduler and the network of this
    // computer; it lives as long as the application object. Tests make
    // their own.
    static MacCloudSync& shared();

    // Reads "cloudSync.enabled", "cloudSync.databasePath" and, only while
    // sync is on, the touch times and deliberate resets. No state file is
    // read here.
    explicit MacCloudSync(Services services, QObject* parent = nullptr);
    ~MacCloudSync() override;

    // ----- published values ---------------------------------------------------
    bool isEnabled() const { return m_isEnabled; }
    const Status& status() const { return m_statusPart.status(); }
    const OptionalDate& lastSyncedAt() const { return m_lastSyncedAt; }
    bool isWorking() const override { return m_isWorking; }
    const OptionalHeldDeletion& heldDeletion() const { return m_kept.heldDeletions().question(); }
    const OptionalSyncNotice& notice() const { return m_statusPart.notice(); }
    const SyncNoticeList& recentNotices() const { return m_statusPart.recentNotices(); }
    const ConflictCopyList& conflictCopies() const { return m_kept.copies().copies(); }
    qint64 parkedCount() const { return m_parkedCount; }
    const SyncDatasetList& unreadableDatasets() const { return m_unreadableDatasets; }
    const SyncDatasetList& unlinkedDatasets() const { return m_unlinkedDatasets; }
    const OptionalText& preSyncBackupName() const { return m_preSyncBackupName; }
    const QString& accountDescription() const { return m_accountDescription; }
    const SyncDatasetCounts& pendingByDataset() const { return m_pendingByDataset; }
    const SyncDatasetDates& datasetChangedAt() const { return m_datasetChangedAt; }
    bool isOffline() const { return m_isOffline; }
    const OptionalText& setupProblem() const { return m_setupProblem; }
    const OptionalText& syncedDatabasePath() const { return m_syncedDatabasePath; }
    bool isActiveForOpenDatabase() const { return m_isActiveForOpenDatabase; }
    bool openDatabaseHasSyncState() const { return m_openDatabaseHasSyncState; }
    // ----- what the pane and the app ask ----------------------------------------
    // Each role is a small view of the engine over its parts, made when asked
    // and good while the engine lives (mac_cloud_sync_roles.h).
    class Reporting;
    class Switching;
    class Keeping;
    // The status texts, the notices and the words of the backend in use.
    Reporting reporting();
    // Turning sync on and off, attaching and detaching, the backend's settings.
    Switching switching();
    // What sync keeps for the coach: the held deletions, the kept copies and
    // putting them back, the datasets whose data here could not be read.
    Keeping keeping();

    // Starts one of the asynchronous operations for a caller that does not
    // wait for it, bound to this object's life like the engine's own work.
    void run(Task<void> task) { m_context.launch(std::move(task)); }
    // The clock and turns the engine's tasks run on.
    TaskScheduler& scheduler() const { return m_context.scheduler(); }

    // ----- start-up, the shell and quitting -------------------------------------
    // Links the engine to the application's store (a second call does
    // nothing), checks the setup, follows the store, the network and the
    // timer, reopens the bound file at launch when that fits, and decides
    // whether sync runs. All of it happens before this returns when the
    // backend answers the setup check at once (the folder backend does);
    // otherwise the rest follows once it has answered.
    void start(DatabaseStore& store);
    void appDidBecomeActive();
    // The shell's "will terminate": the state files are written and waited for.
    void appWillTerminate();
    bool hasUnsentLocalChanges() const;
    Task<void> drainBeforeQuit(double timeoutSeconds);
    void setQuittingWithoutSaving(bool quitting) { m_outgoing.setQuittingWithoutSaving(quitting); }
    // Writes what is unsaved of the state files and waits until it is on disk.
    void saveStateAndWait() { m_saved.saveAndWait(); }
    // The version written into records: "<version> (<build>) Mac", "?" for
    // either when unknown. "Mac" names this program's kind to the phone app.
    static QString appVersionText();

Q_SIGNALS:
    void isEnabledChanged();
    void statusChanged();
    void lastSyncedAtChanged();
    void isWorkingChanged();
    void heldDeletionChanged();
    void noticeChanged();
    void recentNoticesChanged();
    void conflictCopiesChanged();
    void parkedCountChanged();
    void unreadableDatasetsChanged();
    void unlinkedDatasetsChanged();
    void preSyncBackupNameChanged();
    void accountDescriptionChanged();
    void pendingByDatasetChanged();
    void datasetChangedAtChanged();
    void isOfflineChanged();
    void setupProblemChanged();
    void syncedDatabasePathChanged();
    void isActiveForOpenDatabaseChanged();
    void openDatabaseHasSyncStateChanged();

private:
    // What the tests of the engine reach inside it through; defined with them.
    friend struct MacCloudSyncTestAccess;

    // ----- what every part asks (EngineHost) ----------------------------------
    void updateStatus() override;
    void showNotice(const SyncNotice& notice) override { setNotice(notice); }
    bool noticeShown() const override { return m_statusPart.notice().has_value(); }
    // The words of the service the settings name now.
    const SyncServiceWords& serviceWords() const override;
    // Where the synced data is, as a sentence names it: "the sync folder"
    // or "iCloud".
    QString placeName() const override;
    bool syncsThroughFolder() const override;
    QString versionText() const override { return appVersionText(); }
    bool backendAwaitsChanges() const override;
    bool syncIsOn() const override { return m_isEnabled; }
    bool runsForOpenDatabase() const override { return m_isEnabled && m_isActiveForOpenDatabase; }
    std::optional<QString> problem(SyncProblemSource source) const override;
    void setProblem(SyncProblemSource source, const std::optional<QString>& text) override;
    void handleError(const std::exception& error, const QString& operation, SyncProblemSource source) override
    {
        handleSyncError(error, operation, source);
    }
    void refreshUnreadableDatasets() override;
    void buildAdapters() override;
    void noteDatasetChangedAt(SyncDataset dataset, const QDateTime& at) override;
    void noteParkedCount(qint64 count) override;
    void noteSetAside(const std::map<SyncDataset, qint64>& setAside) override;
    void noteCopiesChanged() override { Q_EMIT conflictCopiesChanged(); }
    void noteHeldQuestionChanged() override { Q_EMIT heldDeletionChanged(); }
    void noteKeptHere() override;

    // ----- what the sends' outcomes ask (SendOutcomes) --------------------------
    ZoneSyncEngine* engineWithSerial(quint64 serial) const override;
    void noteAccountGone() override { m_accountMissing = true; }
    void setWaitingForSignIn(bool waiting) override;
    void pauseSendsForServerSetup(bool pause) override;
    bool sendsPaused() const override { return m_sendsPausedForServerSetup; }
    Task<bool> fetchWith(quint64 engineSerial) override { return m_attachment.engineCall(engineSerial, false); }
    void noteCloudUnreachable() override;
    void sendsWentThrough() override;

    // ----- what attaching asks (AttachmentHost) --------------------------------
    bool hasSetupProblem() const override { return m_setupProblem.has_value(); }
    void publishSetupProblem(const std::optional<QString>& problem) override;
    // Why this copy cannot use the backend as set up, none when it can.
    Task<std::optional<QString>> entitlementProblem() override;
    // The backend settings as they are now.
    CloudBackendSettings backendSettings() const override;
    void setAccountDescription(CloudAccountStatus status) override;
    void noteAccountMissing(bool missing) override { m_accountMissing = missing; }
    SyncNotice accountNotice(CloudAccountStatus status) const override;
    void bind(const QString& path, const QUuid& databaseID) override;
    void clearBinding() override;
    void metaLoaded() override;
    void backupMade(const QString& name) override;
    void publishWorking(bool working) override;
    void publishEnabled(bool enabled) override;
    void publishActiveForOpenDatabase(bool active) override;
    void publishHasSyncState(bool has) override;
    void folderShown(const std::optional<QString>& folder) override;
    void fetchingNow() override;
    void recordSyncTime() override;
    QString firstSyncSummary(qint64 added, qint64 replaced, qint64 outgoing) override;
    void syncNowClears() override;
    void engineStateCleared(bool reset) override;

    // ----- what the adapters report (SyncEngineSink) ---------------------------
    void recordNotice(const SyncNotice& notice) override;
    bool sharedByComputersOnly() const override { return syncsThroughFolder(); }
    void reportUnreadableIDMap(SyncDataset dataset) override;
    void markSuspect(SyncDataset dataset) override;

    // ----- what the record-zone engine asks (ZoneSyncDelegate) -----------------
    Task<void> handleEvent(ZoneSyncEvent event, ZoneSyncEngine& engine) override;
    Task<std::optional<ZoneSyncBatch>> nextRecordZoneChangeBatch(QList<PendingRecordZoneChange> pending,
                                                                 ZoneSyncEngine& engine) override
    {
        return m_outgoing.nextBatch(std::move(pending), engine);
    }

    // ----- start-up and reactions ---------------------------------------------
    Task<void> startUp();
    void installObservers();
    void scheduleFetchTick();
    void scheduleWakeCheck();
    void databaseDidSwitch();
    void periodicFetch();
    // The computer woke from sleep (the wall clock ran on while this
    // program's timers did not): a fetch now, and what waits goes.
    void didWake();
    void networkChanged(bool reachable);
    void refreshOffline();
    // The backend answers again after it could not be reached (the folder
    // is back): a fetch, and everything looked at for what to send.
    void backendIsBack();
    void openSyncedDatabaseAtLaunch();
    void recheckSetup();
    Task<void> checkAccountStatus();
    void handleSyncError(const std::exception& error, const QString& operation, ProblemSource source);

    // ----- status and notices -----------------------------------------------
    // Shows a notice (none clears it) and records a new one in the history.
    void setNotice(const OptionalSyncNotice& notice);
    void noticeDidChange(const OptionalSyncNotice& previous);
    // Empties the history of notices (the pane's Clear Messages).
    void clearRecentNotices();
    QString statusText() const;
    std::optional<QString> statusDetail() const;
    QString statusSymbolName() const;
    std::optional<QString> lastSyncedText() const;
    bool needsAttention() const;
    // What the status texts mention besides the status.
    SyncStatusTextInputs statusTextInputs() const;
    // What the page and the notices call sync through the backend in use:
    // "Folder Sync" through the shared folder, "iCloud Sync" through iCloud.
    QString serviceName() const;
    // The start of the safety backup's name for the backend in use.
    QString safetyBackupNamePrefix() const;
    // The notice when the synced data was removed everywhere, in the words
    // of the backend in use.
    SyncNotice dataRemovedNotice() const;
    // The safety backup's path, only for a bare name that exists in the
    // store's backups folder.
    std::optional<QString> safetyBackupPath(const std::optional<QString>& fileName) const;

    // ----- binding and the held identifier maps ---------------------------------
    void openSyncedDatabase();
    void removeThisComputersSyncState();
    void noteSyncedDatabaseReopened();
    void carryOnWithWhatsHere(SyncDataset dataset);
    Task<void> loadConflictsFor(QString folder);

    // ----- the record-zone engine's events ---------------------------------------
    // The record-zone engine's state, saved only once the first merge is done.
    void engineStateUpdated(std::optional<QByteArray> state);
    // Our zone among the zones a fetch found deleted.
    void zonesDeleted(const QList<CloudZoneDeletion>& deletions);
    // Our zone set up on the server, or its setup failed.
    void zonesSaved(const ZoneSyncEvent& event);
    // A fetch of our zone ended: the swims' removals it held go, and a fetch
    // that went through says the backend answers.
    Task<void> zoneFetchEnded(ZoneSyncEvent event, ZoneSyncEngine& engine);
    // A fetch round ended: its time recorded, or the join started.
    void fetchRoundEnded(const ZoneSyncEvent& event, quint64 engineSerial);
    void accountChanged(ZoneSyncEvent::AccountChange change, const QString& userRecordName,
                        const QStringList& mergedUsers);
    void zoneDeleted(CloudZoneDeletionReason reason);
    // Records and deletions of our zone, read (or parked) and sorted by
    // dataset as a fetched page's are (fetched_page::readBatches): the
    // server's newer versions of refused saves.
    static std::map<SyncDataset, ArrivingBatch> arrivingBatches(const QList<CloudRecord>& records,
                                                                const QList<CloudRecordID>& deletions,
                                                                QStringList* setAside = nullptr);
    // Handles sent changes only while the engine that sent them is current.
    Task<void> handleSentIfCurrent(ZoneSyncEvent event, quint64 serial);
    Task<void> handleSentChanges(ZoneSyncEvent event);
    Task<void> rejoinAfterEncryptedDataReset();
    Task<void> drainSend(quint64 engineSerial);

    // Assigns a published value, signalling only a change.
    template <typename T, typename Signal>
    void publish(T& field, const T& value, Signal changed)
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT(this->*changed)();
    }
    // Runs `reaction` as a step after the current work, while this object lives.
    void react(std::function<void()> reaction) { m_context.react(std::move(reaction)); }
    // Starts `task` bound to this object's life.
    void launch(Task<void> task) { m_context.launch(std::move(task)); }

    // What the parts share: the scheduler, the task owner, the store, the
    // current engine and the exclusive section. First, so that it is made
    // before and goes after every part that holds it.
    EngineContext m_context;
    // The state files' contents and the settings kept with them.
    SavedState m_saved;
    // What arrives: ledgers and their edits, the join buffer, parked and
    // awaited records.
    IncomingChanges m_incoming;
    // What goes out: the dirty datasets, the local diff and its schedule.
    OutgoingChanges m_outgoing;
    // The held deletions with their answers, and the kept copies.
    KeptData m_kept;
    // The bound database file and the state folder of the open database.
    SyncBinding m_binding;
    // Attaching the bound database: the attach generation, the first fetch
    // and the join.
    SyncAttachment m_attachment;

    // Published values.
    bool m_isEnabled = false;
    // The status line, the notice on show and the history of notices.
    EngineStatus m_statusPart;
    OptionalDate m_lastSyncedAt;
    bool m_isWorking = false;
    qint64 m_parkedCount = 0;
    SyncDatasetList m_unreadableDatasets;
    SyncDatasetList m_unlinkedDatasets;
    OptionalText m_preSyncBackupName;
    QString m_accountDescription = QStringLiteral("Not checked yet");
    SyncDatasetCounts m_pendingByDataset;
    SyncDatasetDates m_datasetChangedAt;
    bool m_isOffline = false;
    OptionalText m_setupProblem;
    OptionalText m_syncedDatabasePath;
    bool m_isActiveForOpenDatabase = false;
    bool m_openDatabaseHasSyncState = false;

    // Plain state.
    bool m_sendsPausedForServerSetup = false;
    std::map<ProblemSource, QString> m_problems;
    bool m_accountMissing = false;
    bool m_waitingForSignIn = false;
    bool m_networkReachable = true;
    bool m_cloudUnreachable = false;
    // Records from elsewhere set aside as unreadable, by dataset: the status
    // line tells of them.
    std::map<SyncDataset, qint64> m_setAside;
    // Monotonic; none is the distant past.
    std::optional<std::chrono::milliseconds> m_lastForegroundFetch;
    // When sync last joined again after a reset of the encrypted data.
    std::optional<std::chrono::milliseconds> m_lastResetRejoin;

    UserDefaults& m_defaults;
    NetworkMonitor& m_network;
    AdapterFactory m_adapterFactory;
    SyncStateFiles m_files;
    bool m_startRequested = false;
    std::unique_ptr<ScheduledTask> m_fetchTimer;
    std::unique_ptr<ScheduledTask> m_wakeTimer;
    // Both clocks at the last wake check.
    std::chrono::milliseconds m_wakeCheckElapsed{0};
    QDateTime m_wakeCheckDate;
};

} // namespace qvl
