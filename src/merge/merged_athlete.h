#pragma once

#include "merge/merge_records.h"
#include "model/athlete.h"
#include "model/preferences.h"

#include <QDateTime>
#include <QList>

namespace qvl {

// What the surviving athlete record looks like after a merge: the survivor
// with the chosen fields taken from the chosen records, its gaps filled from
// `others` (earlier ones first), notes joined, team slots cleaned, the age
// recomputed and `lastUpdated` set to `now`. Pure: reads only what it is
// given (of the preferences only the age-up date), so the merge and its
// preview always agree. Cannot fail.
Athlete mergedAthlete(const Athlete& survivor, const QList<Athlete>& others, const AthleteMergeChoices& choices,
                      const Preferences& preferences, const QDateTime& now);

} // namespace qvl
