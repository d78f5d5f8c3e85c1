// The user's answers to deletions held back for a decision: let them go to
// the cloud, or put the items back here from the copies the ledger keeps.

#include "sync/engine/mac_cloud_sync.h"

#include "model/json_coding.h"
#include "sync/engine/adapter_calls.h"

#include <functional>

namespace qvl {

// Named (not file-local): a coroutine frame may hold only types with
// linkage.
namespace mac_cloud_sync_held_deletions {

// Raises the engine's writing depth while it writes into the store itself.
class WritingScope {
public:
    explicit WritingScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~WritingScope() { --m_depth; }
    WritingScope(const WritingScope&) = delete;
    WritingScope& operator=(const WritingScope&) = delete;

private:
    int& m_depth;
};

namespace {

std::set<SyncDataset> everyDataset()
{
    const std::vector<SyncDataset> all = allCases<SyncDataset>();
    return std::set<SyncDataset>(all.begin(), all.end());
}

} // namespace
} // namespace mac_cloud_sync_held_deletions

void MacCloudSync::clearHoldMarks(SyncDataset dataset)
{
    std::map<SyncDataset, HeldDeletionReason> holdOnce = m_meta.holdOnce;
    if (holdOnce.erase(dataset) > 0)
        setHoldOnce(holdOnce);
    if (m_meta.suspect.erase(dataset) > 0) {
        m_metaUnsaved = true;
        scheduleStateSave();
    }
    refreshUnreadableDatasets();
}

void MacCloudSync::allowHeldDeletion()
{
    if (!m_heldDeletion)
        return;
    const HeldDeletion held = *m_heldDeletion;
    publish(m_heldDeletion, OptionalHeldDeletion(), &MacCloudSync::heldDeletionChanged);
    clearHoldMarks(held.dataset);
    // A diff of the dataset already under way throws its result away.
    ++m_generations[held.dataset];
    launch(allowedDeletions(held));
}

Task<void> MacCloudSync::allowedDeletions(HeldDeletion held)
{
    co_await exclusively(std::bind_front(static_cast<Task<void> (MacCloudSync::*)(HeldDeletion)>(&MacCloudSync::queueDeletions),
                                         this, std::move(held)));
    m_dirty = mac_cloud_sync_held_deletions::everyDataset();
    scheduleDiff(0.5);
}

void MacCloudSync::keepHeldDeletion()
{
    if (!m_heldDeletion)
        return;
    const HeldDeletion held = *m_heldDeletion;
    publish(m_heldDeletion, OptionalHeldDeletion(), &MacCloudSync::heldDeletionChanged);
    clearHoldMarks(held.dataset);
    ++m_generations[held.dataset];

    const SyncLedger copy = ledger(held.dataset);
    std::shared_ptr<CloudSyncAdapter> adapter;
    if (const auto it = m_adapters.find(held.dataset); it != m_adapters.end())
        adapter = it->second;
    // Held keys whose item still lives here under another key are not put
    // back; their old keys' removals go to the cloud instead.
    std::set<QString> rekeyed;
    if (auto* extras = dynamic_cast<MacSyncAdapterExtras*>(adapter.get())) {
        try {
            rekeyed = extras->keysWithLocalTwins(held.keys, copy.entries);
        } catch (...) {
            rekeyed.clear();
        }
    }
    std::set<QString> putBack;
    std::set_difference(held.keys.begin(), held.keys.end(), rekeyed.begin(), rekeyed.end(),
                        std::inserter(putBack, putBack.end()));
    if (!putBack.empty() && adapter) {
        mac_cloud_sync_held_deletions::WritingScope writing(m_writingDepth);
        (void)reapplyOrZero(*adapter, putBack, copy, false);
    }
    if (!rekeyed.empty())
        launch(sendRekeyedDeletions(rekeyed, held.dataset));
    m_dirty = mac_cloud_sync_held_deletions::everyDataset();
    scheduleDiff(0.5);
}

Task<void> MacCloudSync::sendRekeyedDeletions(std::set<QString> keys, SyncDataset dataset)
{
    co_await exclusively(std::bind_front(
        static_cast<Task<void> (MacCloudSync::*)(std::set<QString>, SyncDataset)>(&MacCloudSync::queueDeletions), this,
        std::move(keys), dataset));
    m_dirty.insert(dataset);
    scheduleDiff(0.5);
}

Task<void> MacCloudSync::queueDeletions(HeldDeletion held)
{
    co_await queueDeletions(held.keys, held.dataset);
}

Task<void> MacCloudSync::queueDeletions(std::set<QString> keys, SyncDataset dataset)
{
    if (!m_engine)
        co_return;
    SyncLedger copy = ledger(dataset);
    const QDateTime now = m_scheduler.currentDateTime();
    QList<PendingRecordZoneChange> changes;
    for (const QString& key : keys) {
        // Never synced, or its deletion already went through.
        if (!copy.entries.contains(key))
            continue;
        copy.deleting[key] = now;
        copy.pendingSince.erase(key);
        copy.pendingCopies.erase(key);
        // A record of a newer format stays in the cloud.
        if (copy.parked.contains(key))
            continue;
        changes << PendingRecordZoneChange{PendingRecordZoneChange::Kind::deleteRecord,
                                           CloudRecordID{CloudZoneID{QString::fromLatin1(zoneName)},
                                                         syncRecordName(dataset, key)}};
    }
    m_ledgers[dataset] = copy;
    m_unsavedLedgers.insert(dataset);
    scheduleStateSave();
    if (!changes.isEmpty())
        m_engine->addPendingRecordZoneChanges(changes);
}

} // namespace qvl
