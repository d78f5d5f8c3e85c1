#include "views/view_pages.h"

#include "app/page_router.h"
#include "platform/user_defaults.h"
#include "views/entries/entries_view.h"
#include "views/meets/age_groups_tab.h"
#include "views/meets/lane_bonus_tab.h"
#include "views/meets/meets_view.h"
#include "views/meets/scoring_tab.h"
#include "views/performance/performance_pages.h"

namespace qvl {

void installViewPages()
{
    // One line per page: setPageFactory(SidebarItem::<page>, <maker>).
    setPageFactory(SidebarItem::entries, [](const PageEnvironment& env) { return new EntriesView(env); });
    setPageFactory(SidebarItem::standards, [](const PageEnvironment& env) { return new StandardsView(env.store); });
    setPageFactory(SidebarItem::records, [](const PageEnvironment& env) { return new RecordsView(env.store); });
    setPageFactory(SidebarItem::meets, [](const PageEnvironment& env) {
        return new MeetsView(env.store, env.navigation, env.dataWindow, UserDefaults::standard());
    });
    setMeetEditorTabFactory(4, &makeAgeGroupsTab);
    setMeetEditorTabFactory(5, &makeScoringTab);
    setMeetEditorTabFactory(6, &makeLaneBonusTab);
}

} // namespace qvl
