/*
 * Adds the newest import in front, so cutting the end drops the oldest.
 */
#include "model/import_log.h"

namespace qvl {

void addImportLogEntry(TeamDatabase& db, ImportLogEntry entry)
{
    db.importLog.prepend(std::move(entry));
    if (db.importLog.size() > kImportLogLimit)
        db.importLog.resize(kImportLogLimit);
}

} // namespace qvl
