#include "sync/mappings/meet_fold_cache.h"

#include "model/json_coding.h"

#include <set>

namespace qvl {

namespace meet_fold_cache {
namespace {

// Folding a meet or two pairs only their own result events; beyond this many
// meets one pairing of the whole map costs less.
constexpr qsizetype foldsBeforeWholePairing = 8;

} // namespace
} // namespace meet_fold_cache

MeetFoldCache& meetFoldCacheOf(SyncContext& context)
{
    std::shared_ptr<MeetFoldCache>& slot = context.meetFoldCache();
    if (!slot)
        slot = std::make_shared<MeetFoldCache>();
    return *slot;
}

const std::vector<MeetFoldSlot>& meetFoldSlots(SyncContext& context, const Meet& meet)
{
    MeetFoldCache& cache = meetFoldCacheOf(context);
    // Swims of one meet tend to come one after another.
    if (cache.last && cache.last->first == meet.id)
        return cache.last->second;
    auto it = cache.folds.find(meet.id);
    if (it == cache.folds.end()) {
        if (!cache.pairing && qsizetype(cache.folds.size()) < meet_fold_cache::foldsBeforeWholePairing) {
            // A pass folding a meet or two pairs that meet's result events
            // alone rather than every event of the map.
            std::set<QString> texts;
            for (const MeetEvent& result : meet.resultEvents())
                texts.insert(uuidText(result.id));
            const ResultEventPairing own(context.ids.resultEvents, texts);
            it = cache.folds.emplace(meet.id, MeetFold::buildSlots(meet, context.ids, own)).first;
        } else {
            if (!cache.pairing)
                cache.pairing.emplace(context.ids.resultEvents);
            it = cache.folds.emplace(meet.id, MeetFold::buildSlots(meet, context.ids, *cache.pairing)).first;
        }
    }
    cache.last = &*it;
    return it->second;
}

qsizetype meetFoldCount(const SyncContext& context)
{
    const MeetFoldCache* cache = context.meetFoldCache();
    return cache ? qsizetype(cache->folds.size()) : 0;
}

} // namespace qvl
