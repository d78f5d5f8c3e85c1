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
#include <concepts>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace qvl {

// What the last local diff learned about one key.
struct MacDiffCacheEntry {
    QByteArray ledgerHash; // the ledger entry's payload hash when compared
    QByteArray viewHash;   // SHA-256 of the canonical bytes of the local payload
    bool same = false;

    bool operator==(const MacDiffCacheEntry&) const = default;
};
// By hash: a diff looks up every local key in it.
using MacDiffCache = std::unordered_map<QString, MacDiffCacheEntry>;

// What the comparison hands back to the main thread.
struct MacDiffOutcome {
    LocalDiff diff;
    // Prepared on the worker, so that storing them is cheap on the main
    // thread.
    std::map<QString, SyncShadowStore::PreparedShadow> shadowUpdates;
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
    std::unordered_map<QString, View> views;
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
// with nothing to merge into sends them as they are. Such a mapping's `item`
// and `comparisonBytes` read nothing but the mapping and the context, so a
// diff of many keys makes them on several threads, one context each.
template <typename M>
concept MacMappingWithComparisonBytes = MacMappingComparesPayloadAsIs<M>
    && requires(const M m, const typename M::Item& item, const QString& key, SyncContext& context) {
           { m.comparisonBytes(item, key, context) } -> std::same_as<std::optional<QByteArray>>;
       };

// What a diff of every key makes of one key before comparing it: its item
// and, where the payload needs no base, the bytes written without the tree
// and whether the cloud holds those very bytes.
template <typename Item>
struct MacPreparedKey {
    std::optional<Item> item;
    bool written = false; // `canon` was asked for (none: left to the tree)
    std::optional<QByteArray> canon;
    bool heldAsIs = false;
};

// A mapping may name, as `localKeyGroups(context)`, a number for each key of
// `localKeys` (in its order): keys of one number read the same tables of the
// context (the records of one meet, say).
template <typename M>
concept MacMappingWithKeyGroups = requires(const M m, SyncContext& context) {
    { m.localKeyGroups(context) } -> std::same_as<std::vector<size_t>>;
};

// The items and comparison bytes of a diff's keys, made in parts on several
// threads before the keys are compared, one at a time in their order.
template <typename Item>
struct MacPreparedKeys {
    bool empty() const { return parts.empty(); }
    // What was made of key `i`; asked of every key, in increasing order.
    MacPreparedKey<Item>& take(qsizetype i)
    {
        const size_t k = partOf(i);
        return parts[k][next[k]++];
    }

    // Part `k` of `parts` holds whole groups (`groups`, may be empty: runs of
    // keys), each with its own context, so that each context builds the
    // tables of its part alone.
    size_t partOf(qsizetype i) const
    {
        if (!groups.empty())
            return groups[size_t(i)] % parts.size();
        return std::min(size_t(i) / run, parts.size() - 1);
    }

    std::vector<std::vector<MacPreparedKey<Item>>> parts;
    std::vector<size_t> next;
    std::vector<size_t> groups;
    size_t run = 1;
};

// Runs `part(0)` … `part(count - 1)`, each but the first on a thread of its
// own and the first on the calling thread while the others run; returns when
// all are done. A part that finds no thread to be had runs here too.
void runPartsOnThreads(size_t count, const std::function<void(size_t)>& part);

// Makes `keys`' items and comparison bytes in parts on several threads, each
// part with its own context over the same database and identifier map;
// nothing when the keys are too few for that to pay. `groups` names a group
// for each key, or is empty. `entryOf` and `shadowOf` are only read.
template <MacSyncMapping M, typename EntryOf, typename ShadowOf>
    requires MacMappingWithComparisonBytes<M>
MacPreparedKeys<typename M::Item> prepareKeysInParts(const M& mapping, const SyncContext& context,
                                                    const QStringList& keys, std::vector<size_t> groups,
                                                    const EntryOf& entryOf, const ShadowOf& shadowOf)
{
    using Prepared = MacPreparedKey<typename M::Item>;
    MacPreparedKeys<typename M::Item> out;
    constexpr qsizetype perPart = 4096;
    const qsizetype n = keys.size();
    const qsizetype parts = std::clamp<qsizetype>(n / perPart, 1, std::clamp(QThread::idealThreadCount(), 1, 8));
    if (parts < 2)
        return out;
    if (qsizetype(groups.size()) == n)
        out.groups = std::move(groups);
    out.run = size_t(n / parts);
    out.parts.resize(size_t(parts));
    out.next.assign(size_t(parts), 0);
    const auto prepare = [&](size_t k) {
        SyncContext part(context.db, context.ids, {}, context.peerShadows);
        std::vector<Prepared>& made = out.parts[k];
        made.reserve(size_t(n / parts + n / parts / 4));
        for (qsizetype i = 0; i < n; ++i) {
            if (out.partOf(i) != k)
                continue;
            const QString& key = keys[i];
            Prepared& p = made.emplace_back();
            p.item = mapping.item(key, part);
            if (!p.item)
                continue;
            const SyncLedgerEntry* entry = entryOf(key);
            // A payload that needs a base is encoded on the cloud's or the
            // shadow's; without either it is written like any other.
            if (mapping.needsBasePayload(*p.item) && (entry || shadowOf(key)))
                continue;
            p.written = true;
            p.canon = mapping.comparisonBytes(*p.item, key, part);
            if (p.canon && entry) {
                const std::optional<QByteArray> cloud = ledgerPayloadBytes(*entry);
                p.heldAsIs = cloud && *cloud == *p.canon;
            }
        }
    };
    runPartsOnThreads(size_t(parts), prepare);
    return out;
}

// Pairs gathered in any order, put into a map of them at the end: one sort
// and appends at the map's end cost less than inserting each in its place.
template <typename V>
void moveSortedInto(std::vector<std::pair<QString, V>>& pairs, std::map<QString, V>& map)
{
    std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [key, value] : pairs)
        map.insert_or_assign(map.end(), std::move(key), std::move(value));
    pairs.clear();
}

// The ledger entry and the shadow of a key, for a diff. A diff of every key
// looks each up in both: by hash rather than through maps ordered by text.
// One of a few keys looks in the maps themselves. Both maps must outlive it.
class MacDiffLookup {
public:
    MacDiffLookup(const SyncLedgerEntries& ledger, const SyncShadowStore::ShadowMap& shadows, bool byHash);
    const SyncLedgerEntry* entry(const QString& key) const;
    const SyncShadowStore::Shadow* shadow(const QString& key) const;

private:
    const SyncLedgerEntries& m_ledger;
    const SyncShadowStore::ShadowMap& m_shadows;
    bool m_byHash;
    QHash<QString, const SyncLedgerEntry*> m_ledgerIndex;
    QHash<QString, const SyncShadowStore::Shadow*> m_shadowIndex;
};

// What a diff reads of one key's cloud side: its ledger entry and shadow,
// the cloud's bytes and payload, each read once when first asked, and
// whether the shadow follows what the cloud holds (stored at most once per
// key, into `shadowUpdates`). The key, the lookup and the updates must
// outlive it.
class MacDiffKeyCloud {
public:
    using ShadowUpdates = std::vector<std::pair<QString, SyncShadowStore::PreparedShadow>>;
    MacDiffKeyCloud(const QString& key, const MacDiffLookup& lookup, ShadowUpdates& shadowUpdates);

    const SyncLedgerEntry* entry() const { return m_entry; }
    const SyncShadowStore::Shadow* shadow() const { return m_shadow; }
    // The cloud's bytes are these local ones, already compared.
    void takeCloudBytes(std::optional<QByteArray> bytes);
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

// The end of a diff of every key: the ledger's keys no local item has are
// deleted, the shadows of keys neither has are dropped, and the cache keeps
// the keys seen only.
void finishDiffOfEveryKey(MacDiffOutcome& out, const QSet<QString>& seen, const SyncLedgerEntries& ledger,
                          const SyncShadowStore::ShadowMap& shadows, const MacDiffLookup& lookup, MacDiffCache& cache);

// The comparison of a local diff: a pure function of its inputs, run on a
// worker. Touches neither the store nor the shadow store. `cache` is the last
// diff's, brought up to date in place; `memo` (may be null) likewise.
template <MacSyncMapping M>
MacDiffOutcome computeMacDiffWith(const M& mapping, SyncContext& context, const SyncLedgerEntries& ledger,
                                  const SyncShadowStore::ShadowMap& shadows, MacDiffCache cache,
                                  MacEncodeMemo<M>* memo, MacDiffBasis* basis = nullptr)
{
    using Item = typename M::Item;
    const QSet<QString> arrayKeys = mapping.preservedArrayKeys();
    MacDiffOutcome out;
    QSet<QString> seen;

    const bool fewKeys = basis && basis->redo;
    const MacDiffLookup lookup(ledger, shadows, !fewKeys);
    const auto entryOf = [&lookup](const QString& key) { return lookup.entry(key); };
    const auto shadowOf = [&lookup](const QString& key) { return lookup.shadow(key); };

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

    // The shadows to store, and (in a diff of every key) the payloads to
    // send, gathered in key order of the database and sorted once at the end.
    MacDiffKeyCloud::ShadowUpdates shadowUpdates;
    std::vector<std::pair<QString, QByteArray>> changed;
    const auto noteChanged = [&](const QString& key, QByteArray bytes) {
        if (fewKeys)
            out.diff.changed.insert_or_assign(key, std::move(bytes));
        else
            changed.emplace_back(key, std::move(bytes));
    };

    // One listed key's part of the diff; `prepared` (may be null) holds what
    // was made of it beforehand.
    const auto diffKey = [&](const QString& key, std::optional<Item> item, MacPreparedKey<Item>* prepared) {
        if (!item) {
            cache.erase(key);
            if (memo)
                memo->views.erase(key);
            return;
        }
        MacDiffKeyCloud cloud(key, lookup, shadowUpdates);
        const SyncLedgerEntry* entry = cloud.entry();
        const bool needs = mapping.needsBasePayload(*item);
        const SyncShadowStore::Shadow* shadow = cloud.shadow();
        if (prepared && prepared->heldAsIs)
            cloud.takeCloudBytes(prepared->canon);

        QByteArray baseStamp;
        if (memo && needs)
            baseStamp = cloud.baseStamp();
        if (memoUsable) {
            const auto kept = memo->views.find(key);
            if (kept != memo->views.end() && kept->second.baseStamp == baseStamp && kept->second.item == *item) {
                const auto& viewHash = kept->second.viewHash;
                if (!viewHash) {
                    out.diff.unencodable.insert(key);
                    cache.erase(key);
                    cloud.followLedger(false);
                    return;
                }
                if (entry) {
                    const auto cached = cache.find(key);
                    if (cached != cache.end() && cached->second.same
                        && cached->second.ledgerHash == entry->payloadHash && cached->second.viewHash == *viewHash) {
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
                tree = mapping.encode(*item, key, base ? &*base : nullptr, false, context);
            return *tree;
        };
        std::optional<QByteArray> canon;
        bool written = false;
        if constexpr (MacMappingWithComparisonBytes<M>) {
            if (!base) {
                if (prepared && prepared->written)
                    canon = std::move(prepared->canon);
                else
                    canon = mapping.comparisonBytes(*item, key, context);
                written = canon.has_value();
            }
        }
        if (!written)
            canon = canonicalBytes(mapping, payload());
        if (!canon) {
            out.diff.unencodable.insert(key);
            cache.erase(key);
            cloud.followLedger(false);
            if (memo)
                memo->views.insert_or_assign(key,
                                             typename MacEncodeMemo<M>::View{std::move(*item), baseStamp, std::nullopt});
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
            const auto cached = cache.find(key);
            const bool cachedSame = cached != cache.end() && cached->second.same
                && cached->second.ledgerHash == entry->payloadHash && cached->second.viewHash == viewHash;
            if (cachedSame || heldAsIs) {
                if (heldAsIs && !cachedSame)
                    cache.insert_or_assign(key, MacDiffCacheEntry{entry->payloadHash, viewHash, true});
                cloud.followLedger(heldAsIs);
                if (memo)
                    memo->views.insert_or_assign(key,
                                                 typename MacEncodeMemo<M>::View{std::move(*item), baseStamp, viewHash});
                return;
            }
            if (memo)
                memo->views.insert_or_assign(key, typename MacEncodeMemo<M>::View{*item, baseStamp, viewHash});
            cloud.fetchLedger();
            bool same = false;
            if (const auto& ledgerPayload = cloud.ledgerPayload()) {
                const auto view = roundTrip(mapping, *ledgerPayload, key, item, context);
                if (view) {
                    const auto viewCanon = canonicalBytes(mapping, *view);
                    same = viewCanon && *viewCanon == *canon;
                }
            }
            cache.insert_or_assign(key, MacDiffCacheEntry{entry->payloadHash, viewHash, same});
            if (same)
                return;
        } else {
            cache.erase(key);
            if (memo)
                memo->views.erase(key);
        }

        // Never synced (no entry, no shadow): nothing to merge into, and the
        // bytes written without the tree are the payload to send.
        if (written && !entry && !shadow) {
            noteChanged(key, std::move(*canon));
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
            const auto view = roundTrip(mapping, *mergeBase, key, item, context);
            toSend = WireJSON::threeWayMerge(*mergeBase, view ? &*view : nullptr, toSend, arrayKeys);
        }
        if (holdsNonFiniteNumber(toSend)) {
            out.diff.unencodable.insert(key);
            return;
        }
        if (ledgerPayload && sameButForBorrowedMembers(mapping, toSend, *ledgerPayload))
            out.diff.borrowedOnly.insert(key);
        noteChanged(key, toSend.write());
    };

    if (basis && basis->redo) {
        // Only the keys named changed since the basis are looked at again;
        // every other key's answer is the basis's.
        out.diff = std::move(basis->diff);
        seen = std::move(basis->listed);
        for (const QString& key : *basis->redo) {
            out.diff.changed.erase(key);
            out.diff.deleted.erase(key);
            out.diff.unencodable.erase(key);
            out.diff.borrowedOnly.erase(key);
            auto item = mapping.item(key, context);
            if (item) {
                seen.insert(key);
                diffKey(key, std::move(item), nullptr);
                continue;
            }
            seen.remove(key);
            cache.erase(key);
            if (memo)
                memo->views.erase(key);
            if (entryOf(key))
                out.diff.deleted.insert(key);
            else if (shadowOf(key))
                out.shadowDrops.insert(key);
        }
        out.diff.localCount = qint64(seen.size());
        moveSortedInto(shadowUpdates, out.shadowUpdates);
        basis->diff = out.diff;
        basis->listed = std::move(seen);
        out.cache = std::move(cache);
        return out;
    }

    const QStringList keys = mapping.localKeys(context);
    // Every key's item and bytes made first on several threads, unless the
    // memo can settle keys without them.
    MacPreparedKeys<Item> prepared;
    if constexpr (MacMappingWithComparisonBytes<M>) {
        if (!memoUsable) {
            std::vector<size_t> groups;
            if constexpr (MacMappingWithKeyGroups<M>)
                groups = mapping.localKeyGroups(context);
            prepared = prepareKeysInParts(mapping, context, keys, std::move(groups), entryOf, shadowOf);
        }
    }
    seen.reserve(keys.size());
    cache.reserve(size_t(keys.size()));
    if (memo)
        memo->views.reserve(size_t(keys.size()));
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QString& key = keys[i];
        MacPreparedKey<Item>* p = prepared.empty() ? nullptr : &prepared.take(i);
        const qsizetype before = seen.size();
        seen.insert(key);
        if (seen.size() == before)
            continue;
        if (p)
            diffKey(key, std::move(p->item), p);
        else
            diffKey(key, mapping.item(key, context), nullptr);
    }
    prepared = {};
    moveSortedInto(shadowUpdates, out.shadowUpdates);
    moveSortedInto(changed, out.diff.changed);

    finishDiffOfEveryKey(out, seen, ledger, shadows, lookup, cache);
    if (memo)
        std::erase_if(memo->views, [&seen](const auto& kept) { return !seen.contains(kept.first); });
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
