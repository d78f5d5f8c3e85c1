#pragma once

#include "model/json_coding.h"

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

} // namespace qvl
