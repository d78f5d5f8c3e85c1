#pragma once

// Team points as the scoring page and the score reports write them: one
// decimal ("%.1f") when the value has a fractional part, else the whole
// number without decimals (12 gives "12", 12.5 gives "12.5", 0 gives "0").
// No locale applies, so the decimal point is always a point.

#include <QString>

namespace qvl {

QString formatPointsValue(double value);

} // namespace qvl
