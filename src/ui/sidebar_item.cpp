/*
 * Forwards the raw-name lookup to enumFromRaw, instantiated for SidebarItem.
 */
#include "ui/sidebar_item.h"

namespace qvl {

std::optional<SidebarItem> sidebarItemFromRaw(QStringView raw)
{
    return enumFromRaw<SidebarItem>(raw);
}

} // namespace qvl
