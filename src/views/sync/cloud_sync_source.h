#pragma once

// What the iCloud Sync page, the sync alerts, the toolbar button and Home's
// sync line read of the sync engine and ask of it. The engine is reached
// only through this interface, so the views can be driven by a scripted
// source in tests. Main thread only.
//
// `changed` is emitted after one or more published values changed, at most
// once per turn of the event loop; the readers recompute from the values as
// they are then. The operations report nothing to the caller: what goes
// wrong shows up as status and notices.

#include "sync/engine/cloud_backend_settings.h"
#include "sync/engine/sync_engine_types.h"
#include "sync/mappings/sync_counts.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace qvl {

class CloudKitWebDatabase;
class StoreFace;
class MacCloudSync;
class TaskScheduler;
class UserDefaults;

class CloudSyncSource : public QObject {
    Q_OBJECT
public:
    explicit CloudSyncSource(QObject* parent = nullptr) : QObject(parent) {}
    ~CloudSyncSource() override = default;

    // ----- published values ---------------------------------------------------
    virtual bool isEnabled() const = 0;
    virtual SyncStatus status() const = 0;
    virtual bool isWorking() const = 0;
    virtual bool isActiveForOpenDatabase() const = 0;
    virtual bool openDatabaseHasSyncState() const = 0;
    virtual OptionalText syncedDatabasePath() const = 0;
    virtual QString accountDescription() const = 0;
    virtual OptionalHeldDeletion heldDeletion() const = 0;
    virtual SyncDatasetList unlinkedDatasets() const = 0;
    virtual SyncDatasetList unreadableDatasets() const = 0;
    virtual qint64 parkedCount() const = 0;
    virtual OptionalSyncNotice notice() const = 0;
    // Newest first.
    virtual SyncNoticeList recentNotices() const = 0;
    virtual ConflictCopyList conflictCopies() const = 0;
    virtual SyncDatasetCounts pendingByDataset() const = 0;
    virtual SyncDatasetDates datasetChangedAt() const = 0;
    virtual OptionalText preSyncBackupName() const = 0;

    // ----- derived texts and flags --------------------------------------------
    virtual QString statusSymbolName() const = 0;
    virtual bool needsAttention() const = 0;
    virtual QString statusText() const = 0;
    virtual std::optional<QString> statusDetail() const = 0;
    virtual std::optional<QString> lastSyncedText() const = 0;
    // "Development" or "Production" (or whatever the setting names).
    virtual QString cloudKitEnvironment() const = 0;
    // The time the page's dates are written against (today's dates show the
    // time alone).
    virtual QDateTime now() const = 0;

    // ----- where sync goes ------------------------------------------------------
    virtual CloudBackendSettings backendSettings() const = 0;
    // Stores the settings; the engine makes its backend from them the next
    // time it needs one. Emits `changed`.
    virtual void setBackendSettings(const CloudBackendSettings& settings) = 0;
    // The iCloud backend the engine uses for the settings as they are now,
    // for signing in and out; none unless they choose iCloud.
    virtual CloudKitWebDatabase* cloudKitWebDatabase() { return nullptr; }
    // What the page's sign-in steps run on.
    virtual TaskScheduler& taskScheduler() const;

    // ----- what the page counts -----------------------------------------------
    // Read from the open database and the identifier map kept for it.
    virtual std::map<SyncDataset, qint64> syncItemCounts(const StoreFace& store) const = 0;
    virtual QStringList computerOnlyDataSummary(const StoreFace& store) const = 0;
    // Both, as a job that takes what it needs of `store` now and counts when
    // it runs, on a worker: counting walks the whole database. By default
    // the two above, counted now.
    virtual std::function<SyncSummaries()> summariesJob(const StoreFace& store) const;
    // The dataset's ledger; an empty one when there is none.
    virtual SyncLedger ledger(SyncDataset dataset) const = 0;
    // The safety backup's path, only for a bare file name that exists in
    // the store's backups folder.
    virtual std::optional<QString> safetyBackupPath(const std::optional<QString>& fileName) const = 0;

    // ----- operations ----------------------------------------------------------
    // The asynchronous ones start and return at once.
    virtual void turnOn() = 0;
    virtual void turnOff(const OptionalSyncNotice& notice = std::nullopt) = 0;
    virtual void syncThisDatabase() = 0;
    virtual void syncNow() = 0;
    virtual void openSyncedDatabase() = 0;
    virtual void recheckSetup() = 0;
    virtual void removeThisComputersSyncState() = 0;
    virtual void allowHeldDeletion() = 0;
    virtual void putHeldDeletionBack() = 0;
    virtual void carryOnWithLocalData(SyncDataset dataset) = 0;
    virtual void keepLocalData(SyncDataset dataset) = 0;
    virtual void restoreFromCloud(SyncDataset dataset) = 0;
    virtual void putBack(const ConflictCopy& copy) = 0;
    virtual void deleteConflictCopy(const ConflictCopy& copy) = 0;
    virtual void deleteAllConflictCopies(bool justInCase) = 0;
    // Sets the notice (none hides it and records nothing).
    virtual void setNotice(const OptionalSyncNotice& notice) = 0;
    virtual void noticeDidChange(const OptionalSyncNotice& previous) = 0;
    // Empties the list of recent notices.
    virtual void clearRecentNotices() = 0;

Q_SIGNALS:
    void changed();
};

// The source over the engine. Every published change of the engine (and
// every change of the backend settings) becomes one `changed` on the next
// turn. The engine, the settings and the scheduler outlive this object.
class MacCloudSyncSource : public CloudSyncSource {
    Q_OBJECT
public:
    MacCloudSyncSource(MacCloudSync& sync, UserDefaults& defaults, TaskScheduler& scheduler,
                       QObject* parent = nullptr);
    ~MacCloudSyncSource() override;

    MacCloudSync& engine() const { return m_sync; }

    bool isEnabled() const override;
    SyncStatus status() const override;
    bool isWorking() const override;
    bool isActiveForOpenDatabase() const override;
    bool openDatabaseHasSyncState() const override;
    OptionalText syncedDatabasePath() const override;
    QString accountDescription() const override;
    OptionalHeldDeletion heldDeletion() const override;
    SyncDatasetList unlinkedDatasets() const override;
    SyncDatasetList unreadableDatasets() const override;
    qint64 parkedCount() const override;
    OptionalSyncNotice notice() const override;
    SyncNoticeList recentNotices() const override;
    ConflictCopyList conflictCopies() const override;
    SyncDatasetCounts pendingByDataset() const override;
    SyncDatasetDates datasetChangedAt() const override;
    OptionalText preSyncBackupName() const override;

    QString statusSymbolName() const override;
    bool needsAttention() const override;
    QString statusText() const override;
    std::optional<QString> statusDetail() const override;
    std::optional<QString> lastSyncedText() const override;
    QString cloudKitEnvironment() const override;
    QDateTime now() const override;

    CloudBackendSettings backendSettings() const override;
    void setBackendSettings(const CloudBackendSettings& settings) override;
    CloudKitWebDatabase* cloudKitWebDatabase() override;
    TaskScheduler& taskScheduler() const override { return m_scheduler; }

    std::map<SyncDataset, qint64> syncItemCounts(const StoreFace& store) const override;
    QStringList computerOnlyDataSummary(const StoreFace& store) const override;
    std::function<SyncSummaries()> summariesJob(const StoreFace& store) const override;
    SyncLedger ledger(SyncDataset dataset) const override;
    std::optional<QString> safetyBackupPath(const std::optional<QString>& fileName) const override;

    void turnOn() override;
    void turnOff(const OptionalSyncNotice& notice = std::nullopt) override;
    void syncThisDatabase() override;
    void syncNow() override;
    void openSyncedDatabase() override;
    void recheckSetup() override;
    void removeThisComputersSyncState() override;
    void allowHeldDeletion() override;
    void putHeldDeletionBack() override;
    void carryOnWithLocalData(SyncDataset dataset) override;
    void keepLocalData(SyncDataset dataset) override;
    void restoreFromCloud(SyncDataset dataset) override;
    void putBack(const ConflictCopy& copy) override;
    void deleteConflictCopy(const ConflictCopy& copy) override;
    void deleteAllConflictCopies(bool justInCase) override;
    void setNotice(const OptionalSyncNotice& notice) override;
    void noticeDidChange(const OptionalSyncNotice& previous) override;
    void clearRecentNotices() override;

private:
    // Emits `changed` on the next turn, once however many changes came.
    void noteChange();

    MacCloudSync& m_sync;
    UserDefaults& m_defaults;
    TaskScheduler& m_scheduler;
    bool m_changePosted = false;
};

} // namespace qvl
