#pragma once

// One athlete's swims without widgets: the rows newest meet first (date,
// meet, event with its leg mark, round, time or status, place, points, the
// lifetime-best star and the splits), limited to the data window unless all
// swims are asked for; the counts under the table; and deleting swims after
// a question, as one undoable edit. Main thread only.

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace qvl {

class DataWindowStore;
class DatabaseIndex;
class StoreFace;
struct SwimResult;

struct AthleteResultRow {
    QUuid id;
    QString meet;                  // "" when the meet is gone
    std::optional<QDateTime> date; // the meet's start; none when the meet is gone
    QString dateText;              // "M/d/yyyy", "" without a date
    QString event;                 // "100 Free", "50 Free (L)"
    QString round;                 // "F", "P", "S", "O", "T"
    QString time;                  // "1:02.34Y", "NT", "DQ", "245.50 pts"
    QString place;
    QString points;
    bool best = false;
    QString splits;

    bool operator==(const AthleteResultRow&) const = default;
};

struct AthleteResultsListing {
    std::vector<AthleteResultRow> rows;
    qint64 allCount = 0;
    // The rows are the data window's share of the swims.
    bool limited = false;
};

class AthleteResultsModel {
public:
    // Asks before a delete: message and informative text; true to delete.
    using Confirm = std::function<bool(const QString& message, const QString& informativeText)>;

    AthleteResultsModel(StoreFace& store, DataWindowStore& dataWindow, const QUuid& athleteID);

    // The shared warning alert unless replaced.
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    bool showAll() const { return m_showAll; }
    void setShowAll(bool on) { m_showAll = on; }
    const QSet<QUuid>& selection() const { return m_selection; }
    void setSelection(const QSet<QUuid>& selection) { m_selection = selection; }

    static AthleteResultRow makeRow(const SwimResult& result, const DatabaseIndex& index);
    AthleteResultsListing listing() const;

    bool showsWindowLine() const;
    // "· 12 of 40 swims", "· all 40 swims".
    QString windowDetail(const AthleteResultsListing& listing) const;
    // "12 swims (in window) · 3 lifetime bests".
    static QString summary(const AthleteResultsListing& listing);
    // "Delete result", "Delete 2 results".
    QString deleteButtonTitle() const;

    // Asks "Delete 3 swims?" for the swims of the set that still exist and
    // deletes them as one edit ("Delete Swim", "Delete Swims"); the deleted
    // IDs leave the selection. False when nothing was deleted.
    bool deleteSwims(const QSet<QUuid>& ids);

private:
    StoreFace& m_store;
    DataWindowStore& m_dataWindow;
    QUuid m_athleteID;
    Confirm m_confirm;
    QSet<QUuid> m_selection;
    bool m_showAll = false;
};

} // namespace qvl
