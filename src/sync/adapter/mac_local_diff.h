#pragma once

// The comparison of a local diff, the half of a mapped adapter that runs on
// a worker: what changed in a copy of the database since the cloud last saw
// it, key by key, against copies of the ledger and the shadows. Nothing here
// touches the store, the shadow store or the adapter; the adapter hands over
// its caches and takes them back brought up to date.

#include "sync/adapter/adapter_support.h"
#include "sync/adapter/cloud_sync_adapter.h"
#include "sync/adapter/mac_sync_mapping.h"
#include "sync/adapter/sync_context.h"
#include "sync/state/sync_shadow_store.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <concepts>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace qvl {

// Values by key, split by the key's hash into a fixed number of tables, so
// that a diff of tens of thousands of keys can fill them side by side, a
// thread to a table, instead of one node after another on one thread. A
// key's table depends on the key alone, so equal contents make equal
// tables.
template <typename V>
class MacKeyTable {
public:
    static constexpr size_t shardCount = 16;
    using Shard = std::unordered_map<QString, V>;

    static size_t shardOf(const QString& key) { return size_t(qHash(key, size_t(0)) % shardCount); }

    const V* find(const QString& key) const
    {
        const Shard& shard = m_shards[shardOf(key)];
        const auto it = shard.find(key);
        return it == shard.end() ? nullptr : &it->second;
    }
    const V& at(const QString& key) const
    {
        const V* value = find(key);
        if (!value)
            throw std::out_of_range("no such key");
        return *value;
    }
    bool contains(const QString& key) const { return find(key) != nullptr; }
    void insert_or_assign(const QString& key, V value) { m_shards[shardOf(key)].insert_or_assign(key, std::move(value)); }
    size_t erase(const QString& key) { return m_shards[shardOf(key)].erase(key); }
    size_t size() const
    {
        size_t count = 0;
        for (const Shard& shard : m_shards)
            count += shard.size();
        return count;
    }
    bool empty() const
    {
        return std::all_of(m_shards.begin(), m_shards.end(), [](const Shard& shard) { return shard.empty(); });
    }
    void clear()
    {
        for (Shard& shard : m_shards)
            shard.clear();
    }
    // Drops every pair `drop(key, value)` is true of.
    template <typename F>
    void eraseIf(F drop)
    {
        for (Shard& shard : m_shards)
            std::erase_if(shard, [&drop](const auto& kept) { return drop(kept.first, kept.second); });
    }
    template <typename F>
    void forEach(F visit) const
    {
        for (const Shard& shard : m_shards) {
            for (const auto& [key, value] : shard)
                visit(key, value);
        }
    }
    Shard& shard(size_t k) { return m_shards[k]; }
    const Shard& shard(size_t k) const { return m_shards[k]; }

    bool operator==(const MacKeyTable&) const = default;

private:
    std::array<Shard, shardCount> m_shards;
};

// What the last local diff learned about one key.
struct MacDiffCacheEntry {
    QByteArray ledgerHash; // the ledger entry's payload hash when compared
    QByteArray viewHash;   // SHA-256 of the canonical bytes of the local payload
    bool same = false;

    bool operator==(const MacDiffCacheEntry&) const = default;
};
// By hash: a diff looks up every local key in it.
using MacDiffCache = MacKeyTable<MacDiffCacheEntry>;

// What the comparison hands back to the main thread.
struct MacDiffOutcome {
    LocalDiff diff;
    // Prepared on the worker, so that storing them is cheap on the main
    // thread.
    SyncShadowStore::PreparedShadows shadowUpdates;
    std::set<QString> shadowDrops;
    MacDiffCache cache;
};

// A mapping may name, as `EncodeStamp` with `encodeStamp(context)`, what its
// `encode` reads of the context besides the item, the key and the base
// payload: equal stamps promise equal payloads for equal items, keys and
// bases. Such a mapping also promises that `encode` reads the base only for
// an item that needs one (`needsBasePayload`). The adapter then remembers,
// key by key, the item and the hash of its payload's comparison bytes, and a
// later diff that meets the same item, base and stamp takes the hash instead
// of encoding the item again.
template <typename M>
concept MacMappingWithEncodeStamp = requires(const M m, SyncContext& context) {
    typename M::EncodeStamp;
    { m.encodeStamp(context) } -> std::same_as<typename M::EncodeStamp>;
};

template <typename M>
struct MacEncodeStampType {
    using type = std::monostate;
};
template <MacMappingWithEncodeStamp M>
struct MacEncodeStampType<M> {
    using type = typename M::EncodeStamp;
};

template <typename M>
struct MacEncodeMemo {
    struct View {
        typename M::Item item;
        // Which base payload the item was encoded on (see computeMacDiffWith).
        QByteArray baseStamp;
        // None: the payload could not be written.
        std::optional<QByteArray> viewHash;
    };
    std::optional<typename MacEncodeStampType<M>::type> stamp;
    MacKeyTable<View> views;
};

// A mapping may name, as `changedKeys(before, after, ids)`, the keys whose
// items may differ between two databases under one identifier map, found
// without reading every record; none when it cannot tell.
template <typename M>
concept MacMappingWithChangedKeys = requires(const M m, const TeamDatabase& db, const SyncIDMap& ids) {
    { m.changedKeys(db, db, ids) } -> std::same_as<std::optional<std::set<QString>>>;
};

// What the last local diff rested on, so that the next one can look again at
// the keys that changed since and take every other key's answer from it: the
// database and the ledger it compared, the diff it gave and the keys it
// listed. It holds while the identifier map and the shadows are as that diff
// left them (the adapter checks their revision).
struct MacDiffBasis {
    std::optional<TeamDatabase> db;
    SharedLedgerEntries ledger;
    LocalDiff diff;
    QSet<QString> listed;
    // The keys to look at again in the next diff; none: every key.
    std::optional<std::set<QString>> redo;
};

// Adds to `keys` those whose ledger entry came, went or holds another payload
// between `before` and `now`.
void addLedgerKeysChangedSince(const SharedLedgerEntries& before, const SharedLedgerEntries& now,
                               std::set<QString>& keys);

// The keys whose part of a diff may differ from the basis's: those the
// mapping names changed in the database, and those whose ledger entry came,
// went or holds another payload. None when telling them would take reading
// every record, or when they are many (a diff of every key is then as
// cheap).
template <MacSyncMapping M>
std::optional<std::set<QString>> keysChangedSince(const M& mapping, const MacDiffBasis& basis,
                                                  const TeamDatabase& db, bool sameDatabase, const SyncIDMap& ids,
                                                  const SharedLedgerEntries& shared)
{
    if (!basis.db)
        return std::nullopt;
    std::set<QString> keys;
    if (!sameDatabase) {
        if constexpr (MacMappingWithChangedKeys<M>) {
            auto changed = mapping.changedKeys(*basis.db, db, ids);
            if (!changed)
                return std::nullopt;
            keys = std::move(*changed);
        } else {
            return std::nullopt;
        }
    }
    addLedgerKeysChangedSince(basis.ledger, shared, keys);
    if (qsizetype(keys.size()) * 4 > basis.listed.size())
        return std::nullopt;
    return keys;
}

// A mapping may write, as `comparisonBytes(item, key, context)`, the bytes
// canonicalBytes gives for its payload encoded without a base, without the
// payload's tree; none sends the diff to the tree. They are also the bytes
// that payload is written as (such a payload is in normal form), so a key
// with nothing to merge into sends them as they are. Such a mapping's `item`,
// `comparisonBytes`, `encode` and `decodeItem` read nothing but the mapping
// and the context, so a diff of many keys compares them on several threads,
// one context each.
template <typename M>
concept MacMappingWithComparisonBytes = MacMappingComparesPayloadAsIs<M>
    && requires(const M m, const typename M::Item& item, const QString& key, SyncContext& context) {
           { m.comparisonBytes(item, key, context) } -> std::same_as<std::optional<QByteArray>>;
       };

// A mapping may read, as `listedItem(position, key, context)`, the item of
// the key `localKeys` lists at `position`, the first place it lists it,
// without looking the key up: the same as `item(key, context)`.
template <typename M>
concept MacMappingWithListedItems = requires(const M m, const QString& key, SyncContext& context) {
    { m.listedItem(qsizetype(0), key, context) } -> std::same_as<std::optional<typename M::Item>>;
};

// A mapping may name, as `localKeyGroups(context)`, a number for each key of
// `localKeys` (in its order): keys of one number read the same tables of the
// context (the records of one meet, say).
template <typename M>
concept MacMappingWithKeyGroups = requires(const M m, SyncContext& context) {
    { m.localKeyGroups(context) } -> std::same_as<std::vector<size_t>>;
};

// Runs `part(0)` … `part(count - 1)`, each but the first on a thread of its
// own and the first on the calling thread while the others run; returns when
// all are done. A part that finds no thread to be had runs here too.
void runPartsOnThreads(size_t count, const std::function<void(size_t)>& part);

// Runs of pairs each already sorted by key, of distinct keys, as one such
// run: merged two by two, so that nothing is sorted again.
template <typename V>
std::vector<std::pair<QString, V>> mergedSortedRuns(std::vector<std::vector<std::pair<QString, V>>> runs)
{
    using Run = std::vector<std::pair<QString, V>>;
    std::erase_if(runs, [](const Run& run) { return run.empty(); });
    const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    while (runs.size() > 1) {
        std::vector<Run> merged;
        for (size_t i = 0; i + 1 < runs.size(); i += 2) {
            Run& both = merged.emplace_back();
            both.reserve(runs[i].size() + runs[i + 1].size());
            std::merge(std::make_move_iterator(runs[i].begin()), std::make_move_iterator(runs[i].end()),
                       std::make_move_iterator(runs[i + 1].begin()), std::make_move_iterator(runs[i + 1].end()),
                       std::back_inserter(both), byKey);
        }
        if (runs.size() % 2 == 1)
            merged.push_back(std::move(runs.back()));
        runs = std::move(merged);
    }
    return runs.empty() ? Run() : std::move(runs.front());
}

// The same put into a map, appended at its end.
template <typename V>
void moveSortedRunsInto(std::vector<std::vector<std::pair<QString, V>>> runs, std::map<QString, V>& map)
{
    for (auto& [key, value] : mergedSortedRuns(std::move(runs)))
        map.insert_or_assign(map.end(), std::move(key), std::move(value));
}

// The ledger entry and the shadow of a key, for a diff. A diff of every key
// looks each up in both: by hash rather than through maps ordered by text,
// the tables split by the keys' hashes and built on several threads when
// large. One of a few keys looks in the maps themselves. Both maps must
// outlive it; once built it is only read, from any thread.
class MacDiffLookup {
public:
    MacDiffLookup(const SyncLedgerEntries& ledger, const SyncShadowStore::ShadowMap& shadows, bool byHash);
    const SyncLedgerEntry* entry(const QString& key) const;
    const SyncShadowStore::Shadow* shadow(const QString& key) const;

private:
    size_t shardOf(const QString& key) const { return m_shards == 1 ? 0 : size_t(qHash(key, 0) % m_shards); }

    const SyncLedgerEntries& m_ledger;
    const SyncShadowStore::ShadowMap& m_shadows;
    bool m_byHash;
    size_t m_shards = 1;
    std::vector<QHash<QString, const SyncLedgerEntry*>> m_ledgerIndex;
    std::vector<QHash<QString, const SyncShadowStore::Shadow*>> m_shadowIndex;
};

// What a diff reads of one key's cloud side: its ledger entry and shadow,
// the cloud's bytes and payload, each read once when first asked, and
// whether the shadow follows what the cloud holds (stored at most once per
// key, into `shadowUpdates`). The key, the lookup and the updates must
// outlive it.
class MacDiffKeyCloud {
public:
    using ShadowUpdates = SyncShadowStore::PreparedShadows;
    MacDiffKeyCloud(const QString& key, const MacDiffLookup& lookup, ShadowUpdates& shadowUpdates);

    const SyncLedgerEntry* entry() const { return m_entry; }
    const SyncShadowStore::Shadow* shadow() const { return m_shadow; }
    // The cloud's bytes, unpacked once for the key when needed.
    const std::optional<QByteArray>& cloudBytes();
    // The shadow follows what the cloud holds. On the way that settles most
    // keys of a first diff it takes the entry's hash and packed form as they
    // are (`takeEntrysForms`), rather than hashing and packing the bytes
    // again.
    void followLedger(bool takeEntrysForms);
    // The cloud's payload, read once when needed; the shadow then follows it.
    void fetchLedger();
    // What fetchLedger read: none before it, or without an entry.
    const std::optional<WireJSON>& ledgerPayload() const { return m_ledgerPayload; }
    std::optional<WireJSON> decodedShadow() const;
    // The base an item that needs one is encoded on (the ledger's payload,
    // else the shadow), named by their hashes.
    QByteArray baseStamp() const;

private:
    const QString& m_key;
    const SyncLedgerEntry* m_entry;
    const SyncShadowStore::Shadow* m_shadow;
    ShadowUpdates& m_shadowUpdates;
    std::optional<QByteArray> m_ledgerBytes;
    bool m_ledgerUnpacked = false;
    bool m_shadowFollows = false;
    std::optional<WireJSON> m_ledgerPayload;
    bool m_ledgerTried = false;
};

// Entries to store and keys to drop, listed by the table they go to, so
// that each table is written on a thread of its own afterwards; listed
// rather than made as nodes here, which costs a comparing thread no
// allocation per key.
template <typename V>
struct MacKeyChanges {
    std::array<std::vector<std::pair<QString, V>>, MacKeyTable<V>::shardCount> writes;
    std::array<std::vector<QString>, MacKeyTable<V>::shardCount> drops;

    void write(const QString& key, V value) { writes[MacKeyTable<V>::shardOf(key)].emplace_back(key, std::move(value)); }
    void drop(const QString& key) { drops[MacKeyTable<V>::shardOf(key)].push_back(key); }
    void reserve(size_t keys)
    {
        for (auto& shard : writes)
            shard.reserve(keys / writes.size() + keys / writes.size() / 4 + 1);
    }
    // The drops, then the writes (the later of two for one key wins),
    // of one table.
    void putInto(MacKeyTable<V>& table, size_t k)
    {
        auto& shard = table.shard(k);
        for (const QString& key : drops[k])
            shard.erase(key);
        drops[k] = {};
        for (auto& [key, value] : writes[k])
            shard.insert_or_assign(std::move(key), std::move(value));
        writes[k] = {};
    }
    void putInto(MacKeyTable<V>& table)
    {
        for (size_t k = 0; k < writes.size(); ++k)
            putInto(table, k);
    }
    // Sizes one table for what the findings given write into it, so
    // that it grows once.
    template <typename Found, typename Part>
    static void reserveFor(MacKeyTable<V>& table, size_t k, std::vector<Found>& found, Part part)
    {
        size_t count = table.shard(k).size();
        for (Found& f : found)
            count += (f.*part).writes[k].size();
        table.shard(k).reserve(count);
    }
};

// What the comparison of some keys found, gathered apart from the outcome,
// the cache and the memo, so that keys can be compared on several threads
// at once and what they found put in afterwards. Each key is compared once,
// so the order in which findings are put in changes nothing.
template <typename M>
struct MacKeyFindings {
    using View = typename MacEncodeMemo<M>::View;
    std::vector<std::pair<QString, QByteArray>> changed;
    std::vector<QString> unencodable;
    std::vector<QString> borrowedOnly;
    MacDiffKeyCloud::ShadowUpdates shadowUpdates;

    MacKeyChanges<MacDiffCacheEntry> cache;
    MacKeyChanges<View> memo;

    void writeCache(const QString& key, MacDiffCacheEntry entry) { cache.write(key, std::move(entry)); }
    void dropCache(const QString& key) { cache.drop(key); }
    void writeMemo(const QString& key, View view) { memo.write(key, std::move(view)); }
    void dropMemo(const QString& key) { memo.drop(key); }
    // Of the keys compared, how many have a ledger entry, and how many a
    // shadow: when every entry (every shadow) is some listed key's, the
    // end of the diff need not look for those no key has.
    qsizetype withEntry = 0;
    qsizetype withShadow = 0;
};

// One listed key's part of a diff. It reads the ledger and the shadows
// through the lookup, and the last diff's cache and memo, and writes nothing
// but the findings it is given; the context is its caller's own.
template <MacSyncMapping M>
class MacKeyComparison {
public:
    using Item = typename M::Item;
    using View = typename MacEncodeMemo<M>::View;

    // `memo` may be null; `memoUsable`: its views were made under the
    // context's stamp.
    MacKeyComparison(const M& mapping, const MacDiffLookup& lookup, const MacDiffCache& cache,
                     const MacEncodeMemo<M>* memo, bool memoUsable)
        : m_mapping(mapping), m_arrayKeys(mapping.preservedArrayKeys()), m_lookup(lookup), m_cache(cache),
          m_memo(memo), m_memoUsable(memoUsable && memo)
    {
    }

    void compare(const QString& key, std::optional<Item> item, SyncContext& context, MacKeyFindings<M>& found) const
    {
        // The key's entry and shadow are looked up once, and counted here.
        MacDiffKeyCloud cloud(key, m_lookup, found.shadowUpdates);
        found.withEntry += cloud.entry() ? 1 : 0;
        found.withShadow += cloud.shadow() ? 1 : 0;
        if (!item) {
            dropCache(key, found);
            dropMemo(key, found);
            return;
        }
        const SyncLedgerEntry* entry = cloud.entry();
        const bool needs = m_mapping.needsBasePayload(*item);
        const SyncShadowStore::Shadow* shadow = cloud.shadow();

        QByteArray baseStamp;
        if (m_memo && needs)
            baseStamp = cloud.baseStamp();
        if (m_memoUsable) {
            const View* kept = m_memo->views.find(key);
            if (kept && kept->baseStamp == baseStamp && kept->item == *item) {
                const auto& viewHash = kept->viewHash;
                if (!viewHash) {
                    found.unencodable.push_back(key);
                    dropCache(key, found);
                    cloud.followLedger(false);
                    return;
                }
                if (entry) {
                    const MacDiffCacheEntry* cached = m_cache.find(key);
                    if (cached && cached->same && cached->ledgerHash == entry->payloadHash
                        && cached->viewHash == *viewHash) {
                        cloud.followLedger(false);
                        return;
                    }
                }
            }
        }

        if (entry && needs)
            cloud.fetchLedger();
        std::optional<WireJSON> base = cloud.ledgerPayload();
        if (!base && needs)
            base = cloud.decodedShadow();

        // The tree is made only when the bytes could not be written without
        // it, or when the payload turns out changed and is merged.
        std::optional<WireJSON> tree;
        const auto payload = [&]() -> const WireJSON& {
            if (!tree)
                tree = m_mapping.encode(*item, key, base ? &*base : nullptr, false, context);
            return *tree;
        };
        std::optional<QByteArray> canon;
        bool written = false;
        if constexpr (MacMappingWithComparisonBytes<M>) {
            if (!base) {
                canon = m_mapping.comparisonBytes(*item, key, context);
                written = canon.has_value();
            }
        }
        if (!written)
            canon = canonicalBytes(m_mapping, payload());
        if (!canon) {
            found.unencodable.push_back(key);
            dropCache(key, found);
            cloud.followLedger(false);
            if (m_memo)
                found.writeMemo(key, View{std::move(*item), baseStamp, std::nullopt});
            return;
        }

        if (entry) {
            // The cloud holds these very bytes: the same without reading its
            // version back (what a first diff finds for nearly every key),
            // and their hash is the entry's. Unpacking and comparing them
            // costs less than hashing the local bytes.
            const auto& cloudHeld = cloud.cloudBytes();
            const bool heldAsIs = cloudHeld && *cloudHeld == *canon;
            const QByteArray viewHash = heldAsIs ? entry->payloadHash : sha256Of(*canon);
            const MacDiffCacheEntry* cached = m_cache.find(key);
            const bool cachedSame =
                cached && cached->same && cached->ledgerHash == entry->payloadHash && cached->viewHash == viewHash;
            if (cachedSame || heldAsIs) {
                if (heldAsIs && !cachedSame)
                    found.writeCache(key, MacDiffCacheEntry{entry->payloadHash, viewHash, true});
                cloud.followLedger(heldAsIs);
                if (m_memo)
                    found.writeMemo(key, View{std::move(*item), baseStamp, viewHash});
                return;
            }
            if (m_memo)
                found.writeMemo(key, View{*item, baseStamp, viewHash});
            cloud.fetchLedger();
            bool same = false;
            if (const auto& ledgerPayload = cloud.ledgerPayload()) {
                const auto view = roundTrip(m_mapping, *ledgerPayload, key, item, context);
                if (view) {
                    const auto viewCanon = canonicalBytes(m_mapping, *view);
                    same = viewCanon && *viewCanon == *canon;
                }
            }
            found.writeCache(key, MacDiffCacheEntry{entry->payloadHash, viewHash, same});
            if (same)
                return;
        } else {
            dropCache(key, found);
            dropMemo(key, found);
        }

        // Never synced (no entry, no shadow): nothing to merge into, and the
        // bytes written without the tree are the payload to send.
        if (written && !entry && !shadow) {
            found.changed.emplace_back(key, std::move(*canon));
            return;
        }
        // Changed: members the Mac left as its view of the cloud's version
        // keep the cloud's value, the others take the Mac's.
        const std::optional<WireJSON>& ledgerPayload = cloud.ledgerPayload();
        std::optional<WireJSON> mergeBase = ledgerPayload;
        if (!mergeBase)
            mergeBase = cloud.decodedShadow();
        WireJSON toSend = payload();
        if (mergeBase) {
            const auto view = roundTrip(m_mapping, *mergeBase, key, item, context);
            toSend = WireJSON::threeWayMerge(*mergeBase, view ? &*view : nullptr, toSend, m_arrayKeys);
        }
        if (holdsNonFiniteNumber(toSend)) {
            found.unencodable.push_back(key);
            return;
        }
        if (ledgerPayload && sameButForBorrowedMembers(m_mapping, toSend, *ledgerPayload))
            found.borrowedOnly.push_back(key);
        found.changed.emplace_back(key, toSend.write());
    }

private:
    // A key is dropped only from a table that holds it: a diff of keys never
    // compared before (the first after joining) lists no drops at all. A key
    // is written or dropped once in a diff, so what this diff writes never
    // needs dropping.
    void dropCache(const QString& key, MacKeyFindings<M>& found) const
    {
        if (m_cache.contains(key))
            found.dropCache(key);
    }
    void dropMemo(const QString& key, MacKeyFindings<M>& found) const
    {
        if (m_memo && m_memo->views.contains(key))
            found.dropMemo(key);
    }

    const M& m_mapping;
    const QSet<QString> m_arrayKeys;
    const MacDiffLookup& m_lookup;
    const MacDiffCache& m_cache;
    const MacEncodeMemo<M>* m_memo;
    bool m_memoUsable;
};

// A diff of fewer keys than this a thread is compared on one thread.
inline constexpr qsizetype macDiffKeysPerThread = 4096;

// The end of a diff of every key: the ledger's keys no listed key has are
// deleted, the shadows of keys neither has are dropped, and the cache keeps
// the keys seen only. `found` counts what the listed keys have; `cacheWasEmpty`:
// the cache held nothing before this diff wrote into it.
template <typename M>
void finishDiffOfEveryKey(MacDiffOutcome& out, const QSet<QString>& seen, const SyncLedgerEntries& ledger,
                          const SyncShadowStore::ShadowMap& shadows, const MacDiffLookup& lookup,
                          const MacKeyFindings<M>& found, bool cacheWasEmpty, MacDiffCache& cache)
{
    out.diff.localCount = qint64(seen.size());
    if (found.withEntry != qsizetype(ledger.size())) {
        for (const auto& entry : ledger) {
            if (!seen.contains(entry.first))
                out.diff.deleted.insert(entry.first);
        }
    }
    if (found.withShadow != qsizetype(shadows.size())) {
        for (const auto& shadow : shadows) {
            if (!lookup.entry(shadow.first) && !seen.contains(shadow.first))
                out.shadowDrops.insert(shadow.first);
        }
    }
    if (!cacheWasEmpty)
        cache.eraseIf([&seen](const QString& key, const auto&) { return !seen.contains(key); });
}

// The comparison of a local diff: a pure function of its inputs, run on a
// worker. Touches neither the store nor the shadow store. `cache` is the last
// diff's, brought up to date in place; `memo` (may be null) likewise. A diff
// of every key of a mapping whose passes may run side by side (one that
// writes comparison bytes) compares its keys on several threads, each with
// a context of its own, `keysPerThread` keys or more a thread; what they
// found is put together afterwards, into the very outcome one thread
// comparing the keys in turn gives.
template <MacSyncMapping M>
MacDiffOutcome computeMacDiffWith(const M& mapping, SyncContext& context, const SyncLedgerEntries& ledger,
                                  const SyncShadowStore::ShadowMap& shadows, MacDiffCache cache,
                                  MacEncodeMemo<M>* memo, MacDiffBasis* basis = nullptr,
                                  qsizetype keysPerThread = macDiffKeysPerThread)
{
    using Findings = MacKeyFindings<M>;
    MacDiffOutcome out;
    QSet<QString> seen;

    const bool fewKeys = basis && basis->redo;
    // A diff of every key builds its tables of the ledger and the shadows
    // while the keys are listed.
    std::optional<MacDiffLookup> lookupOfEveryKey;
    QStringList keys;
    std::vector<bool> repeated;
    if (fewKeys) {
        lookupOfEveryKey.emplace(ledger, shadows, false);
    } else {
        const auto listAndLook = [&](size_t job) {
            if (job == 1) {
                lookupOfEveryKey.emplace(ledger, shadows, true);
                return;
            }
            keys = mapping.localKeys(context);
            // A key listed twice is compared at its first place only.
            seen.reserve(keys.size());
            for (qsizetype i = 0; i < keys.size(); ++i) {
                const qsizetype before = seen.size();
                seen.insert(keys[i]);
                if (seen.size() == before) {
                    if (repeated.empty())
                        repeated.assign(size_t(keys.size()), false);
                    repeated[size_t(i)] = true;
                }
            }
        };
        // (A thread for the tables pays only when they are large.)
        if (ledger.size() + shadows.size() > size_t(macDiffKeysPerThread)) {
            runPartsOnThreads(2, listAndLook);
        } else {
            listAndLook(1);
            listAndLook(0);
        }
    }
    const MacDiffLookup& lookup = *lookupOfEveryKey;

    [[maybe_unused]] bool memoUsable = false;
    if constexpr (MacMappingWithEncodeStamp<M>) {
        if (memo) {
            auto stamp = mapping.encodeStamp(context);
            memoUsable = memo->stamp && *memo->stamp == stamp;
            if (!memoUsable) {
                memo->views.clear();
                memo->stamp = std::move(stamp);
            }
        }
    } else {
        memo = nullptr;
    }
    const MacKeyComparison<M> comparison(mapping, lookup, cache, memo, memoUsable);

    if (fewKeys) {
        // Only the keys named changed since the basis are looked at again;
        // every other key's answer is the basis's.
        out.diff = std::move(basis->diff);
        seen = std::move(basis->listed);
        Findings found;
        for (const QString& key : *basis->redo) {
            out.diff.changed.erase(key);
            out.diff.deleted.erase(key);
            out.diff.unencodable.erase(key);
            out.diff.borrowedOnly.erase(key);
            auto item = mapping.item(key, context);
            if (item) {
                seen.insert(key);
                comparison.compare(key, std::move(item), context, found);
                continue;
            }
            seen.remove(key);
            cache.erase(key);
            if (memo)
                memo->views.erase(key);
            if (lookup.entry(key))
                out.diff.deleted.insert(key);
            else if (lookup.shadow(key))
                out.shadowDrops.insert(key);
        }
        for (auto& [key, bytes] : found.changed)
            out.diff.changed.insert_or_assign(std::move(key), std::move(bytes));
        out.diff.unencodable.insert(found.unencodable.begin(), found.unencodable.end());
        out.diff.borrowedOnly.insert(found.borrowedOnly.begin(), found.borrowedOnly.end());
        std::sort(found.shadowUpdates.begin(), found.shadowUpdates.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        out.shadowUpdates = std::move(found.shadowUpdates);
        found.cache.putInto(cache);
        if (memo)
            found.memo.putInto(memo->views);
        out.diff.localCount = qint64(seen.size());
        basis->diff = out.diff;
        basis->listed = std::move(seen);
        out.cache = std::move(cache);
        return out;
    }

    const qsizetype n = keys.size();

    size_t threads = 1;
    if constexpr (MacMappingWithComparisonBytes<M>) {
        threads = size_t(std::clamp<qsizetype>(n / std::max<qsizetype>(keysPerThread, 1), 1,
                                               std::clamp(QThread::idealThreadCount(), 1, 8)));
    }
    // Handed out a few at a time to the threads as each is free, so that
    // a thread slowed by the machine takes fewer; keys of one group go
    // together, so that each group's tables are built in one context.
    std::vector<std::vector<qsizetype>> portions;
    if (threads > 1) {
        const size_t count = threads * 8;
        portions.resize(count);
        std::vector<size_t> groups;
        if constexpr (MacMappingWithKeyGroups<M>)
            groups = mapping.localKeyGroups(context);
        for (qsizetype i = 0; i < n; ++i) {
            const size_t portion = groups.size() == size_t(n) ? groups[size_t(i)] % count : size_t(i) * count / size_t(n);
            portions[portion].push_back(i);
        }
    }
    std::vector<Findings> found(threads);
    std::atomic<size_t> nextPortion{0};
    const auto compareKey = [&](qsizetype i, SyncContext& in, Findings& into) {
        if (!repeated.empty() && repeated[size_t(i)])
            return;
        const QString& key = keys[i];
        if constexpr (MacMappingWithListedItems<M>)
            comparison.compare(key, mapping.listedItem(i, key, in), in, into);
        else
            comparison.compare(key, mapping.item(key, in), in, into);
    };
    const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    const auto part = [&](size_t k) {
        Findings& into = found[k];
        if (threads == 1) {
            for (qsizetype i = 0; i < n; ++i)
                compareKey(i, context, into);
            return;
        }
        SyncContext own(context.db, context.ids, {}, context.peerShadows);
        const size_t share = size_t(n) / threads + size_t(n) / threads / 4;
        // Entries are written, and shadows follow, for keys the ledger
        // has: a diff without one sizes nothing.
        if (!ledger.empty()) {
            into.cache.reserve(share);
            if (memo)
                into.memo.reserve(share);
            into.shadowUpdates.reserve(share);
        }
        for (size_t p = nextPortion++; p < portions.size(); p = nextPortion++) {
            for (const qsizetype i : portions[p])
                compareKey(i, own, into);
        }
        std::sort(into.changed.begin(), into.changed.end(), byKey);
        std::sort(into.shadowUpdates.begin(), into.shadowUpdates.end(), byKey);
    };
    if (threads > 1)
        runPartsOnThreads(threads, part);
    else
        part(0);
    portions = {};

    // What the threads found, put together: the payloads to send and the
    // shadows each merged from sorted runs, and each table of the cache and
    // the memo written, side by side on several threads.
    Findings all;
    const bool cacheWasEmpty = cache.empty();
    for (Findings& f : found) {
        all.withEntry += f.withEntry;
        all.withShadow += f.withShadow;
        out.diff.unencodable.insert(f.unencodable.begin(), f.unencodable.end());
        out.diff.borrowedOnly.insert(f.borrowedOnly.begin(), f.borrowedOnly.end());
    }
    constexpr size_t tables = MacDiffCache::shardCount;
    const size_t tableJobs = std::min(threads, tables);
    const auto gather = [&](size_t job) {
        switch (job) {
        case 0: {
            std::vector<MacDiffKeyCloud::ShadowUpdates> runs;
            for (Findings& f : found)
                runs.push_back(std::move(f.shadowUpdates));
            if (threads == 1)
                std::sort(runs.front().begin(), runs.front().end(), byKey);
            out.shadowUpdates = mergedSortedRuns(std::move(runs));
            break;
        }
        case 1: {
            std::vector<std::vector<std::pair<QString, QByteArray>>> runs;
            for (Findings& f : found)
                runs.push_back(std::move(f.changed));
            if (threads == 1)
                std::sort(runs.front().begin(), runs.front().end(), byKey);
            moveSortedRunsInto(std::move(runs), out.diff.changed);
            break;
        }
        default:
            for (size_t k = job - 2; k < tables; k += tableJobs) {
                MacKeyChanges<MacDiffCacheEntry>::reserveFor(cache, k, found, &Findings::cache);
                if (memo)
                    MacKeyChanges<typename Findings::View>::reserveFor(memo->views, k, found, &Findings::memo);
                for (Findings& f : found) {
                    f.cache.putInto(cache, k);
                    if (memo)
                        f.memo.putInto(memo->views, k);
                }
            }
            break;
        }
    };
    if (threads > 1) {
        runPartsOnThreads(2 + tableJobs, gather);
    } else {
        for (size_t job = 0; job < 2 + tableJobs; ++job)
            gather(job);
    }
    found = {};

    finishDiffOfEveryKey(out, seen, ledger, shadows, lookup, all, cacheWasEmpty, cache);
    if (memo && memoUsable)
        memo->views.eraseIf([&seen](const QString& key, const auto&) { return !seen.contains(key); });
    out.cache = std::move(cache);
    if (basis) {
        basis->diff = out.diff;
        basis->listed = std::move(seen);
    }
    return out;
}

// Shadows given as two maps of the same keys, their bytes and their hashes
// (a key missing from `hashes` has an empty hash), as one table.
SyncShadowStore::ShadowMap shadowTableOf(const std::map<QString, QByteArray>& shadows,
                                         const std::map<QString, QByteArray>& hashes);

// The same over copies of the inputs, with the shadows and their hashes as
// two maps of the same keys and no memo.
template <MacSyncMapping M>
MacDiffOutcome computeMacDiff(const M& mapping, TeamDatabase db, SyncIDMap ids, std::set<QString> known,
                              const SyncLedgerEntries& ledger, const std::map<QString, QByteArray>& shadows,
                              const std::map<QString, QByteArray>& hashes, const MacDiffCache& cache,
                              std::optional<std::map<QString, QByteArray>> peerShadows)
{
    SyncContext context(std::move(db), std::move(ids), std::move(known), std::move(peerShadows));
    const SyncShadowStore::ShadowMap table = shadowTableOf(shadows, hashes);
    return computeMacDiffWith(mapping, context, ledger, table, cache, static_cast<MacEncodeMemo<M>*>(nullptr));
}

} // namespace qvl
