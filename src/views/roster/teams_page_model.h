#pragma once

// The Teams page without widgets: the teams listed by code with their row
// texts, the selection (team IDs only), what the detail pane shows, and the
// page's actions: add, duplicate, merge and delete, each a named edit of the
// store, with the texts of their questions. While two or more teams are
// selected the page offers the window's "Merge Teams…" command. Main thread
// only.

#include "model/team.h"
#include "ui/roster_merge_actions.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace qvl {

class StoreFace;

class TeamsPageModel : public QObject {
    Q_OBJECT
public:
    // Asks before a delete: the message and informative text; true to go on.
    using Confirm = std::function<bool(const QString& message, const QString& informativeText)>;

    // A request to show the team merge sheet. Every request has its own `id`,
    // so asking again for the same teams opens a fresh sheet.
    struct MergeRequest {
        QUuid id;
        QList<QUuid> ids; // in code order
    };

    // What the detail pane shows.
    enum class Detail { editor, multiSelection, empty };

    explicit TeamsPageModel(StoreFace& store, QObject* parent = nullptr);

    StoreFace& store() const { return m_store; }
    // The delete question; the shared warning alert unless replaced.
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    // ----- state -----
    const QSet<QUuid>& selection() const { return m_selection; }
    void setSelection(const QSet<QUuid>& selection);
    const std::optional<MergeRequest>& mergeRequest() const { return m_mergeRequest; }
    // The sheet went away.
    void clearMergeRequest();

    // ----- derived -----
    // The database's teams by code (character codes; equal codes keep their
    // stored order).
    QList<Team> listedTeams() const;
    // "SHK — Sharks".
    static QString rowTitle(const Team& team);
    // "Masters Team · 12 active · 3 inactive".
    QString rowDetail(const Team& team) const;
    // "12 active · 3 inactive", counting the athletes whose first team it is.
    QString athleteCountsText(const QUuid& teamID) const;

    Detail detail() const;
    // The team the editor shows: the single selected one, when it exists.
    std::optional<QUuid> editedTeamID() const;
    static QString emptyTitle();
    static QString emptyMessage();
    // "2 teams selected".
    QString multiSelectionTitle() const;
    static QString multiSelectionMessage();

    bool canDuplicate() const { return !m_selection.isEmpty(); }
    bool canMerge() const { return m_selection.size() >= 2; }
    bool canDelete() const { return !m_selection.isEmpty(); }
    // The roster merge commands the page offers the window now: "Merge
    // Teams…" (on the selection) while two or more teams are selected.
    RosterMergeActions mergeActions();

    // ----- actions -----
    // A team made from the Preferences defaults, "New Team" coded "NEW",
    // saved as "Add Team" and selected alone.
    void newTeam();
    // Copies of the teams found, in stored order, as one edit; the copies
    // become the selection.
    void duplicateTeams(const QSet<QUuid>& ids);
    // Asks for the team merge sheet over the teams found (two or more), in
    // code order.
    void mergeTeams(const QSet<QUuid>& ids);
    // Asks, then deletes the teams found with everything that goes with them.
    void deleteTeams(const QSet<QUuid>& ids);
    // The one team among the IDs (the first listed) becomes the selection.
    void editFirst(const QSet<QUuid>& ids);
    void selectOnly(const QUuid& id);
    // The merge sheet kept this team.
    void mergeFinished(const QUuid& survivorID);

    // The database's teams with IDs in the set, in stored order.
    QList<Team> teamsWithIDs(const QSet<QUuid>& ids) const;

Q_SIGNALS:
    // The selection changed.
    void changed();
    // `mergeRequest` was set anew.
    void mergeRequested();

private:
    StoreFace& m_store;
    Confirm m_confirm;
    QSet<QUuid> m_selection;
    std::optional<MergeRequest> m_mergeRequest;
};

// A team's code with "2" added, cut to its first five characters.
QString duplicatedTeamCode(const QString& code);

} // namespace qvl
