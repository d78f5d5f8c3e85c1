#pragma once

// Finding the swims and dives of a database that set, beat or tie the rows of
// a record set, and writing chosen ones into the set. Pure functions over a
// database and its index.

#include "model/database_index.h"
#include "model/record_set.h"
#include "model/swim_result.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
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

// One match by the IDs of its row and its result, for lists that may run to
// hundreds of thousands: a row and a swim copied into each would take far
// more memory and time than finding them.
struct RecordMatchKey {
    QUuid recordID;
    QUuid resultID;
    // The swim's time or dive score, to tell the best match of a row
    // without looking the swim up.
    double mark = 0;
    // Dives are better the higher their score.
    bool isDive = false;
    bool isTie = false;

    bool operator==(const RecordMatchKey&) const = default;
};

// The best key of each row (the lowest time, the highest dive score, of
// equals the first given), rows in order of first appearance.
std::vector<RecordMatchKey> bestRecordMatchKeys(const std::vector<RecordMatchKey>& keys);

// Told how many of the database's results have been looked at, of how many;
// answers false to stop the search. Called on the searching thread.
using RecordMatchProgress = std::function<bool(qint64 done, qint64 total)>;

// Every (result, row) pair in which a result counts for the set (an ok swim
// of the set's course or an ok dive of any course, never a later relay leg)
// and equals or betters a fitting row; a row at 0 is matched by every fitting
// result. Only results of `meetID` when given; with `since`, only results of
// meets in the index that start at or after it. Sorted stably, individual
// rows before relay rows, each by stroke and then distance.
std::vector<RecordMatch> recordMatches(const RecordSet& recordSet, const std::optional<QUuid>& meetID,
                                       const TeamDatabase& database, const DatabaseIndex& index,
                                       const std::optional<QDateTime>& since);

// The same matches as `recordMatches`, in the same order, by their IDs. Safe
// on any thread for values no other thread changes. None when `progress`
// stopped the search.
std::optional<std::vector<RecordMatchKey>> recordMatchKeys(const RecordSet& recordSet,
                                                           const std::optional<QUuid>& meetID,
                                                           const TeamDatabase& database, const DatabaseIndex& index,
                                                           const std::optional<QDateTime>& since,
                                                           const RecordMatchProgress& progress = {});

// The match of a key in full, from the set and database as they are now;
// none when its row or its result is gone. `results`: the database's
// results by ID (see `resultsByID`).
std::optional<RecordMatch> recordMatchOf(const RecordMatchKey& key, const RecordSet& recordSet,
                                         const QHash<QUuid, const SwimResult*>& results,
                                         const DatabaseIndex& index);
// The results of the database whose IDs are among `ids`, by ID; the
// pointers live as long as the database's result list is not changed.
QHash<QUuid, const SwimResult*> resultsByID(const TeamDatabase& database, const QSet<QUuid>& ids);

// Writes the best match of each row into the set (the lowest time, the highest
// dive score, of equals the first given) and returns how many rows were
// rewritten. A tie that does not better the row only marks the row tied; a
// rewrite clears that mark, since a beaten tie is no longer shared. The
// matches are trusted: they are not tested against the rows again. Matches of
// rows no longer in the set are skipped.
int applyRecordMatches(RecordSet& recordSet, const std::vector<RecordMatch>& matches, const DatabaseIndex& index);
// The same for matches by their IDs, read from `database` and `index` (of
// that database) as they are now: keys whose row or result is gone are
// skipped. Only the best match of each row is made in full.
int applyRecordMatches(RecordSet& recordSet, const std::vector<RecordMatchKey>& keys, const TeamDatabase& database,
                       const DatabaseIndex& index);

} // namespace qvl
