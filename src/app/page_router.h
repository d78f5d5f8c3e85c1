#pragma once

#include "ui/page_environment.h"

#include <optional>

class QWidget;

namespace qvl {

// The page router: the one page view for a selection, made afresh with its
// own defaults (none selected makes the Home page, as Home does). The caller
// takes ownership. A maker handed over through `setPageFactory` comes first;
// the pages the application holds itself come next, and a placeholder for
// the rest. Nothing is handed to a page by the router but its environment;
// a page that needs the selected meet or team reads it from the navigation.
QWidget* makePage(std::optional<SidebarItem> selection, const PageEnvironment& environment);

} // namespace qvl
