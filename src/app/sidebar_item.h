#pragma once

#include "model/json_coding.h"
#include "ui/sync_backend_in_use.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace qvl {

// The pages of the main window. The raw value of each page is its case
// name; raw values are stored in a database's sidebar layout (the hidden
// pages), so they never change.
enum class SidebarItem {
    home,
    preferences,
    codes,
    conversion,
    filters,
    ageGroups,
    facilities,
    icloudSync,
    teams,
    athletes,
    attendance,
    meets,
    entries,
    entriesGrid,
    results,
    scoring,
    topTimes,
    records,
    standards,
    ncaaStandards,
    predict,
    relayBuilder,
    practice,
    seasonPlanner,
    practiceSetup,
    journal,
    workouts,
    stopwatch,
    leaveTimes,
    racePace,
    converterTool,
    reports,
    importData,
    exportData,
    database,
    about,
};

template <>
struct EnumTraits<SidebarItem> {
    static constexpr const char* typeName = "SidebarItem";
    static constexpr std::array<EnumCase<SidebarItem>, 36> cases = {{
        {SidebarItem::home, "home"},
        {SidebarItem::preferences, "preferences"},
        {SidebarItem::codes, "codes"},
        {SidebarItem::conversion, "conversion"},
        {SidebarItem::filters, "filters"},
        {SidebarItem::ageGroups, "ageGroups"},
        {SidebarItem::facilities, "facilities"},
        {SidebarItem::icloudSync, "icloudSync"},
        {SidebarItem::teams, "teams"},
        {SidebarItem::athletes, "athletes"},
        {SidebarItem::attendance, "attendance"},
        {SidebarItem::meets, "meets"},
        {SidebarItem::entries, "entries"},
        {SidebarItem::entriesGrid, "entriesGrid"},
        {SidebarItem::results, "results"},
        {SidebarItem::scoring, "scoring"},
        {SidebarItem::topTimes, "topTimes"},
        {SidebarItem::records, "records"},
        {SidebarItem::standards, "standards"},
        {SidebarItem::ncaaStandards, "ncaaStandards"},
        {SidebarItem::predict, "predict"},
        {SidebarItem::relayBuilder, "relayBuilder"},
        {SidebarItem::practice, "practice"},
        {SidebarItem::seasonPlanner, "seasonPlanner"},
        {SidebarItem::practiceSetup, "practiceSetup"},
        {SidebarItem::journal, "journal"},
        {SidebarItem::workouts, "workouts"},
        {SidebarItem::stopwatch, "stopwatch"},
        {SidebarItem::leaveTimes, "leaveTimes"},
        {SidebarItem::racePace, "racePace"},
        {SidebarItem::converterTool, "converterTool"},
        {SidebarItem::reports, "reports"},
        {SidebarItem::importData, "importData"},
        {SidebarItem::exportData, "exportData"},
        {SidebarItem::database, "database"},
        {SidebarItem::about, "about"},
    }};
};

// The page whose case name equals the text exactly; none otherwise.
std::optional<SidebarItem> sidebarItemFromRaw(QStringView raw);

// The text shown in the sidebar, the icon rail's help and the customizing
// sheet.
QString sidebarItemTitle(SidebarItem item);

// The sync page is named for the service it syncs through: "Folder Sync"
// through a shared folder ("folder", the default, or no backend set),
// "iCloud Sync" through iCloud.
QString syncPageTitle(const QString& backend);

// The symbol name of the page's picture (see symbolIconResource).
QString sidebarItemSystemImage(SidebarItem item);

// One section of the sidebar: its title ("" for the untitled first one) and
// its pages in order.
struct SidebarSection {
    QString title;
    std::vector<SidebarItem> pages;
    bool operator==(const SidebarSection&) const = default;
};

// The sidebar's sections in order; built once. `filters` is in none of them.
const std::vector<SidebarSection>& sidebarSections();

// Pages shown whatever a database's sidebar layout says: Home, Preferences,
// Settings & About.
bool isAlwaysVisible(SidebarItem item);
const std::vector<SidebarItem>& sidebarAlwaysVisible();

// The pages of `pages` to show, in the same order: the always-visible ones,
// and every other page whose raw value is not in `hidden` (exact text
// comparison; texts that name no page have no effect).
std::vector<SidebarItem> visibleSidebarItems(const std::vector<SidebarItem>& pages,
                                             const QStringList& hidden);

// The help text and accessibility label of a page's icon-rail button: the
// page's title, followed by " — " and the section's title when that is not
// empty ("Entries — Meets").
QString railHelpText(SidebarItem item, const QString& sectionTitle);

} // namespace qvl
