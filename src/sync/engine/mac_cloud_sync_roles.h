#pragma once

// The roles the pane and the app ask of the sync engine, each a small view
// over the engine's parts: the status and its texts, turning sync on and off,
// and what sync keeps for the coach. A role is made when asked
// (`sync.reporting()`, `sync.switching()`, `sync.keeping()`), holds nothing
// but the engine and is good while the engine lives. Main thread only.

#include "sync/engine/mac_cloud_sync.h"

namespace qvl {

// The status texts, the notices and the words of the backend in use.
class MacCloudSync::Reporting {
public:
    explicit Reporting(MacCloudSync& sync) : m_sync(sync) {}

    QString statusText() const { return m_sync.m_reports.statusText(); }
    std::optional<QString> statusDetail() const { return m_sync.m_reports.statusDetail(); }
    QString statusSymbolName() const { return m_sync.m_reports.statusSymbolName(); }
    std::optional<QString> lastSyncedText() const { return m_sync.m_reports.lastSyncedText(); }
    bool needsAttention() const { return m_sync.m_reports.needsAttention(); }
    // The problems on show, by where they come from.
    const std::map<ProblemSource, QString>& problems() const { return m_sync.m_reports.reach().problems; }

    // Shows a notice (none clears it) and records a new one in the history.
    void setNotice(const OptionalSyncNotice& notice) const { m_sync.m_reports.setNotice(notice); }
    void noticeDidChange(const OptionalSyncNotice& previous) const { m_sync.m_reports.noticeDidChange(previous); }
    // Empties the history of notices (the pane's Clear Messages).
    void clearRecentNotices() const { m_sync.m_reports.clearRecentNotices(); }

    // ----- the backend in use
    const SyncServiceWords& serviceWords() const { return m_sync.m_reports.serviceWords(); }
    // What the page and the notices call sync through the backend in use:
    // "Folder Sync" through the shared folder, "iCloud Sync" through iCloud.
    QString serviceName() const { return m_sync.m_reports.serviceName(); }
    // Where the synced data is, as a sentence names it: "the sync folder"
    // or "iCloud".
    QString placeName() const { return m_sync.m_reports.placeName(); }
    bool syncsThroughFolder() const { return m_sync.m_reports.syncsThroughFolder(); }
    // The start of the safety backup's name for the backend in use.
    QString safetyBackupNamePrefix() const { return m_sync.m_reports.safetyBackupNamePrefix(); }
    // The notice when the synced data was removed everywhere.
    SyncNotice dataRemovedNotice() const { return m_sync.m_reports.dataRemovedNotice(); }
    // The safety backup's path, only for a bare name that exists in the
    // store's backups folder.
    std::optional<QString> safetyBackupPath(const std::optional<QString>& fileName) const
    {
        return m_sync.m_reports.safetyBackupPath(fileName);
    }

private:
    MacCloudSync& m_sync;
};

// Turning sync on and off, attaching and detaching the bound database, the
// setup and the backend's settings.
class MacCloudSync::Switching {
public:
    explicit Switching(MacCloudSync& sync) : m_sync(sync) {}

    // Turning on checks the setup, the database's file and the account, saves
    // the file, makes the safety backup, starts a fresh state and binds the
    // open database; every failure ends in a notice with sync left off.
    Task<void> turnOn() const { return m_sync.m_attachment.turnOn(); }
    // Drops the engine, the binding and the state files of the bound
    // database (its copies and adapter files stay); runs while off too.
    void turnOff(const OptionalSyncNotice& notice = std::nullopt) const { m_sync.m_attachment.turnOff(notice); }
    Task<void> syncThisDatabase() const { return m_sync.m_attachment.syncThisDatabase(); }
    Task<void> syncNow() const { return m_sync.m_attachment.syncNow(); }
    void openSyncedDatabase() const { m_sync.m_reports.openSyncedDatabase(); }
    // Drops what this computer keeps for syncing the open database.
    void removeThisComputersSyncState() const { m_sync.m_reports.removeThisComputersSyncState(); }
    void recheckSetup() const { m_sync.m_reports.recheckSetup(); }
    Task<void> checkAccountStatus() const { return m_sync.m_reports.checkAccountStatus(); }

    void attach() const { m_sync.m_attachment.attach(); }
    void detach() const { m_sync.m_attachment.detach(); }
    void resetSyncState(const std::optional<QString>& removingFilesIn) const
    {
        m_sync.m_attachment.resetSyncState(removingFilesIn);
    }

    // The backend settings as they are now.
    CloudBackendSettings backendSettings() const { return m_sync.m_reports.backendSettings(); }
    // The backend for the settings as they are now, made when they changed;
    // none when they name no backend this build has.
    CloudDatabase* backendForCurrentSettings() const { return m_sync.m_attachment.currentBackend().get(); }

private:
    MacCloudSync& m_sync;
};

// What sync keeps for the coach rather than lose: the question about held
// deletions and its answers, the kept copies and putting one back, the
// datasets whose data here could not be read, and the ledgers and state
// files the page counts from.
class MacCloudSync::Keeping {
public:
    explicit Keeping(MacCloudSync& sync) : m_sync(sync) {}

    // The pane's answers to a held deletion.
    void allowHeldDeletion() const { m_sync.m_kept.allowHeldDeletion(); }
    void keepHeldDeletion() const { m_sync.m_kept.keepHeldDeletion(); }

    // Puts a saved version back into the open database (the copy goes).
    Task<void> putBack(ConflictCopy copy) const { return m_sync.m_kept.putBack(std::move(copy)); }
    void deleteConflictCopy(const QUuid& id) const { m_sync.m_kept.deleteConflictCopy(id); }
    void deleteAllConflictCopies(bool justInCase) const { m_sync.m_kept.deleteAllConflictCopies(justInCase); }

    // A dataset whose identifier map could not be read: carry on with the
    // map as it is, keep the data here as it is, or write back what the
    // ledger holds of it.
    void carryOnWithWhatsHere(SyncDataset dataset) const { m_sync.m_reports.carryOnWithWhatsHere(dataset); }
    void keepLocalData(SyncDataset dataset) const { m_sync.m_outgoing.keepLocalData(dataset); }
    void restoreFromICloud(SyncDataset dataset) const { m_sync.m_kept.restoreFromICloud(dataset); }
    void clearUnreadableHold(SyncDataset dataset) const { m_sync.m_kept.clearUnreadableHold(dataset); }

    // A copy of the dataset's ledger (an empty one when there is none).
    SyncLedger ledger(SyncDataset dataset) const { return m_sync.m_incoming.ledger(dataset); }
    // The state files of the open database, which the page counts from.
    SyncStateFiles& stateFiles() const { return m_sync.m_files; }

private:
    MacCloudSync& m_sync;
};

inline MacCloudSync::Reporting MacCloudSync::reporting() { return Reporting(*this); }
inline MacCloudSync::Switching MacCloudSync::switching() { return Switching(*this); }
inline MacCloudSync::Keeping MacCloudSync::keeping() { return Keeping(*this); }

} // namespace qvl
