#pragma once

// Merging another database document into the open one. What the open
// database holds is recognised and reused (teams by ID or code, athletes by
// ID or the import matcher, meets by ID or name and day, events by ID or
// race, swims by ID or exact import key, entries by what they enter, sets
// and codes by ID or name); everything else is appended with its references
// translated to the records that stand for them here. Records already here
// are never changed, except that a matched meet may gain events. The tally
// goes to a "Merge" entry put first in the import log.

#include "io/import_report.h"
#include "model/meet_entry.h"
#include "model/team_database.h"

#include <QString>

namespace qvl {

class DatabaseStore;

// Same meet, event (two absent events are equal), relay flag and relay-only
// flag; then for relays the same team and relay letter, for others the same
// athlete. Heats, lanes, times and legs do not count.
bool isSameEntry(const MeetEntry& a, const MeetEntry& b);

// Merges `other` into `into` and returns the tally that the log entry
// summarises. `fileName` names the source in the tally and the log. Records
// the lenient reading of `other` left out are reported as one exception.
ImportReport mergeDatabase(const TeamDatabase& other, TeamDatabase& into, const QString& fileName);

// Reads and decodes the file and merges it as one edit "Merge <file name>",
// then posts "Merge complete". A file that cannot be read, or does not hold
// a database, is reported as "Couldn't read the database" and changes
// nothing. False when nothing was merged.
bool mergeDatabaseFile(DatabaseStore& store, const QString& path);

} // namespace qvl
