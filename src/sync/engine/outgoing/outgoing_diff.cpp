// Turning edits made on this computer into work for the cloud: the diff of
// one dataset (the run over the dirty datasets is in outgoing_changes.cpp)
// that queues record saves and deletions, cancels what no longer applies,
// keeps losing versions, takes the cloud's version back where it wins, and
// holds large or doubtful deletions for the user. What it needs of the kept
// data goes through KeptForOutgoing, of what arrives through
// IncomingForOutgoing, and of the status through the host.

#include "sync/engine/outgoing/outgoing_changes.h"

#include "model/json_coding.h"
#include "platform/lzfse.h"
#include "sync/adapter/adapter_support.h"
#include "sync/adapter/cloud_sync_adapter.h"
#include "sync/engine/adapter_calls.h"
#include "sync/engine/engine_context.h"
#include "sync/engine/outgoing/outgoing_rules.h"
#include "sync/engine/saved_state.h"
#include "sync/engine/writing_scope.h"

#include <functional>
#include <utility>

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

namespace outgoing_rules {

DeletionsFound deletionsFound(const SyncLedger& ledger, const LocalDiff& diff, bool noneNew)
{
    DeletionsFound found;
    for (const QString& key : diff.deleted) {
        if (ledger.entries.contains(key))
            found.known.insert(key);
    }
    for (const QString& key : found.known)
        (ledger.deleting.contains(key) ? found.queued : found.fresh).insert(key);
    if (noneNew)
        found.fresh.clear();
    return found;
}

std::optional<HeldDeletionReason> deletionHoldReason(const SyncMeta& meta, SyncDataset dataset, qint64 count,
                                                     qint64 localCount, qint64 remaining)
{
    if (count == 0)
        return std::nullopt;
    if (const auto it = meta.holdOnce.find(dataset); it != meta.holdOnce.end())
        return it->second;
    if (meta.suspect.contains(dataset))
        return HeldDeletionReason::unreadable;
    const bool tooMany = (count != 1 && localCount == 0) || (count >= 3 && remaining < 2 * count) || count > 24;
    if (tooMany)
        return HeldDeletionReason::many;
    return std::nullopt;
}

qint64 entriesStaying(const SyncLedger& ledger)
{
    // Counted over the entries not being deleted, so a ledger whose
    // deletion marks name keys it has no entry for never goes below 0.
    qint64 remaining = 0;
    for (const auto& [key, entry] : ledger.entries) {
        if (!ledger.deleting.contains(key))
            ++remaining;
    }
    return remaining;
}

void cancelStalePendingSaves(SyncLedger& ledger, const LocalDiff& diff, SyncDataset dataset,
                             QList<PendingRecordZoneChange>& cancellations, const std::set<QString>& resending)
{
    std::vector<QString> stale;
    for (const auto& [key, since] : ledger.pendingSince) {
        if (!diff.changed.contains(key) && !diff.unencodable.contains(key) && !diff.deleted.contains(key)
            && !resending.count(key))
            stale.push_back(key);
    }
    for (const QString& key : stale)
        outgoing_diff::cancelPendingSave(ledger, cancellations, dataset, key);
}

void cancelStaleDeletions(SyncLedger& ledger, const std::set<QString>& known, SyncDataset dataset,
                          QList<PendingRecordZoneChange>& cancellations)
{
    std::vector<QString> stale;
    for (const auto& [key, since] : ledger.deleting) {
        if (!known.contains(key))
            stale.push_back(key);
    }
    for (const QString& key : stale) {
        ledger.deleting.erase(key);
        cancellations << outgoing_diff::change(PendingRecordZoneChange::Kind::deleteRecord,
                                               outgoing_diff::recordID(dataset, key));
    }
}

} // namespace outgoing_rules

// How one dataset's diff goes: the cloud's version winning once (after a
// reset from the cloud), the hold marks kept (joining, or the cloud winning),
// the built-in attendance codes never sent, and the edit time of the
// changes.
struct OutgoingChanges::DiffModes {
    SyncDataset dataset;
    bool firstMerge = false;
    bool cloudWins = false;
    bool keepHoldMarks = false;
    bool pristineCheck = false;
    QDateTime touch;
};

// What the diff builds before it commits: the ledger as it will be, and
// the engine's pending changes to add and cancel.
struct OutgoingChanges::DiffWork {
    SyncLedger ledger;
    std::vector<CloudRecordID> saves;
    std::vector<CloudRecordID> deletes;
    QList<PendingRecordZoneChange> cancellations;
    // Items written back from the ledger: the cloud's version wins.
    std::set<QString> takeBack;
    // Swims' removals settle the meets that wait for them.
    bool settlesMeets = false;
    std::set<QString> meetsWithTheseSwims;
    bool held = false;
};

Task<qint64> OutgoingChanges::diffDatasetHere(SyncDataset dataset, bool firstMerge)
{
    if (!m_context.engine())
        co_return 0;
    const auto adapterIt = m_context.adapters().find(dataset);
    if (adapterIt == m_context.adapters().end() || !adapterIt->second)
        co_return 0;
    const std::shared_ptr<CloudSyncAdapter> adapter = adapterIt->second;
    if (!saveFileBeforeSending())
        co_return 0;

    DiffModes modes = diffModes(dataset, firstMerge);
    const qint64 generation = m_incoming.generation(dataset);
    const std::optional<QDateTime> taken = m_saved.takeTouch(dataset);
    modes.touch = taken.value_or(syncEpoch());
    const quint64 serial = m_context.engineSerial();

    // The entries as they are, shared rather than copied: a large dataset's
    // ledger costs the interface thread for every copy made of it, and the
    // ledger takes a copy of its own only when it next changes them.
    SharedLedgerEntries entries;
    if (const SyncLedger* stored = m_saved.ledger(dataset))
        entries = stored->entries;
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
    DiffWork work;
    work.ledger = m_incoming.ledger(dataset);
    queueChangedItems(work, *diff, modes, *adapter);
    if (modes.cloudWins)
        keepEditsTheCloudReplaces(work, *diff, dataset);
    settleDeliberateReset(work, *diff, dataset, *adapter);
    // Items back to what the cloud holds.
    std::set<QString> resending;
    for (const auto& [resent, key] : m_resending) {
        if (resent == dataset)
            resending.insert(key);
    }
    outgoing_rules::cancelStalePendingSaves(work.ledger, *diff, dataset, work.cancellations, resending);
    sortDeletions(work, *diff, modes);
    co_return commitDiff(work, modes, *adapter, taken.has_value());
}

OutgoingChanges::DiffModes OutgoingChanges::diffModes(SyncDataset dataset, bool firstMerge) const
{
    const SyncMeta& meta = std::as_const(m_saved).meta();
    DiffModes modes;
    modes.dataset = dataset;
    modes.firstMerge = firstMerge;
    modes.cloudWins = !firstMerge && meta.iCloudWins.contains(dataset);
    modes.keepHoldMarks = firstMerge || meta.iCloudWins.contains(dataset);
    modes.pristineCheck = dataset == SyncDataset::attendanceCodes && !m_saved.deliberateResets().contains(dataset);
    return modes;
}

void OutgoingChanges::queueChangedItems(DiffWork& work, const LocalDiff& diff, const DiffModes& modes,
                                        CloudSyncAdapter& adapter)
{
    using namespace outgoing_diff;
    const SyncDataset dataset = modes.dataset;
    SyncLedger& working = work.ledger;
    for (const auto& [key, payload] : diff.changed) {
        const auto entry = working.entries.find(key);
        const bool known = entry != working.entries.end();
        if (known && sha256Of(payload) == entry->second.payloadHash)
            continue;
        if (modes.pristineCheck && pristine(adapter, payload)) {
            // The built-in codes never go up; what the cloud holds comes back.
            cancelPendingSave(working, work.cancellations, dataset, key);
            if (known)
                work.takeBack.insert(key);
            continue;
        }
        if (modes.cloudWins && known) {
            m_kept->keepReplacedEdit(dataset, key, payload);
            if (const auto copy = working.pendingCopies.find(key); copy != working.pendingCopies.end()) {
                const std::optional<QByteArray> earlier = decompressed(copy->second);
                if (earlier && *earlier != payload && !sameContent(adapter, *earlier, payload))
                    m_kept->keepReplacedEdit(dataset, key, *earlier);
            }
            cancelPendingSave(working, work.cancellations, dataset, key);
            work.takeBack.insert(key);
            continue;
        }
        // An item that changed only in what it shows of other items was not
        // edited here: it goes with no edit time, so that elsewhere it never
        // reads as an edit made after a deletion or a later edit there.
        const QDateTime editedAt = diff.borrowedOnly.contains(key) ? syncEpoch() : modes.touch;
        const std::optional<QByteArray> packed = compressed(payload);
        if (const auto pending = working.pendingSince.find(key); pending != working.pendingSince.end()) {
            std::optional<QByteArray> earlier;
            if (const auto copy = working.pendingCopies.find(key); copy != working.pendingCopies.end())
                earlier = decompressed(copy->second);
            if (earlier && (*earlier == payload || sameContent(adapter, *earlier, payload))) {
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
            work.cancellations << change(PendingRecordZoneChange::Kind::deleteRecord, recordID(dataset, key));
        // Back here (an undo): no longer deleted.
        working.deleted.erase(key);
        // A record of a newer format stays as the cloud holds it; one set
        // aside as unreadable is saved over.
        if (!working.holdsBack(key))
            work.saves.push_back(recordID(dataset, key));
    }
}

void OutgoingChanges::keepEditsTheCloudReplaces(const DiffWork& work, const LocalDiff& diff, SyncDataset dataset)
{
    const SyncLedger& working = work.ledger;
    for (const auto& [key, since] : working.pendingSince) {
        if (diff.changed.contains(key))
            continue;
        if (const auto copy = working.pendingCopies.find(key); copy != working.pendingCopies.end()) {
            if (const auto earlier = outgoing_diff::decompressed(copy->second))
                m_kept->keepReplacedEdit(dataset, key, *earlier);
        }
    }
}

void OutgoingChanges::settleDeliberateReset(const DiffWork& work, const LocalDiff& diff, SyncDataset dataset,
                                            CloudSyncAdapter& adapter)
{
    if (m_saved.deliberateResets().contains(dataset) && diff.changed.empty()
        && outgoing_diff::holdsPristinePayload(work.ledger.entries, adapter)) {
        // The cloud holds the reset content now.
        m_saved.clearDeliberateReset(dataset);
        m_saved.persistDeliberateResets();
    }
}

bool OutgoingChanges::sortDeletions(DiffWork& work, const LocalDiff& diff, const DiffModes& modes)
{
    const SyncDataset dataset = modes.dataset;
    SyncLedger& working = work.ledger;
    // Joining never deletes, and the one attendance-codes record is never
    // deleted by a diff.
    outgoing_rules::DeletionsFound found =
        outgoing_rules::deletionsFound(working, diff, modes.firstMerge || dataset == SyncDataset::attendanceCodes);
    if (modes.cloudWins) {
        work.takeBack.insert(found.fresh.begin(), found.fresh.end());
        found.fresh.clear();
    }
    if (dataset == SyncDataset::meets)
        m_kept->deferMeetsWithSwims(found.fresh);
    work.settlesMeets = dataset == SyncDataset::swimResults && !modes.firstMerge && !modes.cloudWins;
    if (work.settlesMeets)
        work.meetsWithTheseSwims = m_kept->waitingMeetsAmong(found.fresh);
    const qint64 count = qint64(found.fresh.size());
    if (count == 0) {
        if (!modes.keepHoldMarks)
            letGoOfHoldMarks(dataset);
    } else if (const std::optional<HeldDeletionReason> reason = outgoing_rules::deletionHoldReason(
                   std::as_const(m_saved).meta(), dataset, count, diff.localCount,
                   outgoing_rules::entriesStaying(working))) {
        m_kept->publishHeldDeletion(found.fresh, dataset, working.entries, *reason, work.meetsWithTheseSwims);
        work.held = true;
    }
    if (!work.held) {
        for (const QString& key : found.fresh) {
            working.deleting[key] = modes.touch;
            working.pendingSince.erase(key);
            working.pendingCopies.erase(key);
            if (!working.holdsBack(key))
                work.deletes.push_back(outgoing_diff::recordID(dataset, key));
        }
    }
    // Every diff hands the engine all deletions still pending.
    for (const QString& key : found.queued) {
        if (!working.holdsBack(key))
            work.deletes.push_back(outgoing_diff::recordID(dataset, key));
    }
    if (!work.held)
        m_kept->withdrawHeldDeletion(dataset);
    // The item is back, or the cloud no longer has it.
    outgoing_rules::cancelStaleDeletions(working, found.known, dataset, work.cancellations);
    return work.held;
}

void OutgoingChanges::letGoOfHoldMarks(SyncDataset dataset)
{
    std::map<SyncDataset, HeldDeletionReason> holdOnce = std::as_const(m_saved).meta().holdOnce;
    if (holdOnce.erase(dataset) > 0)
        m_saved.setHoldOnce(holdOnce);
    if (m_saved.changeMetaIf([dataset](SyncMeta& meta) { return meta.suspect.erase(dataset) > 0; })) {
        m_saved.scheduleStateSave();
        m_context.host().refreshUnreadableDatasets();
    }
}

qint64 OutgoingChanges::commitDiff(DiffWork& work, const DiffModes& modes, CloudSyncAdapter& adapter,
                                   bool touchTaken)
{
    using Kind = PendingRecordZoneChange::Kind;
    const SyncDataset dataset = modes.dataset;
    m_saved.replaceLedger(dataset, std::move(work.ledger));
    m_saved.scheduleStateSave();
    if (!work.cancellations.isEmpty())
        m_context.engine()->removePendingRecordZoneChanges(work.cancellations);
    QList<PendingRecordZoneChange> additions;
    for (const CloudRecordID& id : work.saves)
        additions << outgoing_diff::change(Kind::save, id);
    for (const CloudRecordID& id : work.deletes)
        additions << outgoing_diff::change(Kind::deleteRecord, id);
    // The meets that went with their swims: after the swims' removals
    // through iCloud, before them through a folder (as a held removal's,
    // when it is let go).
    const bool meetsFirst = m_context.host().syncsThroughFolder();
    if (work.settlesMeets && meetsFirst)
        m_kept->queueWaitingMeets(work.held ? work.meetsWithTheseSwims : std::set<QString>());
    if (!additions.isEmpty())
        m_context.engine()->addPendingRecordZoneChanges(additions);
    if (work.settlesMeets && !meetsFirst)
        m_kept->queueWaitingMeets(work.held ? work.meetsWithTheseSwims : std::set<QString>());
    if (!work.takeBack.empty()) {
        m_incoming.noteWrittenHere(dataset);
        {
            WritingScope writing(m_context.writingDepth());
            (void)reapplyOrZero(adapter, work.takeBack, m_incoming.ledger(dataset), true);
        }
        refreshSyncedFileDate();
    }
    if (modes.cloudWins) {
        m_saved.changeMeta([dataset](SyncMeta& meta) { meta.iCloudWins.erase(dataset); });
        m_saved.saveState();
    }
    if (touchTaken) {
        m_saved.saveState();
        m_saved.persistTouchedAt();
    }
    m_context.host().updateStatus();
    return qint64(work.saves.size());
}

} // namespace qvl
