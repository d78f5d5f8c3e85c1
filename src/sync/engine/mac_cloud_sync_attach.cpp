// Carrying on with a dataset whose identifier map could not be read: the
// adapter takes the map as it is. Attaching itself is the attachment's.

#include "sync/engine/mac_cloud_sync.h"

namespace qvl {

// The user takes the identifier map read as it is: the adapter accepts it
// and the records parked meanwhile are placed again.
void MacCloudSync::carryOnWithWhatsHere(SyncDataset dataset)
{
    buildAdapters();
    if (const auto it = m_context.adapters().find(dataset); it != m_context.adapters().end()) {
        if (auto* extras = dynamic_cast<MacSyncAdapterExtras*>(it->second.get()))
            extras->acceptIDMap();
    }
    if (m_unlinkedDatasets.contains(dataset)) {
        SyncDatasetList remaining = m_unlinkedDatasets;
        remaining.removeAll(dataset);
        publish(m_unlinkedDatasets, remaining, &MacCloudSync::unlinkedDatasetsChanged);
    }
    m_outgoing.keepLocalData(dataset);
    launch(m_incoming.retryParked());
}

} // namespace qvl
