#pragma once

// The swims file of the phone app's backup: every result of the exported
// teams in its own JSON form, its IDs the phone app's, with the meet's name,
// the swim date, the names of relay legs whose swimmers are not in the
// backup and where the meets file put it.

#include "sync/backup/hrn_backup_writer.h"

#include <QJsonArray>
#include <QSet>
#include <QUuid>

namespace qvl::HRNInterop {

// One item per relay result of an exported team and per individual result
// of an exported athlete, in database order; a result that cannot be
// written is left out alone and named.
QJsonArray swimItems(ExportContext& context, const QSet<QUuid>& teamIDs, const ExportLinks& links);

} // namespace qvl::HRNInterop
