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

#include "views/common/meet_page_frame.h"
#include "views/entries/entries_page_model.h"

#include <QUuid>

#include <optional>

class QAbstractButton;

namespace qvl {

class EntriesBrowser;
class EntriesByEvent;
class EntriesByName;
class EntriesTeamPicker;
struct PageEnvironment;

class EntriesView : public MeetPageFrame {
    Q_OBJECT
public:
    EntriesView(StoreFace& store, PageNavigation& navigation, DataWindowStore& dataWindow,
                QWidget* parent = nullptr, UserDefaults* defaults = nullptr);
    explicit EntriesView(const PageEnvironment& environment);

    EntriesMode mode() const { return m_mode; }
    void setMode(EntriesMode mode);
    std::optional<QUuid> teamID() const;

    // What the content area shows now.
    EntriesContent content() const { return m_content; }

    // Redraws from the open database now.
    void rebuild() override;

    // ----- parts, for tests -----
    EntriesTeamPicker* teamPicker() const { return m_teamPicker; }
    QAbstractButton* modeButton(EntriesMode mode) const;
    // The child view shown (null for an empty state).
    EntriesByEvent* byEvent() const;
    EntriesByName* byName() const;
    EntriesBrowser* browser() const;

protected:
    void meetChanged() override;

private:
    void updateHeader();
    void updateContent();

    EntriesMode m_mode = EntriesMode::byEvent;
    EntriesContent m_content = EntriesContent::chooseMeet;
    EntriesTeamPicker* m_teamPicker;
};

} // namespace qvl
