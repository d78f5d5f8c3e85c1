#pragma once

#include "model/json_coding.h"

#include <vector>

namespace qvl {

enum class LaneAssignmentMode { odds, evens, meetSeeded };

template <>
struct EnumTraits<LaneAssignmentMode> {
    static constexpr const char* typeName = "LaneAssignmentMode";
    static constexpr std::array<EnumCase<LaneAssignmentMode>, 3> cases{{
        {LaneAssignmentMode::odds, "odds"},
        {LaneAssignmentMode::evens, "evens"},
        {LaneAssignmentMode::meetSeeded, "meetSeeded"},
    }};
};

// How lanes are given out: which lanes a team takes, how many lanes the pool
// has and how many entries a team may have per event. Every key is required.
struct LaneConfig {
    LaneAssignmentMode mode = LaneAssignmentMode::odds;
    qint64 laneCount = 0;
    qint64 entriesPerEvent = 0;

    bool operator==(const LaneConfig&) const = default;

    static LaneConfig fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

// The most lanes ever numbered: a lane count taken from a damaged file must
// not make the numbering allocate without bound.
inline constexpr qint64 maxNumberedLanes = 50;

// The lanes a team fills in a dual meet, nearest the centre first (lower
// lane first at equal distance): parity 1 gives the odd lanes, 0 the even
// ones, any other parity none. 8 lanes, odd: 5, 3, 7, 1. No lanes below 1
// lane; a count above `maxNumberedLanes` is numbered as that many lanes.
std::vector<qint64> laneNumbersCenterOut(qint64 parity, qint64 laneCount);

} // namespace qvl
