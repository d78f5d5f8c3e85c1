#pragma once

// The read-only lookups that every mapping operation of one pass (one diff,
// one payload request, one apply) shares. The context holds its own copies of
// the database and the identifier map, so its tables never go stale within
// the pass; a pass that changes either makes a new context.
//
// One task at a time: a diff builds and uses its context on a worker thread,
// every other pass on the main thread. The copies are taken on the main
// thread before the context is handed over; the tables are built on first
// read from the context's own copy and are never shared between contexts.

#include "model/team_database.h"
#include "sync/state/sync_ids.h"
#include "sync/state/sync_ledger.h"
#include "sync/state/sync_shadow_store.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qvl {

// Each ID to its position; the first position of a repeated ID wins.
QHash<QUuid, qsizetype> positionsByUUID(const std::vector<QUuid>& ids);

// For node-based tables by UUID (their entries stay where they are as the
// table grows, unlike a QHash's): hashing is much cheaper than QUuid's
// ordering.
struct UuidHasher {
    size_t operator()(const QUuid& id) const noexcept { return qHash(id); }
};

// A set of a few IDs, asked about every swim of the database: most IDs it
// does not hold are told apart by one bit, before a lookup of the set
// (QUuid's hash is most of a scan's cost). Never wrong: a set bit only sends
// the ID on to the set.
class UuidSieve {
public:
    explicit UuidSieve(const QSet<QUuid>& ids) : m_ids(ids), m_bits(size_t(1) << (bitsLog2 - 6))
    {
        for (const QUuid& id : ids)
            m_bits[slotOf(id) >> 6] |= quint64(1) << (slotOf(id) & 63);
    }
    bool contains(const QUuid& id) const
    {
        const quint32 slot = slotOf(id);
        return (m_bits[slot >> 6] >> (slot & 63) & 1) != 0 && m_ids.contains(id);
    }

private:
    static constexpr int bitsLog2 = 16;
    static quint32 slotOf(const QUuid& id)
    {
        const quint64 high = (quint64(id.data1) << 32) | (quint64(id.data2) << 16) | id.data3;
        quint64 low = 0;
        for (const uchar byte : id.data4)
            low = (low << 8) | byte;
        return quint32(((high ^ low) * 0x9E3779B97F4A7C15ull) >> (64 - bitsLog2));
    }

    const QSet<QUuid>& m_ids;
    std::vector<quint64> m_bits;
};

// What the mappings keep of one pass's meet folds: a type of their own
// (meet_fold_cache.h beside them), held here without it, since the adapter
// layer sits below the mappings.
class MeetFoldCache;

// The shadows of the dataset a mapping reads beside its own (the swims' for
// the meets), by key: the shadow store's map as it was when taken, which
// taking copies nothing of (a shadow kept packed is unpacked when read), or
// bytes by key as a caller has them. Copies share what they read.
class PeerShadows {
public:
    PeerShadows(std::map<QString, QByteArray> bytes);
    PeerShadows(std::shared_ptr<const SyncShadowStore::ShadowMap> shadows);

    // The key's bytes; none when it has no shadow, or one that cannot be
    // unpacked.
    std::optional<QByteArray> find(const QString& key) const;
    // Each key, in order.
    void forEachKey(const std::function<void(const QString&)>& visit) const;

private:
    std::shared_ptr<const std::map<QString, QByteArray>> m_bytes;
    std::shared_ptr<const SyncShadowStore::ShadowMap> m_shadows;
};

class SyncContext {
public:
    SyncContext(TeamDatabase db, SyncIDMap ids, std::set<QString> known, std::optional<PeerShadows> peerShadows);

    SyncContext(const SyncContext&) = delete;
    SyncContext& operator=(const SyncContext&) = delete;

    // Const, so that every read goes through the lists' read accessors (the
    // writable ones copy the record they reach).
    const TeamDatabase db;
    const SyncIDMap ids;
    // Keys known to be in sync: shadow keys, with the ledger's when known.
    // Read only where fresh records are paired with local ones; a diff's
    // context, which pairs none, leaves it empty, and a batch with no fresh
    // records may hold only its own keys' (see asksKnownOfChangesOnly).
    const std::set<QString> known;
    // Where every known key can be read when `known` holds only some (a
    // batch's own): the walk hands each key to `take` once.
    using KnownKeyWalk = std::function<void(const std::function<void(const QString&)>& take)>;
    // The same for the keys from `from` (inclusive) up to `to` (exclusive;
    // an empty `to` has no end), so that parts of the keys can be walked on
    // several threads at once.
    using KnownKeyRangeWalk = std::function<void(const QString& from, const QString& to,
                                                 const std::function<void(const QString&)>& take)>;
    void readKnownKeysFrom(KnownKeyWalk walk, qsizetype count, KnownKeyRangeWalk rangeWalk = {})
    {
        m_knownKeyWalk = std::move(walk);
        m_knownKeyCount = count;
        m_knownKeyRangeWalk = std::move(rangeWalk);
    }
    // Every known key once, from `known` or from where readKnownKeysFrom
    // said; and about how many there are.
    void forEachKnownKey(const std::function<void(const QString&)>& take) const;
    // Every known key from `from` up to `to` once, in order. Only reads: may
    // run on several threads at once.
    void forEachKnownKeyIn(const QString& from, const QString& to,
                           const std::function<void(const QString&)>& take) const;
    qsizetype knownKeyCount() const { return m_knownKeyWalk ? m_knownKeyCount : qsizetype(known.size()); }
    // The maps a batch's walk reads, when the context was given them: every
    // known key is a key of the one or of the other. A mapping that reads
    // the known keys as IDs reads the ledger's through what is kept of its
    // parts from one batch to the next, rather than every key of both.
    // Both outlive the context's use, as the walk's do.
    struct KnownKeyMaps {
        const SyncShadowStore::ShadowMap* shadows = nullptr;
        const SharedMap<QString, SyncLedgerEntry>* entries = nullptr;
    };
    void readKnownKeysIn(KnownKeyMaps maps) { m_knownKeyMaps = maps; }
    const std::optional<KnownKeyMaps>& knownKeyMaps() const { return m_knownKeyMaps; }
    const KnownKeyWalk& knownKeyWalk() const { return m_knownKeyWalk; }
    const KnownKeyRangeWalk& knownKeyRangeWalk() const { return m_knownKeyRangeWalk; }
    const std::optional<PeerShadows> peerShadows;

    // Lookups; none for a missing ID or one that names no record. Through the
    // tables below, so a database holding an ID twice answers with the first.
    const Team* team(const std::optional<QUuid>& id);
    const Meet* meet(const std::optional<QUuid>& id);
    // The remote ID through the athletes table (unchanged without a link).
    const Athlete* athlete(const std::optional<QUuid>& remoteID);

    // The mappings' fold cache of this pass, made by them on first use.
    std::shared_ptr<MeetFoldCache>& meetFoldCache() { return m_meetFoldCache; }
    const MeetFoldCache* meetFoldCache() const { return m_meetFoldCache.get(); }

    // Built on first read.
    const QHash<QUuid, qsizetype>& athleteIndex();
    const QHash<QUuid, qsizetype>& teamIndex();
    const QHash<QUuid, qsizetype>& meetIndex();
    const QHash<QUuid, qsizetype>& resultIndex();
    // The groups point at the context's own records (which never change),
    // in list order, rather than holding copies of them.
    const QHash<QUuid, std::vector<const MeetEntry*>>& entriesByMeet();
    const QHash<QUuid, std::vector<const SwimResult*>>& resultsByMeet();
    const QHash<QUuid, std::pair<qsizetype, qsizetype>>& recordRows();

    // The same answers as the tables above, for a pass that asks about a few
    // records only (a diff after one edit): the first few questions are
    // answered by reading the list, and the table is built once enough have
    // been asked that it pays for itself.
    std::optional<qsizetype> resultPosition(const QUuid& id);
    // The positions of these results, found in one pass over the list: a
    // pass that will ask for a few hundred (a batch) then reads the list
    // neither for each nor to build the table of every result.
    void findResults(const QSet<QUuid>& ids);
    // Where the result is, when this context already knows it (from its
    // table or a pass of findResults): the first position, or none for an
    // ID the list does not hold. Unknown otherwise.
    std::optional<std::optional<qsizetype>> knownResultPosition(const QUuid& id) const;
    // What another context over the same results found of where each result
    // is (its table, or the positions it looked up), taken over rather than
    // found again: a batch that pairs fresh records makes a context anew for
    // the identifier map it changed. Nothing when the results differ.
    void takeResultPositionsOf(const SyncContext& other);
    const std::vector<const MeetEntry*>& entriesOfMeet(const QUuid& meetID);

    // A pass split over threads gives each part a context of its own over
    // the same database. Built once before the split, the lookup tables of
    // athletes, teams, meets and entries by meet are then taken over by each
    // part instead of built again by each (the tables are shared, not
    // copied, and only read from then on). Taking over does nothing when the
    // other context's lists differ, and keeps a table this one built.
    void buildTablesToShare();
    void shareTablesOf(const SyncContext& other);
    // The tables to share, one at a time (0 to tablesToShare - 1): each
    // reads only the database and writes only its own table, so they may be
    // built side by side, on threads of their own, while nothing else reads
    // or builds them.
    static constexpr size_t tablesToShare = 4;
    void buildTableToShare(size_t table);
    const QHash<QUuid, std::vector<const Athlete*>>& athletesByTeam();

    // A per-pass cache of the mappings, under keys of their own. A value of
    // another type than asked for counts as absent.
    template <typename T>
    const T* memoValue(const QString& key) const
    {
        const auto it = m_memo.find(key);
        return it == m_memo.end() ? nullptr : std::any_cast<T>(&it->second);
    }
    template <typename T>
    const T& setMemo(const QString& key, T value)
    {
        std::any& slot = m_memo[key];
        slot = std::move(value);
        return *std::any_cast<T>(&slot);
    }

private:
    KnownKeyWalk m_knownKeyWalk;
    KnownKeyRangeWalk m_knownKeyRangeWalk;
    qsizetype m_knownKeyCount = 0;
    std::optional<KnownKeyMaps> m_knownKeyMaps;
    std::optional<QHash<QUuid, qsizetype>> m_athleteIndex;
    std::optional<QHash<QUuid, qsizetype>> m_teamIndex;
    std::optional<QHash<QUuid, qsizetype>> m_meetIndex;
    std::optional<QHash<QUuid, qsizetype>> m_resultIndex;
    std::optional<QHash<QUuid, std::vector<const MeetEntry*>>> m_entriesByMeet;
    int m_resultScans = 0;
    // What findResults found: the first position of each ID asked, none for
    // one the list does not hold.
    std::unordered_map<QUuid, std::optional<qsizetype>, UuidHasher> m_foundResults;
    // Meets whose entries were gathered by reading the list (node-based, so
    // the groups handed out stay put).
    std::unordered_map<QUuid, std::vector<const MeetEntry*>, UuidHasher> m_scannedEntries;
    std::optional<QHash<QUuid, std::vector<const SwimResult*>>> m_resultsByMeet;
    std::optional<QHash<QUuid, std::pair<qsizetype, qsizetype>>> m_recordRows;
    std::optional<QHash<QUuid, std::vector<const Athlete*>>> m_athletesByTeam;
    std::map<QString, std::any> m_memo;
    std::shared_ptr<MeetFoldCache> m_meetFoldCache;
};

} // namespace qvl
