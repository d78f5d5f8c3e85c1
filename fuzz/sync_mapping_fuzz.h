#pragma once

// What the fuzz targets of the sync mappings share: one incoming payload
// applied to a small database as an upsert, the same upsert again and a
// removal. After each step the mapping's view of the payload (decoded over
// the stored item, or over nothing, and encoded again) is a fixed point when
// taken twice, the database still writes and reads back as a document, and
// every identifier table stays two-way.

#include "fuzz/fuzz_target.h"
#include "store/database_store.h"
#include "store/document/document_coding.h"
#include "sync/adapter/mac_sync_mapping.h"

#include <functional>

namespace qvl::fuzz {

inline bool twoWay(const SyncIDTable& table)
{
    for (const auto& [remote, local] : table.toLocal) {
        const auto back = table.toRemote.find(local);
        if (back == table.toRemote.end() || back->second != remote)
            return false;
    }
    return table.toLocal.size() == table.toRemote.size();
}

inline bool twoWay(const SyncIDMap& ids)
{
    return twoWay(ids.teams) && twoWay(ids.athletes) && twoWay(ids.meets) && twoWay(ids.facilities)
        && twoWay(ids.events) && twoWay(ids.entries) && twoWay(ids.records) && twoWay(ids.swims);
}

inline void checkDocument(const TeamDatabase& db)
{
    try {
        const TeamDatabase reread = qvl::decodeDatabase(qvl::encodeDatabase(db));
        QVL_FUZZ_CHECK(reread.droppedOnDecode.empty());
    } catch (const Error&) {
        QVL_FUZZ_FAIL("the database no longer writes as a document");
    }
}

// `before` runs ahead of each apply (the swims' adoption of local twins).
template <MacSyncMapping M>
void applyThreeTimes(const M& mapping, TeamDatabase db, SyncIDMap ids, const WireJSON& payload, const QString& fallbackKey,
                     const std::function<void(const std::vector<MacSyncChange>&, TeamDatabase&, SyncIDMap&)>& before = {})
{
    const QString key = mapping.key(payload).value_or(fallbackKey);
    std::set<QString> known;
    for (const MacSyncChange& change :
         {MacSyncChange::upsert(key, payload), MacSyncChange::upsert(key, payload), MacSyncChange::remove(key)}) {
        if (before)
            before({change}, db, ids);
        const TeamDatabase snapshot = db;
        mapping.applyChanges({change}, db, ids, known);
        (void)mapping.notice(snapshot, db);
        known.insert(key);
        QVL_FUZZ_CHECK(twoWay(ids));
        SyncContext context(db, ids, known, std::nullopt);
        for (const QString& local : mapping.localKeys(context))
            (void)mapping.item(local, context);
        for (const auto& existing : {mapping.item(key, context), std::optional<typename M::Item>()}) {
            if (const auto once = roundTrip(mapping, payload, key, existing, context)) {
                const auto twice = roundTrip(mapping, *once, key, existing, context);
                QVL_FUZZ_CHECK(twice.has_value());
                QVL_FUZZ_CHECK(canonicalBytes(mapping, *twice) == canonicalBytes(mapping, *once));
                (void)mapping.title(*once, context);
            }
        }
        checkDocument(db);
    }
}

} // namespace qvl::fuzz
