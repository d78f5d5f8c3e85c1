#pragma once

#include "platform/cloud/cloud_database.h"
#include "platform/cloud/folder_cloud_store.h"
#include "platform/task_scheduler.h"

#include <QFileSystemWatcher>

namespace qvl {

// The cloud database kept in a folder that several computers share (a network
// share or a synced folder): the default backend, and the one tests use. Its
// file work runs on pool threads under the folder's lock; everything that
// someone else can write there is read as untrusted.
class FolderCloudDatabase : public CloudDatabase {
    Q_OBJECT
public:
    // `folder` empty: no folder chosen (a configuration problem).
    FolderCloudDatabase(QString folder, QString environment, TaskScheduler& scheduler, QObject* parent = nullptr);

    const FolderCloudStore& store() const { return m_store; }

    Task<CloudAccount> accountStatus() override;
    Task<std::optional<QString>> configurationProblem() override;
    Task<void> modifyZones(QList<CloudZoneID> saves, QList<CloudZoneID> deletes) override;
    Task<CloudDatabaseChanges> fetchDatabaseChanges(QByteArray token) override;
    Task<CloudZoneChanges> fetchZoneChanges(CloudZoneID zone, QByteArray token, int limit) override;
    Task<CloudModifyResult> modifyRecords(QList<CloudRecord> saves, QList<CloudRecordID> deletes) override;

private:
    void watchLogs();

    FolderCloudStore m_store;
    TaskScheduler& m_scheduler;
    QFileSystemWatcher m_watcher;
    OneShotTimer m_debounce;
};

} // namespace qvl
