/*
 * Imports the file's favorite filters, custom age groups and general options into db_, giving way
 * to what the user already has. Filters and age groups are added only when no equal one exists,
 * and the default state and LSC are filled only when empty. Dates and positive fees from the file
 * do replace the stored ones. The three steps don't depend on each other, but importFavorites
 * needs teamCodes_ to be filled beforehand.
 */
#include "io/tm_import/tm_import_steps.h"

#include <algorithm>

namespace qvl::tm_import {

// A filter is identified by its exact name, case included. Since the check runs against the
// growing list, a name repeated in the file is also added only once.
void Run::importFavorites()
{
    std::optional<Rows> favorites = load("FAVORITES");
    if (!favorites)
        return;
    for (const QStringList& row : favorites->table.rows) {
        const QString name = favorites->at(row, "FavName");
        if (name.isEmpty())
            continue;
        if (std::any_of(db_.favoriteFilters.cbegin(), db_.favoriteFilters.cend(),
                        [&](const FavoriteFilter& f) { return f.name == name; }))
            continue;
        FavoriteFilter filter;
        filter.name = name;
        // Codes are looked up in uppercase; a code that isn't in teamCodes_ leaves the filter
        // without a team.
        filter.teamID = lookup(teamCodes_, favorites->at(row, "FavTeam").toUpper());
        filter.group = favorites->at(row, "FavGroup").trimmed();
        filter.subgroup = favorites->at(row, "FavSubGr").trimmed();
        filter.schoolYear = favorites->at(row, "FavClass").trimmed();
        filter.teamDivision = favorites->at(row, "FavTeamDiv").trimmed();
        filter.wmGroup = favorites->at(row, "FavWMGroup").trimmed();
        filter.wmSubgroup = favorites->at(row, "FavWMSubGr").trimmed();
        // An empty course keeps the filter's default instead of going through courseFromCode.
        const QString course = favorites->at(row, "FavCourse").trimmed();
        if (!course.isEmpty())
            filter.course = courseFromCode(course);
        filter.sinceDate = TMI::dateValue(favorites->at(row, "SinceDate"));
        filter.untilDate = TMI::dateValue(favorites->at(row, "UntilDate"));
        db_.favoriteFilters.append(filter);
    }
}

void Run::importCustomAgeGroups()
{
    std::optional<Rows> groups = load("CUSTOMAGEGROUP");
    if (!groups)
        return;
    for (const QStringList& row : groups->table.rows) {
        // Named copies, not a structured binding: clang 14 (the fuzzing
        // build) cannot capture a binding in a lambda.
        const std::pair<qint64, qint64> range = TMI::decodeLoHi(groups->at(row, "Lo_Hi"));
        const qint64 low = range.first;
        const qint64 high = range.second;
        // Two groups are the same when both ends of the age range agree; 11-12 and 11-14 are both
        // kept.
        if (std::any_of(db_.customAgeGroups.cbegin(), db_.customAgeGroups.cend(),
                        [&](const CustomAgeGroup& g) { return g.lowAge == low && g.highAge == high; }))
            continue;
        CustomAgeGroup group;
        group.lowAge = low;
        group.highAge = high;
        db_.customAgeGroups.append(group);
    }
}

// Only the first OPTIONS row is read; an empty table changes nothing.
void Run::importPreferences()
{
    std::optional<Rows> options = load("OPTIONS");
    if (!options || options->table.rows.isEmpty())
        return;
    const QStringList& row = options->table.rows.front();
    Preferences& prefs = db_.preferences;
    const QString state = options->at(row, "State");
    if (!state.isEmpty() && prefs.defaultState.isEmpty())
        prefs.defaultState = state;
    const QString lsc = options->at(row, "LSC");
    if (!lsc.isEmpty() && prefs.defaultLSC.isEmpty())
        prefs.defaultLSC = lsc;
    // Unlike the state and LSC above, a readable date replaces the stored one.
    if (const std::optional<QDateTime> date = TMI::dateValue(options->at(row, "SysAgeUp")))
        prefs.systemAgeUpDate = *date;
    if (const std::optional<QDateTime> date = TMI::dateValue(options->at(row, "MtAgeUp")))
        prefs.meetAgeUpDate = *date;
    // A fee of zero, which may just be an empty column, leaves the stored fee alone.
    const double fee = decimalValue(options->at(row, "LSCFee"));
    if (fee > 0)
        prefs.lscRegistrationFee = fee;
    const double seasonal = decimalValue(options->at(row, "LSCSeasonalFee"));
    if (seasonal > 0)
        prefs.lscSeasonalFee = seasonal;
}

} // namespace qvl::tm_import
