// Turning edits made on this computer into work for the cloud: the diff of
// one dataset (the run over the dirty datasets is in outgoing_changes.cpp)
// that queues record saves and deletions, cancels what no longer applies,
// keeps losing versions, takes the cloud's version back where it wins, and
// holds large or doubtful deletions for the user. What it needs of the kept
// data goes through KeptForOutgoing, of what arrives through
// IncomingForOutgoing, and of the status through the host.

#include "sync/engine/outgoing_changes.h"

#include "model/json_coding.h"
#include "platform/lzfse.h"
#include "sync/adapter/adapter_support.h"
#include "sync/adapter/cloud_sync_adapter.h"
#include "sync/engine/adapter_calls.h"
#include "sync/engine/engine_context.h"
#include "sync/engine/saved_state.h"
#include "sync/engine/writing_scope.h"

#include <functional>

namespace qvl {

namespace outgoing_diff {

namespace {

CloudRecordID recordID(SyncDataset dataset, const QString& key)
{
    return CloudRecordID{CloudZoneID{QString::fromLatin1(syncZoneName)}, syncRecordName(dataset, key)};
}

PendingRecordZoneChange change(PendingRecordZoneChange::Kind kind, const CloudRecordID& id)
{
    return PendingRecordZoneChange{kind, id};
}

// A stored copy that does not decompress counts as absent.
std::optional<QByteArray> decompressed(const QByteArray& compressed)
{
    try {
        return lzfseDecompress(compressed);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<QByteArray> compressed(const QByteArray& payload)
{
    try {
        return lzfseCompress(payload);
    } catch (...) {
        return std::nullopt;
    }
}

// The adapter's answers; an adapter that throws answers no.
bool sameContent(CloudSyncAdapter& adapter, const QByteArray& a, const QByteArray& b)
{
    try {
        return adapter.samePayload(a, b);
    } catch (...) {
        return false;
    }
}

bool pristine(CloudSyncAdapter& adapter, const QByteArray& payload)
{
    try {
        return adapter.isPristine(payload);
    } catch (...) {
        return false;
    }
}

bool holdsPristinePayload(const SyncLedgerEntries& entries, CloudSyncAdapter& adapter)
{
    try {
        return ledgerHasPristinePayload(entries, adapter);
    } catch (...) {
        return false;
    }
}

// Drops the key's pending save, when there is one, and cancels it in the engine.
void cancelPendingSave(SyncLedger& ledger, QList<PendingRecordZoneChange>& cancellations, SyncDataset dataset,
                       const QString& key)
{
    if (ledger.pendingSince.erase(key) == 0)
        return;
    ledger.pendingCopies.erase(key);
    cancellations << change(PendingRecordZoneChange::Kind::save, recordID(dataset, key));
}

void storeCopy(SyncLedger& ledger, const QString& key, const std::optional<QByteArray>& copy)
{
    if (copy)
        ledger.pendingCopies[key] = *copy;
    else
        ledger.pendingCopies.erase(key);
}

} // namespace
} // namespace outgoing_diff

Task<qint64> OutgoingChanges::diffDatasetHere(SyncDataset dataset, bool firstMerge)
{
    using namespace outgoing_diff;
    using Kind = PendingRecordZoneChange::Kind;
    if (!m_context.engine())
        co_return 0;
    const auto adapterIt = m_context.adapters().find(dataset);
    if (adapterIt == m_context.adapters().end() || !adapterIt->second)
        co_return 0;
    const std::shared_ptr<CloudSyncAdapter> adapter = adapterIt->second;
    if (!saveFileBeforeSending())
        co_return 0;

    const bool iCloudWinsMode = !firstMerge && m_saved.meta().iCloudWins.contains(dataset);
    const bool keepHoldMarks = firstMerge || m_saved.meta().iCloudWins.contains(dataset);
    const bool pristineCheck = dataset == SyncDataset::attendanceCodes && !m_saved.deliberateResets().contains(dataset);
    const qint64 generation = m_incoming.generation(dataset);
    const std::optional<QDateTime> taken = m_saved.takeTouch(dataset);
    const QDateTime touch = taken.value_or(syncEpoch());
    const quint64 serial = m_context.engineSerial();

    // The entries as they are, shared rather than copied: a large dataset's
    // ledger costs the interface thread for every copy made of it, and the
    // ledger takes a copy of its own only when it next changes them.
    SharedLedgerEntries entries;
    if (const auto it = m_saved.ledgers().find(dataset); it != m_saved.ledgers().end())
        entries = it->second.entries;
    const std::optional<LocalDiff> diff = co_await localDiffOrNone(adapter, std::move(entries));
    if (!diff) {
        restoreTouch(taken, dataset);
        co_return 0;
    }
    if (!m_context.engine() || m_context.engineSerial() != serial)
        co_return 0;
    if (m_incoming.generation(dataset) != generation) {
        // The engine wrote into the dataset while the adapter computed.
        restoreTouch(taken, dataset);
        m_dirty.insert(dataset);
        scheduleDiff(0.3);
        co_return 0;
    }

    // From here on nothing suspends: the ledger, the meta and the engine's
    // state change as one step.
    SyncLedger working = m_incoming.ledger(dataset);
    std::vector<CloudRecordID> saves;
    std::vector<CloudRecordID> deletes;
    QList<PendingRecordZoneChange> cancellations;
    std::set<QString> takeBack;

    for (const auto& [key, payload] : diff->changed) {
        const auto entry = working.entries.find(key);
        const bool known = entry != working.entries.end();
        if (known && sha256Of(payload) == entry->second.payloadHash)
            continue;
        if (pristineCheck && pristine(*adapter, payload)) {
            // The built-in codes never go up; what the cloud holds comes back.
            cancelPendingSave(working, cancellations, dataset, key);
            if (known)
                takeBack.insert(key);
            continue;
        }
        if (iCloudWinsMode && known) {
            m_kept->keepReplacedEdit(dataset, key, payload);
            if (const auto copy = working.pendingCopies.find(key); copy != working.pendingCopies.end()) {
                const std::optional<QByteArray> earlier = decompressed(copy->second);
                if (earlier && *earlier != payload && !sameContent(*adapter, *earlier, payload))
                    m_kept->keepReplacedEdit(dataset, key, *earlier);
            }
            cancelPendingSave(working, cancellations, dataset, key);
            takeBack.insert(key);
            continue;
        }
        // An item that changed only in what it shows of other items was not
        // edited here: it goes with no edit time, so that elsewhere it never
        // reads as an edit made after a deletion or a later edit there.
        const QDateTime editedAt = diff->borrowedOnly.contains(key) ? syncEpoch() : touch;
        const std::optional<QByteArray> packed = compressed(payload);
        if (const auto pending = working.pendingSince.find(key); pending != working.pendingSince.end()) {
            std::optional<QByteArray> earlier;
            if (const auto copy = working.pendingCopies.find(key); copy != working.pendingCopies.end())
                earlier = decompressed(copy->second);
            if (earlier && (*earlier == payload || sameContent(*adapter, *earlier, payload))) {
                // The same version is already on its way.
            } else if (earlier) {
                pending->second = std::max(pending->second, editedAt);
                storeCopy(working, key, packed);
            } else {
                storeCopy(working, key, packed);
            }
        } else {
            working.pendingSince[key] = editedAt;
            storeCopy(working, key, packed);
        }
        if (working.deleting.erase(key) > 0)
            cancellations << change(Kind::deleteRecord, recordID(dataset, key));
        // Back here (an undo): no longer deleted.
        working.deleted.erase(key);
        // A record of a newer format stays as the cloud holds it; one set
        // aside as unreadable is saved over.
        if (!working.holdsBack(key))
            saves.push_back(recordID(dataset, key));
    }

    if (iCloudWinsMode) {
        // Earlier unsent edits that the cloud's version replaces.
        for (const auto& [key, since] : working.pendingSince) {
            if (diff->changed.contains(key))
                continue;
            if (const auto copy = working.pendingCopies.find(key); copy != working.pendingCopies.end()) {
                if (const auto earlier = decompressed(copy->second))
                    m_kept->keepReplacedEdit(dataset, key, *earlier);
            }
        }
    }
    if (m_saved.deliberateResets().contains(dataset) && diff->changed.empty()
        && holdsPristinePayload(working.entries, *adapter)) {
        // The cloud holds the reset content now.
        m_saved.clearDeliberateReset(dataset);
        m_saved.persistDeliberateResets();
    }
    {
        // Items back to what the cloud holds.
        std::vector<QString> stale;
        for (const auto& [key, since] : working.pendingSince) {
            if (!diff->changed.contains(key) && !diff->unencodable.contains(key) && !diff->deleted.contains(key))
                stale.push_back(key);
        }
        for (const QString& key : stale)
            cancelPendingSave(working, cancellations, dataset, key);
    }

    // Deletions.
    std::set<QString> knownDeletions;
    for (const QString& key : diff->deleted) {
        if (working.entries.contains(key))
            knownDeletions.insert(key);
    }
    std::set<QString> newDeletions;
    std::set<QString> queuedDeletions;
    for (const QString& key : knownDeletions)
        (working.deleting.contains(key) ? queuedDeletions : newDeletions).insert(key);
    // Joining never deletes, and the one attendance-codes record is never
    // deleted by a diff.
    if (firstMerge || dataset == SyncDataset::attendanceCodes)
        newDeletions.clear();
    if (iCloudWinsMode) {
        takeBack.insert(newDeletions.begin(), newDeletions.end());
        newDeletions.clear();
    }
    if (dataset == SyncDataset::meets)
        m_kept->deferMeetsWithSwims(newDeletions);
    const bool settlesMeets = dataset == SyncDataset::swimResults && !firstMerge && !iCloudWinsMode;
    std::set<QString> meetsWithTheseSwims;
    if (settlesMeets)
        meetsWithTheseSwims = m_kept->waitingMeetsAmong(newDeletions);
    bool held = false;
    const qint64 count = qint64(newDeletions.size());
    if (count == 0) {
        if (!keepHoldMarks) {
            std::map<SyncDataset, HeldDeletionReason> holdOnce = m_saved.meta().holdOnce;
            if (holdOnce.erase(dataset) > 0)
                m_saved.setHoldOnce(holdOnce);
            if (m_saved.meta().suspect.erase(dataset) > 0) {
                m_saved.setMetaUnsaved(true);
                m_saved.saveSoon();
                m_context.host().refreshUnreadableDatasets();
            }
        }
    } else {
        // Counted over the entries not being deleted, so a ledger whose
        // deletion marks name keys it has no entry for never goes below 0.
        qint64 remaining = 0;
        for (const auto& [key, entry] : working.entries) {
            if (!working.deleting.contains(key))
                ++remaining;
        }
        const bool countHolds = (count != 1 && diff->localCount == 0) || (count >= 3 && remaining < 2 * count)
            || count > 24;
        std::optional<HeldDeletionReason> reason;
        if (const auto it = m_saved.meta().holdOnce.find(dataset); it != m_saved.meta().holdOnce.end())
            reason = it->second;
        else if (m_saved.meta().suspect.contains(dataset))
            reason = HeldDeletionReason::unreadable;
        else if (countHolds)
            reason = HeldDeletionReason::many;
        if (reason) {
            m_kept->publishHeldDeletion(newDeletions, dataset, working.entries, *reason, meetsWithTheseSwims);
            held = true;
        }
    }
    if (!held) {
        for (const QString& key : newDeletions) {
            working.deleting[key] = touch;
            working.pendingSince.erase(key);
            working.pendingCopies.erase(key);
            if (!working.holdsBack(key))
                deletes.push_back(recordID(dataset, key));
        }
    }
    // Every diff hands the engine all deletions still pending.
    for (const QString& key : queuedDeletions) {
        if (!working.holdsBack(key))
            deletes.push_back(recordID(dataset, key));
    }
    if (!held)
        m_kept->withdrawHeldDeletion(dataset);
    {
        // The item is back, or the cloud no longer has it.
        std::vector<QString> stale;
        for (const auto& [key, since] : working.deleting) {
            if (!knownDeletions.contains(key))
                stale.push_back(key);
        }
        for (const QString& key : stale) {
            working.deleting.erase(key);
            cancellations << change(Kind::deleteRecord, recordID(dataset, key));
        }
    }

    // Committing.
    m_saved.ledgers()[dataset] = std::move(working);
    m_saved.markLedgerUnsaved(dataset);
    m_saved.saveSoon();
    if (!cancellations.isEmpty())
        m_context.engine()->removePendingRecordZoneChanges(cancellations);
    QList<PendingRecordZoneChange> additions;
    for (const CloudRecordID& id : saves)
        additions << change(Kind::save, id);
    for (const CloudRecordID& id : deletes)
        additions << change(Kind::deleteRecord, id);
    if (!additions.isEmpty())
        m_context.engine()->addPendingRecordZoneChanges(additions);
    // The meets that went with their swims: after the swims' removals.
    if (settlesMeets)
        m_kept->queueWaitingMeets(held ? meetsWithTheseSwims : std::set<QString>());
    if (!takeBack.empty()) {
        m_incoming.noteWrittenHere(dataset);
        {
            WritingScope writing(m_context.writingDepth());
            (void)reapplyOrZero(*adapter, takeBack, m_incoming.ledger(dataset), true);
        }
        refreshSyncedFileDate();
    }
    if (iCloudWinsMode) {
        m_saved.meta().iCloudWins.erase(dataset);
        m_saved.setMetaUnsaved(true);
        m_saved.save();
    }
    if (taken) {
        m_saved.save();
        m_saved.persistTouchedAt();
    }
    m_context.host().updateStatus();
    co_return qint64(saves.size());
}

} // namespace qvl
