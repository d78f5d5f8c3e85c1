#pragma once

// The orders the training pages and reports list their records in. Every
// sort is stable: equal keys keep the stored order.

#include "model/facility_setup.h"
#include "model/season_plan_record.h"
#include "model/training_level.h"

#include <vector>

namespace qvl {

// The group's text sorts before the other's by plain text comparison (no
// locale), so the groups list as Distance, IM, Mid-Distance, Mixed, Sprint,
// Stroke. Equal texts give false.
bool trainingGroupLabelAscending(TrainingGroup a, TrainingGroup b);
void sortTrainingGroupsByLabel(std::vector<TrainingGroup>& groups);

// By lane number.
void sortLaneAssignments(std::vector<LaneAssignment>& lanes);

// By the season's start date.
void sortSeasonPlanRecordsByStartDate(std::vector<SeasonPlanRecord>& plans);

// By date.
void sortTrainingMeetsByDate(std::vector<TrainingMeet>& meets);

} // namespace qvl
