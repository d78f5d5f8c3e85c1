/*
 * Turns the picker's choices into one AthleteFilter, which does the matching and ordering, and
 * builds the short detail text of an athlete.
 */
#include "ui/athlete_picker_candidates.h"

#include "model/dates.h"

namespace qvl {

QList<Athlete> athletePickerCandidates(const SharedList<Athlete>& athletes, const DatabaseIndex& index,
                                       const std::optional<QUuid>& teamID, const std::optional<Gender>& gender,
                                       const QString& search, const std::optional<QUuid>& selection)
{
    AthleteFilter filter;
    filter.teamID = teamID;
    filter.gender = gender;
    filter.lowAge = 0;
    filter.highAge = 109;
    filter.status = AthleteStatusFilter::active;
    filter.search = search;
    // Without a selection the set of kept ids stays as it was made, so the active status alone
    // decides about inactive athletes.
    if (selection)
        filter.keeping.insert(*selection);
    return filter.apply(athletes, index);
}

QString athletePickerDetail(const Athlete& athlete)
{
    return rawValue(athlete.gender) + knownAgeSuffix(athlete.age);
}

} // namespace qvl
