#include "store/import_recording.h"

#include "model/import_log.h"
#include "store/database_store.h"

namespace qvl {

void recordImport(DatabaseStore& store, const ImportLogEntry& entry)
{
    store.mutateWithoutUndo([&](TeamDatabase& db) { addImportLogEntry(db, entry); });
}

} // namespace qvl
