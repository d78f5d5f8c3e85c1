#pragma once

// The rows of the meet events table, one event ID each, and the row
// binding through which every cell of both faces reads and writes its
// event. A cell reads the event as it stands in the store now (never a kept
// copy) and writes it back at once as the undoable "Edit Event" (a run of
// typing in one cell one step); a write that would
// change nothing is not made, so showing a value never touches the store.
// Main thread only.

#include "model/meet_event.h"

#include <QAbstractTableModel>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace qvl {

class StoreFace;

// One column of a face: a fixed width, or a minimum and an ideal width
// (resizable, no maximum); points at zoom 1.
struct EventsColumn {
    QString title;
    double width = 0;
    std::optional<double> minWidth;

    bool isFixed() const { return !minWidth.has_value(); }
};

// The two-way binding of one event of a meet.
struct EventBinding {
    std::function<MeetEvent()> get;
    std::function<void(const MeetEvent&)> set;
};

class EventsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Face { events, timesAndFees };
    // The "Events" face.
    enum EventsFaceColumn { numberColumn, genderColumn, agesColumn, eventColumn, roundsColumn, sessionColumn };
    // The "Times & Fees" face.
    enum TimesFaceColumn { feeNumberColumn, titleColumn, cutYColumn, cutSColumn, cutLColumn, slowerYColumn,
                           feeColumn, divisionColumn };
    // The whole-number fields of the "Events" face.
    enum class IntField { number, lowAge, highAge, distance, session };
    // The four times the "Times & Fees" face edits.
    enum class Cut { fasterY, fasterS, fasterL, slowerY };

    static const std::vector<EventsColumn>& eventsColumns();
    static const std::vector<EventsColumn>& timesAndFeesColumns();

    EventsTableModel(StoreFace& store, const QUuid& meetID, QObject* parent = nullptr);

    StoreFace& store() const { return m_store; }
    const QUuid& meetID() const { return m_meetID; }

    Face face() const { return m_face; }
    void setFace(Face face);
    const std::vector<EventsColumn>& columns() const;

    // A reset when the IDs differ from the shown ones; otherwise every cell
    // is told to show its stored value again.
    void setRows(const std::vector<QUuid>& ids);
    const std::vector<QUuid>& rowIDs() const { return m_rows; }
    QUuid rowID(int row) const;
    std::optional<int> rowOf(const QUuid& id) const;

    // ----- the row binding -----
    // The meet's first event with the ID, else a default event.
    MeetEvent currentEvent(const QUuid& id) const;
    // Writes through `updateEvent` as "Edit Event"; nothing when the
    // meet or the event is missing or the written value (diving rule
    // applied) equals the stored one.
    void writeEvent(const QUuid& id, const MeetEvent& value);
    EventBinding eventBinding(const QUuid& id);
    void edit(const QUuid& id, const std::function<void(MeetEvent&)>& change);

    // ----- the cells' edits -----
    void setInteger(const QUuid& id, IntField field, qint64 value);
    void setLetter(const QUuid& id, const QString& typed);
    void setGender(const QUuid& id, Gender gender);
    void setStrokeChoice(const QUuid& id, const QString& choice);
    void setRounds(const QUuid& id, const QString& rounds);
    void setNumDives(const QUuid& id, qint64 dives);
    void setDiveBoard(const QUuid& id, const std::optional<qint64>& board);
    double cut(const QUuid& id, Cut cut) const;
    void setCut(const QUuid& id, Cut cut, double seconds);
    void setFee(const QUuid& id, double fee);
    void setDivision(const QUuid& id, const QString& division);

    static qint64 integer(const MeetEvent& event, IntField field);
    // The event's title with the database's gender words and "Open".
    QString eventTitle(const MeetEvent& event) const;
    GenderDesignation genderDesignation() const;
    // "" ("—", no division), then the meet-division codes by code.
    std::vector<QString> divisionChoices() const;
    static QString divisionLabel(const QString& division);

    // ----- the item model -----
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // Display text of each cell (what it shows), the title as the tooltip,
    // the row's event ID under Qt::UserRole.
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QString cellText(const MeetEvent& event, int column) const;

    StoreFace& m_store;
    QUuid m_meetID;
    Face m_face = Face::events;
    std::vector<QUuid> m_rows;
};

} // namespace qvl
