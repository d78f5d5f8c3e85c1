#pragma once

// Recording a finished import in the open database's import log.

#include "model/import_log_entry.h"

namespace qvl {

class StoreFace;

// Adds the entry to the import log outside undo (the import's own edit is
// the undo step; undoing it takes the entry away too). The change is made
// as every edit is: `updatedAt`, unsaved, autosave, the local-change signal,
// and the after-import backup since the newest log entry changed. False
// when the store refused the edit (see `StoreFace::mutate`).
[[nodiscard]] bool recordImport(StoreFace& store, const ImportLogEntry& entry);

} // namespace qvl
