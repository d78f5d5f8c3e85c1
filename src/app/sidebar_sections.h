#pragma once

#include "ui/sidebar_item.h"
#include "ui/sync_backend_in_use.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace qvl {

// The text shown in the sidebar, the icon rail's help and the customizing
// sheet.
QString sidebarItemTitle(SidebarItem item);

// The sync page is named for the service it syncs through: "Folder Sync"
// through a shared folder ("folder", the default, or no backend set),
// "iCloud Sync" through iCloud.
QString syncPageTitle(const QString& backend);

// The symbol name of the page's picture (see symbolIconResource).
QString sidebarItemSystemImage(SidebarItem item);

// One section of the sidebar: its title ("" for the untitled first one) and
// its pages in order.
struct SidebarSection {
    QString title;
    std::vector<SidebarItem> pages;
    bool operator==(const SidebarSection&) const = default;
};

// The sidebar's sections in order; built once. `filters` is in none of them.
const std::vector<SidebarSection>& sidebarSections();

// Pages shown whatever a database's sidebar layout says: Home, Preferences,
// Settings & About.
bool isAlwaysVisible(SidebarItem item);
const std::vector<SidebarItem>& sidebarAlwaysVisible();

// The pages of `pages` to show, in the same order: the always-visible ones,
// and every other page whose raw value is not in `hidden` (exact text
// comparison; texts that name no page have no effect).
std::vector<SidebarItem> visibleSidebarItems(const std::vector<SidebarItem>& pages,
                                             const QStringList& hidden);

// The help text and accessibility label of a page's icon-rail button: the
// page's title, followed by " — " and the section's title when that is not
// empty ("Entries — Meets").
QString railHelpText(SidebarItem item, const QString& sectionTitle);

} // namespace qvl
