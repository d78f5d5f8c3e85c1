#pragma once

// What the team merge sheet shows and does, without widgets, step by step:
// choosing the kept team and each field's source team, the summary of the
// merge (with the count of likely duplicate athletes on the merged team when
// asked for), and the hand-over to the duplicates list of the kept team.

#include "merge/merge_records.h"
#include "model/team.h"
#include "store/edits/merge_summary.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>

namespace qvl {

class StoreFace;

class TeamMergeSheetModel {
public:
    enum class Phase { choose, summary, duplicates };
    // Athletes (by their first team), coaches, swims, entries.
    using Counts = std::array<qint64, 4>;

    TeamMergeSheetModel(StoreFace& store, QList<QUuid> teamIDs);

    // The teams of the given IDs still in the database, in the given order.
    QList<Team> teams() const;

    // Once, when the sheet is first shown: the counts per team and the team
    // with the most athletes (the first on a tie) as the kept team.
    void prepare();
    void keepTeam(const Team& team);
    void chooseValue(TeamMergeField field, const Team& team);
    void setLookForDuplicates(bool on) { m_lookForDuplicates = on; }

    Phase phase() const { return m_phase; }
    const std::optional<QUuid>& survivorID() const { return m_survivorID; }
    const TeamMergeChoices& choices() const { return m_choices; }
    bool lookForDuplicates() const { return m_lookForDuplicates; }
    const std::optional<MergeSummary>& summary() const { return m_summary; }
    qint64 duplicateCount() const { return m_duplicateCount; }
    const QHash<QUuid, Counts>& teamCounts() const { return m_teamCounts; }

    bool isKept(const Team& team) const { return m_survivorID == team.id; }
    bool isChosen(TeamMergeField field, const Team& team) const;
    QString cellText(const Team& team, TeamMergeField field) const;
    // Position 0 to 3 of the team's counts; 0 when it has none.
    qint64 count(const QUuid& teamID, int position) const;

    // "Merge 2 teams".
    QString heading() const;
    bool hasSomethingToMerge() const;
    bool canMerge() const;

    // Merges through the store (one undoable edit), counts the duplicate
    // groups on the kept team when asked, and moves to the summary step.
    void merge();

    // The summary step's duplicates line; empty when not looked for.
    QString duplicatesText() const;
    // The summary step offers "Merge Duplicate Athletes…".
    bool offersDuplicateMerge() const;
    void showDuplicates();

    // The kept team's ID for the caller when the sheet ends, or none when no
    // team was kept or it is no longer in the database.
    std::optional<QUuid> finish() const;

private:
    StoreFace& m_store;
    QList<QUuid> m_teamIDs;
    Phase m_phase = Phase::choose;
    std::optional<QUuid> m_survivorID;
    TeamMergeChoices m_choices;
    bool m_lookForDuplicates = true;
    std::optional<MergeSummary> m_summary;
    qint64 m_duplicateCount = 0;
    QHash<QUuid, Counts> m_teamCounts;
};

} // namespace qvl
