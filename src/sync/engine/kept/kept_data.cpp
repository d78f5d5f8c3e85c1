// The user's answers to deletions held back for a decision: let them go to
// the cloud, or put the items back here from the copies the ledger keeps.
// A meet removed here goes with its swims: its removal is sent with theirs
// or held with them for the same answer.

#include "sync/engine/kept/kept_data.h"

#include "sync/engine/engine_context.h"
#include "sync/engine/saved_state.h"

#include "platform/lzfse.h"
#include "sync/engine/adapter_calls.h"
#include "sync/engine/sync_display_texts.h"
#include "sync/engine/writing_scope.h"

#include <algorithm>
#include <functional>
#include <iterator>

namespace qvl {

namespace kept_data {

namespace {

std::set<SyncDataset> everyDataset()
{
    const std::vector<SyncDataset> all = allCases<SyncDataset>();
    return std::set<SyncDataset>(all.begin(), all.end());
}

} // namespace
} // namespace kept_data

KeptData::KeptData(EngineContext& context, SavedState& saved, IncomingChanges& incoming, OutgoingForKept& outgoing,
                   SyncStateFiles& files)
    : m_context(context), m_saved(saved), m_incoming(incoming), m_outgoing(outgoing), m_files(files),
      m_held(context.host()), m_copies(files)
{
}

std::set<QString> KeptData::waitingMeetsAmong(const std::set<QString>& swimDeletions) const
{
    return m_held.waitingMeetsAmong(swimDeletions, swimsLedger());
}

const SyncLedger* KeptData::swimsLedger() const
{
    return m_saved.ledger(SyncDataset::swimResults);
}

std::map<QString, std::set<QString>> KeptData::ledgerSwimsOfMeets(const std::set<QString>& meetKeys) const
{
    return HeldDeletions::swimsOfMeets(swimsLedger(), meetKeys);
}

void KeptData::deferMeetsWithSwims(std::set<QString>& newDeletions)
{
    keepWhatStaysOfMeetsRemovedHere(newDeletions);
    // A team removed here changes its meets: its athletes are noted while
    // the edits' history still holds them.
    noteAthletesRemovedHere();
    if (!m_held.deferMeetsWithSwims(newDeletions, swimsLedger()))
        return;
    // The swims decide, in this run of diffs or the next one.
    m_outgoing.markDirty({SyncDataset::swimResults});
    if (!m_outgoing.diffRunning())
        m_outgoing.scheduleDiff(0.3);
}

void KeptData::queueWaitingMeets(const std::set<QString>& heldWithSwims)
{
    const std::set<QString> going = m_held.settleWaitingMeets(heldWithSwims);
    if (!going.empty())
        queueDeletionsNow(going, SyncDataset::meets);
}

void KeptData::clearHoldMarks(SyncDataset dataset)
{
    std::map<SyncDataset, HeldDeletionReason> holdOnce = m_saved.meta().holdOnce;
    if (holdOnce.erase(dataset) > 0)
        m_saved.setHoldOnce(holdOnce);
    if (m_saved.changeMetaIf([dataset](SyncMeta& meta) { return meta.suspect.erase(dataset) > 0; }))
        m_saved.scheduleStateSave();
    m_context.host().refreshUnreadableDatasets();
}

std::optional<HeldDeletion> KeptData::takeHeldDeletion()
{
    const std::optional<HeldDeletion> held = m_held.take();
    if (!held)
        return std::nullopt;
    clearHoldMarks(held->dataset);
    // A diff of the datasets already under way throws its result away.
    m_incoming.noteWrittenHere(held->dataset);
    if (!held->meetKeys.empty())
        m_incoming.noteWrittenHere(SyncDataset::meets);
    return held;
}

void KeptData::allowHeldDeletion()
{
    if (const std::optional<HeldDeletion> held = takeHeldDeletion())
        m_context.launch(allowedDeletions(*held));
}

Task<void> KeptData::allowedDeletions(HeldDeletion held)
{
    // A member bound by name, not a lambda: a coroutine frame may hold only
    // types with linkage.
    auto body = std::bind_front(static_cast<Task<void> (KeptData::*)(HeldDeletion)>(&KeptData::queueDeletions), this,
                                std::move(held));
    co_await m_context.exclusively(std::move(body));
    m_outgoing.markDirty(kept_data::everyDataset());
    m_outgoing.scheduleDiff(0.5);
}

std::set<QString> KeptData::putBackHeld(const std::set<QString>& keys, SyncDataset dataset)
{
    const SyncLedger copy = m_incoming.ledger(dataset);
    std::shared_ptr<CloudSyncAdapter> adapter;
    if (const auto it = m_context.adapters().find(dataset); it != m_context.adapters().end())
        adapter = it->second;
    // Held keys whose item still lives here under another key are not put
    // back; their old keys' removals go to the cloud instead.
    std::set<QString> rekeyed;
    if (auto* extras = dynamic_cast<MacSyncAdapterExtras*>(adapter.get())) {
        try {
            rekeyed = extras->keysWithLocalTwins(keys, copy.entries);
        } catch (...) {
            rekeyed.clear();
        }
    }
    std::set<QString> putBack;
    std::set_difference(keys.begin(), keys.end(), rekeyed.begin(), rekeyed.end(),
                        std::inserter(putBack, putBack.end()));
    if (!putBack.empty() && adapter) {
        WritingScope writing(m_context.writingDepth());
        (void)reapplyOrZero(*adapter, putBack, copy, false);
    }
    return rekeyed;
}

void KeptData::keepHeldDeletion()
{
    const std::optional<HeldDeletion> taken = takeHeldDeletion();
    if (!taken)
        return;
    const HeldDeletion& held = *taken;
    // The meets first, with their events, so that their swims come back
    // into them rather than into a holder meet.
    if (!held.meetKeys.empty()) {
        const std::set<QString> rekeyedMeets = putBackHeld(held.meetKeys, SyncDataset::meets);
        if (!rekeyedMeets.empty())
            m_context.launch(sendRekeyedDeletions(rekeyedMeets, SyncDataset::meets));
    }
    const std::set<QString> rekeyed = putBackHeld(held.keys, held.dataset);
    if (!rekeyed.empty())
        m_context.launch(sendRekeyedDeletions(rekeyed, held.dataset));
    m_outgoing.markDirty(kept_data::everyDataset());
    m_outgoing.scheduleDiff(0.5);
}

Task<void> KeptData::sendRekeyedDeletions(std::set<QString> keys, SyncDataset dataset)
{
    auto body = std::bind_front(
        static_cast<Task<void> (KeptData::*)(std::set<QString>, SyncDataset)>(&KeptData::queueDeletions), this,
        std::move(keys), dataset);
    co_await m_context.exclusively(std::move(body));
    m_outgoing.markDirty({dataset});
    m_outgoing.scheduleDiff(0.5);
}

Task<void> KeptData::queueDeletions(HeldDeletion held)
{
    // Through iCloud the swims' removals are handed over before their
    // meets', so that the phone, which takes them one at a time, never
    // files the swims of a meet gone. Through a folder the other
    // computers may read the removal in parts (a fetch between two of its
    // writes, a file-sync service bringing the log a part at a time): the
    // meets' removals go first, so that whatever is read first, each meet
    // is kept whole there with every swim it still holds.
    const bool meetsFirst = m_context.host().syncsThroughFolder();
    if (meetsFirst && !held.meetKeys.empty())
        queueDeletionsNow(held.meetKeys, SyncDataset::meets);
    queueDeletionsNow(held.keys, held.dataset);
    if (!meetsFirst && !held.meetKeys.empty())
        queueDeletionsNow(held.meetKeys, SyncDataset::meets);
    co_return;
}

Task<void> KeptData::queueDeletions(std::set<QString> keys, SyncDataset dataset)
{
    queueDeletionsNow(keys, dataset);
    co_return;
}

void KeptData::queueDeletionsNow(const std::set<QString>& keys, SyncDataset dataset)
{
    if (!m_context.engine())
        return;
    SyncLedger copy = m_incoming.ledger(dataset);
    const QDateTime now = m_context.scheduler().currentDateTime();
    QList<PendingRecordZoneChange> changes;
    for (const QString& key : keys) {
        // Never synced, or its deletion already went through.
        if (!copy.entries.contains(key))
            continue;
        copy.deleting[key] = now;
        copy.pendingSince.erase(key);
        copy.pendingCopies.erase(key);
        // A record of a newer format stays in the cloud; one set aside as
        // unreadable goes with the item.
        if (copy.holdsBack(key))
            continue;
        changes << PendingRecordZoneChange{PendingRecordZoneChange::Kind::deleteRecord,
                                           CloudRecordID{CloudZoneID{QString::fromLatin1(syncZoneName)},
                                                         syncRecordName(dataset, key)}};
    }
    m_saved.replaceLedger(dataset, std::move(copy));
    m_saved.scheduleStateSave();
    if (!changes.isEmpty())
        m_context.engine()->addPendingRecordZoneChanges(changes);
}

// The question of a held deletion, with the titles of what it holds.
void KeptData::publishHeldDeletion(const std::set<QString>& keys, SyncDataset dataset,
                                       const SyncLedgerEntries& entries, HeldDeletionReason reason,
                                       const std::set<QString>& meetKeys)
{
    const auto titlesFrom = [this](const std::set<QString>& keys, SyncDataset of, const SyncLedgerEntries& from) {
        std::shared_ptr<CloudSyncAdapter> adapter;
        if (const auto it = m_context.adapters().find(of); it != m_context.adapters().end())
            adapter = it->second;
        QStringList titles;
        for (const QString& key : keys) {
            const auto entry = from.find(key);
            if (entry == from.end() || !adapter)
                continue;
            std::optional<QString> title;
            try {
                title = adapter->title(lzfseDecompress(entry->second.compressedPayload));
            } catch (...) {
                // A payload that does not decompress, or that the adapter
                // cannot read, gives no title; the key stays held.
            }
            if (title)
                titles << *title;
        }
        sortByCodePoint(titles);
        return titles;
    };
    // The held dataset's titles come from the diff's entries, the meets'
    // held with them from the meets' ledger.
    const auto titlesOf = [&](const std::set<QString>& keys, SyncDataset of) {
        if (of == dataset)
            return titlesFrom(keys, of, entries);
        return titlesFrom(keys, of, m_incoming.ledger(of).entries);
    };
    (void)m_held.ask(keys, dataset, reason, meetKeys, titlesOf);
}

void KeptData::clearUnreadableHold(SyncDataset dataset)
{
    // Without an engine the meta here may not be the stored one yet (it is
    // still loading), so the change is made but not marked for a save.
    const bool engine = m_context.engine() != nullptr;
    if (m_saved.changeMetaIf([dataset, engine](SyncMeta& meta) { return meta.suspect.erase(dataset) > 0 && engine; }))
        m_saved.scheduleStateSave();
    m_held.withdraw(dataset, HeldDeletionReason::unreadable);
    m_context.host().refreshUnreadableDatasets();
}

} // namespace qvl
