#pragma once
// The Entries Grid page apart from its widgets: its meet (the navigation
// state's) and the team being entered, the athlete filter and the two
// switches, which content the page shows, the columns, the team's relays,
// the rows, the legend and what Print hands to the report window. Every
// call reads the store's current database; the rows are kept until
// `invalidateRows` so that painting never rebuilds them. Main thread only.

#include "reports/context/report_context.h"
#include "reports/output/html_report.h"
#include "views/entries/export/entries_report_opener.h"
#include "views/entries/grid/entries_grid_rows.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace qvl {

class StoreFace;
class PageNavigation;

enum class EntriesGridContent { chooseMeet, noEntryEvents, chooseTeam, grid };

struct EntriesGridEmptyText {
    QString icon;
    QString title;
    QString message;
    bool operator==(const EntriesGridEmptyText&) const = default;
};

struct EntriesGridSwatch {
    QString label;
    GridColor color = GridColor::clear;
    double opacity = 0;
};

class EntriesGridPageModel {
public:
    // The page's size constants, in points before the zoom.
    static constexpr double nameW = 210;
    static constexpr double cellW = 96;
    static constexpr double rowH = 24;
    static constexpr double headerH = 40;
    static constexpr double totalW = 70;

    EntriesGridPageModel(StoreFace& store, PageNavigation& navigation);

    StoreFace& store() const { return m_store; }
    PageNavigation& navigation() const { return m_navigation; }

    // ----- page state -----
    const AthleteFilter& filter() const { return m_filter; }
    // The filter as the bar edits it; its team stays the page's.
    void setFilter(const AthleteFilter& filter);
    const std::optional<QUuid>& teamID() const { return m_teamID; }
    void setTeamID(const std::optional<QUuid>& teamID);
    bool swimUp() const { return m_swimUp; }
    void setSwimUp(bool on);
    bool onlyEligible() const { return m_onlyEligible; }
    void setOnlyEligible(bool on);

    // The page came on screen: without a selected meet the latest one is
    // chosen (equal start dates: the first in the database); the filter
    // takes the page's team.
    void appear();

    // ----- what the page shows -----
    // The selected meet, when the database has it.
    const Meet* meet() const;
    // The meet's individual entry events, in entry order.
    std::vector<MeetEvent> columns() const;
    std::vector<MeetEvent> relayEvents() const;
    // The meet's relay entries of the team being entered.
    std::vector<MeetEntry> teamRelayEntries() const;
    EntriesGridContent content() const;
    // For every content but the grid.
    EntriesGridEmptyText emptyText(EntriesGridContent content) const;
    // The left pane without rows.
    EntriesGridEmptyText noAthletesText() const;
    // "Export CSV…", "Japan entry sheet…" and "Print".
    bool meetButtonsEnabled() const;

    // ----- rows -----
    // Built on first use after a change, then kept.
    const std::vector<EntriesGridRowData>& rows() const;
    void invalidateRows() { m_rowsValid = false; }
    bool rowsValid() const { return m_rowsValid; }

    // ----- legend -----
    static const std::vector<EntriesGridSwatch>& legend();
    static QString legendHint();

    // ----- print -----
    // The context of the entries report; none without a selected meet.
    std::optional<ReportContext> printContext() const;
    // Builds the report and hands it to the opener; false when nothing was
    // opened (no meet, or no opener).
    bool print() const;

private:
    StoreFace& m_store;
    PageNavigation& m_navigation;
    AthleteFilter m_filter;
    std::optional<QUuid> m_teamID;
    bool m_swimUp = false;
    bool m_onlyEligible = true;
    mutable std::vector<EntriesGridRowData> m_rows;
    mutable bool m_rowsValid = false;
};

} // namespace qvl
