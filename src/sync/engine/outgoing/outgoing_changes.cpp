#include "sync/engine/outgoing/outgoing_changes.h"

#include "platform/cloud/cloud_error.h"
#include "platform/cloud/zone_sync_engine.h"
#include "platform/task_scheduler.h"
#include "sync/adapter/adapter_support.h"
#include "sync/adapter/cloud_sync_adapter.h"
#include "sync/engine/coach_item_record.h"
#include "sync/engine/engine_context.h"
#include "sync/engine/saved_state.h"
#include "sync/engine/status/sync_error_texts.h"
#include "sync/state/sync_diagnostics.h"
#include "sync/state/sync_state_files.h"
#include "store/store_face.h"
#include "sync/wire/payload_packing.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace qvl {

namespace outgoing_changes {
namespace {

PendingRecordZoneChange saveOf(const CloudRecordID& id)
{
    return PendingRecordZoneChange{PendingRecordZoneChange::Kind::save, id};
}

QString saveFailureText(const QString& place)
{
    return QStringLiteral("Changes made on this computer couldn't be saved to its file, so they weren't sent to ")
        + place + QStringLiteral(" yet: the file must always hold what ") + place
        + QStringLiteral(" got from this computer. Check that the disk isn't full and the file can be written, then "
                         "choose Sync Now.");
}

} // namespace
} // namespace outgoing_changes

OutgoingChanges::OutgoingChanges(EngineContext& context, SavedState& saved, SyncStateFiles& files,
                                 IncomingForOutgoing& incoming, PartLink<KeptForOutgoing> kept, SendOutcomes& outcomes)
    : m_context(context), m_saved(saved), m_files(files), m_incoming(incoming), m_kept(kept), m_outcomes(outcomes)
{
}

// ----- the steps a test may stand in for -----------------------------------------

void OutgoingChanges::noteLocalChange(const std::set<SyncDataset>& datasets)
{
    if (m_standIn)
        m_standIn->noteLocalChange(datasets);
    else
        noteLocalChangeHere(datasets);
}

Task<void> OutgoingChanges::runLocalDiff()
{
    return m_standIn ? m_standIn->runLocalDiff() : runLocalDiffHere();
}

Task<qint64> OutgoingChanges::diffDataset(SyncDataset dataset, bool firstMerge)
{
    return m_standIn ? m_standIn->diffDataset(dataset, firstMerge) : diffDatasetHere(dataset, firstMerge);
}

void OutgoingChanges::refreshSyncedFileDate()
{
    if (m_standIn)
        m_standIn->refreshSyncedFileDate();
    else
        refreshSyncedFileDateHere();
}

bool OutgoingChanges::saveFileBeforeSending()
{
    return m_standIn ? m_standIn->saveFileBeforeSending() : saveFileBeforeSendingHere();
}

// ----- the dirty set ---------------------------------------------------------------

void OutgoingChanges::markDirty(const std::set<SyncDataset>& datasets)
{
    m_dirty.insert(datasets.begin(), datasets.end());
}

Task<void> OutgoingChanges::fetchThenRediff(quint64 serial, std::set<SyncDataset> datasets)
{
    // A failed fetch is not reported here; the datasets are diffed again all
    // the same.
    (void)co_await m_outcomes.fetchWith(serial);
    if (m_context.engineSerial() != serial)
        co_return;
    markDirty(datasets);
    scheduleDiff(0.5);
}

void OutgoingChanges::markAllDirty()
{
    for (SyncDataset dataset : allCases<SyncDataset>())
        m_dirty.insert(dataset);
}

Task<void> OutgoingChanges::diffOwnEdits(SyncDataset dataset)
{
    m_dirty.erase(dataset);
    (void)co_await diffDataset(dataset, false);
}

void OutgoingChanges::noteReplacedTag(const QString& recordName, const std::optional<QString>& tag)
{
    if (tag)
        m_replacedTags[recordName] = *tag;
    else
        m_replacedTags.erase(recordName);
}

void OutgoingChanges::noteLocalChangeHere(const std::set<SyncDataset>& datasets)
{
    // The engine's own writes are no edits.
    if (m_context.writingDepth() > 0 || datasets.empty())
        return;
    const QDateTime now = m_context.scheduler().currentDateTime();
    if (!m_context.host().runsForOpenDatabase())
        return;
    for (SyncDataset dataset : datasets) {
        m_saved.touch(dataset, now);
        m_dirty.insert(dataset);
    }
    m_saved.persistTouchedAt();
    scheduleDiff(1.5);
}

void OutgoingChanges::keepLocalData(SyncDataset dataset)
{
    m_kept->clearUnreadableHold(dataset);
    if (m_context.host().syncIsOn()) {
        // The next deletions of this dataset wait once for the user's OK.
        std::map<SyncDataset, HeldDeletionReason> holdOnce = std::as_const(m_saved).meta().holdOnce;
        holdOnce[dataset] = HeldDeletionReason::unreadable;
        m_saved.setHoldOnce(holdOnce);
        m_incoming.noteWrittenHere(dataset);
    }
    noteLocalChange({dataset});
}

void OutgoingChanges::scheduleDiff(double seconds)
{
    if (m_standIn)
        m_standIn->scheduleDiff(seconds);
    else
        scheduleDiffHere(seconds);
}

void OutgoingChanges::scheduleDiffHere(double seconds)
{
    if (!m_context.engine() || !std::as_const(m_saved).meta().firstMergeDone)
        return;
    m_diffTask.cancel();
    m_diffScheduled = true;
    m_diffTask = m_context.start(deferredDiff(delayFromSeconds(seconds)));
}

void OutgoingChanges::cancelDiff()
{
    m_diffTask.cancel();
    m_diffTask = TaskHandle();
    m_diffScheduled = false;
}

Task<void> OutgoingChanges::deferredDiff(std::chrono::milliseconds delay)
{
    TaskHandle self = co_await currentTask();
    if (delay.count() > 0)
        (void)co_await sleep(delay);
    if (self.isCancelled())
        co_return;
    m_diffScheduled = false;
    co_await runLocalDiff();
}

Task<qint64> OutgoingChanges::diffExclusively(SyncDataset dataset, bool firstMerge)
{
    co_return co_await m_context.exclusively(std::bind_front(&OutgoingChanges::diffDataset, this, dataset, firstMerge));
}

Task<void> OutgoingChanges::runLocalDiffHere()
{
    // Before the first merge the join does the comparing.
    if (m_diffRunning || !m_context.engine() || !std::as_const(m_saved).meta().firstMergeDone)
        co_return;
    if (!m_dirty.empty() && !saveFileBeforeSending()) {
        m_context.host().updateStatus();
        co_return;
    }
    m_diffRunning = true;
    while (m_context.engine()) {
        // From the start of the order each time: a dataset made dirty
        // meanwhile is diffed in this run, an earlier one first.
        std::optional<SyncDataset> next;
        for (SyncDataset dataset : allCases<SyncDataset>()) {
            if (m_dirty.contains(dataset)) {
                next = dataset;
                break;
            }
        }
        if (!next)
            break;
        m_dirty.erase(*next);
        (void)co_await diffExclusively(*next, false);
    }
    m_context.host().updateStatus();
    m_diffRunning = false;
}

void OutgoingChanges::restoreTouch(const std::optional<QDateTime>& taken, SyncDataset dataset)
{
    if (!taken || m_saved.touchedAt().contains(dataset))
        return;
    m_saved.touch(dataset, *taken);
    m_saved.persistTouchedAt();
}

// ----- the file sent from ---------------------------------------------------------

bool OutgoingChanges::saveFileBeforeSendingHere()
{
    StoreFace* store = m_context.store();
    if (!store || store->currentPath().isEmpty())
        return false;
    const QString failure = outgoing_changes::saveFailureText(m_context.host().placeName());
    if (store->isDirty()) {
        if (m_quittingWithoutSaving)
            return false;
        bool saved = false;
        {
            // The store serves events while it writes; no task step runs
            // inside this one meanwhile.
            ResumeHold hold;
            saved = store->save(store->currentPath(), true);
        }
        if (!saved) {
            m_context.host().setProblem(SyncProblemSource::send, failure);
            m_context.host().updateStatus();
            return false;
        }
    }
    if (m_context.host().problem(SyncProblemSource::send) == failure) {
        m_context.host().setProblem(SyncProblemSource::send, std::nullopt);
        m_context.host().updateStatus();
    }
    refreshSyncedFileDate();
    return true;
}

void OutgoingChanges::refreshSyncedFileDateHere()
{
    StoreFace* store = m_context.store();
    if (!store || store->isDirty() || store->currentPath().isEmpty())
        return;
    const QFileInfo info(store->currentPath());
    if (!info.exists())
        return;
    const QDateTime modified = info.lastModified().toUTC();
    if (!modified.isValid())
        return;
    const bool moved = m_saved.changeMetaIf([&modified](SyncMeta& meta) {
        if (meta.syncedFileDate && *meta.syncedFileDate >= modified)
            return false;
        meta.syncedFileDate = modified;
        return true;
    });
    if (moved)
        m_saved.scheduleStateSave();
}

// ----- the records sent ----------------------------------------------------------

Task<std::optional<ZoneSyncBatch>> OutgoingChanges::nextBatch(QList<PendingRecordZoneChange> pending,
                                                              ZoneSyncEngine& engine)
{
    if (m_outcomes.sendsPaused() || pending.isEmpty())
        co_return std::nullopt;
    const quint64 serial = engine.serial();
    ZoneSyncRecordProvider provider = [this, serial](CloudRecordID id) { return recordToSend(std::move(id), serial); };
    co_return co_await makeZoneSyncBatch(std::move(pending), std::move(provider));
}

Task<std::optional<CloudRecord>> OutgoingChanges::recordToSend(CloudRecordID id, quint64 serial)
{
    ZoneSyncEngine* asking = m_outcomes.engineWithSerial(serial);
    // A save that must not go is dropped, so the engine does not ask again.
    const auto drop = [asking, &id] {
        if (asking)
            asking->removePendingRecordZoneChanges({outgoing_changes::saveOf(id)});
    };
    if (!m_context.engine() || m_context.engineSerial() != serial) {
        drop();
        co_return std::nullopt;
    }
    const auto name = parseSyncRecordName(id.recordName);
    const auto adapterIt = name ? m_context.adapters().find(name->dataset) : m_context.adapters().end();
    if (!name || adapterIt == m_context.adapters().end()) {
        drop();
        co_return std::nullopt;
    }
    const SyncDataset dataset = name->dataset;
    const QString key = name->key;
    std::shared_ptr<CloudSyncAdapter> adapter = adapterIt->second;
    const SyncMeta& meta = std::as_const(m_saved).meta();
    if ((meta.firstMergeDone && meta.iCloudWins.contains(dataset))
        || !saveFileBeforeSending()) {
        drop();
        m_dirty.insert(dataset);
        scheduleDiff(2.0);
        co_return std::nullopt;
    }
    // Only this key's part of the ledger is taken, by value: a copy of the
    // whole ledger for every record sent makes a dataset's first upload
    // quadratic in its size. It is taken before the payload is asked for,
    // which answers the item as it is now: the record then goes as of one
    // moment. A version of the item that comes in while the payload is
    // worked out (a parked or awaited record applied) leaves this record on
    // the change tag it was built on, so the save is refused as a conflict
    // and merged, never written over what came.
    std::optional<SyncLedgerEntry> entry;
    QDateTime modifiedAt = syncEpoch();
    const auto parkedNow = [this, dataset, &key] {
        const SyncLedger* known = m_saved.ledger(dataset);
        return known && known->holdsBack(key);
    };
    if (const SyncLedger* known = m_saved.ledger(dataset)) {
        if (const auto it = known->entries.find(key); it != known->entries.end())
            entry = it->second;
        if (const auto it = known->pendingSince.find(key); it != known->pendingSince.end())
            modifiedAt = it->second;
    }
    // A newer-format record of this item waits here: nothing of it is sent.
    if (parkedNow()) {
        drop();
        co_return std::nullopt;
    }
    std::optional<QByteArray> payload = co_await adapter->currentPayload(key);
    if (!payload) {
        drop();
        co_return std::nullopt;
    }
    if (m_context.engineSerial() != serial)
        co_return std::nullopt;
    if (parkedNow()) {
        drop();
        co_return std::nullopt;
    }
    // The built-in attendance codes go up only after the user reset them.
    if (dataset == SyncDataset::attendanceCodes && !m_saved.deliberateResets().contains(SyncDataset::attendanceCodes)
        && adapter->isPristine(*payload)) {
        drop();
        co_return std::nullopt;
    }
    if (entry) {
        if (const auto stored = unpackSyncPayload(entry->compressedPayload))
            payload = adapter->mergeUnknownKeys(*payload, *stored);
    }
    std::optional<CloudRecord> rebuilt;
    // Over a version set aside as unreadable, the save is made on that
    // version's server fields: it replaces it rather than meeting it as a
    // conflict it could not read.
    std::optional<QByteArray> setAsideFields;
    if (const SyncLedger* known = m_saved.ledger(dataset)) {
        if (const auto it = known->parked.find(key); it != known->parked.end() && it->second.unreadable)
            setAsideFields = it->second.systemFields;
    }
    if (setAsideFields)
        rebuilt = recordFromSystemFields(setAsideFields, id, QString::fromLatin1(coachItemRecordType));
    if (!rebuilt && entry)
        rebuilt = recordFromSystemFields(entry->systemFields, id, QString::fromLatin1(coachItemRecordType));
    CloudRecord record = rebuilt ? std::move(*rebuilt) : CloudRecord(id, QString::fromLatin1(coachItemRecordType));
    std::optional<QString> assetPath;
    try {
        assetPath = pack(record, *payload, modifiedAt);
    } catch (const std::exception& error) {
        cloudSyncDiagnostic(QStringLiteral("could not pack ") + id.recordName + QStringLiteral(": ")
                            + errorDescription(error));
        drop();
        co_return std::nullopt;
    }
    const auto earlier = m_sentPayloads.find(id.recordName);
    if (earlier != m_sentPayloads.end() && earlier->second.assetPath && earlier->second.assetPath != assetPath)
        m_files.removeItemAsync(*earlier->second.assetPath);
    m_sentPayloads[id.recordName] = SentPayload{*payload, modifiedAt, assetPath};
    co_return record;
}

std::optional<QString> OutgoingChanges::pack(CloudRecord& record, const QByteArray& payload, const QDateTime& modifiedAt)
{
    std::optional<QString> replaced;
    if (const auto it = m_replacedTags.find(record.recordID().recordName); it != m_replacedTags.end())
        replaced = it->second;
    return packCoachItem(record, payload, modifiedAt, QDir(m_files.currentFolder()).filePath(QStringLiteral("Outgoing")),
                         coachItemWrittenBy(m_context.host().versionText(), replaced));
}

} // namespace qvl
