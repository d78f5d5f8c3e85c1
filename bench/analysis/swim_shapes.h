/*
 * A compile-time table pairing strokes with distances, grouped by stroke with distances rising
 * inside each group.
 */
#pragma once

// The individual swims the analysis benchmarks give each athlete, in turn.

#include "model/enums.h"

#include <QtGlobal>

#include <array>

namespace qvl::bench {

struct Shape {
    Stroke stroke;
    qint64 distance;
};

// The 10 is part of the type: an eleventh row will not compile until it is raised, while a removed
// row leaves a zero-filled Shape of distance 0 at the end.
constexpr std::array<Shape, 10> kSwimShapes{{{Stroke::free, 50},
                                             {Stroke::free, 100},
                                             {Stroke::free, 200},
                                             {Stroke::back, 50},
                                             {Stroke::back, 100},
                                             {Stroke::breast, 50},
                                             {Stroke::breast, 100},
                                             {Stroke::fly, 50},
                                             {Stroke::fly, 100},
                                             {Stroke::im, 200}}};

} // namespace qvl::bench
