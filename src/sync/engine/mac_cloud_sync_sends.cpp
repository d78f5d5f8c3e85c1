// The sending side of the record format: the batches handed to the
// record-zone engine (each pending save's record is built by the outgoing
// part), and what becomes of the results: confirmed saves and deletions update the ledger, failures are
// left to the engine, queued again, merged with the server's newer version
// or reported.

#include "sync/engine/mac_cloud_sync.h"

#include "platform/cloud/cloud_error.h"
#include "sync/adapter/adapter_support.h"
#include "sync/engine/coach_item_record.h"
#include "sync/engine/sync_error_texts.h"
#include "sync/wire/payload_packing.h"

namespace qvl {

namespace mac_cloud_sync_sends {
namespace {

CloudZoneID ourZone()
{
    return CloudZoneID{QString::fromLatin1(MacCloudSync::zoneName)};
}

CloudRecordID recordID(SyncDataset dataset, const QString& key)
{
    return CloudRecordID{ourZone(), syncRecordName(dataset, key)};
}

PendingRecordZoneChange saveOf(const CloudRecordID& id)
{
    return PendingRecordZoneChange{PendingRecordZoneChange::Kind::save, id};
}

PendingRecordZoneChange deleteOf(const CloudRecordID& id)
{
    return PendingRecordZoneChange{PendingRecordZoneChange::Kind::deleteRecord, id};
}

// The ledger forgets every trace of a key except a parked record of it.
void forgetKey(SyncLedger& ledger, const QString& key)
{
    ledger.entries.erase(key);
    ledger.deleting.erase(key);
    ledger.uploadedAt.erase(key);
    ledger.pendingSince.erase(key);
    ledger.pendingCopies.erase(key);
    ledger.savedOn.erase(key);
    ledger.ownSaves.erase(key);
}

// The same for a key whose deletion by this computer the cloud confirmed,
// except that the deletion is remembered.
void forgetDeletedKey(SyncLedger& ledger, const QString& key, const QDateTime& now)
{
    std::optional<QDateTime> madeAt;
    if (const auto deleting = ledger.deleting.find(key); deleting != ledger.deleting.end())
        madeAt = deleting->second;
    forgetKey(ledger, key);
    if (madeAt)
        ledger.rememberDeletion(key, *madeAt, now);
}

bool isLeftToEngine(int code)
{
    switch (code) {
    case 6: case 7: case 9: case 20: case 23: case 34: case 36:
        return true;
    default:
        return false;
    }
}

// A refusal the backend asks to try again only after this long is a change
// held back, told by name; shorter ones (a save waiting for a file still on
// its way) are told as waiting by the backend itself.
constexpr double heldBackRetrySeconds = 60;

bool isHeldBack(const CloudError& error)
{
    return error.code() == CloudErrorCode::zoneBusy && error.retryAfter()
        && *error.retryAfter() >= heldBackRetrySeconds;
}

} // namespace
} // namespace mac_cloud_sync_sends

// ----- the batches and the records sent -------------------------------------------

Task<std::optional<ZoneSyncBatch>> MacCloudSync::nextRecordZoneChangeBatch(QList<PendingRecordZoneChange> pending,
                                                                           ZoneSyncEngine& engine)
{
    if (m_sendsPausedForServerSetup || pending.isEmpty())
        co_return std::nullopt;
    const quint64 serial = engine.serial();
    ZoneSyncRecordProvider provider = [this, serial](CloudRecordID id) { return recordToSend(std::move(id), serial); };
    co_return co_await makeZoneSyncBatch(std::move(pending), std::move(provider));
}

// ----- the results -----------------------------------------------------------------

Task<void> MacCloudSync::handleSentChanges(ZoneSyncEvent event)
{
    using namespace mac_cloud_sync_sends;
    if (!m_context.engine())
        co_return;
    ZoneSyncEngine* engine = m_context.engine();
    const quint64 serial = engineSerial();
    const QDateTime now = m_context.scheduler().currentDateTime();
    QList<PendingRecordZoneChange> requeue;
    QList<CloudRecord> conflicts;
    std::set<SyncDataset> refetch;
    bool networkTrouble = false;
    bool sendFailure = false;
    bool schemaProblem = false;
    bool zoneMissing = false;

    const auto takeSent = [this](const QString& recordName) {
        std::optional<SentPayload> sent;
        const auto it = m_outgoing.sentPayloads().find(recordName);
        if (it != m_outgoing.sentPayloads().end()) {
            sent = std::move(it->second);
            m_outgoing.sentPayloads().erase(it);
        }
        if (sent && sent->assetPath)
            m_files.removeItemAsync(*sent->assetPath);
        return sent;
    };
    const auto ledgerChanged = [this](SyncDataset dataset) {
        m_saved.markLedgerUnsaved(dataset);
        scheduleStateSave();
    };
    // Told by the item's title: the payload sent, else what the ledger
    // holds of the item (a deletion sends none).
    const auto noteHeldBack = [this](const QString& recordName, const SyncRecordName& name, const CloudError& error,
                                     const std::optional<QByteArray>& payload) {
        std::optional<QString> title;
        if (const auto adapter = m_context.adapters().find(name.dataset); adapter != m_context.adapters().end()) {
            std::optional<QByteArray> known = payload;
            if (!known) {
                if (const auto it = m_saved.ledgers().find(name.dataset); it != m_saved.ledgers().end()) {
                    if (const auto entry = it->second.entries.find(name.key); entry != it->second.entries.end())
                        known = unpackSyncPayload(entry->second.compressedPayload);
                }
            }
            if (known)
                title = adapter->second->title(*known);
        }
        m_outgoing.heldBack().hold(recordName, heldBackChangeText(title, *error.retryAfter(), syncsThroughFolder()));
    };

    for (const CloudRecord& record : event.savedRecords) {
        m_outgoing.heldBack().release(record.recordID().recordName);
        const std::optional<SentPayload> sent = takeSent(record.recordID().recordName);
        // The version this save replaced is named once: a later save of the
        // item replaces nobody's.
        if (sent)
            m_outgoing.replacedTags().erase(record.recordID().recordName);
        const auto name = parseSyncRecordName(record.recordID().recordName);
        if (!name)
            continue;
        const auto adapterIt = m_context.adapters().find(name->dataset);
        if (adapterIt == m_context.adapters().end())
            continue;
        CloudSyncAdapter& adapter = *adapterIt->second;
        QByteArray payload;
        if (sent) {
            payload = sent->payload;
        } else if (auto incoming = incomingRecord(record, name->key)) {
            payload = std::move(incoming->payload);
        } else {
            continue;
        }
        SyncLedgerEntry entry;
        try {
            entry.compressedPayload = packSyncPayload(payload);
        } catch (const std::exception&) {
            continue;
        }
        entry.payloadHash = sha256Of(payload);
        entry.systemFields = record.encodeSystemFields();
        if (sent)
            entry.modifiedAt = sent->modifiedAt;
        else
            entry.modifiedAt = recordDateValue(record, QStringLiteral("modifiedAt")).value_or(now);
        if (record.modificationDate().isValid())
            entry.serverModifiedAt = record.modificationDate().toUTC();
        if (name->dataset == SyncDataset::attendanceCodes
            && m_saved.deliberateResets().contains(SyncDataset::attendanceCodes)
            && adapter.isPristine(payload)) {
            m_saved.deliberateResets().erase(SyncDataset::attendanceCodes);
            persistDeliberateResets();
        }
        // Changed in place: a copy of the whole ledger per saved record would
        // make a large batch quadratic.
        SyncLedger& updated = m_saved.ledgers()[name->dataset];
        if (const auto previous = updated.entries.find(name->key); previous != updated.entries.end()) {
            if (!updated.savedOn.contains(name->key)) {
                updated.savedOn[name->key] = previous->second.compressedPayload;
            } else if (const std::optional<CloudRecord> earlier =
                           previous->second.systemFields ? decodeCloudSystemFields(*previous->second.systemFields)
                                                         : std::nullopt) {
                // The own save this one replaces: a sibling made on it
                // started from it.
                std::vector<SyncOwnSave>& own = updated.ownSaves[name->key];
                if (own.size() >= maxOwnSavesKept)
                    own.erase(own.begin());
                own.push_back({earlier->changeTag(), previous->second.compressedPayload});
            }
        }
        updated.entries[name->key] = std::move(entry);
        updated.deleting.erase(name->key);
        updated.deleted.erase(name->key);
        updated.uploadedAt[name->key] = now;
        bool newerWaits = false;
        if (const auto copy = updated.pendingCopies.find(name->key); copy != updated.pendingCopies.end()) {
            const std::optional<QByteArray> waiting = unpackSyncPayload(copy->second);
            newerWaits = waiting && *waiting != payload && !adapter.samePayload(*waiting, payload);
        }
        if (newerWaits) {
            requeue.append(saveOf(record.recordID()));
            m_outgoing.dirty().insert(name->dataset);
        } else {
            updated.pendingSince.erase(name->key);
            updated.pendingCopies.erase(name->key);
        }
        ledgerChanged(name->dataset);
        noteDatasetChanged(name->dataset);
    }

    for (const auto& [record, error] : event.failedRecordSaves) {
        const std::optional<SentPayload> sent = takeSent(record.recordID().recordName);
        m_outgoing.heldBack().release(record.recordID().recordName);
        const auto name = parseSyncRecordName(record.recordID().recordName);
        if (!name)
            continue;
        const int code = error.codeNumber();
        if (code == 3 || code == 4) {
            networkTrouble = true;
        } else if (isLeftToEngine(code)) {
            if (isHeldBack(error))
                noteHeldBack(record.recordID().recordName, *name, error,
                             sent ? std::optional<QByteArray>(sent->payload) : std::nullopt);
            if (code == 9)
                m_accountMissing = true;
            else if (code == int(CloudErrorCode::accountTemporarilyUnavailable))
                setWaitingForSignIn(true);
        } else if (code == 11) {
            forgetServerCopy(name->dataset, name->key);
            requeue.append(saveOf(record.recordID()));
        } else if (code == 14) {
            const std::optional<CloudRecord>& server = error.serverRecord();
            if (!server)
                requeue.append(saveOf(record.recordID()));
            else if (serverPayload(*server) || parkedRecord(*server).format >= 2)
                conflicts.append(*server);
            else
                refetch.insert(name->dataset);
        } else if (code == 22) {
            requeue.append(saveOf(record.recordID()));
        } else if (code == 26) {
            forgetServerCopy(name->dataset, name->key);
            requeue.append(saveOf(record.recordID()));
            zoneMissing = true;
        } else if (isProductionSchemaError(error)) {
            schemaProblem = true;
            sendFailure = true;
        } else {
            QString operation = QStringLiteral("uploading a change");
            const auto adapterIt = m_context.adapters().find(name->dataset);
            if (sent && adapterIt != m_context.adapters().end()) {
                if (const auto title = adapterIt->second->title(sent->payload))
                    operation = QStringLiteral("uploading \u201c") + *title + QStringLiteral("\u201d");
            }
            m_context.reportError(error, operation, ProblemSource::send);
            sendFailure = true;
        }
    }
    if (schemaProblem)
        pauseSendsForServerSetup(event.savedRecords.isEmpty());

    for (const CloudRecordID& id : event.deletedRecordIDs) {
        m_outgoing.heldBack().release(id.recordName);
        const auto name = parseSyncRecordName(id.recordName);
        if (!name)
            continue;
        forgetDeletedKey(m_saved.ledgers()[name->dataset], name->key, now);
        ledgerChanged(name->dataset);
        m_outgoing.dirty().insert(name->dataset);
        noteDatasetChanged(name->dataset);
    }

    for (const auto& [id, error] : event.failedRecordDeletes) {
        m_outgoing.heldBack().release(id.recordName);
        const auto name = parseSyncRecordName(id.recordName);
        if (!name)
            continue;
        const int code = error.codeNumber();
        if (code == 3 || code == 4) {
            networkTrouble = true;
        } else if (isLeftToEngine(code)) {
            // Left to the engine; a delete says nothing about the account.
            if (isHeldBack(error))
                noteHeldBack(id.recordName, *name, error, std::nullopt);
        } else if (code == 11 || code == 26) {
            // The record is gone already.
            forgetDeletedKey(m_saved.ledgers()[name->dataset], name->key, now);
            ledgerChanged(name->dataset);
        } else if (code == 22) {
            requeue.append(deleteOf(id));
        } else {
            m_context.reportError(error, QStringLiteral("removing an item from ") + placeName(), ProblemSource::send);
            sendFailure = true;
        }
    }

    if (zoneMissing) {
        if (m_saved.meta().zoneReady) {
            zoneDeleted(CloudZoneDeletionReason::purged);
            co_return;
        }
        engine->addPendingZoneSaves({ourZone()});
    }

    if (!conflicts.isEmpty()) {
        const std::map<SyncDataset, ArrivingBatch> batches = arrivingBatches(conflicts, {});
        for (SyncDataset dataset : allCases<SyncDataset>()) {
            const auto it = batches.find(dataset);
            if (it == batches.end())
                continue;
            co_await applyArriving(it->second.records, it->second.deletions, it->second.parked, dataset);
            if (engineSerial() != serial)
                co_return;
            // A local change that still waits after the merge goes again.
            const SyncLedger merged = ledger(dataset);
            for (const IncomingRecord& record : it->second.records) {
                if (merged.pendingSince.contains(record.key))
                    requeue.append(saveOf(recordID(dataset, record.key)));
            }
        }
    }

    // Nothing of an item whose newer-format record waits here is sent again.
    requeue.removeIf([this](const PendingRecordZoneChange& change) {
        if (change.kind != PendingRecordZoneChange::Kind::save)
            return false;
        const auto name = parseSyncRecordName(change.id.recordName);
        if (!name)
            return false;
        const auto it = m_saved.ledgers().find(name->dataset);
        return it != m_saved.ledgers().end() && it->second.parked.contains(name->key);
    });
    if (!requeue.isEmpty())
        engine->addPendingRecordZoneChanges(requeue);
    if (!refetch.empty())
        launch(fetchThenRediff(serial, refetch));
    if (networkTrouble) {
        m_cloudUnreachable = true;
        refreshOffline();
    }
    if (!sendFailure && (!event.savedRecords.isEmpty() || !event.deletedRecordIDs.isEmpty())) {
        m_problems.erase(ProblemSource::send);
        m_sendsPausedForServerSetup = false;
        m_cloudUnreachable = false;
        refreshOffline();
        recordSyncTime();
    }
    if (!m_outgoing.dirty().empty())
        m_context.wantDiff(0.5);
    updateStatus();
}

} // namespace qvl
