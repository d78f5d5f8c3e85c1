#pragma once
// The rules of entries by event, apart from its widgets: which events are
// listed, the count on each row, the first selection, stepping with
// Previous and Next, the pane an event gets and the navigation header's
// state. Pure.

#include "model/meet.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

class DatabaseIndex;

// An event with nothing set: number and distance 0, free, not a relay, no
// dives, no board and no letter. Imported event lists carry such rows.
bool isBlankEvent(const MeetEvent& event);

// The meet's entry events in list order (number, then letter), blank ones
// left out.
std::vector<MeetEvent> listedEntryEvents(const Meet& meet);

// The number on an event's row: the meet's entries in the event whose team
// (`entryTeamID`) is `teamID`; a relay counts once, a scratched entry too.
qint64 teamEntryCount(const QUuid& meetID, const QUuid& teamID, const QUuid& eventID, const DatabaseIndex& index);

// The event to select when the view comes on screen with nothing selected:
// the remembered event while it is listed, else the first listed event.
std::optional<QUuid> initialEventID(const std::vector<MeetEvent>& listed, const std::optional<QUuid>& remembered);

// The event Previous (−1) or Next (+1) selects, or none when nothing is to
// change: no listed events, or a step past either end (no wrap-around). From
// an event that is not listed, either step selects the first.
std::optional<QUuid> steppedEventID(const std::vector<MeetEvent>& listed, const std::optional<QUuid>& current,
                                    int delta);

// The pane of the selected event; a diving relay is diving.
enum class EntryPaneKind { none, individual, relay, diving };
EntryPaneKind entryPaneKind(const std::optional<MeetEvent>& event);

// "#12", "#12A".
QString eventNumberText(const MeetEvent& event);

// The header above the pane.
struct EventNavigation {
    std::optional<qsizetype> position; // of the selected event in the list
    bool previousEnabled = false;
    bool nextEnabled = false;
    QString counter; // "Event 1 of 12"; empty without a position
};
EventNavigation eventNavigation(const std::vector<MeetEvent>& listed, const std::optional<QUuid>& current);

} // namespace qvl
