/*
 * Translates between the meet, team, gender, age, group and sort controls and the values stored in
 * the page. The getters read the page anew, and the setters change the filter set through edit();
 * the meet is the exception, as it is stored in the page directly. Lists offered for teams are
 * sorted here by code, while chosen teams are stored in the order of their ID text.
 */
#include "views/reports/report_settings_swimmers_model.h"

#include "model/dates.h"
#include "model/json_coding.h"
#include "model/localization.h"
#include "model/meet_event.h"
#include "model/team.h"
#include "model/team_database.h"
#include "store/store_face.h"

#include <algorithm>

namespace qvl {

// The set sorts by QUuid's own comparison, which need not match the order of the text. Sorting by
// text makes the same choice of teams give the same list, whatever order they were picked in.
std::vector<QUuid> reportTeamIDsInTextOrder(const std::set<QUuid>& ids)
{
    std::vector<QUuid> ordered(ids.begin(), ids.end());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const QUuid& a, const QUuid& b) { return uuidText(a) < uuidText(b); });
    return ordered;
}

// Changes a copy and hands it back whole, so a change of several fields reaches the page as one
// step.
void ReportSettingsSwimmersModel::edit(const std::function<void(ReportFilterSet&)>& change)
{
    ReportFilterSet f = m_page.filters();
    change(f);
    m_page.setFilters(f);
}

// ----- meet ---------------------------------------------------------------------

QString ReportSettingsSwimmersModel::meetPlaceholder(const ReportSpec& spec)
{
    return spec.needsMeet ? localized(QStringLiteral("Choose\u2026")) : localized(QStringLiteral("All meets"));
}

// Reads the required or the optional meet by the same test that setMeetSelection() writes by. The
// two must stay in step, or a picker would not show what was just chosen in it.
std::optional<QUuid> ReportSettingsSwimmersModel::meetSelection(const ReportSpec& spec) const
{
    return spec.needsMeet ? m_page.meetID() : m_page.anyMeetID();
}

void ReportSettingsSwimmersModel::setMeetSelection(const ReportSpec& spec, const std::optional<QUuid>& meetID)
{
    if (spec.needsMeet)
        m_page.setMeetID(meetID);
    else
        m_page.setAnyMeetID(meetID);
}

// ----- teams ----------------------------------------------------------------------

ReportSettingsSwimmersModel::TeamControl ReportSettingsSwimmersModel::teamControl(ReportOptionGroups groups)
{
    // Tested first, so a report with both the singleTeam and the teams group gets the single
    // picker.
    if (groups.contains(ReportOptionGroups::singleTeam))
        return TeamControl::single;
    if (groups.contains(ReportOptionGroups::teams))
        return TeamControl::several;
    return TeamControl::none;
}

// Sorts a copy and leaves the database's order alone. Teams with equal codes keep their stored
// order, and those without a code come first. Upper case sorts before lower case, so "ZED"
// precedes "abc".
QList<Team> ReportSettingsSwimmersModel::sortedTeams(const TeamDatabase& database)
{
    QList<Team> teams = database.teams;
    // QString's operator< compares UTF-16 code units: no locale, case-sensitive.
    std::stable_sort(teams.begin(), teams.end(), [](const Team& a, const Team& b) { return a.code < b.code; });
    return teams;
}

QString ReportSettingsSwimmersModel::teamLabel(const Team& team)
{
    return team.code.isEmpty() ? team.name : team.code;
}

// The first row stands for no team and carries no ID. With codesOnly a team's name is never used,
// so a team without a code gets an empty text.
std::vector<ReportTeamRow> ReportSettingsSwimmersModel::teamRows(const QString& noneLabel, bool codesOnly) const
{
    std::vector<ReportTeamRow> rows{{std::nullopt, noneLabel}};
    for (const Team& team : sortedTeams(m_page.database()))
        rows.push_back({team.id, codesOnly ? team.code : teamLabel(team)});
    return rows;
}

std::vector<ReportChoice<QUuid>> ReportSettingsSwimmersModel::teamMenuChoices() const
{
    std::vector<ReportChoice<QUuid>> choices;
    for (const Team& team : sortedTeams(m_page.database()))
        choices.push_back({team.id, teamLabel(team)});
    return choices;
}

// Shares teamIDs with the control for several teams, so the list may hold more than one. For {A,
// B} this gives A and leaves B stored; setSingleTeam(C) then replaces both, leaving {C}.
std::optional<QUuid> ReportSettingsSwimmersModel::singleTeam() const
{
    const std::vector<QUuid>& ids = m_page.filters().teamIDs;
    if (ids.empty())
        return std::nullopt;
    return ids.front();
}

void ReportSettingsSwimmersModel::setSingleTeam(const std::optional<QUuid>& teamID)
{
    edit([&](ReportFilterSet& f) {
        f.teamIDs.clear();
        if (teamID)
            f.teamIDs.push_back(*teamID);
    });
}

// As a set the choice loses its order and any duplicates; setTeamSet() puts it back into a fixed
// order.
std::set<QUuid> ReportSettingsSwimmersModel::teamSet() const
{
    const std::vector<QUuid>& ids = m_page.filters().teamIDs;
    return {ids.begin(), ids.end()};
}

void ReportSettingsSwimmersModel::setTeamSet(const std::set<QUuid>& teamIDs)
{
    edit([&](ReportFilterSet& f) { f.teamIDs = reportTeamIDsInTextOrder(teamIDs); });
}

// ----- gender -----------------------------------------------------------------------

QStringList ReportSettingsSwimmersModel::genderSegments() const
{
    // The words for the genders follow the database's preference, but their positions are fixed: 0
    // for both, 1 for female and 2 for male, as genderIndex() and setGenderIndex() expect.
    const GenderDesignation designation = m_page.database().preferences.genderDesignation;
    return {localized(QStringLiteral("Both")), localized(genderWord(Gender::female, designation)),
            localized(genderWord(Gender::male, designation))};
}

int ReportSettingsSwimmersModel::genderIndex() const
{
    const std::optional<Gender>& gender = m_page.filters().gender;
    if (!gender)
        return 0;
    switch (*gender) {
    case Gender::female:
        return 1;
    case Gender::male:
        return 2;
    case Gender::mixed:
        break;
    }
    // A stored mixed gender has no segment of its own. It gives -1 rather than 0, so it is not
    // mistaken for "Both".
    return -1;
}

// Any index other than 1 or 2 clears the gender, including the -1 that genderIndex() gives for
// mixed.
void ReportSettingsSwimmersModel::setGenderIndex(int index)
{
    edit([&](ReportFilterSet& f) {
        if (index == 1)
            f.gender = Gender::female;
        else if (index == 2)
            f.gender = Gender::male;
        else
            f.gender = std::nullopt;
    });
}

// ----- ages and group ------------------------------------------------------------------

std::vector<ReportAgePreset> ReportSettingsSwimmersModel::agePresets() const
{
    return reportAgePresets(m_page.database());
}

QString ReportSettingsSwimmersModel::agePresetTitle(const ReportAgePreset& preset)
{
    return localized(ageRangeLabel(preset.low, preset.high));
}

// Both ages change in one edit, so the page never holds the new low age with the old high one.
void ReportSettingsSwimmersModel::applyAgePreset(qint64 low, qint64 high)
{
    edit([&](ReportFilterSet& f) {
        f.lowAge = low;
        f.highAge = high;
    });
}

void ReportSettingsSwimmersModel::resetAges()
{
    applyAgePreset(0, 109);
}

void ReportSettingsSwimmersModel::setLowAge(qint64 age)
{
    edit([&](ReportFilterSet& f) { f.lowAge = age; });
}

void ReportSettingsSwimmersModel::setHighAge(qint64 age)
{
    edit([&](ReportFilterSet& f) { f.highAge = age; });
}

std::vector<std::pair<QString, QString>> ReportSettingsSwimmersModel::groupRows() const
{
    // Each row pairs the text shown with the value stored. A group's code serves as both, while
    // "All" is paired with an empty string.
    std::vector<std::pair<QString, QString>> rows{{localized(QStringLiteral("All")), QString()}};
    for (const Code& code : m_page.store().codes(CodeType::group))
        rows.emplace_back(code.code, code.code);
    return rows;
}

void ReportSettingsSwimmersModel::setGroup(const QString& group)
{
    edit([&](ReportFilterSet& f) { f.group = group; });
}

// ----- sort and inactive -------------------------------------------------------------------

const std::vector<ReportAthleteSort>& ReportSettingsSwimmersModel::sortOrders()
{
    // Built once, so the returned reference stays valid after the call.
    static const std::vector<ReportAthleteSort> orders{
        ReportAthleteSort::lastName, ReportAthleteSort::firstName, ReportAthleteSort::ageYoungest,
        ReportAthleteSort::ageOldest, ReportAthleteSort::team,     ReportAthleteSort::group,
        ReportAthleteSort::gender};
    return orders;
}

void ReportSettingsSwimmersModel::setAthleteSort(ReportAthleteSort sort)
{
    edit([&](ReportFilterSet& f) { f.athleteSort = sort; });
}

void ReportSettingsSwimmersModel::setIncludeInactive(bool include)
{
    edit([&](ReportFilterSet& f) { f.includeInactive = include; });
}

// The first match wins: a report with the ageGroup, swimAthleteFilters and teams groups gets the
// age text and not the team one. The text is returned untranslated, unlike the labels made above,
// and is empty when neither case applies.
QString ReportSettingsSwimmersModel::footer(ReportOptionGroups groups)
{
    if (groups.contains(ReportOptionGroups::ageGroup) && groups.contains(ReportOptionGroups::swimAthleteFilters))
        return QStringLiteral("Age and group also filter the meet's swims and entries (age at the meet).");
    // Keyed to the Teams menu's group, also when the single picker is the
    // one shown.
    if (groups.contains(ReportOptionGroups::teams))
        return QStringLiteral("Pick one team or several.");
    return {};
}

} // namespace qvl
