#pragma once

// The record match sheet over one record set: the swims of the open
// database (of one meet or all) that beat or tie the set's records, ticked
// by default when they beat, and the update that writes the ticked ones into
// the set as one undo step "Record Match". Main thread only.

#include "analysis/record_match.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

class DatabaseStore;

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

class RecordMatchSheetModel : public QObject {
    Q_OBJECT
public:
    RecordMatchSheetModel(DatabaseStore& store, const QUuid& setID, QObject* parent = nullptr);

    // "All meets", then the meets newest start first (equal starts keep
    // their stored order).
    QList<MeetChoice> meetChoices() const;
    const std::optional<QUuid>& meetID() const { return m_meetID; }
    // Does not search by itself.
    void setMeetID(const std::optional<QUuid>& id) { m_meetID = id; }

    // Finds the matches for the chosen meet and ticks those that beat; when
    // the set is gone, the list stays as it was.
    void search();
    const std::vector<RecordMatch>& matches() const { return m_matches; }
    const QSet<QUuid>& checked() const { return m_checked; }
    void setChecked(const QUuid& matchID, bool on);
    RecordMatchRowTexts rowTexts(const RecordMatch& match) const;
    // "3 matches".
    QString footerText() const;
    bool canUpdate() const { return !m_checked.isEmpty(); }

    // Writes the ticked matches into the set ("Record Match", also when the
    // set is gone) and asks the sheet to close.
    void updateCheckedRecords();

Q_SIGNALS:
    void matchesChanged();
    void checkedChanged();
    void finished();

private:
    DatabaseStore& m_store;
    QUuid m_setID;
    std::optional<QUuid> m_meetID;
    std::vector<RecordMatch> m_matches;
    QSet<QUuid> m_checked;
};

} // namespace qvl
