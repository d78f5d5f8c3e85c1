#pragma once

// Slimming a database: the meets that ended before a cut-off go, with their
// results and entries. Athletes, teams and everything else stay.

#include "model/team_database.h"

#include <QDateTime>
#include <QList>

namespace qvl {

// The meets, in stored order, whose end lies strictly before the cut-off
// (both full moments: a meet ending at the cut-off stays).
QList<Meet> meetsEndingBefore(const TeamDatabase& db, const QDateTime& cutoff);

// How many results belong to those meets.
qint64 resultsOfMeetsEndingBefore(const TeamDatabase& db, const QDateTime& cutoff);

// Removes those meets with their results and entries; the links of
// stopwatch swims to removed results are cleared rather than left pointing
// nowhere.
void purgeMeets(const QDateTime& cutoff, TeamDatabase& db);

} // namespace qvl
