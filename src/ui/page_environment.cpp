/*
 * Holds one table, shared by the whole program, from sidebar page to the function that makes it,
 * and binds the references that pages are given.
 */
#include "ui/page_environment.h"

#include "store/database_store.h"

#include <map>

namespace qvl {

namespace page_environment {
namespace {

std::map<SidebarItem, PageFactory>& pageFactories()
{
    // Created on first use, so it is ready however early a maker is set.
    static std::map<SidebarItem, PageFactory> factories;
    return factories;
}

} // namespace
} // namespace page_environment

PageEnvironment::PageEnvironment(DatabaseStore& store, PageNavigation& navigation, UIScale& scale,
                                 DataWindowStore& dataWindow)
    : store(store), documentStore(store), navigation(navigation), scale(scale), dataWindow(dataWindow)
{
}

void setPageFactory(SidebarItem page, PageFactory factory)
{
    if (factory)
        page_environment::pageFactories()[page] = std::move(factory);
    else
        page_environment::pageFactories().erase(page);
}

// The pointer leads into the table: setting other pages leaves it valid, removing this page's
// maker does not.
const PageFactory* pageFactory(SidebarItem page)
{
    const auto found = page_environment::pageFactories().find(page);
    return found == page_environment::pageFactories().end() ? nullptr : &found->second;
}

} // namespace qvl
