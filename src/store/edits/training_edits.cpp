/*
 * Changes the practice, season, stopwatch and pool records of a database directly, with no undo
 * step or refusal of its own. Deletes by ID share one helper, and saved or copied practices go
 * through the calendar's own functions, which keep its order. The lane functions see only a pool
 * setup; `applyLaneChange` takes that setup out of the database, runs one of them on it and stores
 * the result.
 */
#include "store/edits/training_edits.h"

#include "model/dates.h"
#include "model/practice_calendar.h"
#include "store/edits/database_operations.h"

#include <algorithm>
#include <numeric>

namespace qvl {

void removeStopwatchSwims(TeamDatabase& db, const QSet<QUuid>& ids)
{
    removeRecordsWithIDs(db.pastSwims, ids);
}

void removeSeasonPlans(TeamDatabase& db, const QSet<QUuid>& ids)
{
    removeRecordsWithIDs(db.seasonPlans, ids);
}

void removePracticeEntries(TeamDatabase& db, const QSet<QUuid>& ids)
{
    removeRecordsWithIDs(db.practiceEntries, ids);
}

void duplicatePractices(TeamDatabase& db, const QList<PracticeCalendarEntry>& copies)
{
    // Stored by ID, so each copy needs an ID of its own: two copies sharing one would end as a
    // single entry, the later.
    for (const PracticeCalendarEntry& copy : copies)
        upsertPracticeCalendarEntry(copy, db.practiceEntries);
}

void savePracticeEntry(TeamDatabase& db, const PracticeCalendarEntry& entry)
{
    upsertPracticeCalendarEntry(entry, db.practiceEntries);
}

void addPracticeCopies(TeamDatabase& db, const PracticeCalendarEntry& prototype, const QList<QDateTime>& days)
{
    if (days.isEmpty())
        return;
    addPracticeCalendarEntries(prototype, days, db.practiceEntries);
}

qsizetype clearPracticeSpan(TeamDatabase& db, const QDateTime& start, const QDateTime& end,
                            const PracticeTeamScope& scope,
                            const std::optional<PracticeCalendarEntry::Source>& source)
{
    // Both branches below report the removed count as the drop in size from here.
    const qsizetype before = db.practiceEntries.size();
    // The calendar's range removal takes neither a source nor the unassigned scope, so those cases
    // are filtered by hand further down.
    if (!source && scope.kind != PracticeTeamScope::Kind::unassigned) {
        // The calendar's own range removal covers a team or every team.
        clearPracticeCalendarEntries(start, end, scope.teamIDIfTeam(), db.practiceEntries);
        return before - db.practiceEntries.size();
    }
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    QDate first = calendar.day(start);
    QDate last = calendar.day(end);
    if (!first.isValid() || !last.isValid())
        return 0;
    // Without the swap, 10 May to 3 May would match nothing, since no day is both on or after the
    // 10th and on or before the 3rd.
    if (last < first)
        std::swap(first, last);
    db.practiceEntries.removeIf([&](const PracticeCalendarEntry& entry) {
        // Whole days are compared, so a late practice on the last day is included.
        const QDate day = calendar.day(entry.date);
        return day.isValid() && day >= first && day <= last && scope.matches(entry)
            && (!source || entry.source == *source);
    });
    return before - db.practiceEntries.size();
}

void removeSetTemplates(TeamDatabase& db, const QSet<QUuid>& ids)
{
    removeRecordsWithIDs(db.setTemplates, ids);
}

void removePracticeGroups(TeamDatabase& db, const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    removeRecordsWithIDs(db.practiceGroups, ids);
    // Clears the link in every practice of a removed group, so that none names a group that is
    // gone.
    changeWhere(
        db.practiceEntries, [&](const PracticeCalendarEntry& e) { return e.groupID && ids.contains(*e.groupID); },
        [](PracticeCalendarEntry& e) { e.groupID.reset(); });
}

// ----- lane changes -----------------------------------------------------------------

void applyLaneChange(TeamDatabase& db, const std::function<void(FacilitySetup&)>& change)
{
    // The change works on a copy, so if it throws, the stored setup stays as it was.
    FacilitySetup setup = db.facilitySetup.value_or(FacilitySetup{});
    change(setup);
    db.facilitySetup = std::move(setup);
}

void addLane(FacilitySetup& setup)
{
    LaneAssignment lane;
    // With no lanes there is no highest element to dereference.
    if (setup.laneAssignments.empty()) {
        lane.laneNumber = 1;
    } else {
        // Highest 5 gives min(5, 11) + 1 = 6; highest 12 gives 12 again. Lane numbers can
        // therefore repeat, and `removeLane` goes by ID.
        const qint64 highest = std::max_element(setup.laneAssignments.cbegin(), setup.laneAssignments.cend(),
                                                [](const LaneAssignment& a, const LaneAssignment& b) {
                                                    return a.laneNumber < b.laneNumber;
                                                })
                                   ->laneNumber;
        // Capped before adding, so that a stored number near the integer
        // limit cannot overflow.
        lane.laneNumber = std::min(highest, maxLaneNumber - 1) + 1;
    }
    lane.group = TrainingGroup::mixed;
    lane.swimmerCount = 4;
    setup.laneAssignments.push_back(lane);
}

void removeLane(FacilitySetup& setup, const QUuid& laneID)
{
    std::erase_if(setup.laneAssignments, [&](const LaneAssignment& a) { return a.id == laneID; });
}

namespace {

// A stored lane count is not trusted to be small; far more lanes than any
// pool has would only exhaust memory.
constexpr qint64 maxAssignedLanes = 1000;

} // namespace

void assignLanes(FacilitySetup& setup)
{
    const qint64 divisor = std::max<qint64>(setup.totalLanes, 1);
    // For example, 25 swimmers in 6 lanes: 25 / 6 is 4 with 1 left over, so each lane gets 5.
    const qint64 swimmers = setup.defaultSwimmerCount;
    // Rounded up without adding first, which could overflow.
    const qint64 perLane = std::max<qint64>(swimmers / divisor + (swimmers % divisor > 0 ? 1 : 0), 1);
    const qint64 lanes = std::min(divisor, maxAssignedLanes);
    setup.laneAssignments.clear();
    setup.laneAssignments.reserve(std::size_t(lanes));
    for (qint64 number = 1; number <= lanes; ++number) {
        LaneAssignment lane;
        lane.laneNumber = number;
        lane.group = TrainingGroup::mixed;
        lane.swimmerCount = perLane;
        setup.laneAssignments.push_back(lane);
    }
}

void evenOutLanes(FacilitySetup& setup)
{
    // At least 1, so that an empty list does not divide by zero.
    const qint64 n = std::max<qint64>(qint64(setup.laneAssignments.size()), 1);
    const qint64 q = setup.defaultSwimmerCount / n;
    const qint64 r = setup.defaultSwimmerCount % n;
    // Positions in ascending lane order; equal lane numbers keep their order.
    std::vector<std::size_t> order(setup.laneAssignments.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Sorts positions, not lanes: lanes stored as 3, 1, 2 give the order 1, 2, 0.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return setup.laneAssignments[a].laneNumber < setup.laneAssignments[b].laneNumber;
    });
    // For example, 26 swimmers in 6 lanes give q = 4 and r = 2: the first two lanes in order get
    // 5, the other four 4, 26 in all.
    for (std::size_t k = 0; k < order.size(); ++k)
        setup.laneAssignments[order[k]].swimmerCount = qint64(k) < r ? q + 1 : q;
}

void clearLaneGroups(FacilitySetup& setup)
{
    // The lane total and default swimmer count stay, so `assignLanes` can build the lanes again.
    setup.laneAssignments.clear();
}

} // namespace qvl
