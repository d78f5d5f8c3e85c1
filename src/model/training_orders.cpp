/*
 * Sorts training groups, lane assignments, season plans and meets in place, each by one key and
 * with std::stable_sort. Groups are compared by their raw text, so renaming a label can move it in
 * the list.
 */
#include "model/training_orders.h"

#include <algorithm>

namespace qvl {

bool trainingGroupLabelAscending(TrainingGroup a, TrainingGroup b)
{
    // QString compares UTF-16 code units, which for these ASCII labels is
    // the order of their Unicode scalar values.
    return QString::compare(rawValue(a), rawValue(b), Qt::CaseSensitive) < 0;
}

void sortTrainingGroupsByLabel(std::vector<TrainingGroup>& groups)
{
    std::stable_sort(groups.begin(), groups.end(), trainingGroupLabelAscending);
}

void sortLaneAssignments(std::vector<LaneAssignment>& lanes)
{
    // The comparison has to stay strict: with <=, two assignments to lane 4 would each count as
    // before the other, which std::stable_sort does not allow.
    std::stable_sort(lanes.begin(), lanes.end(),
                     [](const LaneAssignment& a, const LaneAssignment& b) { return a.laneNumber < b.laneNumber; });
}

void sortSeasonPlanRecordsByStartDate(std::vector<SeasonPlanRecord>& plans)
{
    std::stable_sort(plans.begin(), plans.end(), [](const SeasonPlanRecord& a, const SeasonPlanRecord& b) {
        return a.setup.startDate < b.setup.startDate;
    });
}

void sortTrainingMeetsByDate(std::vector<TrainingMeet>& meets)
{
    std::stable_sort(meets.begin(), meets.end(),
                     [](const TrainingMeet& a, const TrainingMeet& b) { return a.date < b.date; });
}

} // namespace qvl
