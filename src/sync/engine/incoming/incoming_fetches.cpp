// What a fetched page brings, taken in: this computer's own saves the
// folder lost sent again, the page's records read a group at a time on a
// worker and applied (or kept for the join, within the join buffer's
// budget), and the join's own fetch, during which that buffer may go in.

#include "sync/engine/incoming/incoming_changes.h"

#include "platform/async/background.h"
#include "platform/cloud/zone_sync_engine.h"
#include "sync/engine/engine_context.h"
#include "sync/engine/saved_state.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace qvl {

void IncomingChanges::resendLostOwnSaves(const QList<CloudRecord>& lostOwnSaves, ZoneSyncEngine& engine)
{
    // This computer's own saves the folder lost with nothing left of
    // their records: only this computer holds them, and its version goes
    // again, pending from when it was edited, on the lost save's tag.
    // Only while the ledger still holds that save as the cloud's
    // version, and the ledger goes on holding it until the save is in
    // again: the folder cannot always tell its own lost save from
    // another computer's (one writing under the same ID removes the
    // file both versions were named by), and a version that arrives
    // meanwhile made without this save is then the conflict it is,
    // both kept, not news to take over the edit.
    if (m_saved.meta().firstMergeDone && !lostOwnSaves.isEmpty()) {
        QList<PendingRecordZoneChange> resend;
        for (const CloudRecord& lost : lostOwnSaves) {
            const auto name = parseSyncRecordName(lost.recordID().recordName);
            const SyncLedger* known = name ? m_saved.ledger(name->dataset) : nullptr;
            if (!known || lost.changeTag().isEmpty())
                continue;
            const auto entry = known->entries.find(name->key);
            if (entry == known->entries.end() || !entry->second.systemFields)
                continue;
            const std::optional<CloudRecord> sent = decodeCloudSystemFields(*entry->second.systemFields);
            if (!sent || sent->changeTag() != lost.changeTag())
                continue;
            m_outgoing->keepResending(name->dataset, name->key);
            if (!known->pendingSince.contains(name->key)) {
                const QDateTime editedAt = entry->second.modifiedAt;
                m_saved.changeLedger(name->dataset, [&key = name->key, editedAt](SyncLedger& held) {
                    held.pendingSince[key] = editedAt;
                });
            }
            // A change of it already waiting goes as it is: a save on the
            // lost version, a deletion as asked.
            const QList<PendingRecordZoneChange>& pending = engine.pendingRecordZoneChanges();
            if (std::none_of(pending.begin(), pending.end(), [&lost](const PendingRecordZoneChange& change) {
                    return change.id == lost.recordID();
                }))
                resend.append({PendingRecordZoneChange::Kind::save, lost.recordID()});
        }
        if (!resend.isEmpty())
            engine.addPendingRecordZoneChanges(resend);
        m_saved.scheduleStateSave();
    }
}

Task<void> IncomingChanges::takeFetchedPage(QList<CloudRecord> records, QList<CloudRecordID> deletions,
                                            quint64 serial)
{
    // Unpacking and reading payloads can take long (a large item, or one
    // made to blow up): not on the interface thread. A group is applied
    // (or buffered) and its unpacked bytes dropped before the next is
    // read.
    if (records.isEmpty() && deletions.isEmpty())
        co_return;
    qsizetype from = 0;
    fetched_page::SpentBatches spent;
    do {
        Task<fetched_page::ReadGroup> reading = fetched_page::readGroup(records, from, deletions, std::move(spent));
        spent.reset();
        fetched_page::ReadGroup group = co_await std::move(reading);
        if (!m_context.engine() || m_context.engineSerial() != serial)
            co_return;
        // What the group read is not needed again: the page's packed
        // payloads go as they are read, not when the whole page is.
        for (qsizetype i = from; i < group.end; ++i)
            records[i] = CloudRecord();
        for (const QString& line : group.setAside)
            reportDiagnostic(line);
        if (!m_saved.meta().firstMergeDone) {
            if (!co_await keepForJoin(group.batches, group.end - from, serial))
                co_return;
        } else {
            holdSwimRemovals(group.batches);
            co_await m_context.exclusively(
                std::bind_front(&IncomingChanges::applyArrivingBatches, this, std::cref(group.batches), serial));
            // Freed on a worker: a group holds up to a whole record's
            // unpacked limit, and giving that back to the system held
            // the window for tens of milliseconds. The next group's
            // reading frees it before it reads, so that the two are
            // never held at once.
            spent = std::make_shared<std::map<SyncDataset, ArrivingBatch>>(std::move(group.batches));
            if (!m_context.engine() || m_context.engineSerial() != serial) {
                fetched_page::letGoOnAWorker(std::move(spent));
                co_return;
            }
        }
        from = group.end;
    } while (from < records.size());
    fetched_page::letGoOnAWorker(std::move(spent), true);
}

Task<bool> IncomingChanges::keepForJoin(const std::map<SyncDataset, ArrivingBatch>& batches, qint64 fetched,
                                        quint64 serial)
{
    addJoinFetched(fetched);
    for (const auto& [dataset, batch] : batches)
        bufferForJoin(dataset, batch);
    // A join's fetch of a large account would otherwise hold all of it at
    // once. Past the bound the buffer is applied as the join applies it
    // after the fetch (the safety backup is made), and the fetch goes on.
    // A fetch before the join's own keeps buffering: nothing is written
    // before the backup. The join's own fetch runs only inside the first
    // merge, which ends only after it.
    if (m_joinBuffer.bytes() > joinBufferBudget) {
        if (m_joinFetchApplies == serial) {
            co_await flushJoinBuffer(serial);
            if (!m_context.engine() || m_context.engineSerial() != serial)
                co_return false;
        } else {
            // Held until the join's backup: their texts stay, what they
            // took read goes and is read again then.
            lightenJoinBuffer();
        }
    }
    co_return true;
}

Task<void> IncomingChanges::fetchForJoin(ZoneSyncEngine& engine, quint64 serial)
{
    m_joinFetchApplies = serial;
    std::exception_ptr failed;
    try {
        co_await engine.fetchChanges();
    } catch (...) {
        failed = std::current_exception();
    }
    if (m_joinFetchApplies == serial)
        m_joinFetchApplies = 0;
    if (failed)
        std::rethrow_exception(failed);
}

} // namespace qvl
