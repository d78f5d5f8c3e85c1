#pragma once

// The Attendance page's state and texts, without widgets: the team shown
// (chosen when the page appears: the one kept, else the one the coach last
// picked in this database, else the navigation's team, else the team with the
// smallest code), the Calendar or Statistics pane, the data window's note on
// how many of the team's sessions it covers, and the one-time conversion of
// older daily attendance rows into sessions.
//
// The team the coach picks is kept in the database's preferences, beside the
// page's other choices, so it survives leaving the page and a restart and
// each database keeps its own. Nothing is written to user defaults or the
// navigation state: the navigation's team is what the other pages follow,
// and a pick here must not move them. The pane lives as long as this model
// (one page instance). Main thread only.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace qvl {

class DataWindowStore;
class StoreFace;
class PageNavigation;
struct TeamDatabase;

enum class AttendanceHubTab { calendar, statistics };

// "Calendar", "Statistics": the segment titles.
QString attendanceHubTabTitle(AttendanceHubTab tab);

struct AttendanceHubTeamItem {
    std::optional<QUuid> teamID; // none for the "No teams" item
    QString text;                // plain text (codes and names are the user's)

    bool operator==(const AttendanceHubTeamItem&) const = default;
};

class AttendanceHubModel {
public:
    AttendanceHubModel(StoreFace& store, PageNavigation& navigation, DataWindowStore& dataWindow);

    // The team picker's items: "No teams" alone for a database without
    // teams, else one per team in code order.
    QList<AttendanceHubTeamItem> teamItems() const;

    const std::optional<QUuid>& teamID() const { return m_teamID; }
    void setTeamID(const std::optional<QUuid>& teamID) { m_teamID = teamID; }
    // The coach's pick in the team picker: shown, and kept for the next time
    // the page appears (a pick of the team already kept writes nothing).
    void pickTeam(const std::optional<QUuid>& teamID);
    // The chosen team still exists: the pane shows, else the empty state.
    bool hasTeam() const;

    AttendanceHubTab tab() const { return m_tab; }
    void setTab(AttendanceHubTab tab) { m_tab = tab; }

    // The detail of the data-window line: "" without a team; "· N sessions"
    // for an all-time window; else "· K of N sessions in window · statistics
    // start with the window's dates".
    QString windowNote() const;

    // Run every time the page appears: the conversion (once per model),
    // then the team choice.
    void appear();
    bool conversionChecked() const { return m_migrated; }

private:
    void convertLegacyRowsOnce();
    void chooseTeam();

    StoreFace& m_store;
    PageNavigation& m_navigation;
    DataWindowStore& m_dataWindow;
    std::optional<QUuid> m_teamID;
    AttendanceHubTab m_tab = AttendanceHubTab::calendar;
    bool m_migrated = false;
};

} // namespace qvl
