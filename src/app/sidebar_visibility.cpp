/*
 * Stateless helpers that work on the defaults, navigation state or hidden-page list passed in by
 * the caller. Nothing is cached here, so restoring and remembering the sidebar agree only because
 * both use the same key.
 */
#include "app/sidebar_visibility.h"

#include "app/navigation_state.h"
#include "platform/user_defaults.h"

namespace qvl {

ColumnVisibility restoredColumnVisibility(const UserDefaults& defaults)
{
    return defaults.boolValue(QString::fromLatin1(kSidebarVisibleKey), true)
        ? ColumnVisibility::all
        : ColumnVisibility::detailOnly;
}

void rememberSidebarVisibility(ColumnVisibility visibility, UserDefaults& defaults)
{
    // The enum is stored as a bool; restoring turns true back into all and false into detailOnly.
    defaults.setValue(QString::fromLatin1(kSidebarVisibleKey),
                      visibility != ColumnVisibility::detailOnly);
}

void selectHomeIfNone(NavigationState& navigation)
{
    if (!navigation.selection())
        navigation.setSelection(SidebarItem::home);
}

void showImportPageIfPending(NavigationState& navigation, bool hasPendingImport)
{
    // This replaces an existing selection, unlike selectHomeIfNone, which leaves one alone.
    if (hasPendingImport)
        navigation.setSelection(SidebarItem::importData);
}

std::vector<SidebarSection> visibleSidebarSections(const QStringList& hidden)
{
    std::vector<SidebarSection> out;
    for (const SidebarSection& section : sidebarSections())
        out.push_back({section.title, visibleSidebarItems(section.pages, hidden)});
    return out;
}

} // namespace qvl

namespace qvl {

QKeySequence sidebarToggleShortcut()
{
    return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S);
}

} // namespace qvl
