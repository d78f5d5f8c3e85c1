#pragma once

// On this computer a meet keeps its entry events and its result events apart;
// the phone app knows one list of events per meet, each holding entries and
// results. Folding decides which phone event each event of a meet stands
// for: every entry event is one phone event (a slot), and every result event
// joins the slot it belongs to or gets one of its own.

#include "model/meet.h"
#include "sync/state/sync_ids.h"

#include <QString>
#include <QUuid>

#include <map>
#include <set>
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

// Each local result event to the phone event the identifier map pairs it
// with. When several phone events name the same result event, the smallest
// key wins; keys that are not IDs are passed over. Made once from the whole
// map, so that folding one meet does not read the pairs of every other meet.
class ResultEventPairing {
public:
    explicit ResultEventPairing(const std::map<QString, QString>& resultEvents);
    // The pairs of the named local result events only, as the whole map's
    // pairing answers them: for folding a meet or two without pairing every
    // other meet's events.
    ResultEventPairing(const std::map<QString, QString>& resultEvents, const std::set<QString>& localTexts);

    std::optional<QUuid> remoteFor(const QString& localText) const;

    // Follows `resultEvents[remoteKey] = localText`, given the map after it
    // and the value the key held before (none when it was new).
    void noteSet(const std::map<QString, QString>& resultEvents, const QString& remoteKey,
                 const std::optional<QString>& previous, const QString& localText);

private:
    void rebuild(const std::map<QString, QString>& resultEvents);

    // Local result event -> (key, phone event).
    std::map<QString, std::pair<QString, QUuid>> m_paired;
};

struct MeetFold {
    std::vector<MeetFoldSlot> slots;

    // The phone event slots of a meet in their final order. Reads the meet
    // and the identifier map only; never fails.
    static std::vector<MeetFoldSlot> buildSlots(const Meet& meet, const SyncIDMap& idMap);
    // The same with the pairing of the map's result events made beforehand.
    static std::vector<MeetFoldSlot> buildSlots(const Meet& meet, const SyncIDMap& idMap,
                                                const ResultEventPairing& pairing);

    // The final order: lead event number, then lead event letter (by code
    // point after canonical composition), then the position in the build.
    static bool slotOrder(const std::pair<qsizetype, const MeetFoldSlot*>& a,
                          const std::pair<qsizetype, const MeetFoldSlot*>& b);

    // The first slot whose entry event or one of whose result events has the
    // ID; none when no slot carries it.
    static std::optional<qsizetype> slotIndex(const QUuid& eventID, const std::vector<MeetFoldSlot>& slots);
};

} // namespace qvl
