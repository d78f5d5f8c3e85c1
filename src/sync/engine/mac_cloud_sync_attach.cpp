// What attaching needs of the engine itself: the record-zone engine made
// over the current backend, and carrying on with a dataset whose identifier
// map could not be read. The steps of attaching are the attachment's.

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
    keepLocalData(dataset);
    launch(retryParkedRecords());
}

void MacCloudSync::makeEngine()
{
    freeRetiredEngines();
    if (m_setupProblem) {
        updateStatus();
        return;
    }
    const std::shared_ptr<CloudDatabase> backend = currentBackend();
    if (!backend) {
        updateStatus();
        return;
    }
    auto made = std::make_unique<ZoneSyncEngine>(*backend, m_saved.engineState(), *this, m_context.scheduler());
    // The engine holds its backend's lease for as long as it lives, retired
    // or not: the connection, and the lease it holds, go with the engine.
    connect(made.get(), &QObject::destroyed, [backend] { Q_UNUSED(backend); });
    made->setAutomaticallySync(true);
    m_context.setEngine(made.get());
    m_engines.push_back(std::move(made));
    if (!m_saved.meta().zoneReady)
        m_context.engine()->addPendingZoneSaves({CloudZoneID{QString::fromLatin1(zoneName)}});
    updateStatus();
    launch(m_attachment.firstFetch(m_context.engine()->serial()));
}

} // namespace qvl
