#pragma once

// What a swim means for its swimmer: whether it is the athlete's best in its
// event and course, the best before it, which standard of a set a time
// achieves, and an athlete's best swim of an event in each course.

#include "analysis/best_time.h"
#include "model/enums.h"

#include <QString>
#include <QUuid>

#include <map>
#include <optional>

namespace qvl {

class DatabaseIndex;
struct SwimResult;
struct TimeStandardSet;

// A swim that can be, or beat, an athlete's best: a time above 0, status ok,
// not a relay and not a later relay leg (a lead-off leg counts). Exhibition
// swims and every round count.
bool isValidIndividualSwim(const SwimResult& swim);

// Whether the result is its athlete's fastest valid individual swim in its
// stroke, distance and course (no conversion). Of equal times the one stored
// first is the best; a result not in the index is never the best.
bool isAthleteBest(const SwimResult& result, const DatabaseIndex& index);

// The athlete's fastest valid individual time in the same stroke, distance and
// course at meets that started strictly before the result's meet. None when
// the result has no athlete, its meet is not in the index, or there is no such
// swim; swims of meets missing from the index never count.
std::optional<double> previousBestTime(const SwimResult& result, const DatabaseIndex& index);

// The code of the standard that `time` achieves in the first row of the set
// for the gender, stroke, distance, relay flag and age (a high age of 99 or
// more is open): the first designator, in the set's order, whose cut the time
// meets (and whose slower bound, when set, it does not beat); failing that,
// the first designator with only a slower bound that the time reaches. A
// course list or column missing from a row has no time. None for a time of 0
// or less, no matching row or no designators.
std::optional<QString> achievedDesignator(const TimeStandardSet& set, double time, Course course, Gender gender,
                                          Stroke stroke, qint64 distance, bool isRelay, qint64 age);

// The athlete's fastest accepted swim of the event in each course, never
// converted; a course without a swim has no entry. Of equal times the first
// stored.
std::map<Course, BestTime> bestTimesByCourse(const QUuid& athleteID, Stroke stroke, qint64 distance,
                                             const DatabaseIndex& index, const BestTimeOptions& options);

} // namespace qvl
