#pragma once

#include "model/day_of_week.h"
#include "model/json_coding.h"
#include "model/record_id.h"
#include "model/training_level.h"

#include <optional>
#include <set>
#include <vector>

namespace qvl {

// A named group of a team's athletes that practises together ("Senior 1").
// A missing or null key takes its default; a present value of the wrong form,
// an unknown group text or a number that is no weekday fails the group.
struct PracticeGroup {
    QUuid id = newRecordID();
    QString name = QStringLiteral("New Group");
    // The planner's training group this group is mapped to.
    TrainingGroup canonicalGroup = TrainingGroup::mixed;
    std::vector<QUuid> athleteIDs; // in the stored order
    // Weekdays on which the group splits off from the main practice.
    std::set<DayOfWeek> splitDays;
    // None means any team.
    std::optional<QUuid> teamID;

    bool operator==(const PracticeGroup&) const = default;

    static PracticeGroup fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

} // namespace qvl
