#pragma once

// A pass's meet folds: each meet is folded once per sync context, however
// many of its swims, entries and events ask for its slots.

#include "model/meet.h"
#include "sync/adapter/sync_context.h"
#include "sync/mappings/meet_fold.h"

#include <QUuid>

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qvl {

class MeetFoldCache {
public:
    std::unordered_map<QUuid, std::vector<MeetFoldSlot>, UuidHasher> folds;
    // The fold asked for last (a node of `folds`, which are never removed).
    const std::pair<const QUuid, std::vector<MeetFoldSlot>>* last = nullptr;
    // The pairing of every result event of the map, once a pass has folded
    // enough meets for it to pay.
    std::optional<ResultEventPairing> pairing;
};

// The meet's fold, made once per context.
const std::vector<MeetFoldSlot>& meetFoldSlots(SyncContext& context, const Meet& meet);
// How many meets the context has folded.
qsizetype meetFoldCount(const SyncContext& context);

} // namespace qvl
