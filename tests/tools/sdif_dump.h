#pragma once

// Canonical JSON of a parsed SDIF file, for the format tool: dates as
// yyyy-MM-dd, enumerations by their raw values.

#include "formats/sdif/sdif_file.h"

#include <QJsonObject>

namespace qvl::tools {

QJsonObject sdifJson(const SDIFFile& file);

} // namespace qvl::tools
