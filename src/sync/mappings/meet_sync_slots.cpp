#include "sync/adapter/sync_context.h"
#include "sync/mappings/meet_fold.h"
#include "sync/mappings/meet_fold_cache.h"
#include "sync/mappings/meet_payload_writer.h"
#include "sync/mappings/meets_sync_mapping.h"

#include <QHash>

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace qvl {

namespace meet_sync_slots {

// A swim without a usable event ID goes to the first phone event of its
// swim: a mixed event takes either gender, an event number must match.
bool swimFits(const MeetEvent& event, const SwimResult& swim)
{
    if (event.stroke != swim.stroke || event.isRelay != swim.isRelay)
        return false;
    if (swim.stroke != Stroke::diving && event.distance != swim.distance)
        return false;
    if (event.gender != Gender::mixed && event.gender != swim.gender)
        return false;
    return swim.eventNumber == 0 || event.number == swim.eventNumber;
}

// A phone event's remote ID and its entries in remote IDs, by entrant: what
// the swims need of a meet's slots to name their entries, without the
// slots' swims. Every swim of a diff asks for its entry, so an individual
// swim finds it by its athlete rather than by reading the event's entries;
// relay entries, a few to an event, are read in turn.
struct EntrySlot {
    QUuid remoteID;
    // The first individual entry of each athlete, by athlete: a sorted
    // list rather than a hash table, as tens of thousands of slots with a
    // few entries each (every event of every meet) each took a table's
    // storage.
    std::vector<std::pair<QUuid, QUuid>> byAthlete;
    std::vector<MeetEntry> relays;

    // `entry` as stored: an individual entry takes its two remote IDs
    // alone, rather than a copy of the whole entry made only to read them.
    // (Found once every entry is added: see `finish`.)
    void add(const MeetEntry& entry, const SyncIDMap& ids)
    {
        if (entry.isRelay) {
            relays.push_back(MeetsSyncMapping::entryWithRemoteIDs(entry, ids));
            return;
        }
        if (!entry.athleteID)
            return;
        byAthlete.emplace_back(ids.athletes.remoteID(*entry.athleteID), ids.entries.remoteID(entry.id));
    }
    // Sorted by athlete, each athlete's first entry kept.
    void finish()
    {
        std::stable_sort(byAthlete.begin(), byAthlete.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        byAthlete.erase(std::unique(byAthlete.begin(), byAthlete.end(),
                                    [](const auto& a, const auto& b) { return a.first == b.first; }),
                        byAthlete.end());
    }
    // The first entry, in the meet's order, that holds the swim.
    std::optional<QUuid> entryOf(const SwimResult& swim) const
    {
        if (swim.isRelay) {
            for (const MeetEntry& entry : relays) {
                if (entryHoldsSwim(entry, swim))
                    return entry.id;
            }
            return std::nullopt;
        }
        if (!swim.athleteID)
            return std::nullopt;
        const auto it = std::lower_bound(byAthlete.begin(), byAthlete.end(), *swim.athleteID,
                                         [](const auto& kept, const QUuid& athlete) { return kept.first < athlete; });
        return it == byAthlete.end() || it->first != *swim.athleteID ? std::nullopt : std::optional<QUuid>(it->second);
    }
};

// The entry slots of the meets a context asked about, and the meet asked
// about last (swims of one meet come one after another).
struct EntrySlotTable {
    std::unordered_map<QUuid, std::vector<EntrySlot>, UuidHasher> meets;
    const std::pair<const QUuid, std::vector<EntrySlot>>* last = nullptr;
};

// The meet's entry slots in fold order, made once per context.
const std::vector<EntrySlot>& entrySlots(const Meet& meet, SyncContext& context)
{
    // The context's fold cache holds the table: read in place, with neither
    // a lookup by name nor a count of the pointer kept up and down for
    // every swim of a diff.
    std::shared_ptr<EntrySlotTable>& kept = meetFoldCacheOf(context).entrySlots;
    if (!kept)
        kept = std::make_shared<EntrySlotTable>();
    EntrySlotTable& table = *kept;
    if (table.last && table.last->first == meet.id)
        return table.last->second;
    auto it = table.meets.find(meet.id);
    if (it == table.meets.end()) {
        const std::vector<MeetFoldSlot>& folds = meetFoldSlots(context, meet);
        std::vector<EntrySlot> slots;
        for (const MeetFoldSlot& fold : folds)
            slots.push_back(EntrySlot{fold.remoteID, {}, {}});
        for (const MeetEntry* stored : context.entriesOfMeet(meet.id)) {
            const MeetEntry& entry = *stored;
            if (!entry.eventID)
                continue;
            if (const auto at = MeetFold::slotIndex(*entry.eventID, folds))
                slots[size_t(*at)].add(entry, context.ids);
        }
        for (EntrySlot& slot : slots)
            slot.finish();
        it = table.meets.emplace(meet.id, std::move(slots)).first;
    }
    table.last = &*it;
    return it->second;
}

// A phone event's swims in the order of the events they were swum in (the
// phone event's own first, then its result events as the meet lists them),
// each event's by their phone IDs: the first swim of a round is the entry's
// result the phone sees, and it must be the same one on every computer,
// whatever order the swims arrived in there. A diver's 1 m and 3 m dives
// under one phone event are told apart so.
void orderByEvent(const MeetFoldSlot& fold, std::vector<SwimResult>& results, const SyncIDMap& ids)
{
    if (results.size() < 2)
        return;
    QHash<QUuid, qsizetype> rank;
    if (fold.entryEvent)
        rank.insert(fold.entryEvent->id, 0);
    for (const MeetEvent& event : fold.resultEvents) {
        if (!rank.contains(event.id))
            rank.insert(event.id, rank.size());
    }
    struct Keyed {
        qsizetype rank;
        QString id;
        SwimResult swim;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(results.size());
    for (SwimResult& swim : results) {
        const qsizetype r = swim.eventID ? rank.value(*swim.eventID, rank.size()) : rank.size();
        keyed.push_back(Keyed{r, uuidText(ids.swims.remoteID(swim.id)), std::move(swim)});
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed& a, const Keyed& b) { return a.rank != b.rank ? a.rank < b.rank : a.id < b.id; });
    for (size_t i = 0; i < keyed.size(); ++i)
        results[i] = std::move(keyed[i].swim);
}

} // namespace meet_sync_slots

const std::vector<MeetSyncSlot>& MeetsSyncMapping::slots(const Meet& meet, SyncContext& context)
{
    // One table for every meet of the pass, found under a fixed name: the
    // swims ask for their meet's slots one swim at a time. Its nodes stay
    // where they are as meets are added, so the references handed out hold.
    using Table = std::shared_ptr<std::unordered_map<QUuid, std::vector<MeetSyncSlot>, UuidHasher>>;
    const QString memoKey = QStringLiteral("meet-slots");
    const Table* kept = context.memoValue<Table>(memoKey);
    const Table table = kept ? *kept : context.setMemo(memoKey, std::make_shared<Table::element_type>());
    if (const auto it = table->find(meet.id); it != table->end())
        return it->second;

    const std::vector<MeetFoldSlot>& folds = meetFoldSlots(context, meet);
    std::vector<MeetSyncSlot> slots;
    for (const MeetFoldSlot& fold : folds) {
        MeetSyncSlot slot;
        slot.remoteID = fold.remoteID;
        slot.event = fold.leadEvent();
        slot.hasEntryEvent = fold.entryEvent.has_value();
        if (!fold.resultEvents.empty())
            slot.resultEvent = fold.resultEvents.front();
        slot.foldedResults = fold.resultEvents;
        slots.push_back(std::move(slot));
    }

    for (const MeetEntry* stored : context.entriesOfMeet(meet.id)) {
        const MeetEntry& entry = *stored;
        if (!entry.eventID)
            continue;
        if (const auto at = MeetFold::slotIndex(*entry.eventID, folds))
            slots[size_t(*at)].entries.push_back(entryWithRemoteIDs(entry, context.ids));
    }
    const auto& results = context.resultsByMeet();
    if (const auto it = results.constFind(meet.id); it != results.cend()) {
        for (const SwimResult* stored : *it) {
            const SwimResult& swim = *stored;
            if (swim.legType != LegType::actual)
                continue;
            std::optional<qsizetype> at;
            if (swim.eventID)
                at = MeetFold::slotIndex(*swim.eventID, folds);
            if (!at) {
                for (qsizetype i = 0; i < qsizetype(slots.size()); ++i) {
                    if (meet_sync_slots::swimFits(slots[size_t(i)].event, swim)) {
                        at = i;
                        break;
                    }
                }
            }
            if (at)
                slots[size_t(*at)].results.push_back(swim);
        }
    }
    for (size_t i = 0; i < slots.size(); ++i)
        meet_sync_slots::orderByEvent(folds[i], slots[i].results, context.ids);
    return table->emplace(meet.id, std::move(slots)).first->second;
}

MeetEntry MeetsSyncMapping::entryWithRemoteIDs(const MeetEntry& entry, const SyncIDMap& ids)
{
    MeetEntry remote = entry;
    remote.id = ids.entries.remoteID(entry.id);
    if (remote.athleteID)
        remote.athleteID = ids.athletes.remoteID(*remote.athleteID);
    if (remote.teamID)
        remote.teamID = ids.teams.remoteID(*remote.teamID);
    for (std::optional<QUuid>& leg : remote.relayLegs) {
        if (leg)
            leg = ids.athletes.remoteID(*leg);
    }
    if (remote.prelimRelayLegs) {
        for (std::optional<QUuid>& leg : *remote.prelimRelayLegs) {
            if (leg)
                leg = ids.athletes.remoteID(*leg);
        }
    }
    return remote;
}

std::optional<QUuid> MeetsSyncMapping::heldEntryID(const Meet& meet, const std::optional<QUuid>& phoneEventID,
                                                   const SwimResult& swim, SyncContext& context, bool* inSlot)
{
    if (inSlot)
        *inSlot = false;
    if (swim.legType != LegType::actual || !phoneEventID)
        return std::nullopt;
    // The slots' entries alone: building the whole slots would also gather
    // every swim of the database by meet.
    const auto& all = meet_sync_slots::entrySlots(meet, context);
    const meet_sync_slots::EntrySlot* slot = nullptr;
    for (const meet_sync_slots::EntrySlot& candidate : all) {
        if (candidate.remoteID == *phoneEventID) {
            slot = &candidate;
            break;
        }
    }
    if (!slot)
        return std::nullopt;
    if (inSlot)
        *inSlot = true;
    return slot->entryOf(swim);
}

std::optional<QUuid> MeetsSyncMapping::entryID(const Meet& meet, const QString& meetKey,
                                               const std::optional<QUuid>& phoneEventID, const SwimResult& swim,
                                               const QUuid& swimLocalID, SyncContext& context)
{
    bool inSlot = false;
    if (const std::optional<QUuid> held = heldEntryID(meet, phoneEventID, swim, context, &inSlot))
        return held;
    if (!inSlot)
        return std::nullopt;
    // The same ID the meet payload gives the entry it makes for such swims.
    return resultEntryID(meetKey, *phoneEventID, resultEntryKey(swim, swimLocalID));
}

} // namespace qvl
