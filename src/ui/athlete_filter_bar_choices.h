#pragma once

// The choices of the athlete filter bar, from the open database: teams by
// code, the two genders in the words the database prefers, the group codes,
// and the filter a favourite stands for.

#include "ui/athlete_filter.h"

#include "model/favorite_filter.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace qvl {

struct TeamDatabase;

namespace AthleteFilterBarChoices {

// "All teams" (no team), then every team sorted by its code (plain,
// case-sensitive order), shown by code.
QList<std::pair<QString, std::optional<QUuid>>> teams(const TeamDatabase& database);

// "Both" (any gender), the female word, the male word: "Women"/"Men",
// "Female"/"Male" or "Girls"/"Boys" by the designation. No mixed choice.
QList<std::pair<QString, std::optional<Gender>>> genders(GenderDesignation designation);

// "All groups" (""), then the group codes sorted by code text.
QList<std::pair<QString, QString>> groups(const TeamDatabase& database);

// The filter a favourite stands for: its team, group, subgroup and school
// year; every other field at its default.
AthleteFilter filterFromFavorite(const FavoriteFilter& favorite);

} // namespace AthleteFilterBarChoices

} // namespace qvl
