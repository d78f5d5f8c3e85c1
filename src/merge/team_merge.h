#pragma once

// Folding team records that stand for one club into the kept one:
// `TeamMergePlan::apply` (declared with the plan) builds the kept team's
// values, moves athletes, coaches, entries, swims, relay best times,
// attendance sessions, practices, season plans, practice groups, favourite
// filters and scoring teams onto it, settles the clashes that creates,
// rewrites the old team codes held as text, deletes the merged-away teams and
// counts what moved.

#include "merge/merge_keys.h"
#include "merge/merge_records.h"

