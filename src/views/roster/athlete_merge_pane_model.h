#pragma once

// What the athlete merge pane shows and does, without widgets: the records
// to merge (those of the given IDs still in the open database, in the given
// order), the kept record and the record each field's value comes from, the
// warning when the records disagree, the preview of the kept athlete, and
// the merge itself as one undoable edit of the store.

#include "merge/merge_records.h"
#include "model/athlete.h"
#include "store/edits/merge_summary.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace qvl {

class StoreFace;

class AthleteMergePaneModel {
public:
    AthleteMergePaneModel(StoreFace& store, QList<QUuid> athleteIDs);

    const QList<QUuid>& athleteIDs() const { return m_athleteIDs; }
    // Looked up afresh each time, so records deleted meanwhile drop out.
    QList<Athlete> athletes() const;

    // Each time the pane is shown: the activity counts, and while no record
    // is kept yet the suggested kept record and its default choices.
    void prepare();
    // Makes the athlete the kept record; every field choice goes back to the
    // defaults for it (also for the record already kept).
    void keepAthlete(const Athlete& athlete);
    // Takes the field's value from the athlete; nothing else changes.
    void chooseValue(AthleteMergeField field, const Athlete& athlete);

    const std::optional<QUuid>& survivorID() const { return m_survivorID; }
    const AthleteMergeChoices& choices() const { return m_choices; }
    const AthleteActivityMap& activity() const { return m_activity; }
    const std::optional<MergeSummary>& summary() const { return m_summary; }

    bool isKept(const Athlete& athlete) const { return m_survivorID == athlete.id; }
    bool isChosen(AthleteMergeField field, const Athlete& athlete) const;

    // "Merge 2 athletes".
    QString heading() const;
    // At least two records are still there to merge.
    bool hasSomethingToMerge() const;
    bool canMerge() const;

    // "different Reg IDs", "different genders", "different birth dates", in
    // that order, each when it holds.
    QStringList mismatchReasons() const;
    // The whole warning sentence; empty without reasons.
    QString mismatchWarning() const;
    // Name, gender word, birth date, team code and Reg ID of the kept athlete
    // as the merge would leave it, empty parts left out; none while no found
    // record is kept.
    std::optional<QStringList> keptAthletePreview() const;
    // The parts joined with " · "; empty without a preview.
    QString keptAthletePreviewText() const;

    QString cellText(const Athlete& athlete, AthleteMergeField field) const;
    qint64 swims(const QUuid& athleteID) const;
    qint64 entries(const QUuid& athleteID) const;

    // Runs the merge of the found records with the current choices through
    // the store; the pane then shows the summary. Does nothing unless
    // `canMerge`. A merge the store refuses gives the summary titled "Merge
    // Athletes" without headline or counts.
    void merge();

private:
    StoreFace& m_store;
    QList<QUuid> m_athleteIDs;
    std::optional<QUuid> m_survivorID;
    AthleteMergeChoices m_choices;
    AthleteActivityMap m_activity;
    std::optional<MergeSummary> m_summary;
};

} // namespace qvl
