#pragma once

// What tests and benchmarks look at or change of a store that its callers
// never need: the timer lengths, whether a wait, a write or a backup is under
// way, the backups role, the autosave run at once, the copies kept in Unsaved
// Work, and what the store keeps of its open file.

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

    // What the autosave timer does when its wait ends.
    static void autosave(DatabaseStore& store) { store.m_roles->writes.autosave(); }
    // The recovery copy of a never-saved database; empty when none.
    static const QString& recoveryPath(const DatabaseStore& store) { return store.m_roles->unsaved.recoveryPath(); }
    // The copy of the edits the open file could not take; empty when none.
    static const QString& unsavedEditsCopyPath(const DatabaseStore& store)
    {
        return store.m_roles->unsaved.unsavedEditsCopy();
    }
    static QString unsavedWorkFolder() { return UnsavedWork::unsavedWorkFolder(); }
    static QStringList unsavedWorkFiles() { return UnsavedWork::unsavedWorkFiles(); }
    // Why the open file is not written; empty when it is.
    static const QString& readOnlyReason(const DatabaseStore& store) { return store.m_roles->file.readOnlyReason; }
    // The lock the store holds on its open file; null when none.
    static const DocumentLock* documentLock(const DatabaseStore& store) { return store.m_roles->file.lock.get(); }
    // The file autosave leaves alone until the user saves; empty when none.
    static const QString& autosaveHeldPath(const DatabaseStore& store)
    {
        return store.m_roles->file.autosaveHeldPath;
    }
};

} // namespace qvl
