#pragma once

// Small summaries of backup records that the backup import and its callers
// share. The sync identifier map that the import consults is read by
// `loadImportIDMap` (hrn_backup_writer.h).

#include "formats/sibling/hrn_records.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace qvl {

// One split per leg, in leg order: its time text read as a swim time; 0 for a
// leg without one or with a text that gives no time.
std::vector<double> relayLegSplitSeconds(const std::vector<HRNRelayLeg>& legs);
// One name per leg, in leg order: its typed athlete name, "" without one.
QStringList relayLegManualNames(const std::vector<HRNRelayLeg>& legs);
// Whether one entry has a final or prelim time or time code that is not "".
bool entriesHaveResults(const std::vector<HRNEntry>& entries);
// The length of each dive list, for the entries that have one.
std::vector<qint64> diveListLengths(const std::vector<HRNEntry>& entries);
// The names of the sets that have one ("" included), in order.
QStringList standardSetNames(const std::vector<HRNStandardSet>& sets);

} // namespace qvl
