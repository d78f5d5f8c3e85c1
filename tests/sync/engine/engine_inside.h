#pragma once

// The sync engine as its own tests see it: the engine with its parts, its
// state and its steps within reach, and the readers and calls the tests use
// to drive and watch it. Tests make this in place of the engine; the pages
// and the app reach the engine only through its face and its roles.

#include "sync/engine/engine_parts_access.h"
#include "sync/engine/mac_cloud_sync_roles.h"

namespace qvl {

struct MacCloudSyncTestAccess : MacCloudSync {
    using MacCloudSync::MacCloudSync;

    // ----- the parts and the state
    using MacCloudSync::m_context;
    using MacCloudSync::m_saved;
    using MacCloudSync::m_incoming;
    using MacCloudSync::m_outgoing;
    using MacCloudSync::m_kept;
    using MacCloudSync::m_attachment;
    using MacCloudSync::m_isEnabled;
    using MacCloudSync::m_statusPart;
    using MacCloudSync::m_lastSyncedAt;
    using MacCloudSync::m_isWorking;
    using MacCloudSync::m_parkedCount;
    using MacCloudSync::m_unlinkedDatasets;
    using MacCloudSync::m_preSyncBackupName;
    using MacCloudSync::m_datasetChangedAt;
    using MacCloudSync::m_isOffline;
    using MacCloudSync::m_setupProblem;
    using MacCloudSync::m_syncedDatabasePath;
    using MacCloudSync::m_isActiveForOpenDatabase;
    using MacCloudSync::m_sendsPausedForServerSetup;
    using MacCloudSync::m_problems;
    using MacCloudSync::m_accountMissing;
    using MacCloudSync::m_networkReachable;
    using MacCloudSync::m_cloudUnreachable;
    using MacCloudSync::m_setAside;

    // ----- the engine's own steps
    using MacCloudSync::accountChanged;
    using MacCloudSync::accountNotice;
    using MacCloudSync::arrivingBatches;
    using MacCloudSync::bind;
    using MacCloudSync::buildAdapters;
    using MacCloudSync::clearBinding;
    using MacCloudSync::entitlementProblem;

    using MacCloudSync::handleEvent;
    using MacCloudSync::handleSentChanges;
    using MacCloudSync::handleSyncError;
    using MacCloudSync::markSuspect;
    using MacCloudSync::networkChanged;
    using MacCloudSync::nextRecordZoneChangeBatch;
    using MacCloudSync::pauseSendsForServerSetup;
    using MacCloudSync::periodicFetch;
    using MacCloudSync::recordNotice;
    using MacCloudSync::refreshOffline;
    using MacCloudSync::refreshUnreadableDatasets;
    using MacCloudSync::reportUnreadableIDMap;
    using MacCloudSync::setWaitingForSignIn;
    using MacCloudSync::updateStatus;
    using MacCloudSync::publish;
    using MacCloudSync::react;
    using MacCloudSync::launch;
    using MacCloudSync::recordSyncTime;
    using MacCloudSync::firstSyncSummary;
    using MacCloudSync::setAccountDescription;
    using MacCloudSync::zoneDeleted;

    // ----- readers and calls through the parts
    void bufferArriving(SyncDataset dataset, const ArrivingBatch& batch) { m_incoming.bufferForJoin(dataset, batch); }
    void scheduleDiff(double seconds) { m_outgoing.scheduleDiff(seconds); }
    void saveState() { m_saved.save(); }
    void setHoldOnce(const std::map<SyncDataset, HeldDeletionReason>& holdOnce) { m_saved.setHoldOnce(holdOnce); }
    void persistTouchedAt() { m_saved.persistTouchedAt(); }
    void persistDeliberateResets() { m_saved.persistDeliberateResets(); }
    void checkFileOlderThanSynced(const std::optional<QDateTime>& fileDate)
    {
        m_attachment.checkFileOlderThanSynced(fileDate);
    }
    void makeEngine() { m_attachment.makeEngine(); }
    Task<void> checkAccount() { return m_attachment.checkAccount(); }
    Task<void> join(quint64 engineSerial) { return m_attachment.join(engineSerial); }
    void refreshBookmarkAfterSave() { m_binding.refreshBookmarkAfterSave(); }
    std::optional<QString> resolveBoundFile() const { return m_binding.resolveBoundFile(); }
    std::optional<QUuid> boundDatabaseID() const { return m_binding.boundDatabaseID(); }
    bool isBoundFile(const QString& path) const { return m_binding.isBoundFile(path); }
    bool openDatabaseIsBound() const { return m_binding.openDatabaseIsBound(); }
    PauseReason pauseReasonForOpenDatabase() const { return m_binding.pauseReasonForOpenDatabase(); }
    void setBoundFolder(const std::optional<QString>& folder) { m_attachment.setBoundFolder(folder); }
    void evaluateOpenDatabase() { m_attachment.evaluateOpenDatabase(); }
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
    Task<void> fetchThenRediff(quint64 engineSerial, std::set<SyncDataset> datasets)
    {
        return m_outgoing.fetchThenRediff(engineSerial, std::move(datasets));
    }
    void publishHeldDeletion(const std::set<QString>& keys, SyncDataset dataset, const SyncLedgerEntries& entries,
                             HeldDeletionReason reason, const std::set<QString>& meetKeys = {})
    {
        m_kept.publishHeldDeletion(keys, dataset, entries, reason, meetKeys);
    }
    void deferMeetsWithSwims(std::set<QString>& newDeletions) { m_kept.deferMeetsWithSwims(newDeletions); }
    void queueWaitingMeets(const std::set<QString>& heldWithSwims) { m_kept.queueWaitingMeets(heldWithSwims); }
    const SyncLedger* swimsLedger() const { return m_kept.swimsLedger(); }
    using MeetAboutToGo = qvl::MeetAboutToGo;
    Task<std::vector<MeetAboutToGo>> meetsAboutToGo(std::vector<QString> deletions)
    {
        return m_kept.meetsAboutToGo(std::move(deletions));
    }
    void keepRemovedMeets(const std::vector<MeetAboutToGo>& meets) { m_kept.keepRemovedMeets(meets); }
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
    Task<std::optional<CloudRecord>> recordToSend(CloudRecordID id, quint64 engineSerial)
    {
        return m_outgoing.recordToSend(std::move(id), engineSerial);
    }
    void holdSwimRemovals(std::map<SyncDataset, ArrivingBatch>& batches) { m_incoming.holdSwimRemovals(batches); }
    Task<void> applyHeldSwimRemovals(quint64 engineSerial) { return m_incoming.applyHeldSwimRemovals(engineSerial); }
    const std::map<QString, SentPayload>& sentPayloads() const
    {
        return EnginePartsTestAccess::sentPayloads(m_outgoing);
    }
    std::optional<HeldDeletion> takeHeldDeletion() { return m_kept.takeHeldDeletion(); }
    void restoreTouch(const std::optional<QDateTime>& taken, SyncDataset dataset)
    {
        m_outgoing.restoreTouch(taken, dataset);
    }
    void saveConflictCopy(SyncDataset dataset, const QString& key, const QByteArray& payload, bool fromOtherDevice,
                          bool justInCase, const std::optional<QByteArray>& base = std::nullopt,
                          const std::optional<QByteArray>& lostTo = std::nullopt)
    {
        m_kept.saveConflictCopy(dataset, key, payload, fromOtherDevice, justInCase, base, lostTo);
    }
    bool saveFileBeforeSending() { return m_outgoing.saveFileBeforeSending(); }
    bool diffRunning() const { return m_outgoing.diffRunning(); }
    ZoneSyncEngine* engine() const { return m_context.engine(); }
    quint64 engineSerial() const { return m_context.engineSerial(); }
    const SyncMeta& meta() const { return m_saved.meta(); }
    const std::optional<QByteArray>& engineState() const { return m_saved.engineState(); }
    const std::map<SyncDataset, SyncLedger>& ledgers() const { return m_saved.ledgers(); }
    const std::set<SyncDataset>& unsavedLedgers() const { return EnginePartsTestAccess::unsavedLedgers(m_saved); }
    const std::map<SyncDataset, qint64>& generations() const { return m_incoming.generations(); }
    const std::set<SyncDataset>& dirty() const { return m_outgoing.dirty(); }
    const std::map<SyncDataset, QDateTime>& touchedAt() const { return m_saved.touchedAt(); }
    const std::set<SyncDataset>& deliberateResets() const { return m_saved.deliberateResets(); }
    const std::map<SyncDataset, ArrivingBatch>& joinBuffer() const
    {
        return EnginePartsTestAccess::joinBuffer(m_incoming).batches();
    }
    qint64 joinBufferBytes() const { return EnginePartsTestAccess::joinBuffer(m_incoming).bytes(); }
    std::optional<QString> boundFolder() const { return m_binding.folder(); }
    bool isStarting() const { return EnginePartsTestAccess::isStarting(m_attachment); }
    qint64 startCount() const { return EnginePartsTestAccess::startCount(m_attachment); }
    bool inFirstMerge() const { return m_attachment.inFirstMerge(); }
    bool diffScheduled() const { return m_outgoing.diffScheduled(); }
    bool sendsPausedForServerSetup() const { return m_sendsPausedForServerSetup; }
    bool accountMissing() const { return m_accountMissing; }
    bool waitingForSignIn() const { return m_waitingForSignIn; }
    bool cloudUnreachable() const { return m_cloudUnreachable; }
    bool metaUnsaved() const { return EnginePartsTestAccess::metaUnsaved(m_saved); }
    int writingDepth() const { return m_context.writingDepth(); }
    const std::optional<std::chrono::milliseconds>& lastForegroundFetch() const { return m_lastForegroundFetch; }
    const std::map<SyncDataset, std::shared_ptr<CloudSyncAdapter>>& adapters() const { return m_context.adapters(); }
    CloudDatabase* backend() const { return m_attachment.backend(); }
};

} // namespace qvl
