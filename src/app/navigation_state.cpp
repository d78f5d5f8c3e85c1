/*
 * Each setter stores its value and then emits its signal, but returns silently when the value is
 * unchanged, so a slot that writes the same value back cannot start a loop.
 */
#include "app/navigation_state.h"

namespace qvl {

NavigationState::NavigationState(QObject* parent)
    : PageNavigation(parent)
{
}

void NavigationState::setSelection(std::optional<SidebarItem> selection)
{
    if (m_selection == selection)
        return;
    // Stored before the signal goes out, so a slot that reads selection() already sees the new
    // page.
    m_selection = selection;
    Q_EMIT selectionChanged();
}

void NavigationState::setMeetID(std::optional<QUuid> id)
{
    if (m_meetID == id)
        return;
    m_meetID = id;
    Q_EMIT meetIDChanged();
}

void NavigationState::setTeamID(std::optional<QUuid> id)
{
    if (m_teamID == id)
        return;
    m_teamID = id;
    Q_EMIT teamIDChanged();
}

void NavigationState::setAthleteID(std::optional<QUuid> id)
{
    if (m_athleteID == id)
        return;
    m_athleteID = id;
    Q_EMIT athleteIDChanged();
}

void NavigationState::setEventID(std::optional<QUuid> id)
{
    if (m_eventID == id)
        return;
    m_eventID = id;
    Q_EMIT eventIDChanged();
}

} // namespace qvl
