#pragma once

// What the Home page sums up, computed from one database value each time
// the page is drawn: the numbers of its statistic tiles, the data-window
// line, the setup checklist, the quick actions and the undo caption. Pure;
// "today" is the start of `now`'s day in the shared calendar, and date
// comparisons with a window include both ends.

#include "app/sidebar_sections.h"
#include "ui/data_window.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace qvl {

struct TeamDatabase;

// The numbers of the page's windowed tiles.
struct HomeWindowCounts {
    qint64 meets = 0;
    qint64 results = 0;
    qint64 practices = 0;
    qint64 sessions = 0;

    bool operator==(const HomeWindowCounts&) const = default;
};

// Without an interval, the whole database's meets, results, practice
// calendar entries and attendance sessions. With one: the distinct meets in
// the window (starting inside it, or, while it reaches today, running or to
// come); results swum inside it, or, without a swim date, of a meet in the
// window; practices and sessions dated inside it.
HomeWindowCounts homeWindowCounts(const TeamDatabase& db, const std::optional<DateInterval>& interval,
                                  const QDateTime& now);

// One step of the setup checklist and the page that does it.
struct HomeChecklistItem {
    QString title;
    bool done = false;
    SidebarItem page = SidebarItem::home;

    bool operator==(const HomeChecklistItem&) const = default;
};

// The nine steps, always in the same order, ticked on the database.
std::vector<HomeChecklistItem> homeChecklistItems(const TeamDatabase& db);
qint64 homeChecklistDoneCount(const std::vector<HomeChecklistItem>& items);
// "3 of 9 complete".
QString homeChecklistSubtitle(const std::vector<HomeChecklistItem>& items);

// One statistic tile.
struct HomeStatistic {
    QString title;
    QString value;
    QString symbol;
    bool standout = false;

    bool operator==(const HomeStatistic&) const = default;
};

// The six tiles in order: teams, active athletes, then the windowed meets,
// results and practices / sessions (titled " (in window)" unless the window
// shows all time), then standards / records.
std::vector<HomeStatistic> homeStatistics(const TeamDatabase& db, const HomeWindowCounts& counts,
                                          DataWindowKind kind);

// The detail after the data-window menu: "· everything in the database"
// for all time, else the whole database's meets and swims.
QString homeDataWindowDetail(const TeamDatabase& db, DataWindowKind kind);

// One quick way into another page.
struct HomeQuickAction {
    QString title;
    QString symbol;
    SidebarItem page = SidebarItem::home;
};

// The thirteen quick actions in order.
const std::vector<HomeQuickAction>& homeQuickActions();

// "Undo " followed by the action name, or "Nothing to undo".
QString homeUndoButtonTitle(const std::optional<QString>& undoActionName);

// The database file's path, or the hint to save a never-saved database.
QString homeFileLine(const QString& currentPath);

} // namespace qvl
