#pragma once

// What a fetch before the first merge brings, kept until the join applies
// it: a batch per dataset, the newest word about a key winning, and the
// payload bytes the batches hold, so the engine can apply them early once
// they pass its budget. Owned by the incoming side; nothing here is written
// into the store.

#include "sync/engine/sync_engine_types.h"
#include "sync/wire/sync_dataset.h"

#include <map>

namespace qvl {

class JoinBuffer {
public:
    const std::map<SyncDataset, ArrivingBatch>& batches() const { return m_batches; }
    qint64 bytes() const { return m_bytes; }
    bool empty() const { return m_batches.empty(); }

    // Merges the batch into its dataset's buffered batch.
    void add(SyncDataset dataset, const ArrivingBatch& batch);
    // Lets go of the read trees of the records it holds, which take many
    // times their text: each is read again from its text when the buffer is
    // applied. For a buffer past its budget that may not be applied yet.
    void dropReadTrees();
    // Everything buffered, the buffer left empty.
    std::map<SyncDataset, ArrivingBatch> take();
    void clear();

private:
    std::map<SyncDataset, ArrivingBatch> m_batches;
    qint64 m_bytes = 0;
};

} // namespace qvl
