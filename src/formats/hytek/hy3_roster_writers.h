#pragma once

// The two HY3 files that need no meet: one team's best times (file type "09")
// and the athletes of teams (file type "03").

#include "model/athlete.h"
#include "model/database_index.h"
#include "model/enums.h"
#include "model/team.h"
#include "model/team_database.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace qvl {

// Whether the team is one of the athlete's three teams and, unless
// `includeInactive`, the athlete is active.
bool belongsToTeam(const Athlete& athlete, const QUuid& teamID, bool includeInactive);

// The athletes, in the given order and numbered from 1, each with its best
// swim of every standard individual event in each course `course` admits (all
// three, yards first, when none): the first of the fastest ok swims (lead-off
// legs and exhibition swims count, never converted), at meets that started on
// or after `since` (swims of meets missing from the index count). A best swim
// without a date is dated by its meet. `now` stamps the A1 line and dates B1.
// Never fails.
QString writeHY3BestTimes(const Team& team, const QList<Athlete>& athletes, std::optional<Course> course,
                          const TeamDatabase& database, const DatabaseIndex& index,
                          const std::optional<QDateTime>& since, const QDateTime& now = QDateTime::currentDateTime());

// Each team with its first coach and its athletes (an athlete of several
// listed teams under each), sorted by last and first name and numbered from 1
// per team. `now` stamps the A1 line and dates B1. Never fails.
QString writeHY3Roster(const QList<Team>& teams, const TeamDatabase& database, bool includeInactive,
                       const QDateTime& now = QDateTime::currentDateTime());

} // namespace qvl
