#pragma once

#include "ui/sidebar_item.h"

#include <functional>

class QWidget;

namespace qvl {

class DataWindowStore;
class DatabaseStore;
class PageNavigation;
class StoreFace;
class UIScale;

// What every page view may read: the open database, the window's
// navigation, the interface scale and the data window. They outlive the
// main window; a page keeps references for its own lifetime, which ends
// before the window's.
struct PageEnvironment {
    PageEnvironment(DatabaseStore& store, PageNavigation& navigation, UIScale& scale, DataWindowStore& dataWindow);

    // The database, its edits and its signals: what almost every page needs.
    StoreFace& store;
    // The same store with its files and backups, for the pages that open,
    // save or back up (Home, Database, Preferences, sync).
    DatabaseStore& documentStore;
    PageNavigation& navigation;
    UIScale& scale;
    DataWindowStore& dataWindow;
};

// Makes one page's view; the caller takes ownership.
using PageFactory = std::function<QWidget*(const PageEnvironment&)>;

// The pages live in libraries above the window's, so the executable hands
// their makers over at start-up, before the main window shows a page, and
// the window asks here for the page it shows. Setting a maker again replaces
// it; an empty one removes it. Main thread only.
void setPageFactory(SidebarItem page, PageFactory factory);
// The maker handed over for `page`; null when there is none.
const PageFactory* pageFactory(SidebarItem page);

} // namespace qvl
