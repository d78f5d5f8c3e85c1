/*
 * Holds the Teams page's selection and derives from it what the page shows: the sorted list, the
 * row texts and which detail pane applies. Actions take sets of team IDs, look them up in the
 * store again and move the selection once the store has accepted the change. Selection changes are
 * announced through changed(). A merge is merely requested here: mergeTeams() stores the request
 * and emits mergeRequested(), and mergeFinished() later selects the surviving team.
 */
#include "views/roster/teams_page_model.h"

#include "model/localization.h"
#include "model/pluralized_count.h"
#include "model/preferences.h"
#include "model/team_type_names.h"
#include "store/store_face.h"
#include "store/edits/store_edits.h"
#include "ui/alerts.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace qvl {

// Appends "2" and then cuts: "SHRK" becomes "SHRK2", while "SHARK" grows to "SHARK2" and is cut
// back to "SHARK". Two teams may therefore share a code; the ID is what tells them apart.
QString duplicatedTeamCode(const QString& code)
{
    // Five user-perceived characters, like the code field keeps: a code that
    // is already full comes out unchanged.
    const QString grown = code + QLatin1Char('2');
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, grown);
    int kept = 0;
    for (int count = 0; count < 5; ++count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return grown;
        kept = int(next);
    }
    return grown.left(kept);
}

// The confirmation is kept as a callable, with the alert as its default, so deleteTeams() depends
// on just its yes or no answer.
TeamsPageModel::TeamsPageModel(StoreFace& store, QObject* parent)
    : QObject(parent), m_store(store), m_confirm([](const QString& message, const QString& informativeText) {
          return runConfirmAlert(message, informativeText, QStringLiteral("Delete"));
      })
{
}

// ----- state ----------------------------------------------------------------------------------

void TeamsPageModel::setSelection(const QSet<QUuid>& selection)
{
    // Setting the same selection again emits nothing, so a view that reports its selection back
    // while handling changed() does not start a loop.
    if (selection == m_selection)
        return;
    m_selection = selection;
    Q_EMIT changed();
}

void TeamsPageModel::clearMergeRequest()
{
    m_mergeRequest.reset();
}

// ----- derived --------------------------------------------------------------------------------

QList<Team> TeamsPageModel::listedTeams() const
{
    // Sorting happens on a copy; the order of the teams in the database stays as it is.
    std::vector<Team> teams(m_store.db().teams.cbegin(), m_store.db().teams.cend());
    sortTeamsByCode(teams);
    return QList<Team>(teams.cbegin(), teams.cend());
}

QString TeamsPageModel::rowTitle(const Team& team)
{
    return team.code + QStringLiteral(" \u2014 ") + team.name;
}

QString TeamsPageModel::rowDetail(const Team& team) const
{
    return localized(teamTypeDisplayName(team.teamType)) + QStringLiteral(" · ") + athleteCountsText(team.id);
}

QString TeamsPageModel::athleteCountsText(const QUuid& teamID) const
{
    // Only the first team counts: an athlete listed under two teams would
    // otherwise be counted twice across the list.
    qint64 active = 0;
    qint64 inactive = 0;
    for (const Athlete& athlete : m_store.db().athletes) {
        // An athlete without a team has an empty optional here, which never equals an ID, and so
        // is left out of both counts.
        if (athlete.teamID != teamID)
            continue;
        if (athlete.isInactive)
            ++inactive;
        else
            ++active;
    }
    return QStringLiteral("%1 active · %2 inactive").arg(active).arg(inactive);
}

// The selected ID is checked against the store because the selection can outlive its team, for
// example after an undo. Such an ID yields no edited team.
std::optional<QUuid> TeamsPageModel::editedTeamID() const
{
    if (m_selection.size() != 1)
        return std::nullopt;
    const QUuid id = *m_selection.cbegin();
    for (const Team& team : m_store.db().teams) {
        if (team.id == id)
            return id;
    }
    return std::nullopt;
}

// The order matters for stale selections: one ID whose team is gone falls through to the empty
// pane. Two or more IDs give the multi-selection pane without being looked up.
TeamsPageModel::Detail TeamsPageModel::detail() const
{
    if (editedTeamID())
        return Detail::editor;
    if (m_selection.size() >= 2)
        return Detail::multiSelection;
    return Detail::empty;
}

QString TeamsPageModel::emptyTitle()
{
    return QStringLiteral("Teams");
}

QString TeamsPageModel::emptyMessage()
{
    return QStringLiteral(
        "Add your teams. The team code (≤5 characters) and LSC are what meet hosts see in entry files.");
}

QString TeamsPageModel::multiSelectionTitle() const
{
    return pluralizedCount(m_selection.size(), QStringLiteral("team")) + QStringLiteral(" selected");
}

QString TeamsPageModel::multiSelectionMessage()
{
    return QStringLiteral("Merge, delete or duplicate them together, or select one to edit it.");
}

RosterMergeActions TeamsPageModel::mergeActions()
{
    RosterMergeActions actions;
    // The action is left empty when merging is not possible. When set, it reads m_selection at the
    // moment it runs, not when it was built, and it must not outlive this model because it
    // captures `this`.
    if (canMerge())
        actions.mergeTeams = [this] { mergeTeams(m_selection); };
    return actions;
}

// The result follows the database's order, since a QSet has none to offer. IDs without a team drop
// out, so the result can be shorter than the set.
QList<Team> TeamsPageModel::teamsWithIDs(const QSet<QUuid>& ids) const
{
    QList<Team> found;
    for (const Team& team : m_store.db().teams) {
        if (ids.contains(team.id))
            found.append(team);
    }
    return found;
}

// ----- actions --------------------------------------------------------------------------------

void TeamsPageModel::newTeam()
{
    const Preferences& prefs = m_store.db().preferences;
    Team team;
    team.teamType = prefs.defaultTeamType;
    team.registration = prefs.defaultRegistration;
    team.lsc = prefs.defaultLSC;
    team.state = prefs.defaultState;
    team.country = prefs.defaultCountry;
    team.city = prefs.defaultCity;
    team.name = QStringLiteral("New Team");
    team.code = QStringLiteral("NEW");
    // The selection moves only after a successful save; otherwise it would name a team the store
    // does not hold.
    if (!edits::saveTeam(m_store, team))
        return;
    setSelection({team.id});
}

void TeamsPageModel::duplicateTeams(const QSet<QUuid>& ids)
{
    QList<Team> copies = teamsWithIDs(ids);
    if (copies.isEmpty())
        return;
    QSet<QUuid> copyIDs;
    for (Team& copy : copies) {
        // The new ID has to be set before it is collected below, as copyIDs becomes the selection.
        // Athletes refer to a team by ID, so they stay with the original and the copy starts
        // without any.
        copy.id = QUuid::createUuid();
        copy.name += QStringLiteral(" Copy");
        copy.code = duplicatedTeamCode(copy.code);
        copyIDs.insert(copy.id);
    }
    // All copies are appended in a single mutation, so duplicating three teams is one action, not
    // three. If it fails, the old selection stays.
    if (!m_store.mutate(copies.size() == 1 ? QStringLiteral("Duplicate Team") : QStringLiteral("Duplicate Teams"),
                        [&](TeamDatabase& db) { db.teams.append(copies); }))
        return;
    setSelection(copyIDs);
}

void TeamsPageModel::mergeTeams(const QSet<QUuid>& ids)
{
    const QList<Team> found = teamsWithIDs(ids);
    // Counts the teams found, not the IDs passed in: two IDs of which one is stale make no merge.
    if (found.size() < 2)
        return;
    std::vector<Team> ordered(found.cbegin(), found.cend());
    sortTeamsByCode(ordered);
    // A fresh ID for the request makes two requests for the same teams distinguishable. The team
    // IDs follow in code order, independent of the set's hashing.
    MergeRequest request{QUuid::createUuid(), {}};
    for (const Team& team : ordered)
        request.ids.append(team.id);
    // Stored before the signal is emitted, so a directly connected receiver already finds the
    // request.
    m_mergeRequest = std::move(request);
    Q_EMIT mergeRequested();
}

void TeamsPageModel::deleteTeams(const QSet<QUuid>& ids)
{
    // Only the teams found are named, counted and deleted: a selection kept
    // through an undo may hold the ID of a team that is gone, and athletes
    // whose first team still names that ID would otherwise go with it
    // without the user being told.
    const QList<Team> found = teamsWithIDs(ids);
    if (found.isEmpty())
        return;
    QSet<QUuid> foundIDs;
    for (const Team& team : found)
        foundIDs.insert(team.id);
    qint64 athletes = 0;
    for (const Athlete& athlete : m_store.db().athletes) {
        // The optional is tested before it is read, so athletes without a team are passed over.
        if (athlete.teamID && foundIDs.contains(*athlete.teamID))
            ++athletes;
    }
    const bool one = foundIDs.size() == 1;
    const QString message = QStringLiteral("Delete ")
        + (one ? found.first().name : pluralizedCount(foundIDs.size(), QStringLiteral("team"))) + QLatin1Char('?');
    const QString informative = QStringLiteral("This also deletes ")
        + pluralizedCount(athletes, QStringLiteral("athlete")) + QStringLiteral(" on the team")
        + (one ? QString() : QStringLiteral("s")) + QStringLiteral(" and their entries and results.");
    // Nothing has been changed up to this point, so declining leaves both store and selection as
    // they were.
    if (!m_confirm(message, informative))
        return;
    if (!edits::deleteTeams(m_store, StoreFace::deleteActionName(QStringLiteral("Team"), foundIDs.size()), foundIDs))
        return;
    QSet<QUuid> remaining = m_selection;
    // Removes the IDs passed in, not just those found, so stale IDs leave the selection along with
    // the deleted teams.
    for (const QUuid& id : ids)
        remaining.remove(id);
    setSelection(remaining);
}

void TeamsPageModel::editFirst(const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    // The set has no order; the first of them in the list is taken, so the
    // choice never depends on hashing.
    for (const Team& team : listedTeams()) {
        if (ids.contains(team.id)) {
            setSelection({team.id});
            return;
        }
    }
    // Reached when none of the IDs belongs to a stored team. The smallest ID is taken so that the
    // result is the same each time; detail() then reports the empty pane.
    setSelection({*std::min_element(ids.cbegin(), ids.cend())});
}

void TeamsPageModel::selectOnly(const QUuid& id)
{
    setSelection({id});
}

void TeamsPageModel::mergeFinished(const QUuid& survivorID)
{
    selectOnly(survivorID);
}

} // namespace qvl
