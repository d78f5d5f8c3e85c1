#pragma once

#include "app/sidebar_item.h"

#include <functional>
#include <optional>

class QWidget;

namespace qvl {

class DataWindowStore;
class DatabaseStore;
class NavigationState;
class StoreFace;
class UIScale;

// What every page view may read: the open database, the selected page and
// records, the interface scale and the data window. They outlive the main
// window; a page keeps references for its own lifetime, which ends before
// the window's.
struct PageEnvironment {
    PageEnvironment(DatabaseStore& store, NavigationState& navigation, UIScale& scale, DataWindowStore& dataWindow);

    // The database, its edits and its signals: what almost every page needs.
    StoreFace& store;
    // The same store with its files and backups, for the pages that open,
    // save or back up (Home, Database, Preferences, sync).
    DatabaseStore& documentStore;
    NavigationState& navigation;
    UIScale& scale;
    DataWindowStore& dataWindow;
};

// The page router: the one page view for a selection, made afresh with its
// own defaults (none selected makes the Home page, as Home does). The caller
// takes ownership. Nothing is handed to a page by the router but its
// environment; a page that needs the selected meet or team reads it from
// the navigation state.
QWidget* makePage(std::optional<SidebarItem> selection, const PageEnvironment& environment);

// Makes one page's view; the caller takes ownership.
using PageFactory = std::function<QWidget*(const PageEnvironment&)>;

// The pages live in libraries above the application, so the executable
// hands their makers to the router at start-up, before the main window
// shows a page. A page without a maker shows its placeholder. Setting a
// maker again replaces it; an empty one removes it. Main thread only.
void setPageFactory(SidebarItem page, PageFactory factory);

} // namespace qvl
