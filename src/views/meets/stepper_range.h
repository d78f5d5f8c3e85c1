#pragma once

// The range of a stepper and what one press does. A stored value outside the
// range (an imported meet may hold 20 lanes) is shown as it is and only
// changes when the user presses: a press toward the range brings it into the
// range (one step, then clamped: 20 lanes become 12), a press away from it is
// not offered.

#include "model/saturating_arithmetic.h"

#include <QtGlobal>

#include <algorithm>

namespace qvl {

struct StepperRange {
    qint64 minimum;
    qint64 maximum;
    qint64 step = 1;

    bool canIncrement(qint64 value) const { return value < maximum; }
    bool canDecrement(qint64 value) const { return value > minimum; }
    // The value after one press up (`up`) or down; the value itself when the
    // press is not offered.
    qint64 stepped(qint64 value, bool up) const
    {
        if (up ? !canIncrement(value) : !canDecrement(value))
            return value;
        return std::clamp(saturatingAdd(value, up ? step : -step), minimum, maximum);
    }
};

} // namespace qvl
