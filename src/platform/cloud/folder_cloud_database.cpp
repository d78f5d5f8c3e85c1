/*
 * Runs the folder store's file work as pool jobs and watches the shared folder for changes. Each
 * job holds its own copy of the store and its arguments, so it touches no member of this object.
 * Zone and record operations then call watchLogs(), as they can bring new paths, and a watcher
 * event leads to changesAvailable() through a one-second timer.
 */
#include "platform/cloud/folder_cloud_database.h"

#include "platform/async/background.h"

#include <QDir>

namespace qvl {

FolderCloudDatabase::FolderCloudDatabase(QString folder, QString environment, TaskScheduler& scheduler,
                                         QObject* parent)
    : CloudDatabase(parent), m_store(std::move(folder), std::move(environment)), m_scheduler(scheduler),
      m_debounce([this] { Q_EMIT changesAvailable(); })
{
    m_debounce.setScheduler(&scheduler);
    // Several writes of one save (or of a peer's batch) raise one signal.
    auto changed = [this] {
        m_debounce.start(std::chrono::milliseconds(1000));
        // A new log is first seen as a change of its folder, and a file replaced by a rename loses
        // its watch: both are added here.
        watchLogs();
    };
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, changed);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, changed);
    watchLogs();
}

void FolderCloudDatabase::watchLogs()
{
    const QStringList files = m_store.watchedFiles();
    QStringList missing;
    for (const QString& file : files) {
        // watchedFiles() names folders as well as logs, and the watcher lists the two apart.
        if (!m_watcher.files().contains(file) && !m_watcher.directories().contains(file))
            missing << file;
    }
    // addPaths() warns when given an empty list.
    if (!missing.isEmpty())
        m_watcher.addPaths(missing);
}

// The pool jobs are named std::function locals: g++ 12 warns about a lambda's
// own type kept in a coroutine frame, and mishandles temporaries with
// destructors inside a co_await expression.
Task<CloudAccount> FolderCloudDatabase::accountStatus()
{
    const FolderCloudStore store = m_store;
    std::function<CloudAccount()> job = [store] { return store.account(); };
    co_return co_await runInBackground(std::move(job));
}

Task<std::optional<QString>> FolderCloudDatabase::configurationProblem()
{
    // Only an unchosen folder counts here; one that is missing or unreachable shows up when an
    // operation runs.
    if (m_store.folder().isEmpty())
        co_return QStringLiteral("No folder is chosen for syncing. Choose one in the sync settings.");
    co_return std::nullopt;
}

Task<void> FolderCloudDatabase::modifyZones(QList<CloudZoneID> saves, QList<CloudZoneID> deletes)
{
    const FolderCloudStore store = m_store;
    std::function<void()> job = [store, saves, deletes] { store.modifyZones(saves, deletes); };
    co_await runInBackground(std::move(job));
    watchLogs();
}

Task<CloudDatabaseChanges> FolderCloudDatabase::fetchDatabaseChanges(QByteArray token)
{
    const FolderCloudStore store = m_store;
    std::function<CloudDatabaseChanges()> job = [store, token] { return store.databaseChanges(token); };
    auto changes = co_await runInBackground(std::move(job));
    watchLogs();
    co_return changes;
}

Task<CloudZoneChanges> FolderCloudDatabase::fetchZoneChanges(CloudZoneID zone, QByteArray token, int limit)
{
    const FolderCloudStore store = m_store;
    std::function<CloudZoneChanges()> job = [store, zone, token, limit] {
        // The store clamps the limit to 1..10,000: 0 acts as 1, and 50,000 as 10,000.
        return store.zoneChanges(zone, token, limit);
    };
    auto changes = co_await runInBackground(std::move(job));
    // Record files the fetch found missing now add their records folder to the watched paths.
    watchLogs();
    co_return changes;
}

Task<CloudModifyResult> FolderCloudDatabase::modifyRecords(QList<CloudRecord> saves, QList<CloudRecordID> deletes)
{
    const FolderCloudStore store = m_store;
    // Read before the job starts, so the scheduler stays off the pool thread and all saves of the
    // batch share one modification date.
    const QDateTime now = m_scheduler.currentDateTime();
    std::function<CloudModifyResult()> job = [store, saves, deletes, now] {
        return store.modifyRecords(saves, deletes, now);
    };
    auto result = co_await runInBackground(std::move(job));
    watchLogs();
    co_return result;
}

} // namespace qvl
