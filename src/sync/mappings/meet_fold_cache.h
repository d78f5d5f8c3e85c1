#pragma once

// A pass's meet folds: each meet is folded once per sync context, however
// many of its swims, entries and events ask for its slots.

#include "model/meet.h"
#include "sync/adapter/sync_context.h"
#include "sync/mappings/meet_fold.h"

#include <QUuid>

#include <memory>

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qvl {

namespace meet_sync_slots {
struct EntrySlotTable;
}

class MeetFoldCache {
public:
    std::unordered_map<QUuid, std::vector<MeetFoldSlot>, UuidHasher> folds;
    // The fold asked for last (a node of `folds`, which are never removed).
    const std::pair<const QUuid, std::vector<MeetFoldSlot>>* last = nullptr;
    // The pairing of every result event of the map, once a pass has folded
    // enough meets for it to pay.
    std::optional<ResultEventPairing> pairing;
    // The meets' entry slots (meet_sync_slots.cpp), made on first use.
    std::shared_ptr<meet_sync_slots::EntrySlotTable> entrySlots;

    // A meet of the context as the swims ask about it: the meet the ID
    // names, and whether it takes part in sync. Swims of one meet come one
    // after another, and each swim asks about its meet by its local ID and
    // again by the cloud's: the last answer to each is kept.
    struct SwimsMeet {
        QUuid asked;
        const Meet* meet = nullptr;
        bool synced = false;
        // The cloud's ID of the meet, when asked by the local ID.
        QUuid remoteID;
    };
    std::optional<SwimsMeet> lastByLocalID;
    std::optional<SwimsMeet> lastByRemoteID;
};

// The context's fold cache, made on first use.
MeetFoldCache& meetFoldCacheOf(SyncContext& context);

// The meet's fold, made once per context.
const std::vector<MeetFoldSlot>& meetFoldSlots(SyncContext& context, const Meet& meet);
// How many meets the context has folded.
qsizetype meetFoldCount(const SyncContext& context);

} // namespace qvl
