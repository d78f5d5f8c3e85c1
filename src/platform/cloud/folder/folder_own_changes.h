#pragma once

// This computer's own changes as the folder keeps them: a change the folder
// lost (a file-sync service kept an older copy of a log, or the log went)
// goes out again, and a record file of its own that a later change
// replaced goes only once that change is read back from the folder.

#include "platform/cloud/folder/confined_files.h"
#include "platform/cloud/folder/folder_index.h"

#include <QString>

#include <set>

namespace qvl::folder_cloud_store {

// Notes files of this computer's own that a later change replaced, to be
// removed once that change is read back (the oldest notes are dropped past
// a bound, their files then left in the folder).
void noteReplaced(ZoneIndex& zone, ReplacedFiles replaced);

// A zone's logs read on, then what the reading found done: this computer's
// lost changes sent again and its replaced files that are safe to go
// removed.
// `formerWriters`: IDs this computer wrote under before `writer`, whose
// lost changes are sent again under `writer`.
void refreshOwnZone(FolderIndex& index, const QString& zoneName, const QString& folder, const QString& writer,
                    const SharedAccess& access, const std::set<QString>& formerWriters = {});

// This computer's zone changes that its own database log lost, written
// again.
void resendLostOwnZones(FolderIndex& index, const QString& root, const QString& writer, const SharedAccess& access);

} // namespace qvl::folder_cloud_store
