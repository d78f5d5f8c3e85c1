#pragma once

#include "app/sidebar_item.h"

#include <QObject>
#include <QUuid>

#include <optional>

namespace qvl {

// Which page the main window shows and which meet, team, athlete and event
// are selected. One instance for the process, handed to the window, the
// pages and the menu commands; pages change pages only by assigning
// `selection`. The IDs name records of whichever database is open; a page
// must treat an ID that names no record as no selection. Nothing here reacts
// to a change: a new page keeps the IDs, and so does another database.
// Main thread only.
class NavigationState : public QObject {
    Q_OBJECT
public:
    explicit NavigationState(QObject* parent = nullptr);

    std::optional<SidebarItem> selection() const { return m_selection; }
    std::optional<QUuid> meetID() const { return m_meetID; }
    std::optional<QUuid> teamID() const { return m_teamID; }
    std::optional<QUuid> athleteID() const { return m_athleteID; }
    std::optional<QUuid> eventID() const { return m_eventID; }

    // Each setter emits its signal when the value changes.
    void setSelection(std::optional<SidebarItem> selection);
    void setMeetID(std::optional<QUuid> id);
    void setTeamID(std::optional<QUuid> id);
    void setAthleteID(std::optional<QUuid> id);
    void setEventID(std::optional<QUuid> id);

Q_SIGNALS:
    void selectionChanged();
    void meetIDChanged();
    void teamIDChanged();
    void athleteIDChanged();
    void eventIDChanged();

private:
    std::optional<SidebarItem> m_selection = SidebarItem::home;
    std::optional<QUuid> m_meetID;
    std::optional<QUuid> m_teamID;
    std::optional<QUuid> m_athleteID;
    std::optional<QUuid> m_eventID;
};

} // namespace qvl
