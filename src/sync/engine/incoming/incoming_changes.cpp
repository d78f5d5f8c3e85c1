// Records that arrive from the cloud enter the open database here, one
// dataset's batch at a time (its steps are in incoming_apply_steps.cpp):
// what is plainly no change is settled in the
// ledger, the rest goes through the dataset's adapter, and its outcome
// becomes parked records, corrections of the pending changes, conflict
// copies and counters. Parked records are retried at every start.
// What fetches bring before the first merge waits in the join buffer and
// enters from there, dataset by dataset.

#include "sync/engine/incoming/incoming_changes.h"

#include "platform/async/background.h"
#include "platform/lzfse.h"
#include "sync/adapter/cloud_sync_adapter.h"
#include "sync/adapter/adapter_support.h"
#include "sync/engine/coach_item_record.h"
#include "sync/engine/engine_context.h"
#include "sync/engine/incoming/fetched_page.h"
#include "sync/engine/saved_state.h"
#include "sync/wire/payload_packing.h"
#include "sync/wire/wire_json.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace qvl {

namespace incoming_changes {

// A parked version as an arriving one; none for a removal, or for one
// whose payload no longer unpacks.
std::optional<IncomingRecord> incomingOf(const QString& key, const ParkedRecord& parked)
{
    if (parked.deleted.value_or(false) || !parked.compressedPayload)
        return std::nullopt;
    std::optional<QByteArray> payload = unpackSyncPayload(*parked.compressedPayload);
    if (!payload)
        return std::nullopt;
    IncomingRecord record;
    record.key = key;
    record.payload = std::move(*payload);
    record.compressedPayload = *parked.compressedPayload;
    record.systemFields = parked.systemFields;
    record.modifiedAt = parked.modifiedAt;
    record.serverModifiedAt = parked.serverModifiedAt;
    return record;
}

// Parked records to be tried again, copied from the ledger (their payloads
// shared, not copied): the ledger changes while a group is applied.
using ParkedToRetry = std::shared_ptr<const std::vector<std::pair<QString, ParkedRecord>>>;

// A group of parked records unpacked again, and where the next one starts.
// Named (not file-local): a coroutine frame holds it.
struct ParkedGroup {
    std::vector<IncomingRecord> records;
    size_t end = 0;
};

// What a parked payload unpacks to at most, judged before it is unpacked.
qsizetype unpackedEstimate(const QByteArray& packed)
{
    const qsizetype limit = std::min(coachItemUnpackedLimit(packed.size()), lzfseDefaultMaxOutput);
    const std::optional<qsizetype> declared = lzfseDecodedSize(packed);
    return declared ? std::min(*declared, limit) : limit;
}

// What a record unpacked again holds while it is applied, as a fetched
// page's group counts it: its text, its packed form and the tree its text
// reads to (counted in one pass that builds nothing).
qint64 heldWhenApplied(const IncomingRecord& record)
{
    const qint64 values = std::min(WireJSON::valueBudget(record.compressedPayload.size()),
                                   coachItemParsedLimit(record.payload.size()) / qint64(sizeof(WireJSON)));
    return qint64(record.payload.size()) + qint64(record.compressedPayload.size())
        + WireJSON::layout(record.payload, values).treeBytes;
}

// The parked records from `from` unpacked, on a worker, as a fetched page's
// group is read: the first whatever its size, then those after it while
// what they unpack to stays within the group's budget. A dataset keeps up
// to 64 MB of packed payloads aside, which can unpack to gigabytes: all of
// them unpacked at once on the interface thread held it for seconds at the
// next launch, and the program rose by well over its bound.
ParkedGroup unpackParkedGroup(ParkedToRetry waiting, size_t from)
{
    ParkedGroup group;
    qsizetype unpacked = 0;
    qint64 held = 0;
    size_t end = from;
    for (; end < waiting->size(); ++end) {
        const auto& [key, parked] = (*waiting)[end];
        const qsizetype estimate = unpackedEstimate(*parked.compressedPayload);
        // Within what a page's group may hold read, too: a few payloads of
        // small values within the unpacked budget read to trees many times
        // their texts, and the next launch rose by over 700 MB applying them.
        if (end > from && (estimate > fetched_page::groupUnpackedBudget - unpacked
                           || held >= fetched_page::groupHeldBudget))
            break;
        unpacked += estimate;
        if (std::optional<IncomingRecord> record = incomingOf(key, parked)) {
            held += incoming_changes::heldWhenApplied(*record);
            group.records.push_back(std::move(*record));
        }
    }
    group.end = end;
    return group;
}

// Versions that wait for another record, copied from the ledgers (their
// payloads shared, not copied) to be unpacked on a worker.
using AwaitingToUnpack = std::shared_ptr<const std::vector<std::tuple<SyncDataset, QString, ParkedRecord>>>;

// The waiting versions of each dataset whose awaited record is in `names`
// (all of them for none), still packed.
AwaitingToUnpack awaitingParked(const std::map<SyncDataset, SyncLedger>& ledgers, const std::set<QString>* names)
{
    auto out = std::make_shared<std::vector<std::tuple<SyncDataset, QString, ParkedRecord>>>();
    for (const auto& [dataset, ledger] : ledgers) {
        for (const auto& [key, parked] : ledger.parked) {
            if (!parked.awaiting || (names && !names->contains(*parked.awaiting)))
                continue;
            out->emplace_back(dataset, key, parked);
        }
    }
    return out;
}

// The waiting versions unpacked, by dataset. Run on a worker: a meet's
// swims that waited for it can be thousands, and unpacking them on the
// interface thread held it while the meet arrived.
std::map<SyncDataset, std::vector<IncomingRecord>> unpackAwaiting(AwaitingToUnpack waiting)
{
    std::map<SyncDataset, std::vector<IncomingRecord>> out;
    for (const auto& [dataset, key, parked] : *waiting) {
        if (std::optional<IncomingRecord> record = incomingOf(key, parked))
            out[dataset].push_back(std::move(*record));
    }
    return out;
}

} // namespace incoming_changes


IncomingChanges::IncomingChanges(EngineContext& context, SavedState& saved, PartLink<OutgoingForIncoming> outgoing,
                                 PartLink<KeptForIncoming> kept)
    : m_context(context), m_saved(saved), m_outgoing(outgoing), m_kept(kept)
{
}

qint64 IncomingChanges::generation(SyncDataset dataset) const
{
    const auto it = m_generations.find(dataset);
    return it == m_generations.end() ? qint64(0) : it->second;
}

void IncomingChanges::noteWrittenHere(SyncDataset dataset)
{
    ++m_generations[dataset];
}

Task<void> IncomingChanges::applyArriving(std::vector<IncomingRecord> records, std::vector<QString> deletions,
                                  std::map<QString, ParkedRecord> parked, SyncDataset dataset)
{
    if (m_standIn)
        return m_standIn->applyArriving(std::move(records), std::move(deletions), std::move(parked), dataset);
    return applyArrivingHere(std::move(records), std::move(deletions), std::move(parked), dataset);
}

Task<void> IncomingChanges::retryParkedRecords()
{
    return m_standIn ? m_standIn->retryParkedRecords() : retryParkedRecordsHere();
}

void IncomingChanges::refreshParkedCount()
{
    if (m_standIn)
        m_standIn->refreshParkedCount();
    else
        refreshParkedCountHere();
}

// ----- ledgers ------------------------------------------------------------------------

SyncLedger IncomingChanges::ledger(SyncDataset dataset) const
{
    const SyncLedger* stored = m_saved.ledger(dataset);
    return stored ? *stored : SyncLedger();
}

bool IncomingChanges::commitLedger(SyncLedger&& ledger, SyncDataset dataset, quint64 serial)
{
    if (!m_context.engine() || m_context.engine()->serial() != serial)
        return false;
    // Taken whole and the old one freed elsewhere: at tens of thousands of
    // entries either a copy or a free here stalls the window.
    auto replaced = std::make_shared<SyncLedger>(m_saved.replaceLedger(dataset, std::move(ledger)));
    async_detail::startInPool([replaced = std::move(replaced)]() mutable { replaced.reset(); });
    m_saved.scheduleStateSave();
    noteWrittenHere(dataset);
    return true;
}

void IncomingChanges::noteDatasetChanged(SyncDataset dataset)
{
    const QDateTime now = m_context.scheduler().currentDateTime();
    m_saved.changeMeta([dataset, &now](SyncMeta& meta) { meta.datasetChangedAt[dataset] = now; });
    m_context.host().noteDatasetChangedAt(dataset, now);
    m_saved.scheduleStateSave();
}

void IncomingChanges::forgetSystemFields(SyncDataset dataset, const QString& key)
{
    const SyncLedger* known = m_saved.ledger(dataset);
    if (!known || !known->entries.contains(key))
        return;
    m_saved.changeLedger(dataset, [&key](SyncLedger& ledger) {
        SyncLedgerEntry& entry = ledger.entries[key];
        entry.systemFields.reset();
        entry.serverModifiedAt.reset();
    });
    m_saved.scheduleStateSave();
}

// ----- parked and awaited records ---------------------------------------------------

Task<void> IncomingChanges::applyHeld(std::vector<IncomingRecord> records, SyncDataset dataset, bool holdAwaited)
{
    const bool held = std::exchange(m_holdAwaited, holdAwaited);
    co_await applyArriving(std::move(records), {}, {}, dataset);
    m_holdAwaited = held;
}

Task<void> IncomingChanges::retryAwaiting(std::set<QString> arrived, std::set<QString> gone)
{
    const quint64 serial = m_context.engineSerial();
    for (const bool release : {false, true}) {
        const std::set<QString>& names = release ? gone : arrived;
        if (names.empty())
            continue;
        auto waiting = co_await runInBackground(std::bind_front(
            &incoming_changes::unpackAwaiting, incoming_changes::awaitingParked(std::as_const(m_saved).ledgers(), &names)));
        if (m_context.engineSerial() != serial)
            co_return;
        for (auto& [dataset, records] : waiting) {
            if (m_context.engineSerial() != serial)
                co_return;
            // What waited for a record that went is placed without it.
            co_await applyHeld(std::move(records), dataset, !release);
        }
    }
    if (m_context.engineSerial() != serial)
        co_return;
    const bool meetCame = std::any_of(arrived.begin(), arrived.end(), [](const QString& name) {
        const auto parsed = parseSyncRecordName(name);
        return parsed && parsed->dataset == SyncDataset::meets;
    });
    if (meetCame)
        placeKeptApart();
}

void IncomingChanges::placeKeptApart()
{
    const auto it = m_context.adapters().find(SyncDataset::swimResults);
    if (it == m_context.adapters().end())
        return;
    auto* extras = dynamic_cast<MacSyncAdapterExtras*>(it->second.get());
    if (!extras)
        return;
    qint64 written = 0;
    try {
        static const SyncLedger none;
        const SyncLedger* swims = m_saved.ledger(SyncDataset::swimResults);
        written = extras->placeKeptApart(swims ? *swims : none);
    } catch (...) {
        reportDiagnostic(QStringLiteral("placing swims kept apart into their meets failed in the swims' adapter"));
    }
    if (written > 0) {
        noteDatasetChanged(SyncDataset::swimResults);
        m_outgoing->refreshSyncedFileDate();
    }
}

Task<void> IncomingChanges::releaseAwaited(quint64 serial)
{
    if (!m_context.engine() || m_context.engineSerial() != serial || !std::as_const(m_saved).meta().firstMergeDone
        || m_awaitingCount == 0)
        co_return;
    // The backend still waits for files of changes a log names: what the
    // records wait for may be among them.
    if (m_context.host().backendAwaitsChanges())
        co_return;
    // Members bound by name, not lambdas: a coroutine frame may hold only
    // types with linkage.
    co_await m_context.exclusively(std::bind_front(&IncomingChanges::placeAwaitedWithout, this, serial));
}

Task<void> IncomingChanges::placeAwaitedWithout(quint64 serial)
{
    auto waiting = co_await runInBackground(std::bind_front(
        &incoming_changes::unpackAwaiting, incoming_changes::awaitingParked(std::as_const(m_saved).ledgers(), nullptr)));
    for (auto& [dataset, records] : waiting) {
        if (!m_context.engine() || m_context.engineSerial() != serial)
            co_return;
        co_await applyHeld(std::move(records), dataset, false);
    }
}

Task<void> IncomingChanges::retryParkedRecordsHere()
{
    const quint64 serial = m_context.engineSerial();
    for (SyncDataset dataset : allCases<SyncDataset>()) {
        const SyncLedger* stored = m_saved.ledger(dataset);
        if (!stored || stored->parked.empty())
            continue;
        auto waiting = std::make_shared<std::vector<std::pair<QString, ParkedRecord>>>();
        std::vector<QString> deletions;
        for (const auto& [key, parked] : stored->parked) {
            if (parked.format >= 2)
                continue;
            if (parked.deleted.value_or(false)) {
                deletions.push_back(key);
                continue;
            }
            if (parked.compressedPayload)
                waiting->emplace_back(key, parked);
        }
        if (waiting->empty() && deletions.empty())
            continue;
        // A group at a time, each applied in the exclusive section before
        // the next is unpacked; the removals go with the last.
        size_t from = 0;
        do {
            incoming_changes::ParkedGroup group = co_await runInBackground(
                std::bind_front(&incoming_changes::unpackParkedGroup, incoming_changes::ParkedToRetry(waiting), from));
            if (m_context.engineSerial() != serial)
                co_return;
            from = group.end;
            std::vector<QString> removals = from >= waiting->size() ? std::move(deletions) : std::vector<QString>();
            if (group.records.empty() && removals.empty())
                continue;
            co_await m_context.exclusively(std::bind_front(&IncomingChanges::applyArriving, this, std::move(group.records),
                                                           std::move(removals), std::map<QString, ParkedRecord>(),
                                                           dataset));
            // What the group unpacked and what its apply made of it are
            // freed by now, in the arenas of the threads that made them:
            // left there, each group's memory stayed beside the next one's
            // (the launch after a page of the largest payloads rose past
            // 700 MB), whereas a page's groups hand theirs back as they go.
            fetched_page::handBackFreedMemoryOnAWorker();
        } while (from < waiting->size());
    }
    refreshParkedCount();
}

void IncomingChanges::refreshParkedCountHere()
{
    // Versions that wait for another record of the other computer's are on
    // their way, not from a newer version: the status line tells of them.
    qint64 total = 0;
    qint64 awaiting = 0;
    // Records set aside as unreadable are told apart: nothing newer will
    // read them, and the coach's own edits go over them.
    std::map<SyncDataset, qint64> setAside;
    for (const auto& [dataset, ledger] : std::as_const(m_saved).ledgers()) {
        for (const auto& [key, parked] : ledger.parked) {
            // A removal held to the end of the fetch is no parked change.
            if (dataset == SyncDataset::swimResults && m_swimRemovalsOfFetch.contains(key))
                continue;
            if (parked.unreadable)
                ++setAside[dataset];
            else
                ++(parked.awaiting ? awaiting : total);
        }
    }
    m_context.host().noteParkedCount(total);
    m_context.host().noteSetAside(setAside);
    if (std::exchange(m_awaitingCount, awaiting) != awaiting)
        m_context.host().updateStatus();
}

// ----- fetched pages ------------------------------------------------------------------

void IncomingChanges::holdSwimRemovals(std::map<SyncDataset, ArrivingBatch>& batches)
{
    // A meet removed with its swims goes out after them, and a page of a
    // fetch holds only so many records: the swims' removals may come pages
    // before the meet's. Applied at once, they would take the swims out of
    // the meet before it is read whole to be kept, and each swim would be
    // kept on its own (within the copies' limit) instead. Applied at the end
    // of the fetch, after any meet removal it brings, they come as they do
    // within one page.
    const auto it = batches.find(SyncDataset::swimResults);
    if (it == batches.end() || it->second.deletions.empty())
        return;
    const QDateTime now = m_context.scheduler().currentDateTime();
    m_saved.changeLedger(SyncDataset::swimResults, [&](SyncLedger& swims) {
        for (const QString& key : it->second.deletions) {
            ParkedRecord removal;
            removal.modifiedAt = now;
            removal.format = 1;
            removal.deleted = true;
            swims.parked[key] = removal;
            m_swimRemovalsOfFetch.insert(key);
        }
    });
    it->second.deletions.clear();
    m_saved.scheduleStateSave();
}

Task<void> IncomingChanges::applyHeldSwimRemovals(quint64 serial)
{
    const std::set<QString> held = std::exchange(m_swimRemovalsOfFetch, {});
    if (!m_context.engine() || m_context.engineSerial() != serial)
        co_return;
    // A swim saved again in a later page of the fetch is no longer removed:
    // that save took its parked removal.
    std::vector<QString> deletions;
    if (const SyncLedger* swims = m_saved.ledger(SyncDataset::swimResults)) {
        for (const QString& key : held) {
            const auto parked = swims->parked.find(key);
            if (parked != swims->parked.end() && parked->second.deleted.value_or(false))
                deletions.push_back(key);
        }
    }
    if (!deletions.empty())
        co_await applyArriving({}, std::move(deletions), {}, SyncDataset::swimResults);
}

Task<void> IncomingChanges::applyArrivingBatches(std::map<SyncDataset, ArrivingBatch> batches, quint64 serial)
{
    if (!m_context.engine() || m_context.engineSerial() != serial)
        co_return;
    for (SyncDataset dataset : allCases<SyncDataset>()) {
        const auto it = batches.find(dataset);
        if (it == batches.end())
            continue;
        co_await applyArriving(it->second.records, it->second.deletions, it->second.parked, dataset);
    }
}

// ----- the join buffer ---------------------------------------------------------------

Task<void> IncomingChanges::flushJoinBuffer(quint64 serial)
{
    while (!m_joinBuffer.empty() && m_context.engineSerial() == serial) {
        std::map<SyncDataset, ArrivingBatch> taken = m_joinBuffer.take();
        co_await m_context.exclusively(std::bind_front(&IncomingChanges::applyTaken, this, std::cref(taken), serial));
        // Freed on a worker: the buffer may hold many large records.
        async_detail::startInPool(
            [spent = std::make_shared<std::map<SyncDataset, ArrivingBatch>>(std::move(taken))]() mutable {
                spent.reset();
            });
    }
}

Task<void> IncomingChanges::applyTaken(const std::map<SyncDataset, ArrivingBatch>& taken, quint64 serial)
{
    for (SyncDataset dataset : allCases<SyncDataset>()) {
        if (m_context.engineSerial() != serial)
            co_return;
        const auto it = taken.find(dataset);
        if (it == taken.end())
            continue;
        co_await applyArriving(it->second.records, it->second.deletions, it->second.parked, dataset);
    }
}

void IncomingChanges::forgetJoin()
{
    m_firstMergeAdded = 0;
    m_firstMergeReplaced = 0;
    m_joinFetched = 0;
    m_joinBuffer.clear();
    m_joinFetchApplies = 0;
}

} // namespace qvl
