#pragma once

// Power points that put swims of different events on one scale: the World
// Aquatics base times, and the program's own Ambrel Points built on them.
// Constant tables; any thread.

#include "model/enums.h"

#include <QtGlobal>

#include <optional>

namespace qvl {

// The World Aquatics points base time of an event in seconds: the long-course
// table for long course, the short-course table for any other course (yards
// swims are converted to short-course metres by the callers). Mixed gender has
// only the mixed relays (long course the 400s, otherwise the 200s). No 25s.
std::optional<double> worldAquaticsBaseTime(Stroke stroke, qint64 distance, bool isRelay, Course course,
                                            Gender gender);

// The base of Ambrel Points in the given metre table (long course or not): the
// men's or women's time, their mean for mixed; an individual 25 missing from
// the table takes half the same stroke's 50.
std::optional<double> ambrelBaseTime(Stroke stroke, qint64 distance, bool isRelay, Course course, Gender gender);

// How much slower than the base an AAAA swim of this age is; an age below 1
// takes the open factor, mixed gender the mean of the two.
double ambrelAgeFactor(qint64 age, Gender gender);

// 1000 × (base × age factor ÷ time)³, rounded half away from zero, with yards
// and long-course swims brought to metres first. 0 for no time, diving and
// events without a base.
double ambrelPoints(double time, Course course, Gender gender, Stroke stroke, qint64 distance, bool isRelay,
                    qint64 age);

} // namespace qvl
