#pragma once

// What the sync engine publishes to the pane, the toolbar and the app: each
// value with the signal that tells of its change. The engine's parts set the
// values here; a value that is set to what it was already signals nothing.
// The status line, the notice on show and the history of notices are kept
// by the status part held here; the held question and the kept copies are
// read from the kept data, which tells through the engine when they change.
// Main thread only.

#include "sync/engine/kept/kept_data.h"
#include "sync/engine/status/engine_status.h"
#include "sync/engine/sync_engine_types.h"
#include "sync/wire/sync_dataset.h"

#include <QObject>
#include <QString>

namespace qvl {

class SyncPublished : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY isEnabledChanged)
    Q_PROPERTY(qvl::SyncStatus status READ status NOTIFY statusChanged)
    Q_PROPERTY(qvl::OptionalDate lastSyncedAt READ lastSyncedAt NOTIFY lastSyncedAtChanged)
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY isWorkingChanged)
    Q_PROPERTY(qvl::OptionalHeldDeletion heldDeletion READ heldDeletion NOTIFY heldDeletionChanged)
    Q_PROPERTY(qvl::OptionalSyncNotice notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(qvl::SyncNoticeList recentNotices READ recentNotices NOTIFY recentNoticesChanged)
    Q_PROPERTY(qvl::ConflictCopyList conflictCopies READ conflictCopies NOTIFY conflictCopiesChanged)
    Q_PROPERTY(qint64 parkedCount READ parkedCount NOTIFY parkedCountChanged)
    Q_PROPERTY(qvl::SyncDatasetList unreadableDatasets READ unreadableDatasets NOTIFY unreadableDatasetsChanged)
    Q_PROPERTY(qvl::SyncDatasetList unlinkedDatasets READ unlinkedDatasets NOTIFY unlinkedDatasetsChanged)
    Q_PROPERTY(qvl::OptionalText preSyncBackupName READ preSyncBackupName NOTIFY preSyncBackupNameChanged)
    Q_PROPERTY(QString accountDescription READ accountDescription NOTIFY accountDescriptionChanged)
    Q_PROPERTY(qvl::SyncDatasetCounts pendingByDataset READ pendingByDataset NOTIFY pendingByDatasetChanged)
    Q_PROPERTY(qvl::SyncDatasetDates datasetChangedAt READ datasetChangedAt NOTIFY datasetChangedAtChanged)
    Q_PROPERTY(bool isOffline READ isOffline NOTIFY isOfflineChanged)
    Q_PROPERTY(qvl::OptionalText setupProblem READ setupProblem NOTIFY setupProblemChanged)
    Q_PROPERTY(qvl::OptionalText syncedDatabasePath READ syncedDatabasePath NOTIFY syncedDatabasePathChanged)
    Q_PROPERTY(bool isActiveForOpenDatabase READ isActiveForOpenDatabase NOTIFY isActiveForOpenDatabaseChanged)
    Q_PROPERTY(bool openDatabaseHasSyncState READ openDatabaseHasSyncState NOTIFY openDatabaseHasSyncStateChanged)

public:
    explicit SyncPublished(const KeptData& kept) : m_kept(kept) {}

    bool isEnabled() const { return m_isEnabled; }
    const SyncStatus& status() const { return m_status.status(); }
    const OptionalDate& lastSyncedAt() const { return m_lastSyncedAt; }
    bool isWorking() const { return m_isWorking; }
    const OptionalHeldDeletion& heldDeletion() const { return m_kept.heldDeletions().question(); }
    const OptionalSyncNotice& notice() const { return m_status.notice(); }
    const SyncNoticeList& recentNotices() const { return m_status.recentNotices(); }
    const ConflictCopyList& conflictCopies() const { return m_kept.copies().copies(); }
    qint64 parkedCount() const { return m_parkedCount; }
    const SyncDatasetList& unreadableDatasets() const { return m_unreadableDatasets; }
    const SyncDatasetList& unlinkedDatasets() const { return m_unlinkedDatasets; }
    const OptionalText& preSyncBackupName() const { return m_preSyncBackupName; }
    const QString& accountDescription() const { return m_accountDescription; }
    const SyncDatasetCounts& pendingByDataset() const { return m_pendingByDataset; }
    const SyncDatasetDates& datasetChangedAt() const { return m_datasetChangedAt; }
    bool isOffline() const { return m_isOffline; }
    const OptionalText& setupProblem() const { return m_setupProblem; }
    const OptionalText& syncedDatabasePath() const { return m_syncedDatabasePath; }
    bool isActiveForOpenDatabase() const { return m_isActiveForOpenDatabase; }
    bool openDatabaseHasSyncState() const { return m_openDatabaseHasSyncState; }

Q_SIGNALS:
    void isEnabledChanged();
    void statusChanged();
    void lastSyncedAtChanged();
    void isWorkingChanged();
    void heldDeletionChanged();
    void noticeChanged();
    void recentNoticesChanged();
    void conflictCopiesChanged();
    void parkedCountChanged();
    void unreadableDatasetsChanged();
    void unlinkedDatasetsChanged();
    void preSyncBackupNameChanged();
    void accountDescriptionChanged();
    void pendingByDatasetChanged();
    void datasetChangedAtChanged();
    void isOfflineChanged();
    void setupProblemChanged();
    void syncedDatabasePathChanged();
    void isActiveForOpenDatabaseChanged();
    void openDatabaseHasSyncStateChanged();

private:
    // The parts that set the values, and the tests that set them directly.
    friend class EngineReports;
    friend class ZoneEvents;
    friend class MacCloudSync;
    friend struct MacCloudSyncTestAccess;

    // Assigns a value, signalling only a change.
    template <typename T, typename Signal>
    void publish(T& field, const T& value, Signal changed)
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT(this->*changed)();
    }

    const KeptData& m_kept;
    bool m_isEnabled = false;
    // The status line, the notice on show and the history of notices.
    EngineStatus m_status;
    OptionalDate m_lastSyncedAt;
    bool m_isWorking = false;
    qint64 m_parkedCount = 0;
    SyncDatasetList m_unreadableDatasets;
    SyncDatasetList m_unlinkedDatasets;
    OptionalText m_preSyncBackupName;
    QString m_accountDescription = QStringLiteral("Not checked yet");
    SyncDatasetCounts m_pendingByDataset;
    SyncDatasetDates m_datasetChangedAt;
    bool m_isOffline = false;
    OptionalText m_setupProblem;
    OptionalText m_syncedDatabasePath;
    bool m_isActiveForOpenDatabase = false;
    bool m_openDatabaseHasSyncState = false;
};

} // namespace qvl
