#pragma once
// The rules of the diving entry pane apart from its widgets: which of the
// team's divers are listed for one diving event, entering and removing them,
// the header, row and footer texts, and the diver list's keyboard grid.
//
// The model keeps IDs and its two filters only; every call reads the store's
// current database and index. Entering and removing are undoable edits
// ("Add Entry", "Delete Entry"). Main thread only.

#include "model/athlete.h"
#include "model/dd_column.h"
#include "model/meet.h"
#include "model/meet_entry.h"
#include "ui/flow_grid.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace qvl {

class StoreFace;

struct DivingEntryRow {
    QUuid id; // the athlete's
    Athlete athlete;
    std::optional<MeetEntry> entry;
};

class DivingEntryPaneModel {
public:
    using Confirm =
        std::function<bool(const QString& message, const QString& informativeText, const QString& confirmTitle)>;

    explicit DivingEntryPaneModel(StoreFace& store);

    void setContext(const QUuid& meetID, const QUuid& teamID, const QUuid& eventID);
    const QUuid& meetID() const { return m_meetID; }
    const QUuid& teamID() const { return m_teamID; }
    const QUuid& eventID() const { return m_eventID; }
    void setCertifiedOnly(bool on) { m_certifiedOnly = on; }
    bool certifiedOnly() const { return m_certifiedOnly; }
    void setSearch(const QString& search) { m_search = search; }
    const QString& search() const { return m_search; }
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    Meet meet() const;
    MeetEvent event() const;
    DDColumn ddColumn() const;
    // The event's entries (every team), not relays, in index order.
    std::vector<MeetEntry> eventEntries() const;
    // The entry's team, else its athlete's.
    std::optional<QUuid> entryTeam(const MeetEntry& entry) const;

    std::vector<DivingEntryRow> rows() const;
    std::optional<DivingEntryRow> rowFor(const QUuid& athleteID) const;
    // The first of the event's entries for the athlete.
    std::optional<MeetEntry> entryOf(const QUuid& athleteID) const;

    // Enters (true) or removes (false) the row's athlete. A new entry takes
    // the athlete's own primary team and a blank sheet; removing a sheet with
    // a keyed dive asks first. Answers whether the database changed.
    bool setEntered(const DivingEntryRow& row, bool entered);

    // ----- texts -----
    QString eventTitle() const;
    // "6 dives · 3 Meter DDs".
    QString boardLine() const;
    QString teamCode() const;
    // "RAYS · age 15".
    QString rowDetail(const DivingEntryRow& row) const;
    // The dive summary of an entered row; empty otherwise.
    QString rowSummary(const DivingEntryRow& row) const;
    // "3 entered", or "3 entered (7 in all)".
    QString entryCountText() const;

    // ----- keyboard grid -----
    static FlowGrid grid(const std::vector<DivingEntryRow>& rows);

private:
    StoreFace& m_store;
    QUuid m_meetID;
    QUuid m_teamID;
    QUuid m_eventID;
    bool m_certifiedOnly = false;
    QString m_search;
    Confirm m_confirm;
};

} // namespace qvl
