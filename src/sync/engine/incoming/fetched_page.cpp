// Reading a fetched page: each record of our zone unpacked and read into its
// dataset's batch, within the budgets of a group.

#include "sync/engine/incoming/fetched_page.h"

#include "platform/async/background.h"
#include "platform/memory/freed_memory.h"
#include "sync/engine/coach_item_record.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace qvl::fetched_page {

namespace {

// Hands what a group freed back to the system. The allocator keeps freed
// blocks in the arena of the thread that made them, and the pool's threads
// each have one: a page whose groups are read on different threads would
// otherwise keep a group's worth of memory in every arena it passed through
// (over a gigabyte for a page of the largest payloads), though nothing
// holds it.
void returnFreedMemory()
{
    returnFreedMemoryNow();
}

// What a group held (as the join buffer counts) past which its memory is
// handed back once it is let go: a group of small records leaves little
// behind, and a trim walks every arena.
constexpr qint64 largeGroupBytes = 16LL * 1024 * 1024;

// Lets go of a group applied, and of what it took; at the end of a page,
// whatever the group held, of what the page's reading left in the arenas
// of the workers that read it, so that what stays after a page is what the
// program keeps.
void letGoOfGroup(SpentBatches& spent, bool pageEnds = false)
{
    qint64 held = 0;
    if (spent) {
        for (const auto& [dataset, batch] : *spent) {
            for (const IncomingRecord& record : batch.records)
                held += ArrivingBatch::payloadBytes(record);
            for (const auto& [key, parked] : batch.parked)
                held += ArrivingBatch::payloadBytes(parked);
        }
    }
    spent.reset();
    if (held >= largeGroupBytes || pageEnds)
        returnFreedMemory();
}

CloudZoneID ourZone()
{
    return CloudZoneID{QString::fromLatin1(syncZoneName)};
}

// Reads one record into the batches of its dataset: applied, parked, or set
// aside with its reason. Answers what it holds (as the join buffer counts).
// One that would hold more than `room` read is left unread and out of the
// batches, with `pastRoom` set.
qint64 addArriving(const CloudRecord& record, std::map<SyncDataset, ArrivingBatch>& batches, QStringList* setAside,
                   qint64 room = std::numeric_limits<qint64>::max(), bool* pastRoom = nullptr)
{
    if (!(record.recordID().zone == ourZone()))
        return 0;
    const auto name = parseSyncRecordName(record.recordID().recordName);
    if (!name)
        return 0;
    QString reason;
    bool past = false;
    std::optional<IncomingRecord> incoming = incomingRecord(record, name->key, &reason, room, &past);
    if (past) {
        if (pastRoom)
            *pastRoom = true;
        return 0;
    }
    ArrivingBatch& batch = batches[name->dataset];
    if (incoming) {
        const qint64 held = ArrivingBatch::payloadBytes(*incoming);
        batch.records.push_back(std::move(*incoming));
        return held;
    }
    ParkedRecord parked = parkedRecord(record);
    // A record of this version's own format that does not read is set
    // aside with its reason; one of a newer format waits for a newer version.
    if (parked.format < 2)
        parked.unreadable = reason.isEmpty() ? QStringLiteral("its payload could not be read") : reason;
    // What it keeps counts as what the group and the join buffer hold.
    const qint64 held = ArrivingBatch::payloadBytes(parked);
    batch.parked[name->key] = std::move(parked);
    if (setAside && !reason.isEmpty())
        *setAside << QStringLiteral("An item from iCloud (%1) was set aside: %2.").arg(name->key, reason);
    return held;
}

void addDeletions(const QList<CloudRecordID>& deletions, std::map<SyncDataset, ArrivingBatch>& batches)
{
    for (const CloudRecordID& id : deletions) {
        if (!(id.zone == ourZone()))
            continue;
        const auto name = parseSyncRecordName(id.recordName);
        if (!name)
            continue;
        batches[name->dataset].deletions.push_back(name->key);
    }
}

} // namespace

std::map<SyncDataset, ArrivingBatch> readBatches(const QList<CloudRecord>& records,
                                                 const QList<CloudRecordID>& deletions, QStringList* setAside)
{
    std::map<SyncDataset, ArrivingBatch> batches;
    for (const CloudRecord& record : records)
        (void)addArriving(record, batches, setAside);
    addDeletions(deletions, batches);
    return batches;
}

Task<ReadGroup> readGroup(QList<CloudRecord> records, qsizetype from, QList<CloudRecordID> deletions,
                          SpentBatches spent)
{
    // Whatever backend brought the page: its records are read on workers.
    returnFreedMemoryPromptly();
    auto job = [records = std::move(records), from, deletions = std::move(deletions), spent = std::move(spent)]() mutable {
        if (spent)
            fetched_page::letGoOfGroup(spent);
        ReadGroup group;
        qsizetype end = from;
        qsizetype unpacked = 0;
        qint64 held = 0;
        while (end < records.size()) {
            const qsizetype estimate = coachItemUnpackedEstimate(records[end]);
            if (end > from && (estimate > groupUnpackedBudget - unpacked || held >= groupHeldBudget))
                break;
            bool pastRoom = false;
            const qint64 room = end > from ? groupHeldBudget - held : std::numeric_limits<qint64>::max();
            const qint64 added = addArriving(records[end], group.batches, &group.setAside, room, &pastRoom);
            // Read first in the next group instead.
            if (pastRoom)
                break;
            unpacked += std::min(estimate, groupUnpackedBudget);
            held += added;
            ++end;
        }
        group.end = end;
        if (end >= records.size())
            addDeletions(deletions, group.batches);
        return group;
    };
    co_return co_await runInBackground(std::move(job));
}

// A plain function, not a lambda written inside the page's coroutine: there
// the optimised build captured `spent` uninitialised and freed memory that
// was not its own, and the program crashed a second after start whenever a
// fetched page was applied (debug builds were right).
void letGoOnAWorker(SpentBatches spent, bool pageEnds)
{
    if (spent || pageEnds)
        async_detail::startInPool(
            [spent = std::move(spent), pageEnds]() mutable { fetched_page::letGoOfGroup(spent, pageEnds); });
}

void handBackFreedMemoryOnAWorker()
{
    async_detail::startInPool(&fetched_page::returnFreedMemory);
}

} // namespace qvl::fetched_page
