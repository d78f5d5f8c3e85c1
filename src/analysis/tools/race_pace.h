#pragma once

// Race pace plans: the splits of a goal time under a pacing strategy, the
// final time a held split leads to, the average paces a goal implies, and a
// plan written as text. Every plan assumes the first segment, started with a
// dive, is `racePaceDiveAllowance` seconds faster than one started from a
// push. Times are seconds; distances are whole units of the course.

#include "model/enums.h"

#include <QString>

#include <array>
#include <vector>

namespace qvl {

inline constexpr double racePaceDiveAllowance = 2.5;

enum class RacePaceStrategy { even, negative, positive };

template <>
struct EnumTraits<RacePaceStrategy> {
    static constexpr const char* typeName = "RacePaceStrategy";
    static constexpr std::array<EnumCase<RacePaceStrategy>, 3> cases{{
        {RacePaceStrategy::even, "even"},
        {RacePaceStrategy::negative, "negative"},
        {RacePaceStrategy::positive, "positive"},
    }};
};

// "Even", "Negative split", "Positive split".
QString racePaceStrategyTitle(RacePaceStrategy strategy);

struct RacePaceSplit {
    qint64 number = 0;
    // The distance covered at the end of the split.
    qint64 distanceAt = 0;
    // Rounded to hundredths.
    double split = 0;
    // The running sum of the unrounded splits, rounded to hundredths.
    double cumulative = 0;

    bool operator==(const RacePaceSplit&) const = default;
};

struct RacePacePlan {
    double goal = 0;
    qint64 distance = 0;
    qint64 splitLength = 0;
    Course course = Course::scy;
    RacePaceStrategy strategy = RacePaceStrategy::even;
    // Kept as given, even when negative (which paces like 0).
    double percent = 0;
    std::vector<RacePaceSplit> splits;
    double perLength = 0;
    double per50 = 0;
    double per100 = 0;

    bool operator==(const RacePacePlan&) const = default;

    // The clipboard text: a head line, one line per split and a pace line,
    // each ended by a newline; times with a decimal comma when the user
    // shows times so.
    QString text() const;
};

// The unrounded split times, adding up to the goal; empty when the goal is
// not above 0 or the race is shorter than one segment.
std::vector<double> racePaceSplitTimes(qint64 distance, qint64 splitLength, RacePaceStrategy strategy, double goal,
                                       double percent);

// The final time of a race swum at `split` per segment, the first segment
// faster by the dive allowance; 0 when there is none.
double racePaceFinalTime(qint64 distance, qint64 splitLength, double split);

struct RacePaceAverages {
    double perLength = 0;
    double per50 = 0;
    double per100 = 0;
    // Each 50 after the first when the first is faster by the dive allowance.
    double per50AfterDive = 0;

    bool operator==(const RacePaceAverages&) const = default;
};

RacePaceAverages racePaceAverages(qint64 distance, Course course, double goal);

RacePacePlan makeRacePacePlan(double goal, qint64 distance, qint64 splitLength, Course course,
                              RacePaceStrategy strategy, double percent);

} // namespace qvl
