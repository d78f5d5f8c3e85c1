#pragma once

// The lock that keeps apart the programs of one computer that write the same
// files of a shared folder.

#include "platform/cloud/folder/confined_files.h"
#include "platform/cloud/folder_cloud_store.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace qvl::folder_cloud_store {


// The lock lives in a folder of its own that nobody watches, so that taking
// it is no change of the shared folder. Its file names the holder and a
// stamp the holder renews while it works, however long the batch. There is
// one per computer ID: it keeps apart the programs that write the same
// logs, and another computer's, should a file-sync service bring it here,
// holds nothing up.
class FolderLock {
public:
    FolderLock(const QString& root, const QString& computerID, const SharedAccess& access,
               const FolderCloudStore::LockWaitObserver& observer);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    QByteArray ownerPrefix() const;
    QByteArray stamp() const;
    QByteArray readLock() const;
    bool tryTake();
    bool isAbandoned(const QByteArray& content);
    void beat();

    std::unique_lock<std::mutex> m_threads;
    QString m_folder;
    QString m_path;
    SharedAccess m_access;
    QByteArray m_owner;
    qint64 m_beats = 0;
    std::mutex m_beatMutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_beat;
};

} // namespace qvl::folder_cloud_store
