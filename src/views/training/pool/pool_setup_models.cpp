/*
 * Computes what the pool card and the lanes card show and carries their edits into the open
 * database's optional facility setup. Both models read through setup(), which yields a default
 * value until a setup is stored. On the pool side a field setter goes through change(), which
 * edits a copy and hands it to setSetup() for one store edit, while linkFacility() builds its
 * value inside the edit. On the lanes side writeLane() replaces one assignment found by its ID,
 * and the buttons' methods pass straight on to functions in edits.
 */
#include "views/training/pool/pool_setup_models.h"

#include "analysis/practice/practice_generator.h"
#include "model/localization.h"
#include "model/saturating_arithmetic.h"
#include "store/store_face.h"
#include "store/edits/store_edits.h"
#include "store/edits/training_edits.h"
#include "store/history/typing_run.h"

#include <algorithm>

namespace qvl {

// Returns a copy: changing the result leaves the database as it is until a store edit writes it
// back.
FacilitySetup currentFacilitySetup(const TeamDatabase& db)
{
    return db.facilitySetup.value_or(FacilitySetup{});
}

PoolCourse poolCourse(Course course)
{
    // There is no default case; the return after the switch serves a value that none of the cases
    // names, so such a value reads as short course yards.
    switch (course) {
    case Course::scy: return PoolCourse::scy;
    case Course::scm: return PoolCourse::scm;
    case Course::lcm: return PoolCourse::lcm;
    }
    return PoolCourse::scy;
}

void linkFacilityAsPool(FacilitySetup& setup, const Facility& facility)
{
    setup.facilityID = facility.id;
    setup.facilityName = facility.name;
    // Lanes are taken over only when known and at least 1: 8 gives 8, 50 gives 12, while 0 or no
    // value leaves the setup's present count. The course below follows the same rule, so a sparse
    // facility record does not wipe what was entered by hand.
    if (facility.lanes && *facility.lanes >= 1)
        setup.totalLanes = std::min<qint64>(*facility.lanes, 12);
    if (facility.course)
        setup.course = poolCourse(*facility.course);
}

QString crowdingSummary(const FacilitySetup& setup)
{
    const PoolSetup pool{setup.totalLanes, setup.laneAssignments, setup.defaultSwimmerCount};
    const qint64 most = pool.maxSwimmersPerLane();
    const qint64 cushion = PracticeGenerator::crowdSeconds(most);
    // The wording turns at ten swimmers in the fullest lane: 9 reads as rounded send-offs, 10 as
    // exact ones. It has to agree with what the practice generator does at that count, since this
    // line describes the generator's behavior.
    const QString style = most < 10 ? QStringLiteral("send-offs rounded to :05")
                                    : QStringLiteral("exact send-offs (crowded lanes)");
    return QStringLiteral("Up to %1 per lane · interval cushion +%2s · %3")
        .arg(QString::number(most), QString::number(cushion), style);
}

// ----- the pool card ---------------------------------------------------------------------

FacilitySetup PoolCardModel::setup() const
{
    return currentFacilitySetup(m_store.db());
}

bool PoolCardModel::setSetup(const FacilitySetup& setup)
{
    const FacilitySetup before = currentFacilitySetup(m_store.db());
    // Equality alone is not enough to stop here. With no setup stored, before is the default pool,
    // and writing that same default must still go through so that the database gets a setup of its
    // own.
    if (m_store.db().facilitySetup && before == setup)
        return true;
    // The old and the new value both go to typingRunOf(), which is why before is read ahead of the
    // edit. The ID is null because a database holds one setup, with no record ID to tell it by.
    return m_store.mutate(
        localized(QStringLiteral("Edit Pool Setup")), [&](TeamDatabase& db) { db.facilitySetup = setup; },
        typingRunOf(QUuid(), before, setup));
}

bool PoolCardModel::change(const std::function<void(FacilitySetup&)>& edit)
{
    // The whole setup is written back, so it is read afresh here; starting from a copy kept since
    // an earlier call would undo changes made to the other fields meanwhile.
    FacilitySetup next = setup();
    edit(next);
    return setSetup(next);
}

bool PoolCardModel::setFacilityName(const QString& name)
{
    return change([&](FacilitySetup& s) { s.facilityName = name; });
}

bool PoolCardModel::setCourse(PoolCourse course)
{
    return change([&](FacilitySetup& s) { s.course = course; });
}

bool PoolCardModel::setTotalLanes(qint64 lanes)
{
    return change([&](FacilitySetup& s) { s.totalLanes = lanes; });
}

bool PoolCardModel::setSwimmerCount(qint64 swimmers)
{
    return change([&](FacilitySetup& s) { s.defaultSwimmerCount = swimmers; });
}

bool PoolCardModel::linkFacility(const std::optional<QUuid>& facilityID)
{
    return m_store.mutate(QStringLiteral("Link Practice Facility"), [&](TeamDatabase& db) {
        // Read from the database passed to the edit, so the link is laid over the setup as it
        // stands there, and the lane assignments are carried along.
        FacilitySetup next = currentFacilitySetup(db);
        next.facilityID = facilityID;
        // Unlinking clears the ID alone: name, lanes and course keep the values last taken from
        // the facility or typed. An ID that matches no facility is likewise stored without
        // touching them.
        if (facilityID) {
            for (const Facility& facility : db.facilities) {
                if (facility.id == *facilityID) {
                    linkFacilityAsPool(next, facility);
                    break;
                }
            }
        }
        db.facilitySetup = next;
    });
}

QList<PoolCardModel::FacilityOption> PoolCardModel::facilityOptions() const
{
    // Sorting works on this copy; the facilities keep their own order in the database.
    QList<Facility> facilities = m_store.db().facilities;
    // Character codes, no locale: "Aquatic Center" before "aquatic annex".
    std::stable_sort(facilities.begin(), facilities.end(),
                     [](const Facility& a, const Facility& b) { return QString::compare(a.name, b.name) < 0; });
    QList<FacilityOption> options{{localized(QStringLiteral("Not linked")), std::nullopt}};
    for (const Facility& facility : facilities) {
        options.append({facility.name.isEmpty() ? localized(QStringLiteral("Unnamed facility")) : facility.name,
                        facility.id});
    }
    return options;
}

int PoolCardModel::selectedFacilityOption() const
{
    const std::optional<QUuid> linked = setup().facilityID;
    const QList<FacilityOption> options = facilityOptions();
    for (int i = 0; i < options.size(); ++i) {
        // Two empty optionals compare equal, so a setup without a link selects the first option,
        // "Not linked". A facility's option always holds an ID and cannot match an empty link.
        if (options[i].id == linked)
            return i;
    }
    return -1;
}

QString PoolCardModel::crowdingSummary() const
{
    return qvl::crowdingSummary(setup());
}

QList<std::pair<QString, PoolCourse>> PoolCardModel::courseOptions()
{
    QList<std::pair<QString, PoolCourse>> options;
    // This list sets the order of the choices, which differs from the order of the cases in
    // poolCourse(); a position must be turned into a course through the returned pairs.
    for (const PoolCourse course : {PoolCourse::scy, PoolCourse::lcm, PoolCourse::scm})
        options.append({localized(rawValue(course)), course});
    return options;
}

// ----- the lanes card --------------------------------------------------------------------

FacilitySetup LanesCardModel::setup() const
{
    return currentFacilitySetup(m_store.db());
}

bool LanesCardModel::hasAssignments() const
{
    // Tests the stored setup directly. The two status lines and the assign button's title all
    // depend on this answer, so they change together.
    return m_store.db().facilitySetup && !m_store.db().facilitySetup->laneAssignments.empty();
}

std::vector<LaneAssignment> LanesCardModel::sortedAssignments() const
{
    std::vector<LaneAssignment> lanes = setup().laneAssignments;
    // Equal lane numbers are allowed and stay in stored order: lanes 3, 1a, 1b come out as 1a, 1b,
    // 3, so rows sharing a number do not swap places between redraws.
    std::stable_sort(lanes.begin(), lanes.end(),
                     [](const LaneAssignment& a, const LaneAssignment& b) { return a.laneNumber < b.laneNumber; });
    return lanes;
}

LaneAssignment LanesCardModel::lane(const QUuid& id) const
{
    for (const LaneAssignment& lane : setup().laneAssignments) {
        if (lane.id == id)
            return lane;
    }
    // Since the fallback's ID belongs to no stored assignment, passing it back to writeLane()
    // changes nothing.
    return LaneAssignment{};
}

bool LanesCardModel::writeLane(const LaneAssignment& lane)
{
    // The value is copied out, not pointed to, because setup() returns a temporary that is gone
    // once this lambda ends.
    const std::optional<LaneAssignment> before = [&]() -> std::optional<LaneAssignment> {
        for (const LaneAssignment& l : setup().laneAssignments) {
            if (l.id == lane.id)
                return l;
        }
        return std::nullopt;
    }();
    // A lane that is gone, or a value that changes nothing, makes no step.
    if (!before || *before == lane)
        return true;
    const QString run = typingRunOf(lane.id, *before, lane);
    return m_store.mutate(localized(QStringLiteral("Edit Lane Group")), [&](TeamDatabase& db) {
        applyLaneChange(db, [&](FacilitySetup& s) {
            // Looked up again by ID, because the edit works on its own setup and the copy found
            // earlier gives no position in it. If the lane is not there, nothing is written.
            const auto it = std::find_if(s.laneAssignments.begin(), s.laneAssignments.end(),
                                         [&](const LaneAssignment& l) { return l.id == lane.id; });
            if (it != s.laneAssignments.end())
                *it = lane;
        });
    }, run);
}

bool LanesCardModel::removeLane(const QUuid& id)
{
    return edits::removeLane(m_store, id);
}

bool LanesCardModel::assignEveryLane()
{
    return edits::assignLanes(m_store);
}

bool LanesCardModel::addLane()
{
    return edits::addLane(m_store);
}

bool LanesCardModel::evenOutSwimmers()
{
    return edits::evenOutLanes(m_store);
}

bool LanesCardModel::clearLaneGroups()
{
    return edits::clearLaneGroups(m_store);
}

QString LanesCardModel::singleGroupLine() const
{
    // Opposite test to the one in groupsInUseLine(), so exactly one of the two lines has text at a
    // time.
    if (hasAssignments())
        return {};
    const FacilitySetup s = setup();
    return localized(QStringLiteral("Single group: %1 swimmers spread over %2 lanes."))
        .arg(QString::number(s.defaultSwimmerCount), QString::number(s.totalLanes));
}

QString LanesCardModel::groupsInUseLine() const
{
    if (!hasAssignments())
        return {};
    const FacilitySetup s = setup();
    const PoolSetup pool{s.totalLanes, s.laneAssignments, s.defaultSwimmerCount};
    QStringList labels;
    for (const TrainingGroup group : pool.groupsInUse())
        labels.append(localized(rawValue(group)));
    // Saturating addition holds the total at the limit of qint64, where plain signed addition
    // would overflow with undefined behavior. Lanes of 4, 6 and 5 swimmers give 15.
    qint64 total = 0;
    for (const LaneAssignment& lane : s.laneAssignments)
        total = saturatingAdd(total, lane.swimmerCount);
    // Both texts go into a single arg() call, which fills the places in one pass; a percent sign
    // inside a group label is therefore not taken for a place to fill.
    return localized(QStringLiteral("Groups in use: %1 · %2 swimmers"))
        .arg(labels.join(QStringLiteral(", ")), QString::number(total));
}

QString LanesCardModel::assignButtonTitle() const
{
    return localized(hasAssignments() ? QStringLiteral("Reset to every lane") : QStringLiteral("Assign every lane"));
}

QString LanesCardModel::laneLabel(qint64 laneNumber)
{
    return localized(QStringLiteral("Lane %1")).arg(laneNumber);
}

QString LanesCardModel::swimmersLabel(qint64 count)
{
    return localized(QStringLiteral("%1 swimmers")).arg(count);
}

} // namespace qvl
