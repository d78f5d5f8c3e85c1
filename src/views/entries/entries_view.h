#pragma once
// The Entries page: where a coach declares one team's entries for one meet.
// A header row chooses the meet (the navigation state's, shared with the
// other meet pages), the team being entered and one of three ways of
// working (By Event, By Name, Browse) and shows the counts line; below it
// the content area shows the matching view or an empty state that says
// what to choose next. The page makes no edits of its own.
//
// The mode and the team live as long as the page; a child view starts
// afresh whenever the content switches to it, and keeps its state while it
// stays shown (a new meet or team only hands it the new IDs). Everything is
// evaluated again whenever the database, the navigation state or the data
// window changes. Main thread only.

#include "views/entries/entries_page_model.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QVBoxLayout;

namespace qvl {

class ColumnLockButton;
class DataWindowStore;
class DatabaseStore;
class EntriesBrowser;
class EntriesByEvent;
class EntriesByName;
class EntriesTeamPicker;
class NavigationState;
class UserDefaults;
class WindowedMeetPicker;
struct PageEnvironment;

class EntriesView : public QWidget {
    Q_OBJECT
public:
    EntriesView(DatabaseStore& store, NavigationState& navigation, DataWindowStore& dataWindow,
                QWidget* parent = nullptr, UserDefaults* defaults = nullptr);
    explicit EntriesView(const PageEnvironment& environment);

    EntriesMode mode() const { return m_mode; }
    void setMode(EntriesMode mode);
    std::optional<QUuid> teamID() const;

    // What the content area shows now.
    EntriesContent content() const { return m_content; }

    // Redraws from the open database now.
    void rebuild();

    // ----- parts, for tests -----
    WindowedMeetPicker* meetPicker() const { return m_meetPicker; }
    EntriesTeamPicker* teamPicker() const { return m_teamPicker; }
    QAbstractButton* modeButton(EntriesMode mode) const;
    QLabel* countsLabel() const { return m_counts; }
    QWidget* lockButton() const;
    // The child view shown (null for an empty state).
    EntriesByEvent* byEvent() const;
    EntriesByName* byName() const;
    EntriesBrowser* browser() const;
    QWidget* contentWidget() const { return m_contentWidget; }

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void styleModeButtons();
    void scheduleRebuild();
    void updateHeader();
    void updateContent();

    DatabaseStore& m_store;
    NavigationState& m_navigation;
    DataWindowStore& m_dataWindow;
    UserDefaults* m_defaults;
    EntriesMode m_mode = EntriesMode::byEvent;
    EntriesContent m_content = EntriesContent::chooseMeet;
    bool m_rebuildPending = false;

    WindowedMeetPicker* m_meetPicker;
    EntriesTeamPicker* m_teamPicker;
    QButtonGroup* m_modes;
    QWidget* m_modeBox;
    ColumnLockButton* m_lock;
    QLabel* m_counts;
    QVBoxLayout* m_contentLayout;
    QWidget* m_contentWidget = nullptr;
};

} // namespace qvl
