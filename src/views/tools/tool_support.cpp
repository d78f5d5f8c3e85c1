/*
 * Builds the team filter's rows from a sorted copy of the stored teams, and cuts blanks off typed
 * text by moving two indices inward from its ends.
 */
#include "views/tools/tool_support.h"

#include "model/localization.h"
#include "model/team_database.h"

#include <vector>

namespace qvl {

QList<TeamPickerRow> allTeamsPickerRows(const TeamDatabase& db)
{
    std::vector<Team> teams(db.teams.cbegin(), db.teams.cend());
    sortTeamsByCode(teams);
    QList<TeamPickerRow> rows{{localized(QStringLiteral("All teams")), std::nullopt}};
    for (const Team& team : teams)
        rows.append(teamPickerRow(team));
    return rows;
}

QString trimmedBlanks(const QString& text, bool lineBreaksToo)
{
    const auto blank = [lineBreaksToo](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') ||
               (lineBreaksToo && (c == QLatin1Char('\n') || c == QLatin1Char('\r')));
    };
    // " a " stops the indices at 1 and 2 and gives "a"; in text of blanks alone `from` reaches
    // `to`, so the result is empty.
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && blank(text[from]))
        ++from;
    while (to > from && blank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

} // namespace qvl
