/*
 * Runs the Entries page: a header with the meet, team and mode, and below it one child view or an
 * empty page. The meet is read from the navigation and the team from its picker at each redraw, so
 * the page stores only the mode and the kind of content last shown. A change of any of the three
 * ends in rebuild, which updates the header and then either hands the new IDs to the existing
 * child or replaces it.
 */
#include "views/entries/entries_view.h"

#include "model/localization.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "ui/data_window_store.h"
#include "ui/empty_state.h"
#include "ui/kit_style.h"
#include "ui/page_environment.h"
#include "ui/page_navigation.h"
#include "ui/resizable_split.h"
#include "ui/symbol_icon.h"
#include "ui/windowed_meet_picker.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_font.h"
#include "ui/zoomed_modifiers.h"
#include "views/common/entries_team_picker.h"
#include "views/common/meet_page_frame.h"
#include "views/entries/entries_browser.h"
#include "views/entries/entries_by_event.h"
#include "views/entries/entries_by_name.h"

#include <QLabel>

namespace qvl {

EntriesView::EntriesView(const PageEnvironment& environment)
    : EntriesView(environment.store, environment.navigation, environment.dataWindow)
{
}

EntriesView::EntriesView(StoreFace& store, PageNavigation& navigation, DataWindowStore& dataWindow,
                         QWidget* parent, UserDefaults* defaults)
    : MeetPageFrame(QStringLiteral("entries"), store, navigation, dataWindow, defaults, parent)
{
    m_teamPicker = new EntriesTeamPicker(store, navigation, header(), defaults);
    // Set before the signal is connected, so a team change it may cause cannot start a rebuild
    // while the lock button and counts label are still to be added.
    m_teamPicker->setMeetID(navigation.meetID());
    connect(m_teamPicker, &EntriesTeamPicker::teamIDChanged, this, [this] { rebuild(); });
    // No stretch of its own: it takes the width of the chosen name and the
    // row's stretch takes the rest (a share of the stretch cut the name
    // while the row stood half empty).
    headerRow()->addWidget(m_teamPicker);

    // As wide as its three words need and no wider: the room it leaves goes
    // to the meet and team names, cut in the smallest window otherwise.
    addModeSwitch({QStringLiteral("By Event"), QStringLiteral("By Name"), QStringLiteral("Browse")}, 228,
                  [this](int id) { setMode(EntriesMode(id)); });
    addColumnLock();
    addCounts(0);
    finishHeader();
    // Needs every header part added above, since it shows, hides or fills them.
    rebuild();
}

void EntriesView::meetChanged()
{
    meetPicker()->setSelection(navigation().meetID());
    // Must come before the rebuild, which asks this picker for the team. The rebuild is called
    // outright so that a new meet is drawn even when the team stays the same.
    m_teamPicker->setMeetID(navigation().meetID());
    rebuild();
}

void EntriesView::setMode(EntriesMode mode)
{
    // Marked before the early return, so that choosing the current mode again still leaves its
    // button shown as chosen. The switch's IDs are the enum's values, so its labels must keep the
    // order by event, by name, browse.
    showModeChosen(int(mode));
    if (mode == m_mode)
        return;
    m_mode = mode;
    rebuild();
}

std::optional<QUuid> EntriesView::teamID() const
{
    return m_teamPicker->teamID();
}

QAbstractButton* EntriesView::modeButton(EntriesMode mode) const
{
    return modeSwitchButton(int(mode));
}

EntriesByEvent* EntriesView::byEvent() const
{
    // Null whenever another view or an empty page is showing; updateContent uses these casts to
    // find out which child it has.
    return qobject_cast<EntriesByEvent*>(contentWidget());
}

EntriesByName* EntriesView::byName() const
{
    return qobject_cast<EntriesByName*>(contentWidget());
}

EntriesBrowser* EntriesView::browser() const
{
    return qobject_cast<EntriesBrowser*>(contentWidget());
}

void EntriesView::rebuild()
{
    updateHeader();
    updateContent();
}

void EntriesView::updateHeader()
{
    refreshMeetPicker();
    lockButton()->setVisible(m_mode != EntriesMode::browse);
    const auto meetID = navigation().meetID();
    // Without a meet the label is hidden and its old text left in place; the next meet overwrites
    // it.
    countsLabel()->setVisible(meetID.has_value());
    if (meetID)
        countsLabel()->setText(entriesCountsLine(*meetID, teamID(), store().index()));
}

// Both IDs are optional, and entriesContent guards them: any result but chooseMeet means the meet
// exists, and byEvent or byName means the team does too. The dereferences below rest on that.
void EntriesView::updateContent()
{
    const auto meetID = navigation().meetID();
    const auto team = teamID();
    const EntriesContent content = entriesContent(meetID, team, m_mode, store().db(), store().index());
    // The page asking for a team is always built anew, because its message changes when the first
    // team is added although the kind of content does not. For the other two empty pages no cast
    // below matches, and they simply stay.
    if (contentWidget() && content == m_content && content != EntriesContent::chooseTeam) {
        // The same child stays: it gets the new IDs and keeps its state.
        if (auto* view = byEvent()) {
            view->setMeetID(*meetID);
            view->setTeamID(*team);
        } else if (auto* view = byName()) {
            view->setMeetID(*meetID);
            view->setTeamID(*team);
        } else if (auto* view = browser()) {
            view->setMeetID(*meetID);
            // Passed on as an optional, since the browser also works with no team chosen.
            view->setTeamID(team);
        }
        return;
    }
    m_content = content;
    replaceContent([&](QWidget* area) -> QWidget* {
        switch (content) {
        case EntriesContent::byEvent: {
            auto* view = new EntriesByEvent(store(), *meetID, *team, area, defaults());
            // Given separately because the constructor does not take it; the relay pane's meet
            // picker needs it.
            view->setDataWindow(&dataWindow());
            return view;
        }
        case EntriesContent::byName:
            return new EntriesByName(store(), *meetID, *team, area);
        case EntriesContent::browse:
            return new EntriesBrowser(store(), *meetID, team, area, defaults());
        case EntriesContent::chooseMeet:
        case EntriesContent::noEntryEvents:
        case EntriesContent::chooseTeam:
            break;
        }
        const EntriesEmptyText text = entriesEmptyText(content, store().db());
        return new EmptyState(text.icon, text.title, text.message, area);
    });
}

} // namespace qvl
