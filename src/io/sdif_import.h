#pragma once

// Applying a parsed SDIF file (SD3 results or CL2 entries) to the database,
// relays included.

#include "formats/sdif/sdif_file.h"
#include "io/import_options.h"
#include "io/import_report.h"
#include "model/team_database.h"

#include <QString>

namespace qvl {

// The letters of the text, in order ("12A" gives "A", "105" gives "").
QString lettersOnly(const QString& text);

// Never fails: problems become lines of the report's exceptions. A text with
// no SDIF record in it (no team, no file code, no meet name) changes nothing
// and says so, rather than creating an empty meet.
ImportReport importSDIFFile(const SDIFFile& file, const QString& fileName, TeamDatabase& db,
                            const ImportOptions& options);

} // namespace qvl
