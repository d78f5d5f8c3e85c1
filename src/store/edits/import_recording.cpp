/*
 * Adds one log entry through `mutateWithoutUndo` and hands that call's answer back unchanged.
 */
#include "store/edits/import_recording.h"

#include "model/import_log.h"
#include "store/store_face.h"

namespace qvl {

bool recordImport(StoreFace& store, const ImportLogEntry& entry)
{
    return store.mutateWithoutUndo([&](TeamDatabase& db) { addImportLogEntry(db, entry); });
}

} // namespace qvl
