#pragma once

// The working copy the Filters popover edits: a copy of the page's filter
// (all of it, subgroup, school year, search and kept IDs included) that
// nothing outside the popover sees until Apply or Clear hands it back.

#include "model/favorite_filter.h"
#include "ui/athlete_filter.h"

#include <QList>
#include <QString>

#include <utility>

namespace qvl {

struct AthleteFiltersDraft {
    AthleteFilter filter;

    // Starts over from the favourite's team, group, subgroup and school year,
    // keeping only the status the draft had.
    void useFavorite(const FavoriteFilter& favorite);
};

// What Clear applies: no team, any gender, every group, ages 0 to 109,
// active athletes, no search and nothing kept.
AthleteFilter clearedAthleteFilter();

// The "Show" choices: "Active", "Inactive", "All".
QList<std::pair<QString, AthleteStatusFilter>> athleteStatusChoices();

} // namespace qvl
