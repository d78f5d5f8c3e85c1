/*
 * Defines the identifiers of the main window's pages and the table that ties each one to its text
 * form. The enum and the table must be changed together: a new page needs an enumerator, a row in
 * cases and a larger array size. sidebarItemFromRaw goes from stored text back to a page and gives
 * none for a name it does not know, so callers have to handle that.
 */
#pragma once

#include "model/json_coding.h"

#include <QStringView>

#include <array>
#include <optional>

namespace qvl {

// The pages of the main window. The raw value of each page is its case
// name; raw values are stored in a database's sidebar layout (the hidden
// pages), so they never change.
enum class SidebarItem {
    // The enumerators have no explicit numbers, so inserting or moving one shifts the integers
    // after it. The names are what is stored, which is why the order can change without touching
    // saved layouts.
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
    // The size has to match the number of rows, now 36. One row too many does not compile, but a
    // size larger than the list compiles and leaves default-filled elements at the end.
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

} // namespace qvl
