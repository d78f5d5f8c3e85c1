#pragma once

// A fetched page's records and deletions of our zone read into batches by
// dataset: each record read (or parked, or set aside with its reason), a
// group at a time on a worker. Touches nothing of the engine, so that it can
// run there; names that are no dataset's, and other zones', are left out.

#include "platform/async/task.h"
#include "platform/cloud/cloud_record.h"
#include "platform/lzfse.h"
#include "sync/engine/sync_engine_types.h"
#include "sync/wire/sync_dataset.h"

#include <QList>
#include <QStringList>

#include <map>
#include <memory>

// Named (not file-local): a coroutine frame may hold only types with
// linkage.
namespace qvl::fetched_page {

// What a page's records may unpack to at once: one record's whole limit.
// Records are read and applied a group at a time, so a page of records that
// each unpack to the limit never holds more than one of them unpacked.
inline constexpr qsizetype groupUnpackedBudget = lzfseDefaultMaxOutput;

// What a group may hold of what it read (texts, packed forms and read
// trees, as the join buffer counts them): a read tree takes many times its
// text, so a group of small texts can hold gigabytes read. A group takes
// its first record whatever it holds; one record holds at most its unpacked
// limit of text and its parsed limit read. While a group is applied, what
// it read is held several times over (the records' texts, the trees, the
// items made of them and what the apply keeps), so the budget is what
// keeps a page of many middling records within the bound of what sync may
// take; now that a tree's count is what it takes, not twice that, it is
// half what it was, so that a group holds what it held before.
inline constexpr qint64 groupHeldBudget = 32LL * 1024 * 1024;

// Every record and deletion at once, sorted by dataset; `setAside` gets a
// line for each record parked for a reason worth telling.
std::map<SyncDataset, ArrivingBatch> readBatches(const QList<CloudRecord>& records,
                                                 const QList<CloudRecordID>& deletions,
                                                 QStringList* setAside = nullptr);

struct ReadGroup {
    std::map<SyncDataset, ArrivingBatch> batches;
    QStringList setAside;
    // The index of the first record left for the next group.
    qsizetype end = 0;
};

// One group of the page's records read on a worker, with the lines of those
// set aside; the deletions go with the last group. Records are read one at
// a time: the group takes the first whatever its size, then those after it
// while what they would unpack to stays within the unpacked budget and what
// the group holds read within its own, both judged before the record's tree
// is made (its values counted in its text first). However many records a
// page brings, what is held of them read is what their trees take.
// `spent`, the group applied before, is let go first: never two groups held
// at once.
using SpentBatches = std::shared_ptr<std::map<SyncDataset, ArrivingBatch>>;
Task<ReadGroup> readGroup(QList<CloudRecord> records, qsizetype from, QList<CloudRecordID> deletions,
                          SpentBatches spent = {});
// Gives a group applied back to the system on a worker: freeing what a
// large group unpacked held the window for tens of milliseconds. At the
// end of a page (`pageEnds`), what the allocator keeps free goes back too.
void letGoOnAWorker(SpentBatches spent, bool pageEnds = false);
// Hands what the allocator keeps free back to the system, on a worker: for
// after a group of records read some other way (the payloads set aside,
// tried again) has been applied and let go of.
void handBackFreedMemoryOnAWorker();

} // namespace qvl::fetched_page
