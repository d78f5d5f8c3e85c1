#pragma once

// On this computer a meet keeps its entry events and its result events apart;
// the phone app knows one list of events per meet, each holding entries and
// results. Folding decides which phone event each event of a meet stands
// for: every entry event is one phone event (a slot), and every result event
// joins the slot it belongs to or gets one of its own.

#include "model/meet.h"
#include "sync/state/sync_ids.h"

#include <QUuid>

#include <optional>
#include <utility>
#include <vector>

namespace qvl {

struct MeetFoldSlot {
    // The ID under which the phone app knows this event.
    QUuid remoteID;
    // The entry event this phone event stands for; none for a slot of result
    // events only.
    std::optional<MeetEvent> entryEvent;
    // The result events folded in, in the order they were folded.
    std::vector<MeetEvent> resultEvents;

    // The entry event, else the first result event, else a default event
    // (a guard only: every slot built has one of the two).
    MeetEvent leadEvent() const;

    bool operator==(const MeetFoldSlot&) const = default;
};

struct MeetFold {
    std::vector<MeetFoldSlot> slots;

    // The phone event slots of a meet in their final order. Reads the meet
    // and the identifier map only; never fails.
    static std::vector<MeetFoldSlot> buildSlots(const Meet& meet, const SyncIDMap& idMap);

    // The final order: lead event number, then lead event letter (by code
    // point after canonical composition), then the position in the build.
    static bool slotOrder(const std::pair<qsizetype, const MeetFoldSlot*>& a,
                          const std::pair<qsizetype, const MeetFoldSlot*>& b);

    // The first slot whose entry event or one of whose result events has the
    // ID; none when no slot carries it.
    static std::optional<qsizetype> slotIndex(const QUuid& eventID, const std::vector<MeetFoldSlot>& slots);
};

} // namespace qvl
