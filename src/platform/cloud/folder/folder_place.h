#pragma once

// What the folder backend's parts are given by the store that drives them:
// where the store works, who is told while it waits for the lock, and what
// a change of this computer's ID in the folder is. The parts take these
// values, never the store itself, so that none of them reaches back up into
// the class that calls it.

#include <QDateTime>
#include <QString>

#include <functional>

namespace qvl {

// A new ID a computer took in a shared folder because another computer
// wrote there under its ID (a copy of its data): the IDs, and when.
struct FolderWriterChange {
    QString previous;
    QString current;
    QDateTime at;
    // Taken at the start, before any write: the kept ID was kept for
    // another computer or another data folder (this one a copy of it).
    bool copiedData = false;
};

namespace folder_cloud_store {

// The folders one store works in. Both are empty while no folder is chosen.
struct FolderPlace {
    // The folder the user chose, as an absolute path. Nothing is read,
    // written or removed outside it.
    QString folder;
    // "<folder>/QuorvelCloud/<environment>": the environment folder that
    // holds the account, the layout, the database logs and the zones.
    QString root;

    // A file directly in the environment folder.
    QString inRoot(const char* name) const;
    // A zone's folder, named by a digest of the zone's name so that no name
    // a peer writes ever becomes part of a path.
    QString zoneFolder(const QString& zoneName) const;
};

// Told (on the thread of the call) when a call starts waiting for a lock
// that someone else holds, and when that wait ends.
using LockWaitObserver = std::function<void(bool waiting)>;

} // namespace folder_cloud_store

} // namespace qvl
