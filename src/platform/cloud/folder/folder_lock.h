#pragma once

// The lock that keeps apart the programs of one computer that write the same
// files of a shared folder.

#include "platform/cloud/folder/confined_files.h"
#include "platform/cloud/folder/folder_place.h"

#include <QString>

#include <mutex>

namespace qvl::folder_cloud_store {

// Each computer writes only its own files in the shared folder, so only its
// own programs need keeping apart. The lock is therefore kept in this
// computer's own state folder, where no peer of the shared folder can see,
// take or rewrite it: a lock file there per shared folder, held with the
// system's file lock, which the system lets go when its holder ends however
// it ends. The threads of one program take turns on a mutex first.
// What a wait for the lock is shown as. Only this computer's own programs
// take it, so what holds it is another copy of the program here, never a
// computer at the other end of the folder.
QString lockWaitText();

class FolderLock {
public:
    FolderLock(const QString& root, const LockWaitObserver& observer);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Where the lock of the folder `root` is kept on this computer.
    static QString pathFor(const QString& root);

private:
    std::unique_lock<std::mutex> m_threads;
    Descriptor m_file;
};

} // namespace qvl::folder_cloud_store
