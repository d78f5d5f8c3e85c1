#pragma once

// The Export page's ".zkx" card: the chosen meet as a meet document of the
// sibling meet program.

#include "formats/export/export_package.h"
#include "io/export_actions.h"

#include <optional>

namespace qvl {

// The teams written: the chosen team alone (even when it is gone), else
// every team of the database in its order.
std::vector<QUuid> zephaneExportTeamIDs(const TeamDatabase& database, const ExportChoices& choices);

// "<first 40 characters of the meet's name, made safe, spaces as _>.zkx",
// kind "Zephane meet"; none when the chosen meet is gone. Throws Error
// "Export failed" / "Couldn't encode the meet." when the document cannot be
// written.
std::optional<ExportPackage> zephaneMeetPackage(const TeamDatabase& database, const DatabaseIndex& index,
                                                const ExportChoices& choices);

} // namespace qvl
