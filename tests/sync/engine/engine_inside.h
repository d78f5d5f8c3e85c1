/*
 * Derives from the engine to open its inner side to tests, so the object under test is the real
 * engine and not a model of it. Parts and steps come out by using-declarations, single fields by
 * references into the engine's own storage, and the parts' calls by thin forwarders. A value set
 * through such a reference is therefore the very one the engine reads next. No lock, check or
 * schedule is added on the way: whatever order or serial a step expects, the calling test has to
 * supply.
 */
#pragma once

// The sync engine as its own tests see it: the engine with its parts, its
// state and its steps within reach, and the readers and calls the tests use
// to drive and watch it. Tests make this in place of the engine; the pages
// and the app reach the engine only through its face and its roles.

#include "sync/engine/engine_parts_access.h"
#include "sync/engine/mac_cloud_sync_roles.h"

namespace qvl {

// Takes over the engine's constructors, so it is made with the same arguments. The reference
// members below are then filled from their default initialisers, which works because the base and
// its parts already exist by that time. References can't be rebound, so this type can't be
// assigned, and a copy would still point into the object it was copied from.
struct MacCloudSyncTestAccess : MacCloudSync {
    using MacCloudSync::MacCloudSync;

    // ----- the parts and the state
    using MacCloudSync::m_context;
    using MacCloudSync::m_saved;
    using MacCloudSync::m_incoming;
    using MacCloudSync::m_outgoing;
    using MacCloudSync::m_kept;
    using MacCloudSync::m_attachment;
    using MacCloudSync::m_published;
    using MacCloudSync::m_reports;
    using MacCloudSync::m_events;
    // The published values and what stands in the way, by the names the
    // tests set and read them under.
    bool& m_isEnabled = m_published.m_isEnabled;
    // This is the EngineStatus object itself, while status() below returns the Status that
    // published() gives out. Hence the different name.
    EngineStatus& m_statusPart = m_published.m_status;
    OptionalDate& m_lastSyncedAt = m_published.m_lastSyncedAt;
    // Assigning through these plain references runs no engine code. Whatever the engine derives
    // from the value stays as it was until one of its steps works it out again.
    bool& m_isWorking = m_published.m_isWorking;
    qint64& m_parkedCount = m_published.m_parkedCount;
    SyncDatasetList& m_unlinkedDatasets = m_published.m_unlinkedDatasets;
    OptionalText& m_preSyncBackupName = m_published.m_preSyncBackupName;
    SyncDatasetDates& m_datasetChangedAt = m_published.m_datasetChangedAt;
    bool& m_isOffline = m_published.m_isOffline;
    OptionalText& m_setupProblem = m_published.m_setupProblem;
    OptionalText& m_syncedDatabasePath = m_published.m_syncedDatabasePath;
    bool& m_isActiveForOpenDatabase = m_published.m_isActiveForOpenDatabase;
    // The six references from here on are bound once, at construction, and not looked up again, so
    // reach() must return a reference to storage that lives as long as m_reports. If it returned a
    // struct by value, these lines would not compile, as a bool& can't bind to a field of a
    // temporary.
    bool& m_sendsPausedForServerSetup = m_reports.reach().sendsPausedForServerSetup;
    std::map<ProblemSource, QString>& m_problems = m_reports.reach().problems;
    bool& m_accountMissing = m_reports.reach().accountMissing;
    bool& m_networkReachable = m_reports.reach().networkReachable;
    bool& m_cloudUnreachable = m_reports.reach().cloudUnreachable;
    // A dataset may be absent from this map. Read it with find() or count(): operator[] would
    // insert a zero into the engine's own state.
    std::map<SyncDataset, qint64>& m_setAside = m_reports.reach().setAside;

    // ----- the published values, as the face reads them
    bool isEnabled() const { return published().isEnabled(); }
    // Readers that return a reference give a view of the value, not a snapshot. Copy it first when
    // a test compares before and after a step.
    const Status& status() const { return published().status(); }
    const OptionalDate& lastSyncedAt() const { return published().lastSyncedAt(); }
    bool isWorking() const { return published().isWorking(); }
    const OptionalHeldDeletion& heldDeletion() const { return published().heldDeletion(); }
    const OptionalSyncNotice& notice() const { return published().notice(); }
    const SyncNoticeList& recentNotices() const { return published().recentNotices(); }
    const ConflictCopyList& conflictCopies() const { return published().conflictCopies(); }
    qint64 parkedCount() const { return published().parkedCount(); }
    const SyncDatasetList& unreadableDatasets() const { return published().unreadableDatasets(); }
    const SyncDatasetList& unlinkedDatasets() const { return published().unlinkedDatasets(); }
    const OptionalText& preSyncBackupName() const { return published().preSyncBackupName(); }
    const QString& accountDescription() const { return published().accountDescription(); }
    const SyncDatasetCounts& pendingByDataset() const { return published().pendingByDataset(); }
    const SyncDatasetDates& datasetChangedAt() const { return published().datasetChangedAt(); }
    bool isOffline() const { return published().isOffline(); }
    const OptionalText& setupProblem() const { return published().setupProblem(); }
    const OptionalText& syncedDatabasePath() const { return published().syncedDatabasePath(); }
    bool isActiveForOpenDatabase() const { return published().isActiveForOpenDatabase(); }
    bool openDatabaseHasSyncState() const { return published().openDatabaseHasSyncState(); }

    // ----- the engine's own steps
    using MacCloudSync::networkChanged;
    using MacCloudSync::periodicFetch;
    using MacCloudSync::react;
    using MacCloudSync::launch;
    // ... and those of its parts.
    void accountChanged(ZoneSyncEvent::AccountChange change, const QString& userRecordName,
                        const QStringList& mergedUsers)
    {
        m_events.accountChanged(change, userRecordName, mergedUsers);
    }
    // Static, so a test can sort incoming changes by dataset without making an engine. Records and
    // deletions go in together and come back as one ArrivingBatch for a dataset. The output list
    // setAside is optional and null by default.
    static std::map<SyncDataset, ArrivingBatch> arrivingBatches(const QList<CloudRecord>& records,
                                                                const QList<CloudRecordID>& deletions,
                                                                QStringList* setAside = nullptr)
    {
        return ZoneEvents::arrivingBatches(records, deletions, setAside);
    }
    // The event is taken by value and moved on, but the engine is only borrowed: it must stay
    // alive until the task has finished, not just until this call returns. The wrapper is no
    // coroutine itself and hands back the part's own task.
    Task<void> handleEvent(ZoneSyncEvent event, ZoneSyncEngine& engine)
    {
        return m_events.handleEvent(std::move(event), engine);
    }
    Task<void> handleSentChanges(ZoneSyncEvent event) { return m_events.handleSentChanges(std::move(event)); }
    // An empty optional stands for no batch. The pending list is moved into the part, so a test
    // that wants to check it afterwards passes a copy.
    Task<std::optional<ZoneSyncBatch>> nextRecordZoneChangeBatch(QList<PendingRecordZoneChange> pending,
                                                                 ZoneSyncEngine& engine)
    {
        return m_events.nextRecordZoneChangeBatch(std::move(pending), engine);
    }
    void zoneDeleted(CloudZoneDeletionReason reason) { m_events.zoneDeleted(reason); }
    SyncNotice accountNotice(CloudAccountStatus status) const { return m_reports.accountNotice(status); }
    void bind(const QString& path, const QUuid& databaseID) { m_reports.bind(path, databaseID); }
    void buildAdapters() { m_reports.buildAdapters(); }
    void clearBinding() { m_reports.clearBinding(); }
    Task<std::optional<QString>> entitlementProblem() { return m_reports.entitlementProblem(); }
    // The error is borrowed as a std::exception, so a temporary of a derived type will do. The
    // source matters to the test as well, because m_problems is keyed by it.
    void handleSyncError(const std::exception& error, const QString& operation, ProblemSource source)
    {
        m_reports.handleSyncError(error, operation, source);
    }
    void markSuspect(SyncDataset dataset) { m_reports.markSuspect(dataset); }
    // Runs the part's own step, where a write to m_sendsPausedForServerSetup above sets the bare
    // flag and nothing more.
    void pauseSendsForServerSetup(bool pause) { m_reports.pauseSendsForServerSetup(pause); }
    void recordNotice(const SyncNotice& notice) { m_reports.recordNotice(notice); }
    void refreshOffline() { m_reports.refreshOffline(); }
    void refreshUnreadableDatasets() { m_reports.refreshUnreadableDatasets(); }
    void reportUnreadableIDMap(SyncDataset dataset) { m_reports.reportUnreadableIDMap(dataset); }
    void setWaitingForSignIn(bool waiting) { m_reports.setWaitingForSignIn(waiting); }
    void updateStatus() { m_reports.updateStatus(); }
    void recordSyncTime() { m_reports.recordSyncTime(); }
    // The three counts are not the whole input. The text also depends on state in the engine,
    // namely how many items the join fetched, how many were set aside and the name of the backup,
    // so a test sets those first.
    QString firstSyncSummary(qint64 added, qint64 replaced, qint64 outgoing)
    {
        return m_reports.firstSyncSummary(added, replaced, outgoing);
    }
    void setAccountDescription(CloudAccountStatus status) { m_reports.setAccountDescription(status); }

    // ----- readers and calls through the parts
    void bufferArriving(SyncDataset dataset, const ArrivingBatch& batch) { m_incoming.bufferForJoin(dataset, batch); }
    // Takes seconds as a double, while the tests' clock is moved in milliseconds: 1.5 here is the
    // same wait as 1500ms there.
    void scheduleDiff(double seconds) { m_outgoing.scheduleDiff(seconds); }
    void saveState() { m_saved.saveState(); }
    void setHoldOnce(const std::map<SyncDataset, HeldDeletionReason>& holdOnce) { m_saved.setHoldOnce(holdOnce); }
    void persistTouchedAt() { m_saved.persistTouchedAt(); }
    void persistDeliberateResets() { m_saved.persistDeliberateResets(); }
    void checkFileOlderThanICloud(const std::optional<QDateTime>& fileDate)
    {
        m_attachment.checkFileOlderThanICloud(fileDate);
    }
    void makeEngine() { m_attachment.makeEngine(); }
    Task<void> checkAccount() { return m_attachment.checkAccount(); }
    // The serial names the engine that the work is meant for; engineSerial() below gives the
    // current one.
    Task<void> join(quint64 engineSerial) { return m_attachment.join(engineSerial); }
    // m_binding is not among the parts brought out at the top, so questions about the bound file
    // and database go through this group of forwarders.
    void refreshBookmarkAfterSave() { m_binding.refreshBookmarkAfterSave(); }
    std::optional<QString> resolveBoundFile() const { return m_binding.resolveBoundFile(); }
    std::optional<QUuid> boundDatabaseID() const { return m_binding.boundDatabaseID(); }
    bool isBoundFile(const QString& path) const { return m_binding.isBoundFile(path); }
    bool openDatabaseIsBound() const { return m_binding.openDatabaseIsBound(); }
    PauseReason pauseReasonForOpenDatabase() const { return m_binding.pauseReasonForOpenDatabase(); }
    void bindStateFolder(const std::optional<QString>& folder) { m_attachment.bindStateFolder(folder); }
    void evaluateOpenDatabase() { m_attachment.evaluateOpenDatabase(); }
    // Chosen for temporaries and moved ledgers; the ledger is handed over without a copy and
    // should not be used afterwards.
    bool commitLedger(SyncLedger&& ledger, SyncDataset dataset, quint64 engineSerial)
    {
        return m_incoming.commitLedger(std::move(ledger), dataset, engineSerial);
    }
    // Chosen for a ledger the test wants to keep. The explicit SyncLedger(ledger) makes a
    // temporary copy, which selects the overload above; passing ledger on as it is would call this
    // same overload again without end.
    bool commitLedger(const SyncLedger& ledger, SyncDataset dataset, quint64 engineSerial)
    {
        return commitLedger(SyncLedger(ledger), dataset, engineSerial);
    }
    QDateTime touchDate(SyncDataset dataset) const { return m_saved.touchDate(dataset); }
    void noteDatasetChanged(SyncDataset dataset) { m_incoming.noteDatasetChanged(dataset); }
    void forgetSystemFields(SyncDataset dataset, const QString& key) { m_incoming.forgetSystemFields(dataset, key); }
    Task<void> fetchThenRediff(quint64 engineSerial, std::set<SyncDataset> datasets)
    {
        return m_outgoing.fetchThenRediff(engineSerial, std::move(datasets));
    }
    void publishHeldDeletion(const std::set<QString>& keys, SyncDataset dataset, const SyncLedgerEntries& entries,
                             HeldDeletionReason reason, const std::set<QString>& meetKeys = {})
    {
        m_kept.publishHeldDeletion(keys, dataset, entries, reason, meetKeys);
    }
    // The set is passed by non-const reference and can be changed by the call, so pass a named set
    // and look at it afterwards.
    void deferMeetsWithSwims(std::set<QString>& newDeletions) { m_kept.deferMeetsWithSwims(newDeletions); }
    void queueWaitingMeets(const std::set<QString>& heldWithSwims) { m_kept.queueWaitingMeets(heldWithSwims); }
    const SyncLedger* swimsLedger() const { return m_kept.swimsLedger(); }
    using MeetAboutToGo = qvl::MeetAboutToGo;
    Task<std::vector<MeetAboutToGo>> meetsAboutToGo(std::vector<QString> deletions)
    {
        return m_kept.meetsAboutToGo(std::move(deletions));
    }
    void keepRemovedMeets(const std::vector<MeetAboutToGo>& meets) { m_kept.keepRemovedMeets(meets); }
    // The return type is that of calling Body as an lvalue, so a body that returns a task gives
    // that task type here. The body is moved into the context, and what it captures by reference
    // must outlive the work.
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
    // An empty optional means that there is no record to send for this id.
    Task<std::optional<CloudRecord>> recordToSend(CloudRecordID id, quint64 engineSerial)
    {
        return m_outgoing.recordToSend(std::move(id), engineSerial);
    }
    void holdSwimRemovals(std::map<SyncDataset, ArrivingBatch>& batches) { m_incoming.holdSwimRemovals(batches); }
    Task<void> applyHeldSwimRemovals(quint64 engineSerial) { return m_incoming.applyHeldSwimRemovals(engineSerial); }
    // Goes through EnginePartsTestAccess, like the readers for unsaved ledgers, the join buffer,
    // the start state and unsaved meta, whereas the others ask the part directly. Keep such access
    // in that helper, so that a change inside a part doesn't spread into the tests.
    const std::map<QString, SentPayload>& sentPayloads() const
    {
        return EnginePartsTestAccess::sentPayloads(m_outgoing);
    }
    std::optional<HeldDeletion> takeHeldDeletion() { return m_kept.takeHeldDeletion(); }
    void restoreTouch(const std::optional<QDateTime>& taken, SyncDataset dataset)
    {
        m_outgoing.restoreTouch(taken, dataset);
    }
    // fromOtherDevice tells whose version the payload is: true means that the other device's
    // version is stored and this computer's change won. Copies made justInCase have a cap of their
    // own and raise no notice.
    void saveConflictCopy(SyncDataset dataset, const QString& key, const QByteArray& payload, bool fromOtherDevice,
                          bool justInCase, const std::optional<QByteArray>& base = std::nullopt,
                          const std::optional<QByteArray>& lostTo = std::nullopt)
    {
        m_kept.saveConflictCopy(dataset, key, payload, fromOtherDevice, justInCase, base, lostTo);
    }
    // False means that the file doesn't hold the latest edits, and then nothing may be sent. That
    // covers quitting without saving, a failed write and a database that has never been saved.
    bool saveFileBeforeSending() { return m_outgoing.saveFileBeforeSending(); }
    bool diffRunning() const { return m_outgoing.diffRunning(); }
    ZoneSyncEngine* engine() const { return m_context.engine(); }
    quint64 engineSerial() const { return m_context.engineSerial(); }
    const SyncMeta& meta() const { return m_saved.meta(); }
    const std::optional<QByteArray>& engineState() const { return m_saved.engineState(); }
    const std::map<SyncDataset, SyncLedger>& ledgers() const { return m_saved.ledgers(); }
    const std::set<SyncDataset>& unsavedLedgers() const { return EnginePartsTestAccess::unsavedLedgers(m_saved); }
    // A dataset without an entry makes at() throw; check with count() first and take 0 for it.
    const std::map<SyncDataset, qint64>& generations() const { return m_incoming.generations(); }
    const std::set<SyncDataset>& dirty() const { return m_outgoing.dirty(); }
    const std::map<SyncDataset, QDateTime>& touchedAt() const { return m_saved.touchedAt(); }
    const std::set<SyncDataset>& deliberateResets() const { return m_saved.deliberateResets(); }
    const std::map<SyncDataset, ArrivingBatch>& joinBuffer() const
    {
        return EnginePartsTestAccess::joinBuffer(m_incoming).batches();
    }
    qint64 joinBufferBytes() const { return EnginePartsTestAccess::joinBuffer(m_incoming).bytes(); }
    // Empty while no folder is bound, so check before dereferencing.
    std::optional<QString> boundFolder() const { return m_binding.folder(); }
    bool isStarting() const { return EnginePartsTestAccess::isStarting(m_attachment); }
    qint64 startCount() const { return EnginePartsTestAccess::startCount(m_attachment); }
    bool inFirstMerge() const { return m_attachment.inFirstMerge(); }
    bool diffScheduled() const { return m_outgoing.diffScheduled(); }
    // Reads the same field as the reference member above, but returns it by value, so the caller
    // can't change it.
    bool sendsPausedForServerSetup() const { return m_reports.reach().sendsPausedForServerSetup; }
    bool accountMissing() const { return m_reports.reach().accountMissing; }
    bool waitingForSignIn() const { return m_reports.reach().waitingForSignIn; }
    bool cloudUnreachable() const { return m_reports.reach().cloudUnreachable; }
    bool metaUnsaved() const { return EnginePartsTestAccess::metaUnsaved(m_saved); }
    // While this is above zero, noteLocalChange() ignores what it is told, which keeps the
    // engine's own writes from being taken for edits.
    int writingDepth() const { return m_context.writingDepth(); }
    const std::optional<std::chrono::milliseconds>& lastForegroundFetch() const { return m_timers.lastForegroundFetch(); }
    const std::map<SyncDataset, std::shared_ptr<CloudSyncAdapter>>& adapters() const { return m_context.adapters(); }
    CloudDatabase* backend() const { return m_attachment.backend(); }
};

} // namespace qvl
