#pragma once

// A plain-text account of the shared folder for people.

#include "platform/cloud/folder/folder_place.h"

#include <QString>

namespace qvl::folder_cloud_store {

// The account, each zone with its records (name, type, tag, field kinds and
// sizes) and the last `tailLines` lines of its change logs, and the tails of
// the database logs. Unreadable files are named, never fatal. Takes the
// folder's lock (`lockWait` is told while another program holds it); a
// folder no computer has synced through yet is said to hold no account.
QString dumpFolder(const FolderPlace& place, const LockWaitObserver& lockWait, int tailLines);

} // namespace qvl::folder_cloud_store
