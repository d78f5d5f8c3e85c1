/*
 * Titles the difficulty columns and picks one for a database or a diving event. An event's board
 * height is tried first; without a match the choice passes to the database default, which tries
 * the stored preference and then the team type, so a column always results.
 */
#include "model/dd_column.h"

#include "model/team_database.h"

namespace qvl {

QString ddColumnTitle(DDColumn column)
{
    switch (column) {
    case DDColumn::oneMeter:
        return QStringLiteral("1 Meter");
    case DDColumn::threeMeter:
        return QStringLiteral("3 Meter");
    case DDColumn::fiveMeter:
        return QStringLiteral("5 Meter Platform");
    case DDColumn::sevenMeter:
        return QStringLiteral("7.5 Meter Platform");
    case DDColumn::tenMeter:
        return QStringLiteral("10 Meter Platform");
    case DDColumn::highSchool:
        return QStringLiteral("High School (1M)");
    }
    return {};
}

DDColumn defaultDDColumn(const TeamDatabase& database)
{
    // Only the first team counts; high-school teams further down the list do not change the
    // fallback.
    const TeamType type = database.teams.isEmpty() ? database.preferences.defaultTeamType
                                                   : database.teams.first().teamType;
    const DDColumn fallback = type == TeamType::highSchool ? DDColumn::highSchool : DDColumn::oneMeter;
    // A value written by a newer version (or mistyped) falls back quietly.
    if (database.preferences.divingDDColumn)
        return enumFromRaw<DDColumn>(*database.preferences.divingDDColumn).value_or(fallback);
    return fallback;
}

DDColumn ddColumnForBoard(const std::optional<qint64>& diveBoard, const TeamDatabase& database)
{
    if (diveBoard) {
        // Heights are whole numbers, so 7 picks the 7.5 m column. 1 has no case: such an event can
        // get the high-school column, or whichever one the database prefers.
        switch (*diveBoard) {
        case 3:
            return DDColumn::threeMeter;
        case 5:
            return DDColumn::fiveMeter;
        case 7:
            return DDColumn::sevenMeter;
        case 10:
            return DDColumn::tenMeter;
        default:
            break;
        }
    }
    return defaultDDColumn(database);
}

} // namespace qvl
