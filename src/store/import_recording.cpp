/*
 * Hands an import log entry to the store as a change without an undo step.
 */
#include "store/import_recording.h"

#include "model/import_log.h"
#include "store/database_store.h"

namespace qvl {

bool recordImport(DatabaseStore& store, const ImportLogEntry& entry)
{
    return store.mutateWithoutUndo([&](TeamDatabase& db) { addImportLogEntry(db, entry); });
}

} // namespace qvl
