// The batches handed to the record-zone engine; each pending save's record,
// and what becomes of the results, are the outgoing part's.

#include "sync/engine/mac_cloud_sync.h"

namespace qvl {

Task<std::optional<ZoneSyncBatch>> MacCloudSync::nextRecordZoneChangeBatch(QList<PendingRecordZoneChange> pending,
                                                                           ZoneSyncEngine& engine)
{
    if (m_sendsPausedForServerSetup || pending.isEmpty())
        co_return std::nullopt;
    const quint64 serial = engine.serial();
    ZoneSyncRecordProvider provider = [this, serial](CloudRecordID id) { return recordToSend(std::move(id), serial); };
    co_return co_await makeZoneSyncBatch(std::move(pending), std::move(provider));
}

} // namespace qvl
