/*
 * Works out what the entries grid shows from the selected meet, the team being entered, the filter
 * and two switches. The setters drop the kept rows only when a value really changes, and rows()
 * builds them again through gridRows() on its next call. The meet is not held here: it is read
 * from the navigation state and looked up in the store's index on each call. A change of meet,
 * database or decimal mark therefore passes through no setter and needs invalidateRows() from the
 * caller. Printing uses the same team and several filter fields, but does not go through the rows.
 */
#include "views/entries/grid/entries_grid_page_model.h"

#include "model/database_index.h"
#include "model/swim_time.h"
#include "model/team_database.h"
#include "reports/builders/meet_entry_reports.h"
#include "store/store_face.h"
#include "ui/page_navigation.h"

#include <algorithm>

namespace qvl {

namespace entries_grid_page_model {
namespace {

// False for no team and also for an ID that no team in the database carries, so a team that has
// since been deleted counts as not chosen.
bool hasTeam(const TeamDatabase& db, const std::optional<QUuid>& teamID)
{
    return teamID && std::any_of(db.teams.cbegin(), db.teams.cend(), [&](const Team& t) { return t.id == *teamID; });
}

} // namespace
} // namespace entries_grid_page_model

EntriesGridPageModel::EntriesGridPageModel(StoreFace& store, PageNavigation& navigation)
    : m_store(store), m_navigation(navigation)
{
}

void EntriesGridPageModel::setFilter(const AthleteFilter& filter)
{
    // The team is overwritten before the comparison, so a filter that differs from the current one
    // only in its team changes nothing and keeps the rows.
    AthleteFilter next = filter;
    next.teamID = m_teamID;
    if (next == m_filter)
        return;
    m_filter = next;
    invalidateRows();
}

void EntriesGridPageModel::setTeamID(const std::optional<QUuid>& teamID)
{
    // The filter always names the team being entered.
    m_filter.teamID = teamID;
    if (teamID == m_teamID)
        return;
    m_teamID = teamID;
    invalidateRows();
}

void EntriesGridPageModel::setSwimUp(bool on)
{
    if (on != m_swimUp) {
        m_swimUp = on;
        invalidateRows();
    }
}

void EntriesGridPageModel::setOnlyEligible(bool on)
{
    if (on != m_onlyEligible) {
        m_onlyEligible = on;
        invalidateRows();
    }
}

void EntriesGridPageModel::appear()
{
    if (!m_navigation.meetID()) {
        std::vector<const Meet*> meets;
        for (const Meet& meet : m_store.db().meets)
            meets.push_back(&meet);
        // Latest start date first. The sort has to be stable so that meets starting on the same
        // day stay in database order. Only pointers into the store's meets are sorted, and the
        // chosen ID is read from them before the navigation state changes.
        std::stable_sort(meets.begin(), meets.end(),
                         [](const Meet* a, const Meet* b) { return a->startDate > b->startDate; });
        m_navigation.setMeetID(meets.empty() ? std::nullopt : std::optional<QUuid>(meets.front()->id));
    }
    // Done even when a meet was already selected, and the rows are dropped in either case.
    m_filter.teamID = m_teamID;
    invalidateRows();
}

const Meet* EntriesGridPageModel::meet() const
{
    return m_store.index().meet(m_navigation.meetID());
}

std::vector<MeetEvent> EntriesGridPageModel::columns() const
{
    // The order of this list fixes the order of the cells: cell i of every row belongs to event i
    // here, so a header or footer must use the same list.
    std::vector<MeetEvent> events;
    if (const Meet* m = meet()) {
        for (MeetEvent& event : m->entryEvents()) {
            if (!event.isRelay)
                events.push_back(std::move(event));
        }
    }
    return events;
}

std::vector<MeetEvent> EntriesGridPageModel::relayEvents() const
{
    std::vector<MeetEvent> events;
    if (const Meet* m = meet()) {
        for (MeetEvent& event : m->entryEvents()) {
            if (event.isRelay)
                events.push_back(std::move(event));
        }
    }
    return events;
}

std::vector<MeetEntry> EntriesGridPageModel::teamRelayEntries() const
{
    std::vector<MeetEntry> entries;
    const Meet* m = meet();
    if (!m)
        return entries;
    const DatabaseIndex& index = m_store.index();
    if (const auto list = index.entriesByMeet.constFind(m->id); list != index.entriesByMeet.cend()) {
        for (const MeetEntry& entry : *list) {
            // Goes by the entry's own team alone, without falling back to an athlete's team.
            if (entry.isRelay && entry.teamID == m_teamID)
                entries.push_back(entry);
        }
    }
    return entries;
}

// The tests run from the outermost choice inwards and the first one that fails decides. With
// neither a meet nor a team chosen the answer is chooseMeet; a meet without entry events gives
// noEntryEvents even when a team is set.
EntriesGridContent EntriesGridPageModel::content() const
{
    const Meet* m = meet();
    if (!m)
        return EntriesGridContent::chooseMeet;
    if (m->entryEvents().empty())
        return EntriesGridContent::noEntryEvents;
    if (!entries_grid_page_model::hasTeam(m_store.db(), m_teamID))
        return EntriesGridContent::chooseTeam;
    return EntriesGridContent::grid;
}

EntriesGridEmptyText EntriesGridPageModel::emptyText(EntriesGridContent content) const
{
    switch (content) {
    case EntriesGridContent::chooseMeet:
        return {QStringLiteral("tablecells"), QStringLiteral("Entries Grid"),
                QStringLiteral("Pick a meet above to see every athlete against every individual event, with the seed "
                               "time each would be entered with.")};
    case EntriesGridContent::noEntryEvents:
        return {QStringLiteral("tablecells"), QStringLiteral("No entry events"),
                QStringLiteral("Add entry events on the meet's Events tab, or import the host's events file under "
                               "Import.")};
    case EntriesGridContent::chooseTeam:
        return {QStringLiteral("person.3"), QStringLiteral("Pick the team you're entering"),
                m_store.db().teams.isEmpty()
                    ? QStringLiteral("Add your team under Roster \u25B8 Teams first.")
                    : QStringLiteral("The grid shows one team's athletes against the meet's events: choose the team "
                                     "above.")};
    // The grid has no empty text of its own, so it leaves the switch and gets the text for a grid
    // without rows.
    case EntriesGridContent::grid: break;
    }
    return noAthletesText();
}

EntriesGridEmptyText EntriesGridPageModel::noAthletesText() const
{
    return {QStringLiteral("person.crop.rectangle.stack"), QStringLiteral("No athletes"),
            QStringLiteral("No athletes match the filter")
                + (m_onlyEligible ? QStringLiteral(" and are eligible for this meet's events.") : QStringLiteral("."))};
}

bool EntriesGridPageModel::meetButtonsEnabled() const
{
    return m_navigation.meetID().has_value();
}

const std::vector<EntriesGridRowData>& EntriesGridPageModel::rows() const
{
    // The flag, not the size of the list, tells whether the rows are current, so an empty result
    // is kept too and is not worked out again on every paint. The returned reference stays bound
    // to the same vector, but the next rebuild replaces its elements; don't hold pointers to rows
    // across an invalidation.
    if (!m_rowsValid) {
        m_rows.clear();
        if (const Meet* m = meet(); m && content() == EntriesGridContent::grid) {
            EntriesGridSettings settings;
            settings.filter = m_filter;
            settings.teamID = m_teamID;
            settings.swimUp = m_swimUp;
            settings.onlyEligible = m_onlyEligible;
            settings.decimalComma = usesDecimalComma();
            m_rows = gridRows(*m, columns(), settings, m_store.db(), m_store.index());
        }
        m_rowsValid = true;
    }
    return m_rows;
}

const std::vector<EntriesGridSwatch>& EntriesGridPageModel::legend()
{
    // The last three colours and opacities, and the green one, repeat those in cellLook(); change
    // both together or the legend no longer matches the cells.
    static const std::vector<EntriesGridSwatch> swatches{
        {QStringLiteral("Entered"), GridColor::green, 0.24},
        {QStringLiteral("Entered, below cut"), GridColor::red, 0.25},
        {QStringLiteral("Over entry limit"), GridColor::amber, 0.28},
        {QStringLiteral("Not eligible"), GridColor::gray, 0.18},
    };
    return swatches;
}

QString EntriesGridPageModel::legendHint()
{
    // Many Linux window managers take Alt-click to move a window, so the
    // custom time answers Shift-click as well and the hint names that.
    return QStringLiteral("Click a cell to enter / remove \u00B7 Shift-click to type a custom time \u00B7 right-click "
                          "for flags");
}

std::optional<ReportContext> EntriesGridPageModel::printContext() const
{
    if (!m_navigation.meetID())
        return std::nullopt;
    ReportContext c;
    c.db = m_store.db();
    c.index = m_store.index();
    c.meetID = m_navigation.meetID();
    c.teamID = m_teamID;
    c.gender = m_filter.gender;
    c.lowAge = m_filter.lowAge;
    c.highAge = m_filter.highAge;
    c.group = m_filter.group;
    // Only the "active" status leaves inactive athletes out; every other status setting includes
    // them.
    c.includeInactive = m_filter.status != AthleteStatusFilter::active;
    c.topN = 10;
    c.includeRelays = true;
    c.includeExhibition = true;
    c.showConverted = true;
    c.byEvent = true;
    c.perTeam = 3;
    c.splitDistance = 500;
    c.includeSplits = false;
    c.landscape = false;
    return c;
}

bool EntriesGridPageModel::print() const
{
    const std::optional<ReportContext> context = printContext();
    // The opener is a callable that may be unset, so it is tested before the call, and no report
    // is built when there is nothing to take it.
    if (!context || !entriesReportOpener())
        return false;
    entriesReportOpener()(entriesSheetReport(*context), context->db);
    return true;
}

} // namespace qvl
