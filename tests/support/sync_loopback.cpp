/*
 * Plays the transport between two sync adapters in one process, without a server. sendOnce() takes
 * the sender's local diff, books it in the sender's ledger as uploaded, and hands the same records
 * and deletions to the receiver. It carries changes one way; the return trip is a second call with
 * the sides swapped.
 */
#include "support/sync_loopback.h"

#include "sync/adapter/adapter_support.h"
#include "sync/wire/payload_packing.h"

#include "platform/task_runner.h"

namespace qvl::test {

SyncSide::SyncSide(TeamDatabase db) : store(std::move(db))
{
    boundID = store.ensureDatabaseID();
    // The shadow file is named after the database ID, so the ID must exist first.
    shadows = std::make_shared<SyncShadowStore>(folder.filePath(uuidText(boundID)), queue);
}

void SyncSide::verifyAll()
{
    for (const auto& c : EnumTraits<SyncDataset>::cases)
        shadows->markVerified(c.value);
}

IncomingRecord incomingRecord(const QString& key, const QByteArray& payload, const QDateTime& modifiedAt)
{
    IncomingRecord record;
    record.key = key;
    record.payload = payload;
    record.compressedPayload = packSyncPayload(payload);
    record.modifiedAt = modifiedAt;
    record.serverModifiedAt = modifiedAt;
    return record;
}

SyncLedgerEntry ledgerEntry(const QByteArray& payload, const QDateTime& modifiedAt)
{
    SyncLedgerEntry entry;
    entry.compressedPayload = packSyncPayload(payload);
    // The hash covers the unpacked payload, so it does not depend on how packing encodes it.
    entry.payloadHash = sha256Of(payload);
    entry.modifiedAt = modifiedAt;
    entry.serverModifiedAt = modifiedAt;
    return entry;
}

LoopbackStep sendOnce(ManualScheduler& scheduler, CloudSyncAdapter& from, SyncLedger& fromLedger,
                      CloudSyncAdapter& to, SyncLedger& toLedger, const QDateTime& modifiedAt, bool holdForAwaited)
{
    LoopbackStep step;
    step.diff = runTask(scheduler, from.localDiff(fromLedger.entries));
    // Without a diff both ledgers stay untouched and the step has no outcome.
    if (!step.diff)
        return step;
    std::vector<IncomingRecord> records;
    for (const auto& [key, payload] : step.diff->changed) {
        records.push_back(incomingRecord(key, payload, modifiedAt));
        // Booked before the receiver applies anything, and not undone if that fails.
        fromLedger.entries[key] = ledgerEntry(payload, modifiedAt);
        fromLedger.uploadedAt[key] = modifiedAt;
        fromLedger.pendingSince.erase(key);
    }
    std::vector<QString> deletions(step.diff->deleted.begin(), step.diff->deleted.end());
    for (const QString& key : deletions)
        fromLedger.entries.erase(key);
    SyncApplyOptions options;
    options.holdForAwaited = holdForAwaited;
    // Replaces the receiver's whole ledger and reports success, so toLedger must outlive the task.
    options.commitLedger = [&toLedger](const SyncLedger& ledger) {
        toLedger = ledger;
        return true;
    };
    step.outcome = runTask(scheduler, to.apply(std::move(records), std::move(deletions), toLedger, options));
    return step;
}

} // namespace qvl::test
