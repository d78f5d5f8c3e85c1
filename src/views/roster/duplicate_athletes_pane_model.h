#pragma once

// What the duplicate athletes pane shows and does, without widgets: the
// groups of likely duplicates (of the whole database or touching one team),
// found when the pane is first shown and again after each merge made from it;
// the groups the user hid for as long as the pane lives; the one group being
// merged through the athlete merge pane; and "Merge All", which merges every
// listed group with its suggested plan as one undoable edit.

#include "merge/merge_records.h"
#include "store/edits/merge_summary.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace qvl {

class StoreFace;

class DuplicateAthletesPaneModel {
public:
    // Asks the user (message, informative text, confirm button title); true
    // to go ahead.
    using Confirm = std::function<bool(const QString&, const QString&, const QString&)>;

    // One athlete row of a group card.
    struct Row {
        QUuid athleteID;
        QString name;
        QString gender;
        QString birthDate;
        bool birthDateSecondary = false;
        QString team;
        bool teamSecondary = false;
        QString registrationID;
        QString activity;
    };

    DuplicateAthletesPaneModel(StoreFace& store, std::optional<QUuid> scopeTeamID, Confirm confirm,
                               std::function<void(const QUuid&)> onMerged = {});

    const std::optional<QUuid>& scopeTeamID() const { return m_scopeTeamID; }

    void reload();
    void loadOnce();
    QList<DuplicateAthleteGroup> visibleGroups() const;
    void markNotDuplicates(const DuplicateAthleteGroup& group);
    void startMerge(const DuplicateAthleteGroup& group);
    void cancelGroupMerge();
    // After the athlete merge pane's "Done": back to the list, `onMerged`
    // with the kept athlete (when there is one), and a fresh search.
    void finishGroupMerge(const std::optional<QUuid>& survivorID);
    // Confirms and merges every visible group that still has two athletes.
    void mergeAll();

    const QList<DuplicateAthleteGroup>& groups() const { return m_groups; }
    const QSet<QString>& skipped() const { return m_skipped; }
    const std::optional<DuplicateAthleteGroup>& merging() const { return m_merging; }
    const AthleteActivityMap& activity() const { return m_activity; }
    const std::optional<MergeSummary>& lastSummary() const { return m_lastSummary; }
    bool loaded() const { return m_loaded; }

    QString title() const;
    static QString explanation();
    QString emptyMessage() const;
    // "2 groups".
    QString footerCount() const;
    bool canMergeAll() const;

    // The group's reasons joined with " · ".
    static QString reasonsText(const DuplicateAthleteGroup& group);
    // The group's athletes still in the database, in the group's order.
    QList<Row> rows(const DuplicateAthleteGroup& group) const;

private:
    StoreFace& m_store;
    std::optional<QUuid> m_scopeTeamID;
    Confirm m_confirm;
    std::function<void(const QUuid&)> m_onMerged;
    QList<DuplicateAthleteGroup> m_groups;
    QSet<QString> m_skipped;
    std::optional<DuplicateAthleteGroup> m_merging;
    AthleteActivityMap m_activity;
    std::optional<MergeSummary> m_lastSummary;
    bool m_loaded = false;
};

} // namespace qvl
