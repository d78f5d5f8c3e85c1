#pragma once

// The level a practice is written for and the training groups of lanes and
// practice groups. Both are stored as their raw values, which are also the
// texts shown; pickers list every case in declaration order.

#include "model/json_coding.h"

namespace qvl {

enum class TrainingLevel { ageGroup10U, ageGroup11to12, ageGroup13to14, highSchool, college, masters };

enum class TrainingGroup { distance, midDistance, sprint, stroke, im, mixed };

template <>
struct EnumTraits<TrainingLevel> {
    static constexpr const char* typeName = "TrainingLevel";
    static constexpr std::array<EnumCase<TrainingLevel>, 6> cases{{
        {TrainingLevel::ageGroup10U, "10 & Under"},
        {TrainingLevel::ageGroup11to12, "11-12"},
        {TrainingLevel::ageGroup13to14, "13-14"},
        {TrainingLevel::highSchool, "High School"},
        {TrainingLevel::college, "College"},
        {TrainingLevel::masters, "Masters"},
    }};
};

template <>
struct EnumTraits<TrainingGroup> {
    static constexpr const char* typeName = "TrainingGroup";
    static constexpr std::array<EnumCase<TrainingGroup>, 6> cases{{
        {TrainingGroup::distance, "Distance"},
        {TrainingGroup::midDistance, "Mid-Distance"},
        {TrainingGroup::sprint, "Sprint"},
        {TrainingGroup::stroke, "Stroke"},
        {TrainingGroup::im, "IM"},
        {TrainingGroup::mixed, "Mixed"},
    }};
};

} // namespace qvl
