#pragma once

// Finding the swims and dives of a database that set, beat or tie the rows of
// a record set, and writing chosen ones into the set. Pure functions over a
// database and its index.

#include "model/database_index.h"
#include "model/record_set.h"
#include "model/swim_result.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

struct TeamDatabase;

// One result that equals or betters one row; identified by `id`.
struct RecordMatch {
    QUuid id = QUuid::createUuid();
    // The row as it stood when matched.
    RecordRow record;
    SwimResult result;
    // Who would hold the record: the athlete's display name ("—" when not in
    // the index), or for a relay the team code, " '", the letter and "'".
    QString athleteName;
    // "" when the result's team is not in the index.
    QString teamCode;
    // Within 0.005 of a row value above 0.
    bool isTie = false;

    bool operator==(const RecordMatch&) const = default;
};

// Every (result, row) pair in which a result counts for the set (an ok swim
// of the set's course or an ok dive of any course, never a later relay leg)
// and equals or betters a fitting row; a row at 0 is matched by every fitting
// result. Only results of `meetID` when given; with `since`, only results of
// meets in the index that start at or after it. Sorted stably, individual
// rows before relay rows, each by stroke and then distance.
std::vector<RecordMatch> recordMatches(const RecordSet& recordSet, const std::optional<QUuid>& meetID,
                                       const TeamDatabase& database, const DatabaseIndex& index,
                                       const std::optional<QDateTime>& since);

// Writes the best match of each row into the set (the lowest time, the highest
// dive score, of equals the first given) and returns how many rows were
// rewritten. A tie that does not better the row only marks the row tied; a
// rewrite clears that mark, since a beaten tie is no longer shared. The
// matches are trusted: they are not tested against the rows again. Matches of
// rows no longer in the set are skipped.
int applyRecordMatches(RecordSet& recordSet, const std::vector<RecordMatch>& matches, const DatabaseIndex& index);

} // namespace qvl
