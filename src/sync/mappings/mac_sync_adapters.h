#pragma once

// The set of dataset adapters the sync engine works with while it is
// attached to a database: one per dataset, in dataset order, all bound to
// the database open when the set is made and all sharing one shadow store,
// so that a shadow or identifier-map change made through one adapter is seen
// by all of them. Two sets never share a shadow store.

#include "sync/adapter/cloud_sync_adapter.h"

#include <QString>

#include <memory>
#include <vector>

namespace qvl {

class StoreFace;
class SyncEngineSink;

// Gives the open database an ID first when it has none. `folder` is the
// bound database's sync state folder; the shadow files are read and written
// on the sync files queue. The adapters hold the store weakly and report to
// `sink`, which must outlive them (or be null).
std::vector<std::shared_ptr<CloudSyncAdapter>> makeMacSyncAdapters(StoreFace& store, const QString& folder,
                                                                  SyncEngineSink* sink);

} // namespace qvl
