/*
 * Turns enum cases, stored teams and stored groups into rows that pair a shown text with the value
 * it stands for. The functions keep no state, so two calls on an unchanged database give the same
 * rows in the same order. The pickers rely on that when they match a row's position to a control.
 * Rows for "none" carry an empty optional.
 */
#include "views/training/common/practice_picker_rows.h"

#include "model/localization.h"

namespace qvl {

std::vector<PickerRow<TrainingLevel>> trainingLevelPickerRows()
{
    std::vector<PickerRow<TrainingLevel>> rows;
    // `raw` is a view of UTF-8 bytes, so its size is passed along instead of counting on a
    // terminating zero.
    for (const auto& c : EnumTraits<TrainingLevel>::cases)
        rows.push_back({localized(QString::fromUtf8(c.raw.data(), qsizetype(c.raw.size()))), c.value});
    return rows;
}

QString practiceTeamChoiceText(const Team& team)
{
    if (team.code.isEmpty())
        return team.name;
    return team.code + QStringLiteral(" \u2014 ") + team.name;
}

std::vector<PickerRow<std::optional<QUuid>>> practiceTeamPickerRows(const TeamDatabase& db, const QString& noneLabel)
{
    // The database is const and its order must stay, so the sort works on a copy.
    std::vector<Team> teams(db.teams.begin(), db.teams.end());
    sortTeamsByCode(teams);
    std::vector<PickerRow<std::optional<QUuid>>> rows;
    // One more than the teams, for the no-team row.
    rows.reserve(teams.size() + 1);
    rows.push_back({noneLabel, std::nullopt});
    for (const Team& team : teams)
        rows.push_back({practiceTeamChoiceText(team), team.id});
    return rows;
}

bool practiceGroupIsOffered(const PracticeGroup& group, const std::optional<QUuid>& teamID)
{
    // The last comparison is reached only when both sides hold an id; a group of team A is then
    // refused for team B.
    return !group.teamID || !teamID || group.teamID == teamID;
}

std::vector<PickerRow<std::optional<QUuid>>> practiceGroupPickerRows(const TeamDatabase& db,
                                                                     const std::optional<QUuid>& teamID)
{
    std::vector<PickerRow<std::optional<QUuid>>> rows;
    rows.push_back({localized(QStringLiteral("Whole team")), std::nullopt});
    // Each group keeps its own id as the tag, so groups of equal names stay distinct choices.
    for (const PracticeGroup& group : db.practiceGroups) {
        if (practiceGroupIsOffered(group, teamID))
            rows.push_back({group.name, group.id});
    }
    return rows;
}

std::vector<PickerRow<DaySession>> practiceSessionPickerRows()
{
    return {{localized(QStringLiteral("Single session")), DaySession::single},
            {localized(QStringLiteral("AM")), DaySession::am},
            {localized(QStringLiteral("PM")), DaySession::pm}};
}

QString practiceSessionPickerTitle()
{
    // The attendance pages use the same key: a practice session, not a meet
    // session.
    return sharedLocalizer().localizedString(QStringLiteral("attendance.session"), QStringLiteral("Session"));
}

std::vector<PickerRow<EquipmentItem>> practiceEquipmentRows()
{
    std::vector<PickerRow<EquipmentItem>> rows;
    for (const auto& c : EnumTraits<EquipmentItem>::cases)
        rows.push_back({localized(QString::fromUtf8(c.raw.data(), qsizetype(c.raw.size()))), c.value});
    return rows;
}

std::vector<PickerRow<DayOfWeek>> practiceWeekdayRows()
{
    return {{QStringLiteral("Mon"), DayOfWeek::monday},   {QStringLiteral("Tue"), DayOfWeek::tuesday},
            {QStringLiteral("Wed"), DayOfWeek::wednesday}, {QStringLiteral("Thu"), DayOfWeek::thursday},
            {QStringLiteral("Fri"), DayOfWeek::friday},    {QStringLiteral("Sat"), DayOfWeek::saturday},
            {QStringLiteral("Sun"), DayOfWeek::sunday}};
}

} // namespace qvl
