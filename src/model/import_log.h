#pragma once

// The database's import log: one line per finished import, newest first.

#include "model/import_log_entry.h"
#include "model/team_database.h"

namespace qvl {

// How many entries the import log keeps.
inline constexpr qsizetype kImportLogLimit = 200;

// Puts the entry at the front of the database's import log and keeps the
// `kImportLogLimit` newest.
void addImportLogEntry(TeamDatabase& db, ImportLogEntry entry);

} // namespace qvl
