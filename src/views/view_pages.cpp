#include "views/view_pages.h"

#include "app/page_router.h"
#include "platform/user_defaults.h"
#include "views/meets/meets_view.h"

namespace qvl {

void installViewPages()
{
    // One line per page: setPageFactory(SidebarItem::<page>, <maker>).
    setPageFactory(SidebarItem::meets, [](const PageEnvironment& env) {
        return new MeetsView(env.store, env.navigation, env.dataWindow, UserDefaults::standard());
    });
}

} // namespace qvl
