#include "views/view_pages.h"

#include "app/page_router.h"
#include "views/entries/entries_view.h"

namespace qvl {

void installViewPages()
{
    // One line per page: setPageFactory(SidebarItem::<page>, <maker>).
    setPageFactory(SidebarItem::entries, [](const PageEnvironment& env) { return new EntriesView(env); });
}

} // namespace qvl
