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
#include "store/database_store.h"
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

class NetworkMonitor;
class TaskScheduler;
class UserDefaults;

using SyncDatasetCounts = std::map<SyncDataset, qint64>;
using SyncDatasetDates = std::map<SyncDataset, QDateTime>;
using SyncDatasetList = QList<SyncDataset>;
using SyncNoticeList = QList<SyncNotice>;
using ConflictCopyList = QList<ConflictCopy>;
using OptionalSyncNotice = std::optional<SyncNotice>;
using OptionalHeldDeletion = std::optional<HeldDeletion>;
using OptionalDate = std::optional<QDateTime>;
using OptionalText = std::optional<QString>;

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
    using AdapterFactory = std::function<Adapters(DatabaseStore&, const QString& folder, SyncEngineSink&)>;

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

    // Shows a notice (none clears it) and records a new one in the history.
    void setNotice(const OptionalSyncNotice& notice);
    // Empties the history of notices (the pane's Clear Messages).
    void clearRecentNotices();
    // Starts one of the asynchronous operations for a caller that does not
    // wait for it, bound to this object's life like the engine's own work.
    void run(Task<void> task) { launch(std::move(task)); }

    // ----- start-up and reactions ---------------------------------------------
    // Links the engine to the application's store (a second call does
    // nothing), checks the setup, follows the store, the network and the
    // timer, reopens the bound file at launch when that fits, and decides
    // whether sync runs. All of it happens before this returns when the
    // backend answers the setup check at once (the folder backend does);
    // otherwise the rest follows once it has answered.
    void start(DatabaseStore& store);
    // Whether sync runs for the open database, decided again.
    void evaluateOpenDatabase() { m_attachment.evaluateOpenDatabase(); }
    void databaseDidSwitch();
    void appDidBecomeActive();
    // The shell's "will terminate": the state files are written and waited for.
    void appWillTerminate();
    void periodicFetch();
    // The computer woke from sleep (the wall clock ran on while this
    // program's timers did not): a fetch now, and what waits goes.
    void didWake();
    void networkChanged(bool reachable);
    void refreshOffline();
    // Starts the deferred local diff `seconds` from now (nothing before the
    // first merge).
    void scheduleDiff(double seconds) { m_outgoing.scheduleDiff(seconds); }
    // Writes what is unsaved of the state files (queued, never waited for).
    void saveState() { m_saved.save(); }
    // The same, then waits until every queued state write is on disk.
    void saveStateAndWait() { m_saved.saveAndWait(); }
    void setHoldOnce(const std::map<SyncDataset, HeldDeletionReason>& holdOnce) { m_saved.setHoldOnce(holdOnce); }
    void persistTouchedAt() { m_saved.persistTouchedAt(); }
    void persistDeliberateResets() { m_saved.persistDeliberateResets(); }
    void setQuittingWithoutSaving(bool quitting) { m_outgoing.setQuittingWithoutSaving(quitting); }

    // ----- status and notices -----------------------------------------------
    void updateStatus() override;
    void noticeDidChange(const OptionalSyncNotice& previous);
    void recordNotice(const SyncNotice& notice) override;
    void reportUnreadableIDMap(SyncDataset dataset) override;
    void markSuspect(SyncDataset dataset) override;
    void refreshUnreadableDatasets() override;

    // ----- attaching -------------------------------------------------------------
    void attach() { m_attachment.attach(); }
    void buildAdapters() override;
    void checkFileOlderThanSynced(const std::optional<QDateTime>& fileDate)
    {
        m_attachment.checkFileOlderThanSynced(fileDate);
    }
    void makeEngine() { m_attachment.makeEngine(); }
    Task<void> checkAccount() { return m_attachment.checkAccount(); }
    Task<void> join(quint64 engineSerial) { return m_attachment.join(engineSerial); }

    // ----- binding -----------------------------------------------------------
    void bind(const QString& path, const QUuid& databaseID) override;
    void recordBookmark(const QString& standardizedPath) { m_binding.recordBookmark(standardizedPath); }
    void refreshBookmarkAfterSave() { m_binding.refreshBookmarkAfterSave(); }
    void clearBinding() override;
    std::optional<QString> resolveBoundFile() const { return m_binding.resolveBoundFile(); }
    std::optional<QUuid> boundDatabaseID() const { return m_binding.boundDatabaseID(); }
    bool isBoundFile(const QString& path) const { return m_binding.isBoundFile(path); }
    bool openDatabaseIsBound() const { return m_binding.openDatabaseIsBound(); }
    PauseReason pauseReasonForOpenDatabase() const { return m_binding.pauseReasonForOpenDatabase(); }
    void openSyncedDatabase();
    void setBoundFolder(const std::optional<QString>& folder) { m_attachment.setBoundFolder(folder); }
    void detach() { m_attachment.detach(); }
    void resetSyncState(const std::optional<QString>& removingFilesIn)
    {
        m_attachment.resetSyncState(removingFilesIn);
    }
    void removeThisComputersSyncState();
    void noteSyncedDatabaseReopened();

    // ----- ledgers (kept by the incoming part), stamps and the server-setup pause
    // A copy of the dataset's ledger (an empty one when there is none; never
    // adds an entry).
    SyncLedger ledger(SyncDataset dataset) const { return m_incoming.ledger(dataset); }
    // Stores the ledger only while `engineSerial` is the current engine's.
    // The ledger it replaces is freed on a worker.
    bool commitLedger(SyncLedger&& ledger, SyncDataset dataset, quint64 engineSerial)
    {
        return m_incoming.commitLedger(std::move(ledger), dataset, engineSerial);
    }
    bool commitLedger(const SyncLedger& ledger, SyncDataset dataset, quint64 engineSerial)
    {
        return commitLedger(SyncLedger(ledger), dataset, engineSerial);
    }
    QDateTime touchDate(SyncDataset dataset) const { return m_saved.touchDate(dataset); }
    void noteDatasetChanged(SyncDataset dataset) { m_incoming.noteDatasetChanged(dataset); }
    void forgetServerCopy(SyncDataset dataset, const QString& key) { m_incoming.forgetServerCopy(dataset, key); }
    void pauseSendsForServerSetup(bool pause) override;
    Task<void> fetchThenRediff(quint64 engineSerial, std::set<SyncDataset> datasets)
    {
        return m_outgoing.fetchThenRediff(engineSerial, std::move(datasets));
    }

    // ----- errors ----------------------------------------------------------------
    void handleSyncError(const std::exception& error, const QString& operation, ProblemSource source);
    void setWaitingForSignIn(bool waiting) override;
    // Deletes the engines that were dropped and have nothing under way.
    void freeRetiredEngines() { m_attachment.freeRetiredEngines(); }

    // ----- held deletions and the environment ----------------------------------
    void publishHeldDeletion(const std::set<QString>& keys, SyncDataset dataset, const SyncLedgerEntries& entries,
                             HeldDeletionReason reason, const std::set<QString>& meetKeys = {})
    {
        m_kept.publishHeldDeletion(keys, dataset, entries, reason, meetKeys);
    }
    // A meet goes with its swims: of the meets' new deletions, those with
    // swims the cloud still holds are taken out and wait for the swims'
    // diff, which sends them with the swims or holds them in the swims'
    // question.
    void deferMeetsWithSwims(std::set<QString>& newDeletions) { m_kept.deferMeetsWithSwims(newDeletions); }
    // The swims' diff settles the waiting meets: those held with the swims
    // go on waiting; the others have their removal queued now.
    void queueWaitingMeets(const std::set<QString>& heldWithSwims) { m_kept.queueWaitingMeets(heldWithSwims); }
    // The keys of the swims the swims' ledger holds, not being deleted, of
    // each of the meets.
    std::map<QString, std::set<QString>> ledgerSwimsOfMeets(const std::set<QString>& meetKeys) const
    {
        return m_kept.ledgerSwimsOfMeets(meetKeys);
    }
    // The swims' ledger, none before it is loaded.
    const SyncLedger* swimsLedger() const { return m_kept.swimsLedger(); }
    // Marks the keys as being deleted in the dataset's ledger and hands
    // their removals to the engine.
    void queueDeletionsNow(const std::set<QString>& keys, SyncDataset dataset)
    {
        m_kept.queueDeletionsNow(keys, dataset);
    }
    // Writes the held items of a dataset back from the ledger; returns the
    // keys whose item lives here under another key.
    std::set<QString> putBackHeld(const std::set<QString>& keys, SyncDataset dataset)
    {
        return m_kept.putBackHeld(keys, dataset);
    }

    // ----- meets removed on another computer --------------------------------
    // A meet an arriving deletion is about to take from here, as it is here
    // (see heldMeetRecords).
    using MeetAboutToGo = qvl::MeetAboutToGo;
    // Of the meets' arriving deletions, the meets this computer holds, read
    // before the deletion moves their swims out.
    Task<std::vector<MeetAboutToGo>> meetsAboutToGo(std::vector<QString> deletions)
    {
        return m_kept.meetsAboutToGo(std::move(deletions));
    }
    // Keeps each meet whole (meet, events, entries and swims) as one copy
    // under Kept Just in Case and says so in one notice; the swims' own
    // removals that follow keep no copies of their own.
    void keepRemovedMeets(const std::vector<MeetAboutToGo>& meets) { m_kept.keepRemovedMeets(meets); }
    // Writes a whole meet's copy back: the meet with its events and entries,
    // then its swims into it. False when the copy does not read or the meet
    // cannot be written.
    bool putBackWholeMeet(const QByteArray& bundle) { return m_kept.putBackWholeMeet(bundle); }
    // The version written into records: "<version> (<build>) Mac", "?" for
    // either when unknown. "Mac" names this program's kind to the phone app.
    static QString appVersionText();
    // Why this copy cannot use the backend as set up, none when it can.
    Task<std::optional<QString>> entitlementProblem() override;
    // The backend settings as they are now.
    CloudBackendSettings backendSettings() const override;
    // The safety backup's path, only for a bare name that exists in the
    // store's backups folder.
    std::optional<QString> safetyBackupPath(const std::optional<QString>& fileName) const;

    // ----- the exclusive section, the join buffer and the quit drain ----------
    // Runs `body` (a callable answering a Task) when no other body runs;
    // bodies run one at a time in the order they asked. A body must not
    // enter the section again.
    template <typename Body>
    auto exclusively(Body body) -> std::invoke_result_t<Body&>
    {
        return m_context.exclusively(std::move(body));
    }
    Task<void> flushJoinBuffer(quint64 engineSerial) { return m_incoming.flushJoinBuffer(engineSerial); }
    Task<qint64> diffExclusively(SyncDataset dataset, bool firstMerge)
    {
        return m_outgoing.diffExclusively(dataset, firstMerge);
    }
    bool hasUnsentLocalChanges() const;
    Task<void> drainBeforeQuit(double timeoutSeconds);
    // Runs a fetch (or a send) of all zones with the engine; true when it
    // failed or the engine is gone.
    Task<bool> engineCall(quint64 engineSerial, bool send) { return m_attachment.engineCall(engineSerial, send); }

    // ----- arrivals, sends, the record format's delegate calls, parked records
    // ----- and conflict copies ---------------------------------------------------
    Task<void> handleEvent(ZoneSyncEvent event, ZoneSyncEngine& engine) override;
    Task<std::optional<ZoneSyncBatch>> nextRecordZoneChangeBatch(QList<PendingRecordZoneChange> pending,
                                                                 ZoneSyncEngine& engine) override
    {
        return m_outgoing.nextBatch(std::move(pending), engine);
    }
    Task<std::optional<CloudRecord>> recordToSend(CloudRecordID id, quint64 engineSerial)
    {
        return m_outgoing.recordToSend(std::move(id), engineSerial);
    }
    void accountChanged(ZoneSyncEvent::AccountChange change, const QString& userRecordName,
                        const QStringList& mergedUsers);
    void zoneDeleted(CloudZoneDeletionReason reason);
    // Fetched records and deletions of our zone, read (or parked) and sorted
    // by dataset; names that are no dataset's are left out.
    // Touches nothing of this object, so it runs on a worker for fetched
    // pages; `setAside` gets a line for each record parked for a reason
    // worth telling.
    static std::map<SyncDataset, ArrivingBatch> arrivingBatches(const QList<CloudRecord>& records,
                                                                const QList<CloudRecordID>& deletions,
                                                                QStringList* setAside = nullptr);
    Task<void> applyArrivingBatches(std::map<SyncDataset, ArrivingBatch> batches, quint64 engineSerial)
    {
        return m_incoming.applyBatches(std::move(batches), engineSerial);
    }
    // Takes the swims' removals out of a page of the fetch, to be applied
    // once the fetch of the zone ends (applyHeldSwimRemovals).
    void holdSwimRemovals(std::map<SyncDataset, ArrivingBatch>& batches) { m_incoming.holdSwimRemovals(batches); }
    Task<void> applyHeldSwimRemovals(quint64 engineSerial) { return m_incoming.applyHeldSwimRemovals(engineSerial); }
    Task<void> handleSentChanges(ZoneSyncEvent event);
    Task<void> rejoinAfterEncryptedDataReset();
    // Puts a saved version back into the open database (the copy goes).
    Task<void> putBack(ConflictCopy copy) { return m_kept.putBack(std::move(copy)); }
    void deleteConflictCopy(const QUuid& id) { m_kept.deleteConflictCopy(id); }
    void deleteAllConflictCopies(bool justInCase) { m_kept.deleteAllConflictCopies(justInCase); }
    // Writes back what the ledger holds of a dataset whose data here could
    // not be read completely.
    void restoreFromCloud(SyncDataset dataset) { m_kept.restoreFromCloud(dataset); }
    const std::map<QString, SentPayload>& sentPayloads() const { return m_outgoing.sentPayloads(); }

    // ----- Local changes, the diff, turning sync on and off, held-deletion
    // answers and the status texts ---------------------------------------------
    // Turning on checks the setup, the database's file and the account, saves
    // the file, makes the safety backup, starts a fresh state and binds the
    // open database; every failure ends in a notice with sync left off.
    Task<void> turnOn() { return m_attachment.turnOn(); }
    // Drops the engine, the binding and the state files of the bound
    // database (its copies and adapter files stay); runs while off too.
    void turnOff(const OptionalSyncNotice& notice = std::nullopt) { m_attachment.turnOff(notice); }
    Task<void> syncThisDatabase() { return m_attachment.syncThisDatabase(); }
    Task<void> syncNow() { return m_attachment.syncNow(); }
    SyncNotice accountNotice(CloudAccountStatus status) const override;
    // The pane's answers to a held deletion.
    void allowHeldDeletion() { m_kept.allowHeldDeletion(); }
    void keepHeldDeletion() { m_kept.keepHeldDeletion(); }
    Task<void> queueDeletions(HeldDeletion held) { return m_kept.queueDeletions(std::move(held)); }
    Task<void> queueDeletions(std::set<QString> keys, SyncDataset dataset)
    {
        return m_kept.queueDeletions(std::move(keys), dataset);
    }
    void clearHoldMarks(SyncDataset dataset) { m_kept.clearHoldMarks(dataset); }
    // The question taken away for its answer, none when there is none.
    std::optional<HeldDeletion> takeHeldDeletion() { return m_kept.takeHeldDeletion(); }
    Task<void> sendRekeyedDeletions(std::set<QString> keys, SyncDataset dataset)
    {
        return m_kept.sendRekeyedDeletions(std::move(keys), dataset);
    }
    // Puts a taken touch time back unless a newer edit recorded one.
    void restoreTouch(const std::optional<QDateTime>& taken, SyncDataset dataset)
    {
        m_outgoing.restoreTouch(taken, dataset);
    }
    // Keeps a losing version of an item under Replaced Edits or Kept Just
    // in Case, and tells about a two-device conflict when nothing else shows.
    // `base`: the version the copy is measured against when it is put back.
    // `lostTo`: the other computer's version that replaced this computer's
    // own confirmed save (the copy) in a conflict it settled; the notice
    // then tells the coach here that the change lost.
    void saveConflictCopy(SyncDataset dataset, const QString& key, const QByteArray& payload, bool fromOtherDevice,
                          bool justInCase, const std::optional<QByteArray>& base = std::nullopt,
                          const std::optional<QByteArray>& lostTo = std::nullopt)
    {
        m_kept.saveConflictCopy(dataset, key, payload, fromOtherDevice, justInCase, base, lostTo);
    }
    // True when the file holds the open database; saves a dirty one quietly.
    bool saveFileBeforeSending() { return m_outgoing.saveFileBeforeSending(); }
    void carryOnWithWhatsHere(SyncDataset dataset);
    void keepLocalData(SyncDataset dataset) { m_outgoing.keepLocalData(dataset); }
    void clearUnreadableHold(SyncDataset dataset) { m_kept.clearUnreadableHold(dataset); }
    QString statusText() const;
    // The words of the service the settings name now.
    const SyncServiceWords& serviceWords() const override;
    // What the page and the notices call sync through the backend in use:
    // "Folder Sync" through the shared folder, "iCloud Sync" through iCloud.
    QString serviceName() const;
    // Where the synced data is, as a sentence names it: "the sync folder"
    // or "iCloud".
    QString placeName() const override;
    bool syncsThroughFolder() const override;
    // The start of the safety backup's name for the backend in use.
    QString safetyBackupNamePrefix() const;
    // The notice when the synced data was removed everywhere, in the words
    // of the backend in use.
    SyncNotice dataRemovedNotice() const;
    std::optional<QString> statusDetail() const;
    QString statusSymbolName() const;
    std::optional<QString> lastSyncedText() const;
    bool needsAttention() const;
    // What the status texts mention besides the status.
    SyncStatusTextInputs statusTextInputs() const;
    void recheckSetup();
    Task<void> checkAccountStatus();
    bool diffRunning() const { return m_outgoing.diffRunning(); }


    // ----- for the steps built on this class, and for tests ---------------------
    ZoneSyncEngine* engine() const { return m_context.engine(); }
    quint64 engineSerial() const { return m_context.engineSerial(); }
    const SyncMeta& meta() const { return m_saved.meta(); }
    const std::optional<QByteArray>& engineState() const { return m_saved.engineState(); }
    const std::map<SyncDataset, SyncLedger>& ledgers() const { return m_saved.ledgers(); }
    const std::set<SyncDataset>& unsavedLedgers() const { return m_saved.unsavedLedgers(); }
    const std::map<SyncDataset, qint64>& generations() const { return m_incoming.generations(); }
    const std::set<SyncDataset>& dirty() const { return m_outgoing.dirty(); }
    const std::map<SyncDataset, QDateTime>& touchedAt() const { return m_saved.touchedAt(); }
    const std::set<SyncDataset>& deliberateResets() const { return m_saved.deliberateResets(); }
    const std::map<ProblemSource, QString>& problems() const { return m_problems; }
    const std::map<SyncDataset, ArrivingBatch>& joinBuffer() const { return m_incoming.joinBuffer().batches(); }
    qint64 joinBufferBytes() const { return m_incoming.joinBuffer().bytes(); }
    std::optional<QString> boundFolder() const { return m_binding.folder(); }
    bool isStarting() const { return m_attachment.isStarting(); }
    qint64 startCount() const { return m_attachment.startCount(); }
    bool inFirstMerge() const { return m_attachment.inFirstMerge(); }
    bool diffScheduled() const { return m_outgoing.diffScheduled(); }
    bool sendsPausedForServerSetup() const { return m_sendsPausedForServerSetup; }
    bool accountMissing() const { return m_accountMissing; }
    // The service refused the sign-in (expired): sync waits for a new one,
    // keeping its binding, ledgers and the changes waiting to go up.
    bool waitingForSignIn() const { return m_waitingForSignIn; }
    bool cloudUnreachable() const { return m_cloudUnreachable; }
    bool metaUnsaved() const { return m_saved.metaUnsaved(); }
    int writingDepth() const { return m_context.writingDepth(); }
    const std::optional<std::chrono::milliseconds>& lastForegroundFetch() const { return m_lastForegroundFetch; }
    const std::map<SyncDataset, std::shared_ptr<CloudSyncAdapter>>& adapters() const { return m_context.adapters(); }
    SyncStateFiles& stateFiles() { return m_files; }
    DatabaseStore* store() const { return m_context.store(); }
    CloudDatabase* backend() const { return m_attachment.backend(); }
    // The backend for the settings as they are now, made when they changed;
    // none when they name no backend this build has.
    CloudDatabase* backendForCurrentSettings() { return currentBackend().get(); }
    // The clock and turns the engine's tasks run on.
    TaskScheduler& scheduler() const { return m_context.scheduler(); }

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

protected:
    // ----- what the attachment asks, which tests may stand in for ------------
    void recordSyncTime() override;
    QString firstSyncSummary(qint64 added, qint64 replaced, qint64 outgoing) override;
    void setAccountDescription(CloudAccountStatus status) override;

    // Assigns a published value, signalling only a change.
    template <typename T, typename Signal>
    void publish(T& field, const T& value, Signal changed)
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT(this->*changed)();
    }

    // Keeps a fetched batch for the join: merged into the dataset's
    // buffered batch, the newest word about a key winning.
    void bufferArriving(SyncDataset dataset, const ArrivingBatch& batch)
    {
        m_incoming.bufferForJoin(dataset, batch);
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

private:
    // ----- what every part asks (EngineHost) ----------------------------------
    void showNotice(const SyncNotice& notice) override { setNotice(notice); }
    bool noticeShown() const override { return m_statusPart.notice().has_value(); }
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
    void noteDatasetChangedAt(SyncDataset dataset, const QDateTime& at) override;
    void noteParkedCount(qint64 count) override;
    void noteSetAside(const std::map<SyncDataset, qint64>& setAside) override;
    void noteCopiesChanged() override { Q_EMIT conflictCopiesChanged(); }
    void noteHeldQuestionChanged() override { Q_EMIT heldDeletionChanged(); }
    void noteKeptHere() override;

    // ----- what the sends' outcomes ask (SendOutcomes) --------------------------
    ZoneSyncEngine* engineWithSerial(quint64 serial) const override;
    void noteAccountGone() override { m_accountMissing = true; }
    bool sendsPaused() const override { return m_sendsPausedForServerSetup; }
    Task<bool> fetchWith(quint64 engineSerial) override { return m_attachment.engineCall(engineSerial, false); }
    void noteCloudUnreachable() override;
    void sendsWentThrough() override;

    // ----- what attaching asks (AttachmentHost) --------------------------------
    bool hasSetupProblem() const override { return m_setupProblem.has_value(); }
    void publishSetupProblem(const std::optional<QString>& problem) override;
    void noteAccountMissing(bool missing) override { m_accountMissing = missing; }
    void metaLoaded() override;
    void backupMade(const QString& name) override;
    void publishWorking(bool working) override;
    void publishEnabled(bool enabled) override;
    void publishActiveForOpenDatabase(bool active) override;
    void publishHasSyncState(bool has) override;
    void folderShown(const std::optional<QString>& folder) override;
    void fetchingNow() override;
    void syncNowClears() override;
    void engineStateCleared(bool reset) override;

    Task<void> startUp();
    void installObservers();
    void scheduleFetchTick();
    void scheduleWakeCheck();
    // The backend answers again after it could not be reached (the folder
    // is back): a fetch, and everything looked at for what to send.
    void backendIsBack();
    void openSyncedDatabaseAtLaunch();
    void startBackgroundFetch() { m_attachment.startBackgroundFetch(); }
    Task<void> loadConflictsFor(QString folder);
    Task<void> drainSend(quint64 engineSerial);
    void dropEngine() { m_attachment.dropEngine(); }
    // The backend for the settings as they are now, leased: a call keeps the
    // lease for as long as it is inside the backend, and a replaced backend
    // is freed once no lease of it is left.
    std::shared_ptr<CloudDatabase> currentBackend() { return m_attachment.currentBackend(); }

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
