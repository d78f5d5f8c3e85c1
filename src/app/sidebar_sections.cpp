/*
 * Holds the fixed catalogue of sidebar pages: their titles, symbols and grouping, and the rule for
 * which of them a hidden list can remove. The tables keep English text, and page titles are
 * localized when asked for. Sections and pages appear in the order written here. A caller filters
 * a section's pages with visibleSidebarItems, which lets the always-visible pages through before
 * it looks at the hidden list.
 */
#include "app/sidebar_sections.h"

#include "model/localization.h"
#include "sync/engine/status/sync_service_words.h"

#include <QSet>

#include <utility>

namespace qvl {

namespace sidebar_item {
namespace {

// Both pointers refer to string literals, which live as long as the program, so the struct can be
// returned by value and owns nothing.
struct PageInfo {
    const char* title;
    const char* systemImage;
};

PageInfo info(SidebarItem item)
{
    // The switch has no default label, so a compiler can warn when a new page lacks its case.
    switch (item) {
    case SidebarItem::home: return {"Home", "house"};
    case SidebarItem::preferences: return {"Preferences", "gearshape"};
    case SidebarItem::codes: return {"Codes", "tag"};
    case SidebarItem::conversion: return {"Course Conversion", "arrow.left.arrow.right"};
    case SidebarItem::filters: return {"Favorite Filters", "line.3.horizontal.decrease.circle"};
    case SidebarItem::ageGroups: return {"Age Groups", "person.2.crop.square.stack"};
    case SidebarItem::facilities: return {"Facilities", "building.2"};
    // Only the symbol of this entry is used: sidebarItemTitle takes the sync page's title from
    // syncPageTitle instead.
    case SidebarItem::icloudSync: return {"iCloud Sync", "icloud"};
    case SidebarItem::teams: return {"Teams", "person.3"};
    case SidebarItem::athletes: return {"Athletes", "person.crop.rectangle.stack"};
    case SidebarItem::attendance: return {"Attendance", "checkmark.circle"};
    case SidebarItem::meets: return {"Meets", "calendar"};
    case SidebarItem::entries: return {"Entries", "list.bullet.clipboard"};
    case SidebarItem::entriesGrid: return {"Entries Grid", "tablecells"};
    case SidebarItem::results: return {"Results", "stopwatch"};
    case SidebarItem::scoring: return {"Scoring", "number.square"};
    case SidebarItem::topTimes: return {"Top Times", "chart.bar"};
    case SidebarItem::records: return {"Records", "trophy"};
    case SidebarItem::standards: return {"Time Standards", "flag.checkered"};
    case SidebarItem::ncaaStandards: return {"NCAA Standards", "graduationcap"};
    case SidebarItem::predict: return {"Predict Results", "wand.and.stars"};
    case SidebarItem::relayBuilder: return {"Relay Builder", "person.2.gobackward"};
    case SidebarItem::practice: return {"Practice Calendar", "figure.pool.swim"};
    case SidebarItem::seasonPlanner: return {"Season Planner", "calendar.badge.clock"};
    case SidebarItem::practiceSetup: return {"Pool & Groups", "square.split.2x2"};
    case SidebarItem::journal: return {"Journal", "book"};
    case SidebarItem::workouts: return {"Workouts", "list.bullet.rectangle"};
    case SidebarItem::stopwatch: return {"Stopwatch", "timer"};
    case SidebarItem::leaveTimes: return {"Leave Time Generator", "clock.arrow.circlepath"};
    case SidebarItem::racePace: return {"Race Pace Calculator", "speedometer"};
    case SidebarItem::converterTool: return {"Course Converter", "arrow.triangle.2.circlepath"};
    case SidebarItem::reports: return {"Reports", "doc.text"};
    case SidebarItem::importData: return {"Import", "square.and.arrow.down"};
    case SidebarItem::exportData: return {"Export", "square.and.arrow.up"};
    case SidebarItem::database: return {"Database", "externaldrive"};
    case SidebarItem::about: return {"Settings & About", "info.circle"};
    }
    // Reached only for a value without a case. Empty strings rather than null pointers give the
    // callers an empty title and symbol name.
    return {"", ""};
}

} // namespace
} // namespace sidebar_item

QString syncPageTitle(const QString& backend)
{
    return localized(syncServiceWords(backend).pageTitle);
}

QString sidebarItemTitle(SidebarItem item)
{
    // The backend is asked for on each call, so the title is not fixed at start-up. Text already
    // copied into a widget, such as a checkbox, stays as it was until it is set again.
    if (item == SidebarItem::icloudSync) {
        return syncPageTitle(syncBackendChosen());
    }
    return localized(QString::fromUtf8(sidebar_item::info(item).title));
}

QString sidebarItemSystemImage(SidebarItem item)
{
    return QString::fromLatin1(sidebar_item::info(item).systemImage);
}

const std::vector<SidebarSection>& sidebarSections()
{
    using S = SidebarItem;
    // Section titles are stored in English, so whoever displays them localizes them, as the
    // customizing sheet does. The sections hold 35 of the 36 pages, each once, which lets the
    // sheet keep one checkbox per page. Hidden pages are stored by raw value, so moving a page to
    // another section does not bring it back.
    static const std::vector<SidebarSection> sections = {
        {QString(), {S::home}},
        {QStringLiteral("Setup"), {S::preferences, S::codes, S::ageGroups, S::facilities}},
        {QStringLiteral("Roster"), {S::teams, S::athletes, S::attendance}},
        {QStringLiteral("Meets"), {S::meets, S::entries, S::entriesGrid, S::results, S::scoring}},
        {QStringLiteral("Performance"),
         {S::reports, S::topTimes, S::records, S::standards, S::ncaaStandards, S::predict,
          S::relayBuilder}},
        {QStringLiteral("Training"),
         {S::practice, S::seasonPlanner, S::practiceSetup, S::journal, S::workouts}},
        {QStringLiteral("Coaching Tools"),
         {S::stopwatch, S::leaveTimes, S::racePace, S::converterTool, S::conversion}},
        {QStringLiteral("Data"),
         {S::importData, S::exportData, S::icloudSync, S::database, S::about}},
    };
    return sections;
}

const std::vector<SidebarItem>& sidebarAlwaysVisible()
{
    // The sheet's disabled checkboxes and visibleSidebarItems both depend on this list through
    // isAlwaysVisible. Even with every other page hidden, the untitled section, Setup and Data
    // therefore keep one page each.
    static const std::vector<SidebarItem> pages = {SidebarItem::home, SidebarItem::preferences,
                                                   SidebarItem::about};
    return pages;
}

bool isAlwaysVisible(SidebarItem item)
{
    const auto& pages = sidebarAlwaysVisible();
    return std::find(pages.begin(), pages.end(), item) != pages.end();
}

std::vector<SidebarItem> visibleSidebarItems(const std::vector<SidebarItem>& pages,
                                             const QStringList& hidden)
{
    std::vector<SidebarItem> out;
    if (pages.empty())
        return out;
    // The set is built once per call, so each page needs a hash lookup instead of a scan of the
    // list; duplicates in the list fall together.
    const QSet<QString> hiddenSet(hidden.begin(), hidden.end());
    for (SidebarItem page : pages) {
        // With pages home, codes, teams and a hidden list of "home", "codes", "Teams", the result
        // is home, teams: home is kept by rule, and "Teams" differs from the raw value "teams" in
        // its capital.
        if (isAlwaysVisible(page) || !hiddenSet.contains(rawValue(page)))
            out.push_back(page);
    }
    return out;
}

QString railHelpText(SidebarItem item, const QString& sectionTitle)
{
    const QString title = sidebarItemTitle(item);
    if (sectionTitle.isEmpty())
        return title;
    // The section title is added just as passed; only the page title is localized here.
    return title + QStringLiteral(" \u2014 ") + sectionTitle;
}

} // namespace qvl
