/*
 * Stores the practice pool and its lanes as JSON and works out lane density and the groups in use
 * from them. Counts are taken as read, without range checks, so the calculations have to cope with
 * zero or negative numbers.
 */
#include "model/facility_setup.h"

#include "model/saturating_arithmetic.h"

#include <algorithm>
#include <cmath>

namespace qvl {

LaneAssignment LaneAssignment::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "LaneAssignment");
    LaneAssignment a;
    a.id = r.required<QUuid>("id");
    a.laneNumber = r.required<qint64>("laneNumber");
    a.group = r.required<TrainingGroup>("group");
    a.swimmerCount = r.required<qint64>("swimmerCount");
    return a;
}

QJsonValue LaneAssignment::toJson() const
{
    JsonObjectWriter w("LaneAssignment");
    w.write("id", id);
    w.write("laneNumber", laneNumber);
    w.write("group", group);
    w.write("swimmerCount", swimmerCount);
    return w;
}

FacilitySetup FacilitySetup::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "FacilitySetup");
    FacilitySetup s;
    // The fallbacks are the member initializers of the new object, so defaults are set in the
    // struct alone: a missing "totalLanes" reads as 6.
    s.course = r.valueOr<PoolCourse>("course", s.course);
    s.totalLanes = r.valueOr<qint64>("totalLanes", s.totalLanes);
    s.defaultSwimmerCount = r.valueOr<qint64>("defaultSwimmerCount", s.defaultSwimmerCount);
    s.laneAssignments = r.valueOr<std::vector<LaneAssignment>>("laneAssignments", {});
    s.facilityName = r.valueOr<QString>("facilityName", s.facilityName);
    s.facilityID = r.optional<QUuid>("facilityID");
    return s;
}

QJsonValue FacilitySetup::toJson() const
{
    JsonObjectWriter w("FacilitySetup");
    w.write("course", course);
    w.write("totalLanes", totalLanes);
    w.write("defaultSwimmerCount", defaultSwimmerCount);
    w.write("laneAssignments", laneAssignments);
    w.write("facilityName", facilityName);
    w.writeOptional("facilityID", facilityID);
    return w;
}

qint64 PoolSetup::maxSwimmersPerLane() const
{
    if (laneAssignments.empty()) {
        // Dividing as doubles keeps the fraction for ceil: 25 swimmers on 6 lanes give 4.17, hence
        // 5. With 0 lanes the divisor becomes 1, which avoids a division by zero.
        const double perLane = std::ceil(double(defaultSwimmerCount) / double(std::max<qint64>(totalLanes, 1)));
        return std::max<qint64>(saturatingFromDouble(perLane), 1);
    }
    // The list is not empty here, so front() is valid. Only assigned lanes count: head counts of
    // 4, 6 and 0 give 6, whatever totalLanes says.
    qint64 most = laneAssignments.front().swimmerCount;
    for (const LaneAssignment& lane : laneAssignments)
        most = std::max(most, lane.swimmerCount);
    return most;
}

std::vector<TrainingGroup> PoolSetup::groupsInUse() const
{
    std::vector<TrainingGroup> groups;
    for (const LaneAssignment& lane : laneAssignments) {
        // A linear search keeps the first of each group, so two lanes of one group add it once.
        if (std::find(groups.begin(), groups.end(), lane.group) == groups.end())
            groups.push_back(lane.group);
    }
    // The raw values are ASCII, so comparing UTF-16 units is comparing code points.
    std::sort(groups.begin(), groups.end(), [](TrainingGroup a, TrainingGroup b) { return rawValue(a) < rawValue(b); });
    return groups;
}

PoolSetup PoolSetup::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "PoolSetup");
    PoolSetup p;
    p.totalLanes = r.valueOr<qint64>("totalLanes", p.totalLanes);
    p.laneAssignments = r.valueOr<std::vector<LaneAssignment>>("laneAssignments", {});
    p.defaultSwimmerCount = r.valueOr<qint64>("defaultSwimmerCount", p.defaultSwimmerCount);
    return p;
}

QJsonValue PoolSetup::toJson() const
{
    JsonObjectWriter w("PoolSetup");
    w.write("totalLanes", totalLanes);
    w.write("laneAssignments", laneAssignments);
    w.write("defaultSwimmerCount", defaultSwimmerCount);
    return w;
}

} // namespace qvl
