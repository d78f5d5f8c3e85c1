#pragma once

// The result-line readers over a line already cut into characters; the
// public functions of hy3_result_lines.h cut the line and call these.

#include "formats/hytek/hy3_file.h"
#include "formats/hytek/internal/fixed_line.h"

#include <optional>
#include <utility>
#include <vector>

namespace qvl::hytek {

std::optional<qint64> digitField(const FixedLine& line, int from, int to);
std::optional<HY3RoundResult> roundResult(const FixedLine& line, bool relay);
std::vector<std::pair<qint64, double>> splitGroups(const FixedLine& line);
// Heat and lane of a seeding line; (0, 0) when neither layout reads.
std::pair<qint64, qint64> seedingHeatLane(const FixedLine& line);

} // namespace qvl::hytek
