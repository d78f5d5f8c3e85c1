#include "views/view_pages.h"

#include "app/page_router.h"

namespace qvl {

void installViewPages()
{
    // One line per page: setPageFactory(SidebarItem::<page>, <maker>).
}

} // namespace qvl
