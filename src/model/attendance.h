#pragma once

// Attendance taken per practice session: the practice slot, the attendance
// codes with the factory list, one athlete's mark and one team's session.
// Every key of a field that is not optional is required on reading; optional
// fields read as absent when missing or null and are written only when set.

#include "model/json_coding.h"

namespace qvl {

// The practice slot of a day. Only the exact texts "AM" and "PM" read.
enum class AttendanceSession { am, pm };

template <>
struct EnumTraits<AttendanceSession> {
    static constexpr const char* typeName = "AttendanceSession";
    static constexpr std::array<EnumCase<AttendanceSession>, 2> cases{{
        {AttendanceSession::am, "AM"},
        {AttendanceSession::pm, "PM"},
    }};
};

} // namespace qvl
