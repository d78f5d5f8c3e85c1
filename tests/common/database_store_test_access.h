#pragma once

// What tests and benchmarks look at or change of a store that its callers
// never need: the timer lengths, and whether a wait or a write is under way.

#include "store/database_store.h"
#include "store/database_store_roles.h"

namespace qvl {

struct DatabaseStoreTestAccess {
    static void setTimings(DatabaseStore& store, const StoreTimings& timings)
    {
        store.m_roles->autosave.setTimings(timings);
    }
    static bool isAutosaveScheduled(const DatabaseStore& store) { return store.m_roles->autosave.isScheduled(); }
    static bool isBackgroundWriteInFlight(const DatabaseStore& store)
    {
        return store.m_roles->autosave.isWriteInFlight();
    }
    static bool isImportSnapshotScheduled(const DatabaseStore& store)
    {
        return store.m_roles->backups.schedule().isImportSnapshotScheduled();
    }
    static bool isAutoBackupInFlight(const DatabaseStore& store)
    {
        return store.m_roles->backups.schedule().isInFlight();
    }
    // The backups role: the automatic backup run by hand, the names and the
    // pruning of the open database's backups.
    static DatabaseStore::Backups& backups(DatabaseStore& store) { return store.m_roles->backups; }
};

} // namespace qvl
