#pragma once

#include "ui/athlete_filter.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace qvl {

// The athletes an athlete picker lists: the active athletes of the team and
// gender (none: any) whose text matches the search, plus the selected
// athlete even when inactive, as long as it matches the rest; sorted by last
// and first name.
QList<Athlete> athletePickerCandidates(const SharedList<Athlete>& athletes, const DatabaseIndex& index,
                                       const std::optional<QUuid>& teamID, const std::optional<Gender>& gender,
                                       const QString& search, const std::optional<QUuid>& selection);

// "F 12": the gender letter and the stored age.
QString athletePickerDetail(const Athlete& athlete);

} // namespace qvl
