/*
 * Decides which athletes pass an AthleteFilter and returns them as sorted copies or as pointers
 * into the database's list. Each list operation prepares the search text once, then puts every
 * athlete through the same test, so the list forms differ only in order and copying. The function
 * that returns pointers keeps the input order; the sorted form for the shared list builds on it
 * and copies athletes last.
 */
#include "ui/athlete_filter.h"

#include "model/database_index.h"
#include "model/text_fields.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qvl {

namespace athlete_filter {
namespace {

// The order of `sortAthletesByLastFirst`, for pointers: no athlete is copied
// or moved.
void sortByLastFirst(std::vector<const Athlete*>& athletes)
{
    // Each key is built once per athlete and kept beside its pointer, so the sort compares
    // ready-made keys rather than rebuilding two of them for each comparison.
    std::vector<std::pair<QList<uint>, const Athlete*>> keys;
    keys.reserve(athletes.size());
    for (const Athlete* athlete : athletes)
        keys.emplace_back(rosterSortKey(*athlete), athlete);
    // Keys compare element by element, and a key that is a prefix of another comes first. Only the
    // key is compared, never the pointer, so equal keys keep their input order.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& x, const auto& y) {
        return std::lexicographical_compare(x.first.cbegin(), x.first.cend(), y.first.cbegin(), y.first.cend());
    });
    for (size_t i = 0; i < keys.size(); ++i)
        athletes[i] = keys[i].second;
}

} // namespace
} // namespace athlete_filter

QString AthleteFilter::preparedQuery() const
{
    // Only blanks are trimmed: a line break typed into the search stays part
    // of it.
    return trimmedSpacesAndTabs(search.toLower());
}

bool AthleteFilter::matches(const Athlete& athlete, const QString& query, const DatabaseIndex& index) const
{
    bool statusPasses = true;
    switch (status) {
    case AthleteStatusFilter::active:
        statusPasses = !athlete.isInactive;
        break;
    case AthleteStatusFilter::inactive:
        statusPasses = athlete.isInactive;
        break;
    case AthleteStatusFilter::all:
        break;
    }
    // An inactive athlete whose id is in `keeping` gets past an active-only filter here, but can
    // still be dropped by the team, gender or any later test.
    if (!statusPasses && !keeping.contains(athlete.id))
        return false;
    if (!isOnTeam(athlete, teamID))
        return false;
    if (gender && athlete.gender != *gender)
        return false;
    if (!group.isEmpty() && athlete.groupCode != group)
        return false;
    if (!subgroup.isEmpty() && athlete.subgroupCode != subgroup)
        return false;
    if (!schoolYear.isEmpty() && athlete.schoolYear != schoolYear)
        return false;
    // The end values open the range: a highAge of 99 becomes 999, so an athlete aged 104 passes,
    // while 98 is a real limit that drops one aged 99. Both limits are inclusive, and a negative
    // stored age fails even without a lower bound.
    const qint64 lower = lowAge >= 1 ? lowAge : 0;
    const qint64 upper = highAge < 99 ? highAge : 999;
    if (athlete.age < lower || athlete.age > upper)
        return false;
    if (query.isEmpty())
        return true;
    // Joining the fields lets a search run from one into the next: "smith an" finds last name
    // Smith, first name Anna. An athlete without a team contributes an empty code.
    const QString teamCode = athlete.teamID ? index.teamCode(athlete.teamID) : QString();
    const QString text = QStringList{athlete.lastName,       athlete.firstName, athlete.preferredName,
                                     athlete.registrationID, teamCode,          athlete.groupCode}
                             .join(QLatin1Char(' '))
                             .toLower();
    return text.contains(query);
}

QList<Athlete> AthleteFilter::apply(const QList<Athlete>& athletes, const DatabaseIndex& index) const
{
    const QString query = preparedQuery();
    QList<Athlete> kept;
    for (const Athlete& athlete : athletes) {
        if (matches(athlete, query, index))
            kept.append(athlete);
    }
    sortAthletesByLastFirst(kept);
    return kept;
}

std::vector<const Athlete*> AthleteFilter::matching(const SharedList<Athlete>& athletes,
                                                    const DatabaseIndex& index) const
{
    const QString query = preparedQuery();
    std::vector<const Athlete*> kept;
    for (const Athlete& athlete : athletes) {
        if (matches(athlete, query, index))
            kept.push_back(&athlete);
    }
    return kept;
}

QList<Athlete> AthleteFilter::apply(const SharedList<Athlete>& athletes, const DatabaseIndex& index) const
{
    // The pointers refer into `athletes`, so they are sorted and copied out before this call
    // returns.
    std::vector<const Athlete*> kept = matching(athletes, index);
    athlete_filter::sortByLastFirst(kept);
    QList<Athlete> out;
    out.reserve(qsizetype(kept.size()));
    for (const Athlete* athlete : kept)
        out.append(*athlete);
    return out;
}

} // namespace qvl
