#pragma once

#include "app/sidebar_sections.h"

#include <QStringList>

#include <vector>

namespace qvl {

class NavigationState;
class UserDefaults;

// The two states of the main window's split view: the sidebar column shown
// (all columns) or hidden, with the icon rail in its place (detail only).
enum class ColumnVisibility {
    all,
    detailOnly,
};

// The user-defaults key of whether the sidebar column is shown on this
// computer (default true; not stored in the database).
inline constexpr const char* kSidebarVisibleKey = "sidebar.visible";

// When the main window comes on screen: all columns when "sidebar.visible"
// is true (or missing), else detail only.
ColumnVisibility restoredColumnVisibility(const UserDefaults& defaults);

// On every change of the column visibility, whatever its cause:
// "sidebar.visible" becomes true unless the new value is detail only.
void rememberSidebarVisibility(ColumnVisibility visibility, UserDefaults& defaults);

// A selection that became none is replaced by Home.
void selectHomeIfNone(NavigationState& navigation);

// When a file is waiting to be imported, the Import page is selected (it
// takes the file from there); no pending file selects nothing.
void showImportPageIfPending(NavigationState& navigation, bool hasPendingImport);

// Every section of the sidebar in order, each cut down to the pages to show
// for a database that hides `hidden`; sections whose pages are all hidden
// stay in the list, empty (the icon rail receives all of them).
std::vector<SidebarSection> visibleSidebarSections(const QStringList& hidden);

} // namespace qvl

#include <QKeySequence>

namespace qvl {

// The shortcut of the View menu's show/hide sidebar command: Ctrl+Alt+S,
// because Ctrl+Shift+S is Save As on Linux desktops.
QKeySequence sidebarToggleShortcut();

} // namespace qvl
