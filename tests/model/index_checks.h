#pragma once

// Whether an index brought up to date after edits holds what a new index of
// the same database holds: every table equal record by record, and every
// group the same records of the database (the very records, not copies) in
// the same order.

#include "model/database_index.h"

#include <gtest/gtest.h>

namespace qvl::test {

::testing::AssertionResult sameIndex(const DatabaseIndex& updated, const DatabaseIndex& fresh);

} // namespace qvl::test
