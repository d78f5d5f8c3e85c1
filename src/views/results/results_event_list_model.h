#pragma once
// Keying results event by event, apart from its widgets: which of a meet's
// events are listed, which have swims, the event chosen (remembered per meet
// under "results.eventByMeet") and the round and swim selection the chosen
// event's pane works on.
//
// An entry event and a result event of one meet are twins when they are the
// same event (number, letter, gender, relay flag and stroke; distance, ages
// and kind do not count): the result event holds what the entry event
// describes, so the list shows only the result event and a choice of the
// entry event moves over to it once it exists.

#include "model/enums.h"
#include "model/meet.h"

#include <QSet>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

class StoreFace;
class UserDefaults;
struct SwimResult;

// Equal number, letter (exact text), gender, relay flag and stroke.
bool isSameEvent(const MeetEvent& a, const MeetEvent& b);

// A result event as it is; an entry event's first result twin in the meet's
// sorted result events, or the entry event itself without one.
MeetEvent resultEventMatching(const Meet& meet, const MeetEvent& event);

// The meet's result events, then its entry events without a result twin;
// blank events dropped; by number and letter, a result event first among
// equals.
std::vector<MeetEvent> listedResultsEvents(const Meet& meet);

// Whether a swim is one of the event's swims in the meet (every round): the
// same relay kind, and either an event ID naming the event or its same
// event, or (no event ID the meet knows) the event's stroke, distance and
// gender with the event's number or none.
bool swimBelongsToEvent(const SwimResult& swim, const MeetEvent& event, const Meet& meet);

// The round and swim selection of the pane, kept while the chosen event
// changes (the pane prunes the selection itself).
struct KeyByEventState {
    Round round = Round::final;
    QSet<QUuid> selection;
};

// What the right side shows for the chosen event.
enum class ResultsDetailKind { none, swims, diving };

class ResultsEventListModel {
public:
    ResultsEventListModel(StoreFace& store, const QUuid& meetID, UserDefaults& defaults);

    const QUuid& meetID() const { return m_meetID; }
    // Another meet: the state stays and no initial choice is made.
    void setMeetID(const QUuid& meetID);

    const std::optional<QUuid>& eventID() const { return m_eventID; }
    // The list's choice; remembered for the meet (none forgets the meet's).
    void setEventID(const std::optional<QUuid>& eventID);

    KeyByEventState& state() { return m_state; }
    const KeyByEventState& state() const { return m_state; }

    // The meet (a new empty meet when the database lacks it).
    Meet meet() const;
    std::vector<MeetEvent> events() const;
    // The chosen event, through its result twin when it has one.
    std::optional<MeetEvent> selectedEvent() const;
    // Whether any swim of the meet, of any round, is one of the event's.
    bool eventHasSwims(const MeetEvent& event) const;

    // Each time the view comes on screen: the remembered event while listed,
    // else the first listed; then the twin is adopted.
    void chooseInitialEvent();
    // Moves the choice to the twin of the chosen entry event.
    void adoptResultEvent();
    // After every change of the database: adopts the twin when the number of
    // the meet's events changed.
    void databaseChanged();

    ResultsDetailKind detailKind() const;
    // The "Pick an event" message: only for a meet with no listed event.
    QString noEventMessage() const;

private:
    StoreFace& m_store;
    UserDefaults& m_defaults;
    QUuid m_meetID;
    std::optional<QUuid> m_eventID;
    KeyByEventState m_state;
    qsizetype m_eventCount = 0;
};

} // namespace qvl
