/*
 * Supplies the filters the popover works with: a draft refilled from a favourite, the default
 * filter for a reset, and the localized status labels paired with their values.
 */
#include "views/roster/athletes_filters_draft.h"

#include "model/localization.h"
#include "ui/athlete_filter_bar_choices.h"

namespace qvl {

void AthleteFiltersDraft::useFavorite(const FavoriteFilter& favorite)
{
    // Saved first, because the next line replaces the whole filter, status included.
    const AthleteStatusFilter status = filter.status;
    filter = AthleteFilterBarChoices::filterFromFavorite(favorite);
    filter.status = status;
}

AthleteFilter clearedAthleteFilter()
{
    return AthleteFilter{};
}

QList<std::pair<QString, AthleteStatusFilter>> athleteStatusChoices()
{
    return {{localized(QStringLiteral("Active")), AthleteStatusFilter::active},
            {localized(QStringLiteral("Inactive")), AthleteStatusFilter::inactive},
            {localized(QStringLiteral("All")), AthleteStatusFilter::all}};
}

} // namespace qvl
