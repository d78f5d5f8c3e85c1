#pragma once

// The two cards of the Pool & Groups page's left column without widgets: the
// practice pool (linked facility, name, course, lanes, swimmers and the
// crowding line) and its lane assignments. Neither keeps a copy of the
// setup: every read takes the open database, where a database without a
// setup reads as the default pool (SCY, 6 lanes, 24 swimmers). Control edits
// are the undoable "Edit Pool Setup" and "Edit Lane Group" (a run of typing
// in one field one step) and create the setup on first use; the
// link and the lane buttons are named, undoable edits. Main thread only.

#include "model/facility.h"
#include "model/facility_setup.h"
#include "model/team_database.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace qvl {

class StoreFace;

// The database's setup, or the default pool when it has none.
FacilitySetup currentFacilitySetup(const TeamDatabase& db);
// The practice pool's course for a facility's course.
PoolCourse poolCourse(Course course);
// Links `facility` as the practice pool: its ID and name, its lanes (capped
// at 12) when it has at least one, its course when it has one. The swimmer
// count and the lane assignments stay.
void linkFacilityAsPool(FacilitySetup& setup, const Facility& facility);
// "Up to 4 per lane · interval cushion +0s · send-offs rounded to :05": how
// crowded the practice generator will take the lanes to be.
QString crowdingSummary(const FacilitySetup& setup);

class PoolCardModel {
public:
    struct FacilityOption {
        QString title;
        std::optional<QUuid> id;
        bool operator==(const FacilityOption&) const = default;
    };

    explicit PoolCardModel(StoreFace& store) : m_store(store) { }

    FacilitySetup setup() const;
    // Stores the whole setup as "Edit Pool Setup"; nothing when a stored
    // setup equals it.
    bool setSetup(const FacilitySetup& setup);
    // Each changes one field of the setup as the database holds it now.
    bool setFacilityName(const QString& name);
    bool setCourse(PoolCourse course);
    bool setTotalLanes(qint64 lanes);
    bool setSwimmerCount(qint64 swimmers);

    // "Link Practice Facility": the chosen facility (none: "Not linked"). The
    // edit is recorded also for "Not linked" and for an ID no facility has.
    bool linkFacility(const std::optional<QUuid>& facilityID);

    // "Not linked", then the facilities by name in character-code order
    // (stable), "Unnamed facility" for an empty name.
    QList<FacilityOption> facilityOptions() const;
    // The option of the linked facility; -1 when the link names no facility.
    int selectedFacilityOption() const;
    QString crowdingSummary() const;
    // The courses in the picker's order with their titles.
    static QList<std::pair<QString, PoolCourse>> courseOptions();

    static constexpr qint64 minLanes = 1, maxLanes = 12, minSwimmers = 1, maxSwimmers = 300;

private:
    bool change(const std::function<void(FacilitySetup&)>& edit);
    StoreFace& m_store;
};

class LanesCardModel {
public:
    explicit LanesCardModel(StoreFace& store) : m_store(store) { }

    FacilitySetup setup() const;
    bool hasAssignments() const;
    // By lane number, stable.
    std::vector<LaneAssignment> sortedAssignments() const;
    // The assignment with `id`, or a mixed lane 1 of 4 swimmers (a new ID)
    // when there is none.
    LaneAssignment lane(const QUuid& id) const;
    // Replaces the first assignment with the value's ID, as "Edit Lane
    // Group"; nothing when no assignment has that ID or nothing changes.
    bool writeLane(const LaneAssignment& lane);

    bool removeLane(const QUuid& id);
    bool assignEveryLane();
    bool addLane();
    bool evenOutSwimmers();
    bool clearLaneGroups();

    // "Single group: 24 swimmers spread over 6 lanes."; empty with lanes.
    QString singleGroupLine() const;
    // "Groups in use: Mixed · 24 swimmers"; empty without lanes.
    QString groupsInUseLine() const;
    // "Assign every lane", or "Reset to every lane" once lanes exist.
    QString assignButtonTitle() const;
    static QString laneLabel(qint64 laneNumber);
    static QString swimmersLabel(qint64 count);

    static constexpr qint64 minLaneNumber = 1, maxLaneNumber = 12, minLaneSwimmers = 0, maxLaneSwimmers = 30;

private:
    StoreFace& m_store;
};

} // namespace qvl
