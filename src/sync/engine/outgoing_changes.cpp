#include "sync/engine/outgoing_changes.h"

#include "platform/cloud/zone_sync_engine.h"
#include "platform/task_scheduler.h"
#include "sync/adapter/cloud_sync_adapter.h"
#include "sync/engine/coach_item_record.h"
#include "sync/engine/engine_context.h"
#include "sync/engine/saved_state.h"
#include "sync/engine/sync_error_texts.h"
#include "sync/state/sync_diagnostics.h"
#include "sync/state/sync_state_files.h"
#include "sync/wire/payload_packing.h"

#include <QDir>

namespace qvl {

OutgoingChanges::OutgoingChanges(EngineContext& context, SavedState& saved, SyncStateFiles& files)
    : m_context(context), m_saved(saved), m_files(files)
{
}

void OutgoingChanges::noteLocalChange(const std::set<SyncDataset>& datasets)
{
    // The engine's own writes are no edits.
    if (m_context.writingDepth() > 0 || datasets.empty())
        return;
    const QDateTime now = m_context.scheduler().currentDateTime();
    if (!m_hooks.runsForOpenDatabase())
        return;
    for (SyncDataset dataset : datasets) {
        m_saved.touchedAt()[dataset] = now;
        m_dirty.insert(dataset);
    }
    m_saved.persistTouchedAt();
    m_context.wantDiff(1.5);
}

void OutgoingChanges::scheduleDiff(double seconds)
{
    if (!m_context.engine() || !m_saved.meta().firstMergeDone)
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
    co_await m_hooks.runLocalDiff();
}

Task<qint64> OutgoingChanges::diffExclusively(SyncDataset dataset, bool firstMerge)
{
    co_return co_await m_context.exclusively(std::bind_front(m_hooks.diffDataset, dataset, firstMerge));
}

Task<void> OutgoingChanges::runLocalDiff()
{
    // Before the first merge the join does the comparing.
    if (m_diffRunning || !m_context.engine() || !m_saved.meta().firstMergeDone)
        co_return;
    if (!m_dirty.empty() && !m_hooks.saveFileBeforeSending()) {
        m_hooks.updateStatus();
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
    m_hooks.updateStatus();
    m_diffRunning = false;
}

void OutgoingChanges::restoreTouch(const std::optional<QDateTime>& taken, SyncDataset dataset)
{
    if (!taken || m_saved.touchedAt().contains(dataset))
        return;
    m_saved.touchedAt()[dataset] = *taken;
    m_saved.persistTouchedAt();
}

// ----- the records sent ----------------------------------------------------------

Task<std::optional<CloudRecord>> OutgoingChanges::recordToSend(CloudRecordID id, quint64 serial)
{
    ZoneSyncEngine* asking = m_hooks.engineWithSerial(serial);
    // A save that must not go is dropped, so the engine does not ask again.
    const auto drop = [asking, &id] {
        if (asking)
            asking->removePendingRecordZoneChanges({PendingRecordZoneChange{PendingRecordZoneChange::Kind::save, id}});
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
    if ((m_saved.meta().firstMergeDone && m_saved.meta().iCloudWins.contains(dataset))
        || !m_hooks.saveFileBeforeSending()) {
        drop();
        dirty().insert(dataset);
        m_context.wantDiff(2.0);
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
        const auto known = m_saved.ledgers().find(dataset);
        return known != m_saved.ledgers().end() && known->second.parked.contains(key);
    };
    if (const auto known = m_saved.ledgers().find(dataset); known != m_saved.ledgers().end()) {
        if (const auto it = known->second.entries.find(key); it != known->second.entries.end())
            entry = it->second;
        if (const auto it = known->second.pendingSince.find(key); it != known->second.pendingSince.end())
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
    if (entry)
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
                         coachItemWrittenBy(m_hooks.versionText(), replaced));
}

} // namespace qvl
