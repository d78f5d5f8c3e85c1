#pragma once

// Where a team practises: the practice pool that the database holds once
// (`FacilitySetup`), the training group and head count of each lane
// (`LaneAssignment`), and the pool as the practice generator and the season
// planner see it (`PoolSetup`). Callers that need the practice pool copy
// `totalLanes`, `laneAssignments` and `defaultSwimmerCount` of the database's
// facility setup into a `PoolSetup`, or use a new `PoolSetup` when there is
// none.

#include "model/json_coding.h"
#include "model/record_id.h"
#include "model/training_level.h"

#include <optional>
#include <vector>

namespace qvl {

enum class PoolCourse { scy, lcm, scm };

template <>
struct EnumTraits<PoolCourse> {
    static constexpr const char* typeName = "PoolCourse";
    static constexpr std::array<EnumCase<PoolCourse>, 3> cases{{
        {PoolCourse::scy, "SCY (25 yd)"},
        {PoolCourse::lcm, "LCM (50 m)"},
        {PoolCourse::scm, "SCM (25 m)"},
    }};
};

// One lane of the practice pool. Every key is required when read.
struct LaneAssignment {
    QUuid id = newRecordID();
    qint64 laneNumber = 1; // counted from 1
    TrainingGroup group = TrainingGroup::mixed;
    qint64 swimmerCount = 4;

    bool operator==(const LaneAssignment&) const = default;

    static LaneAssignment fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

// The practice pool of the database. A missing or null key takes its default;
// a present value of the wrong form, an unknown course text or a lane
// assignment that cannot be read fails the whole setup.
struct FacilitySetup {
    PoolCourse course = PoolCourse::scy;
    qint64 totalLanes = 6;
    // Swimmers at a practice, spread over all lanes when no lane is assigned.
    qint64 defaultSwimmerCount = 24;
    // Empty means one group for the whole pool.
    std::vector<LaneAssignment> laneAssignments;
    // The linked facility's name as it was when linked.
    QString facilityName;
    std::optional<QUuid> facilityID;

    bool operator==(const FacilitySetup&) const = default;

    static FacilitySetup fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

// The pool as the practice generator and the season plan builder see it.
// Read by the same rules as `FacilitySetup`.
struct PoolSetup {
    qint64 totalLanes = 6;
    std::vector<LaneAssignment> laneAssignments;
    qint64 defaultSwimmerCount = 24;

    bool operator==(const PoolSetup&) const = default;

    // The lane density: without lane assignments the swimmers spread evenly
    // over the lanes (rounded up, at least 1); otherwise the largest head
    // count of any assigned lane, which may be 0.
    qint64 maxSwimmersPerLane() const;
    // The groups that have at least one lane, each once, ordered by their
    // raw value texts.
    std::vector<TrainingGroup> groupsInUse() const;

    static PoolSetup fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

} // namespace qvl
