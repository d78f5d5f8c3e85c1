#pragma once

// The record match sheet over one record set: the swims of the open
// database (of one meet or all) that beat or tie the set's records, ticked
// by default when they beat, and the update that writes the ticked ones into
// the set as one undo step "Record Match". The search runs on a worker
// thread with its progress and a Cancel; the matches are kept by their IDs
// and only the listed ones are made in full. Main thread only.

#include "analysis/record_match.h"
#include "views/performance/record_match_run.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

class StoreFace;

// One choice of the meet picker; no ID for "All meets".
struct MeetChoice {
    std::optional<QUuid> id;
    QString name;
};

// The texts of one match row.
struct RecordMatchRowTexts {
    QString event;   // "F Open 100 Free"
    QString swim;    // the swim's time or points
    QString verdict; // "beats" or "ties"
    QString record;  // the record's time or points, "—" when none
    QString swimmer;
    QString meet;
};

// A listed match: its place in the matches found, and the match in full.
struct ListedMatch {
    qsizetype index = 0;
    RecordMatch match;
};

class RecordMatchSheetModel : public QObject {
    Q_OBJECT
public:
    // The most matches the sheet lists; the footer counts the rest.
    static constexpr qsizetype kListedMatches = 500;

    RecordMatchSheetModel(StoreFace& store, const QUuid& setID, QObject* parent = nullptr);

    // "All meets", then the meets newest start first (equal starts keep
    // their stored order).
    QList<MeetChoice> meetChoices() const;
    const std::optional<QUuid>& meetID() const { return m_meetID; }
    // Does not search by itself.
    void setMeetID(const std::optional<QUuid>& id) { m_meetID = id; }

    // Starts finding the matches for the chosen meet on a worker thread (a
    // search under way is replaced); when it is done the list is replaced
    // and those that beat are ticked. When the set is gone, nothing starts
    // and the list stays as it was; a cancelled search leaves it too.
    void search();
    void cancelSearch() { m_run.cancel(); }
    bool isSearching() const { return m_run.isRunning(); }
    // How far the search got, 0 to 1.
    double searchProgress() const { return m_run.progress(); }

    // Every match found, by IDs.
    const std::vector<RecordMatchKey>& matches() const { return m_matches; }
    // The first `kListedMatches` of them, in full: the rows of the list.
    const std::vector<ListedMatch>& listedMatches() const { return m_listed; }
    bool isChecked(qsizetype match) const;
    qsizetype checkedCount() const { return m_checkedCount; }
    void setChecked(qsizetype match, bool on);
    RecordMatchRowTexts rowTexts(const RecordMatch& match) const;
    // "3 matches", with "(the first 500 listed)" when not all are.
    QString footerText() const;
    bool canUpdate() const { return m_checkedCount > 0 && !isSearching(); }

    // Writes the ticked matches that still exist into the set ("Record
    // Match", also when the set is gone) and asks the sheet to close.
    void updateCheckedRecords();

Q_SIGNALS:
    void matchesChanged();
    void checkedChanged();
    // The search started, moved on or ended.
    void searchChanged();
    void finished();

private:
    void searchFinished();

    StoreFace& m_store;
    QUuid m_setID;
    std::optional<QUuid> m_meetID;
    RecordMatchRun m_run;
    std::vector<RecordMatchKey> m_matches;
    std::vector<ListedMatch> m_listed;
    std::vector<bool> m_checked;
    qsizetype m_checkedCount = 0;
    quint64 m_searchRevision = 0;
};

} // namespace qvl
