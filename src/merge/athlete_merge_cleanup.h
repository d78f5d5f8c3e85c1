#pragma once

// What an athlete merge settles after moving swims and entries onto the kept
// athlete: the same swim or entry held twice, and record holders written with
// a merged-away athlete's name. Each changes the database in place and
// returns what it did; none can fail.

#include "model/athlete.h"
#include "model/team_database.h"

#include <QList>
#include <QSet>
#include <QUuid>

namespace qvl {

// Joins the kept athlete's individual swims that share a duplicate-swim key
// into one: the first that the athlete had before the merge (`keeping`) is
// kept, else the first in array order; its blank fields are filled from the
// copies, the copies are deleted and stopwatch swims saved as a copy point to
// the kept swim. Two swims of different events (both with an event set) are
// never joined: they are two real swims, however alike. Returns the IDs of
// the swims deleted.
QSet<QUuid> removeDuplicateSwims(const QUuid& survivorID, const QSet<QUuid>& keeping, TeamDatabase& database);

// The same for the kept athlete's individual entries that share a meet and
// an event; returns the number of entries deleted.
qint64 removeDuplicateEntries(const QUuid& survivorID, const QSet<QUuid>& keeping, TeamDatabase& database);

// Writes the merged athlete's name into individual record rows (record sets
// and the sibling meet program's record categories) whose holder text is a
// merged-away athlete's name that the merged athlete no longer carries.
// Returns the number of holder texts changed.
qint64 renameRecordHolders(const QList<Athlete>& mergedAway, const Athlete& merged, TeamDatabase& database);

} // namespace qvl
