/*
 * Turns the open database into the entries of the filter bar's pickers, and a favourite into a
 * filter. Each list pairs a shown text with the value the filter stores and starts with the entry
 * that sets no limit.
 */
#include "ui/athlete_filter_bar_choices.h"

#include "model/localization.h"
#include "model/team_database.h"

#include <algorithm>

namespace qvl::AthleteFilterBarChoices {

QList<std::pair<QString, std::optional<QUuid>>> teams(const TeamDatabase& database)
{
    // Sorting works on a copy, so the database keeps its own team order. Teams with equal codes
    // stay in that order.
    QList<Team> sorted = database.teams;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Team& a, const Team& b) { return a.code < b.code; });
    QList<std::pair<QString, std::optional<QUuid>>> choices;
    choices.append({localized(QStringLiteral("All teams")), std::nullopt});
    for (const Team& team : std::as_const(sorted))
        choices.append({team.code, team.id});
    return choices;
}

QList<std::pair<QString, std::optional<Gender>>> genders(GenderDesignation designation)
{
    QString female;
    QString male;
    // Only the words depend on the designation; the order and the values behind them stay the
    // same.
    switch (designation) {
    case GenderDesignation::menWomen:
        female = QStringLiteral("Women");
        male = QStringLiteral("Men");
        break;
    case GenderDesignation::maleFemale:
        female = QStringLiteral("Female");
        male = QStringLiteral("Male");
        break;
    case GenderDesignation::boysGirls:
        female = QStringLiteral("Girls");
        male = QStringLiteral("Boys");
        break;
    }
    return {{localized(QStringLiteral("Both")), std::nullopt},
            {localized(female), Gender::female},
            {localized(male), Gender::male}};
}

QList<std::pair<QString, QString>> groups(const TeamDatabase& database)
{
    QList<Code> codes;
    for (const Code& code : database.codes) {
        if (code.type == CodeType::group)
            codes.append(code);
    }
    std::stable_sort(codes.begin(), codes.end(), [](const Code& a, const Code& b) { return a.code < b.code; });
    QList<std::pair<QString, QString>> choices;
    // The empty string is what AthleteFilter takes as "any group", so this entry needs no special
    // case when chosen.
    choices.append({localized(QStringLiteral("All groups")), QString()});
    for (const Code& code : std::as_const(codes))
        choices.append({code.code, code.code});
    return choices;
}

AthleteFilter filterFromFavorite(const FavoriteFilter& favorite)
{
    // Starting from a default filter clears whatever was set before: the ages return to 0 and 109,
    // which set no bounds, and the status to active.
    AthleteFilter filter;
    filter.teamID = favorite.teamID;
    filter.group = favorite.group;
    filter.subgroup = favorite.subgroup;
    filter.schoolYear = favorite.schoolYear;
    return filter;
}

} // namespace qvl::AthleteFilterBarChoices
