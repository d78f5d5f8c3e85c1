#pragma once

// What stands between the engine and the cloud just now: the problems on
// show by where they come from, the sends paused until the server is set
// up, the account missing or waiting for sign-in, the network and the
// backend out of reach, and the records from elsewhere set aside as
// unreadable. The status is decided from these; the engine's reports own
// them, and the events of the record-zone engine clear what an answer ends.

#include "sync/engine/sync_engine_types.h"
#include "sync/wire/sync_dataset.h"

#include <QString>

#include <map>

namespace qvl {

struct SyncReach {
    std::map<SyncProblemSource, QString> problems;
    bool sendsPausedForServerSetup = false;
    bool accountMissing = false;
    bool waitingForSignIn = false;
    bool networkReachable = true;
    bool cloudUnreachable = false;
    // Records from elsewhere set aside as unreadable, by dataset: the status
    // line tells of them.
    std::map<SyncDataset, qint64> setAside;

    // Offline: the network is gone or the backend could not be reached.
    bool offline() const { return !networkReachable || cloudUnreachable; }
};

} // namespace qvl
