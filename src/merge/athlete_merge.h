#pragma once

// Folding athlete records that stand for one person into the kept one:
// `AthleteMergePlan::apply` (declared with the plan) replaces the kept
// athlete with the merged record, moves every swim, entry, relay leg,
// attendance mark, practice group place, journal entry, stopwatch swim, relay
// best time leg and meet pre-entry onto it, settles the clashes that creates,
// renames record holders, deletes the merged-away athletes and counts what
// moved.

#include "merge/athlete_merge_cleanup.h"
#include "merge/merge_records.h"
#include "merge/merged_athlete.h"
