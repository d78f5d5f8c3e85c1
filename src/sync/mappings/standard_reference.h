#pragma once

// A meet's bonus rule names the time-standard set it takes its cuts from, as
// "<set>#<column>". This computer keeps one set for all three courses and
// names a column by its position; the phone app keeps one set per course
// group and names a column by its level code. These two functions turn one
// form into the other. Both return the rule with only `cutStandardID`
// replaced, and the rule unchanged when the reference does not read or names
// no set of the database.

#include "model/bonus_entry_rule.h"
#include "model/meet.h"
#include "model/team_database.h"
#include "sync/state/sync_ids.h"

namespace qvl::HRNInterop {

// For the phone app: the set's phone key of the meet's course (else its
// first key), "#" and the level code of the column. A column outside the set
// gives the key alone; a reference without a column keeps a level text after
// "#", else names the first level of a set with two or more.
BonusEntryRule resolveStandardReference(const BonusEntryRule& rule, const Meet& meet, const TeamDatabase& db,
                                        const SyncIDMap& ids);

// From the phone app: the set found by its own ID, by a standard-set link,
// or by the key derived for one of its courses; then "#" and the column
// position of the level code (a number is taken as the position, an unknown
// code is kept as it is, no level names the last column of a set with two
// or more).
BonusEntryRule importStandardReference(const BonusEntryRule& rule, const TeamDatabase& db, const SyncIDMap& ids);

} // namespace qvl::HRNInterop
