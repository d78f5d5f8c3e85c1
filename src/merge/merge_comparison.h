#pragma once

// What the merge panes show before a merge: the swims and entries per
// athlete, the suggested kept athlete, the default choice of kept value per
// field, and the text of each comparison cell. Pure functions over records
// of the open database.

#include "merge/merge_records.h"
#include "model/database_index.h"
#include "model/enums.h"
#include "model/team_database.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace qvl {

// Swims and entries per athlete, relay legs included (an athlete on two legs
// of one relay counts twice). Athletes in nothing have no entry.
AthleteActivityMap athleteActivityByID(const TeamDatabase& database);

// The athlete with the most activity, then a birth date, then a team, then a
// registration ID; ties keep the earlier athlete. None for an empty list.
std::optional<QUuid> suggestedSurvivor(const QList<Athlete>& athletes, const AthleteActivityMap& activity);

// For each field: the kept athlete when its value is not blank, else the
// first other athlete (in the given order) whose value is not blank, else the
// kept athlete's ID.
AthleteMergeChoices defaultAthleteChoices(const QUuid& survivorID, const QList<Athlete>& athletes);

// The athlete has no value for the field (names and registration ID: empty
// after trimming spaces and tabs; gender never).
bool athleteMergeValueIsBlank(const Athlete& athlete, AthleteMergeField field);

// The cell text of an athlete's field; "" when there is nothing to show.
QString athleteMergeFieldText(const Athlete& athlete, const DatabaseIndex& index, GenderDesignation designation,
                              AthleteMergeField field);

// The same rule as for athletes; type and registration are never blank, the
// other fields are blank when their cell text is.
TeamMergeChoices defaultTeamChoices(const QUuid& survivorID, const QList<Team>& teams);

// The cell text of a team's field.
QString teamMergeFieldText(const Team& team, TeamMergeField field);

} // namespace qvl
