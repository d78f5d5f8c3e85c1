/*
 * Folds each arriving batch into the one held for its dataset and moves a running byte total by
 * the difference, so the size is known without walking the buffer.
 */
#include "sync/engine/incoming/join_buffer.h"

#include <set>
#include <utility>

namespace qvl {

// Returns the net change in bytes, which may be negative: a 500-byte record replaced by a 200-byte
// one gives -300. Deletions count for nothing.
qint64 ArrivingBatch::merge(const std::vector<IncomingRecord>& newRecords, const std::vector<QString>& newDeletions,
                            const std::map<QString, ParkedRecord>& newParked)
{
    qint64 grown = 0;
    std::set<QString> touched;
    for (const auto& record : newRecords)
        touched.insert(record.key);
    touched.insert(newDeletions.begin(), newDeletions.end());
    for (const auto& [key, parkedRecord] : newParked)
        touched.insert(key);
    // Touched keys leave all three containers before anything new goes in; otherwise a record
    // deleted since would stay beside its deletion.
    std::erase_if(records, [&touched, &grown](const IncomingRecord& r) {
        if (!touched.contains(r.key))
            return false;
        grown -= payloadBytes(r);
        return true;
    });
    std::erase_if(deletions, [&touched](const QString& k) { return touched.contains(k); });
    std::erase_if(parked, [&touched, &grown](const auto& entry) {
        if (!touched.contains(entry.first))
            return false;
        grown -= payloadBytes(entry.second);
        return true;
    });
    records.insert(records.end(), newRecords.begin(), newRecords.end());
    for (const IncomingRecord& record : newRecords)
        grown += payloadBytes(record);
    deletions.insert(deletions.end(), newDeletions.begin(), newDeletions.end());
    for (const auto& [key, parkedRecord] : newParked) {
        parked[key] = parkedRecord;
        grown += payloadBytes(parkedRecord);
    }
    return grown;
}

void JoinBuffer::add(SyncDataset dataset, const ArrivingBatch& batch)
{
    // The first batch of a dataset creates its entry, so even an empty batch makes empty() false.
    m_bytes += m_batches[dataset].merge(batch.records, batch.deletions, batch.parked);
}

void JoinBuffer::dropReadTrees()
{
    for (auto& [dataset, batch] : m_batches) {
        for (IncomingRecord& record : batch.records) {
            m_bytes -= record.parsedBytes;
            record.parsed.reset();
            // Zeroed so that a second call does not subtract the same bytes again.
            record.parsedBytes = 0;
        }
    }
}

std::map<SyncDataset, ArrivingBatch> JoinBuffer::take()
{
    m_bytes = 0;
    return std::exchange(m_batches, {});
}

void JoinBuffer::clear()
{
    m_batches.clear();
    m_bytes = 0;
}

} // namespace qvl
