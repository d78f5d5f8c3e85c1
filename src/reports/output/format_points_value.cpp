/*
 * Picks the decimals for fixedNumberText; infinity equals its own truncation, hence the finite
 * test.
 */
#include "reports/output/format_points_value.h"

#include "model/text_fields.h"

#include <cmath>

namespace qvl {

QString formatPointsValue(double value)
{
    const bool whole = std::isfinite(value) && std::trunc(value) == value;
    return fixedNumberText(value, whole ? 0 : 1);
}

} // namespace qvl
