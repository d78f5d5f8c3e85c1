#pragma once

// What the program's sync engine is made of: the backend its settings name,
// the real dataset adapters, and the services over which `MacCloudSync::
// shared()` is built. Tests that want the real parts with their own
// settings, clock or network make an engine from `cloudSyncServices`.

#include "sync/engine/mac_cloud_sync.h"

#include <memory>

namespace qvl {

class CloudDatabase;
class NetworkMonitor;
class TaskScheduler;
class UserDefaults;

// The shared folder for the backend "folder" (the default), iCloud through
// CloudKit Web Services for "cloudkit"; none for a backend this build does
// not have, which the engine reports as not set up.
std::unique_ptr<CloudDatabase> makeCloudBackend(const CloudBackendSettings& settings, TaskScheduler& scheduler);

// The ten dataset adapters over the store, sharing one shadow store in the
// bound state folder.
MacCloudSync::Adapters makeEngineAdapters(StoreFace& store, const QString& folder, SyncEngineSink& sink);

// The data folder's "CloudSync" folder, where the state folders live.
QString standardSyncStateRoot();

// The engine's services with the real backend and adapters.
MacCloudSync::Services cloudSyncServices(UserDefaults& defaults, const QString& stateRoot, TaskScheduler& scheduler,
                                         NetworkMonitor& network);

} // namespace qvl
