/*
 * Chooses the team the Attendance page shows and composes the picker's items and the session count
 * beside the data window. Control enters through appear(), which converts old daily rows and then
 * settles the team, and through pickTeam(), which also stores the choice in the preferences. The
 * chosen id sits in m_teamID and can outlast its team, so hasTeam() looks it up in the database
 * again on each call. Database changes go through the store; the rest reads its current database.
 */
#include "views/attendance/attendance_hub_model.h"

#include "ui/page_navigation.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "store/edits/store_edits.h"
#include "ui/data_window_store.h"

#include <algorithm>

namespace qvl {

namespace attendance_hub_model {
namespace {

// Sorts a copy, so the database's own order is untouched. Teams with equal codes keep their
// database order, and upper case sorts before lower case: "Z" comes before "a".
QList<Team> teamsByCode(const TeamDatabase& db)
{
    QList<Team> teams = db.teams;
    // Plain character order of the codes, as typed.
    std::stable_sort(teams.begin(), teams.end(), [](const Team& a, const Team& b) { return a.code < b.code; });
    return teams;
}

// No id counts as a team that does not exist, so callers can pass an optional without checking it
// first.
bool teamExists(const TeamDatabase& db, const std::optional<QUuid>& id)
{
    return id && std::any_of(db.teams.cbegin(), db.teams.cend(), [&](const Team& t) { return t.id == *id; });
}

// Code "U14" with name "Juniors" reads "U14 — Juniors"; without a name the code stands on both
// sides, and without a code the name stands alone.
QString teamText(const Team& team)
{
    if (team.code.isEmpty())
        return team.name;
    return team.code + QStringLiteral(" \u2014 ") + (team.name.isEmpty() ? team.code : team.name);
}

} // namespace
} // namespace attendance_hub_model

using namespace attendance_hub_model;

QString attendanceHubTabTitle(AttendanceHubTab tab)
{
    return tab == AttendanceHubTab::statistics ? QStringLiteral("Statistics") : QStringLiteral("Calendar");
}

AttendanceHubModel::AttendanceHubModel(StoreFace& store, PageNavigation& navigation, DataWindowStore& dataWindow)
    : m_store(store), m_navigation(navigation), m_dataWindow(dataWindow)
{
}

QList<AttendanceHubTeamItem> AttendanceHubModel::teamItems() const
{
    const TeamDatabase& db = m_store.db();
    QList<AttendanceHubTeamItem> items;
    if (db.teams.isEmpty())
        items.append({std::nullopt, QStringLiteral("No teams")});
    for (const Team& team : teamsByCode(db))
        items.append({team.id, teamText(team)});
    return items;
}

bool AttendanceHubModel::hasTeam() const
{
    return teamExists(m_store.db(), m_teamID);
}

QString AttendanceHubModel::windowNote() const
{
    if (!m_teamID)
        return {};
    const TeamDatabase& db = m_store.db();
    qint64 total = 0;
    qint64 inWindow = 0;
    const std::optional<DateInterval> interval = m_dataWindow.currentInterval();
    for (const AttendanceSessionEntry& session : db.attendanceSessions) {
        if (session.teamID != *m_teamID)
            continue;
        ++total;
        // Without an interval each of the team's sessions counts as inside the window.
        if (!interval || interval->contains(session.date))
            ++inWindow;
    }
    if (m_dataWindow.window().kind == DataWindowKind::all)
        return QStringLiteral("\u00B7 ") + QString::number(total)
            + QLatin1String(total == 1 ? " session" : " sessions");
    // The plural follows the total, not the part in the window: 1 of 5 reads "1 of 5 sessions".
    return QStringLiteral("\u00B7 ") + QString::number(inWindow) + QStringLiteral(" of ") + QString::number(total)
        + QLatin1String(total == 1 ? " session" : " sessions")
        + QStringLiteral(" in window \u00B7 statistics start with the window's dates");
}

void AttendanceHubModel::pickTeam(const std::optional<QUuid>& teamID)
{
    m_teamID = teamID;
    // Picking none clears the shown team but leaves the stored one, so the next appear() brings
    // the stored team back if it still exists.
    if (!teamID || m_store.db().preferences.attendanceTeamID == teamID)
        return;
    // A page choice, like the page's other preferences: not a step to undo.
    (void)m_store.mutateWithoutUndo([&teamID](TeamDatabase& db) { db.preferences.attendanceTeamID = teamID; });
}

void AttendanceHubModel::appear()
{
    convertLegacyRowsOnce();
    chooseTeam();
}

void AttendanceHubModel::convertLegacyRowsOnce()
{
    if (m_migrated)
        return;
    // Set before the checks, so the conversion is tried once per model even when there is nothing
    // to convert or it yields no result.
    m_migrated = true;
    const TeamDatabase& db = m_store.db();
    // Old rows are converted only into a database that has no sessions yet; one existing session
    // is enough to leave them alone.
    if (!db.attendanceSessions.isEmpty() || db.attendance.isEmpty())
        return;
    const std::optional<qint64> moved = edits::migrateLegacyAttendance(m_store);
    if (moved && *moved > 0)
        m_store.postMessage(QStringLiteral("Attendance converted"),
                            QString::number(*moved)
                                + QStringLiteral(" daily attendance records were moved into AM/PM sessions."));
}

void AttendanceHubModel::chooseTeam()
{
    const TeamDatabase& db = m_store.db();
    // A shown team that still exists wins over the stored one, so coming back to the page does not
    // change it.
    if (teamExists(db, m_teamID))
        return;
    if (teamExists(db, db.preferences.attendanceTeamID)) {
        m_teamID = db.preferences.attendanceTeamID;
        return;
    }
    if (teamExists(db, m_navigation.teamID())) {
        m_teamID = m_navigation.teamID();
        return;
    }
    const QList<Team> teams = teamsByCode(db);
    m_teamID = teams.isEmpty() ? std::nullopt : std::optional<QUuid>(teams.first().id);
}

} // namespace qvl
