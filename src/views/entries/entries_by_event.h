#pragma once
// Entries by event: the meet's entry events on the left, each with the
// number of the team's entries in it; on the right a header that steps from
// event to event (Ctrl+Shift+Up and Ctrl+Shift+Down) and the entry pane of
// the selected event. The last event selected is remembered per meet
// ("entries.eventByMeet"). The view makes no edits of its own.
//
// Its state (the selected event, and the athlete filter and switches of the
// individual pane, kept here so that they hold while stepping through
// events) lives as long as the view; a new meet or team changes the IDs and
// keeps the state. A pane keeps its own state between events of one kind.
// Main thread only.

#include "ui/athlete_filter.h"
#include "ui/key_by_event_frame.h"
#include "views/common/event_pane.h"
#include "views/entries/entries_by_event_model.h"

#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;

namespace qvl {


class DataWindowStore;
class StoreFace;
class UserDefaults;

// A pane for one kind of event. The host keeps the same pane while the
// selection moves between events of its kind, or the meet or team changes,
// and hands it the new IDs; the pane keeps its own state meanwhile.
class EntryPane : public EventGridPane {
    Q_OBJECT
public:
    using EventGridPane::EventGridPane;
    virtual void setContext(const QUuid& meetID, const QUuid& teamID, const QUuid& eventID) = 0;
};

// The maker of a diving event's pane, installed by the diving views (which
// sit above this library); without one the page says diving entries are not
// available.
using DivingEntryPaneMaker = std::function<EntryPane*(StoreFace& store, const QUuid& meetID, const QUuid& teamID,
                                                      const QUuid& eventID, FlowEventList eventList, QWidget* parent)>;
void setDivingEntryPaneMaker(DivingEntryPaneMaker maker);

// The data of an event's row in the list.
inline constexpr int kEventIDRole = KeyByEventFrame::idRole;
inline constexpr int kEventNumberRole = KeyByEventFrame::numberRole; // "#12A"
inline constexpr int kEventCountRole = KeyByEventFrame::markRole;    // the team's entries

class EntriesByEvent : public KeyByEventFrame {
    Q_OBJECT
public:
    EntriesByEvent(StoreFace& store, const QUuid& meetID, const QUuid& teamID, QWidget* parent = nullptr,
                   UserDefaults* defaults = nullptr);

    const QUuid& meetID() const { return m_meetID; }
    const QUuid& teamID() const { return m_teamID; }
    void setMeetID(const QUuid& meetID);
    void setTeamID(const QUuid& teamID);

    const std::optional<QUuid>& eventID() const { return m_eventID; }
    // A change of the selection after the view came on screen (as a click in
    // the list makes it): remembered for the meet, and its row scrolled to.
    void selectEvent(const std::optional<QUuid>& eventID);
    // Previous (−1) or Next (+1).
    void step(int delta);

    std::vector<MeetEvent> listedEvents() const;
    std::optional<MeetEvent> selectedEvent() const;

    // Comes on screen: selects the remembered or first event when none is.
    // The first show calls it.
    void appear() override;

    // The individual pane's filter and switches.
    const AthleteFilter& filter() const { return m_filter; }
    void setFilter(const AthleteFilter& filter) { m_filter = filter; }
    bool swimUp() const { return m_swimUp; }
    void setSwimUp(bool on) { m_swimUp = on; }
    bool onlyQualified() const { return m_onlyQualified; }
    void setOnlyQualified(bool on) { m_onlyQualified = on; }

    // Gives the event list the keyboard focus (the panes' way back).
    void focusEventList();
    // The data window the relay pane's meet picker lists by.
    void setDataWindow(DataWindowStore* dataWindow);

    // Redraws from the open database now.
    void refresh() override;

    // ----- parts, for tests -----
    QListWidget* eventList() const { return list(); }
    QPushButton* previousButton() const { return m_previous; }
    QPushButton* nextButton() const { return m_next; }
    QLabel* counterLabel() const { return m_counter; }
    QWidget* header() const { return m_header; }
    EntryPaneKind paneKind() const { return m_paneKind; }
    QWidget* pane() const { return detail(); }

private:
    void rebuildList(const std::vector<MeetEvent>& listed);
    void rebuildHeader(const std::vector<MeetEvent>& listed);
    void rebuildPane();
    void listSelectionChanged();
    QWidget* makePane(EntryPaneKind kind, const std::optional<QUuid>& eventID, QWidget* parent);
    void selectInList();

    StoreFace& m_store;
    UserDefaults& m_defaults;
    DataWindowStore* m_dataWindow = nullptr;
    QUuid m_meetID;
    QUuid m_teamID;
    std::optional<QUuid> m_eventID;
    AthleteFilter m_filter;
    bool m_swimUp = false;
    bool m_onlyQualified = false;
    bool m_appeared = false;

    QWidget* m_header;
    QWidget* m_headerDivider;
    QPushButton* m_previous;
    QPushButton* m_next;
    QLabel* m_number;
    QLabel* m_title;
    QLabel* m_counter;
    EntryPaneKind m_paneKind = EntryPaneKind::none;
    std::optional<QUuid> m_paneEventID;
};

} // namespace qvl
