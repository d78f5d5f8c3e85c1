#pragma once

#include "ui/page_navigation.h"

#include <QUuid>

#include <optional>

namespace qvl {

// Which page the main window shows and which meet, team, athlete and event
// are selected. One instance for the process, handed to the window, the
// pages (as their `PageNavigation`) and the menu commands; pages change
// pages only through `showPage`, which assigns `selection`. The IDs name
// records of whichever database is open; a page must treat an ID that names
// no record as no selection. Nothing here reacts to a change: a new page
// keeps the IDs, and so does another database.
// Main thread only.
class NavigationState : public PageNavigation {
    Q_OBJECT
public:
    explicit NavigationState(QObject* parent = nullptr);

    std::optional<SidebarItem> selection() const { return m_selection; }
    std::optional<QUuid> meetID() const override { return m_meetID; }
    std::optional<QUuid> teamID() const override { return m_teamID; }
    std::optional<QUuid> athleteID() const { return m_athleteID; }
    std::optional<QUuid> eventID() const { return m_eventID; }

    // Each setter emits its signal when the value changes.
    void setSelection(std::optional<SidebarItem> selection);
    void setMeetID(std::optional<QUuid> id) override;
    void setTeamID(std::optional<QUuid> id) override;
    void setAthleteID(std::optional<QUuid> id);
    void setEventID(std::optional<QUuid> id);
    void showPage(SidebarItem page) override { setSelection(page); }

Q_SIGNALS:
    // The meet's and the team's signals are the page navigation's.
    void selectionChanged();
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
