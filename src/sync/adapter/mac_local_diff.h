#pragma once

// The comparison of a local diff, the half of a mapped adapter that runs on
// a worker: what changed in a copy of the database since the cloud last saw
// it, key by key, against copies of the ledger and the shadows. Nothing here
// touches the store, the shadow store or the adapter; the adapter hands over
// its caches and takes them back brought up to date.
//
// The comparison is the same for every mapping and is compiled once, in
// mac_local_diff.cpp; it reads the mapping only through MacDiffMappingSteps,
// whose per-mapping side (MacDiffStepsOf) lists the keys, reads and encodes
// an item and keeps the memo. Every adapter instantiates that side alone.
// What it reads of the cloud's side of each key (the ledger entry and the
// shadow) it reads through mac_diff_lookup.h.

#include "sync/adapter/adapter_support.h"
#include "sync/adapter/cloud_sync_adapter.h"
#include "sync/adapter/mac_diff_lookup.h"
#include "sync/adapter/mac_sync_mapping.h"
#include "sync/adapter/sync_context.h"
#include "sync/state/key_ranges.h"
#include "sync/state/sync_shadow_store.h"
#include "sync/state/sync_source_record.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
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

// What the last local diff learned about one key whose bytes are not the
// ones the cloud holds (for those, the memo's hash is the entry's).
struct MacDiffCacheEntry {
    QByteArray ledgerHash; // the ledger entry's payload hash when compared
    QByteArray viewHash;   // SHA-256 of the canonical bytes of the local payload
    bool same = false;

    bool operator==(const MacDiffCacheEntry&) const = default;
};
// By hash: a diff looks up every local key in it. The same for every
// mapping, so made once, in mac_local_diff.cpp.
using MacDiffCache = MacKeyTable<MacDiffCacheEntry>;
extern template class MacKeyTable<MacDiffCacheEntry>;

// A diff whose outcome is kept, with more shadow updates than this, also
// makes the map of the shadows with its updates stored (see
// SyncShadowStore::withPreparedShadows): storing that many one by one would
// hold the main thread.
inline constexpr size_t macShadowsMadeAfterAbove = 64;

// What the comparison hands back to the main thread.
struct MacDiffOutcome {
    LocalDiff diff;
    // Prepared on the worker, so that storing them is cheap on the main
    // thread.
    SyncShadowStore::PreparedShadows shadowUpdates;
    std::set<QString> shadowDrops;
    MacDiffCache cache;
    // When the diff made the shadows after it: the map, the keys of the
    // updates it took from shadowUpdates, and what a save writes of it.
    bool shadowsMade = false;
    std::shared_ptr<SyncShadowStore::ShadowMap> shadowsAfter;
    std::vector<QString> storedInAfter;
    std::optional<SyncShadowStore::SavedForm> savedFormAfter;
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

// A mapping with an encode stamp may also name, as `ItemSource`, what each
// of its items is made from apart from what the stamp names, so that under
// equal stamps items of one source are equal: it then reads items as
// `item(key, context, read, source)` (and `listedItem(position, key,
// context, read, source)`, when it lists items), each writing the item into
// `read` and holding in `source` what it was made from, and tells by
// `sameItemSource(a, b)` two sources it vouches for. Its memo keeps each
// key's source, shared with the database, rather than a copy of the item:
// tens of thousands of items copied into the memo were most of the memory
// a first diff took.
template <typename M>
concept MacMappingWithItemSources = MacMappingWithEncodeStamp<M>
    && requires(const M m, const QString& key, SyncContext& context, std::optional<typename M::Item>& read,
                std::optional<typename M::ItemSource>& source, const typename M::ItemSource& a) {
           { m.item(key, context, read, source) } -> std::same_as<bool>;
           { M::sameItemSource(a, a) } -> std::same_as<bool>;
       };

// What the memo keeps of an item: the item, or its source.
template <typename M>
struct MacMemoItemType {
    using type = typename M::Item;
    using Source = std::monostate;
};
template <MacMappingWithItemSources M>
struct MacMemoItemType<M> {
    using type = typename M::ItemSource;
    using Source = std::optional<typename M::ItemSource>;
};

// A mapping with comparison bytes may also digest, as `sourceDigest(item,
// key, context)`, everything those bytes are written from, under a version
// of its encoding (`sourceDigestVersion()`): equal digests promise equal
// bytes. Its diffs then keep, across runs, the digest of each payload and
// the hash of its bytes (see SyncSourceRecord), and the first diff after a
// start takes a key whose digest and ledger entry are the ones kept as the
// cloud's bytes without writing its payload. The digests a record lacks are
// taken after the diff, not within it (see MacSourceRecordWork).
template <typename M>
concept MacMappingWithSourceDigests = requires(const M m, const typename M::Item& item, const QString& key,
                                               SyncContext& context) {
    { m.sourceDigest(item, key, context) } -> std::same_as<std::optional<SyncSourceRecord::Digest>>;
    { M::sourceDigestVersion() } -> std::convertible_to<const SyncSourceRecord::Digest&>;
};

// A key a diff found holding the ledger's very bytes, written from the item
// alone (no base), with the SHA-256 of those bytes: what a record keeps of
// it. `digest`: its item's source digest, where the diff took it (the record
// answered the key); `covered`: the record the diff read holds the key with
// this hash, for the item the diff read.
struct MacSourceRecordCandidate {
    QString key;
    QByteArray hash;
    std::optional<SyncSourceRecord::Digest> digest;
    bool covered = false;
};

template <typename M>
struct MacEncodeMemo {
    struct View {
        // The item, or for a mapping with item sources what it was made from.
        typename MacMemoItemType<M>::type item;
        // Which base payload the item was encoded on (see MacDiffKeyCloud::baseStamp).
        QByteArray baseStamp;
        // None: the payload could not be written.
        std::optional<QByteArray> viewHash;
        // For a mapping with source digests: `viewHash` is the SHA-256 of
        // the bytes written from the item alone, and the ledger's entry
        // held those very bytes (a record keeps such a view).
        bool recordable = false;
        // The diff that wrote the view (see `diffs`); a recordable view no
        // later than `recordCovers` is in `record`.
        quint32 writtenIn = 0;
    };
    std::optional<typename MacEncodeStampType<M>::type> stamp;
    MacKeyTable<View> views;
    // The record of digests a diff matches keys against (kept across runs),
    // read once on the first diff's worker from `recordPath`; none when
    // there is none or it is of another encoding.
    std::shared_ptr<const SyncSourceRecord> record;
    bool recordTaken = false;
    QString recordPath;
    // Diffs made with the memo so far, and the last of them whose
    // recordable views `record` holds, each as it was then (0: the record
    // read at the start, for the views the record answered).
    quint32 diffs = 0;
    quint32 recordCovers = 0;
    // Set by a diff of every key whose recordable views are not what
    // `record` holds: those views, for a record to be made after the diff.
    std::optional<std::vector<std::vector<MacSourceRecordCandidate>>> recordWanted;
};

// A record of what payloads were made from, made after a diff from the keys
// it found recordable, over the very database and identifier map the diff
// read (never the ones as they are by then), so that each digest describes
// what the bytes of the hash beside it were written from. A digest the diff
// took, or the record it read holds for the same item and hash, is taken as
// it is; every other one is taken anew. Touches nothing but its own fields:
// it runs on a worker.
template <MacSyncMapping M>
struct MacSourceRecordWork {
    M mapping;
    TeamDatabase db;
    SyncIDMap ids;
    std::vector<std::vector<MacSourceRecordCandidate>> candidates;
    // The record the diff read, if any.
    std::shared_ptr<const SyncSourceRecord> read;
    // The diff's number (see MacEncodeMemo::diffs).
    quint32 diff = 0;

    struct Made {
        std::shared_ptr<const SyncSourceRecord> record;
        // It differs from the one read, and is to be saved.
        bool changed = false;
    };
    Made make()
    {
        std::vector<MacSourceRecordCandidate> all;
        size_t count = 0;
        for (const auto& part : candidates)
            count += part.size();
        all.reserve(count);
        for (auto& part : candidates)
            std::move(part.begin(), part.end(), std::back_inserter(all));
        candidates = {};
        std::sort(all.begin(), all.end(),
                  [](const MacSourceRecordCandidate& a, const MacSourceRecordCandidate& b) { return a.key < b.key; });
        auto record = std::make_shared<SyncSourceRecord>();
        if constexpr (MacMappingWithSourceDigests<M>) {
            record->version = M::sourceDigestVersion();
            record->entries.reserve(all.size());
            SyncContext context(std::move(db), std::move(ids), {}, std::nullopt);
            for (const MacSourceRecordCandidate& candidate : all) {
                SyncSourceRecord::Entry entry;
                if (candidate.hash.size() != qsizetype(entry.payloadHash.size()))
                    continue;
                std::optional<SyncSourceRecord::Digest> digest = candidate.digest;
                if (!digest && candidate.covered && read) {
                    const SyncSourceRecord::Entry* kept = read->find(candidate.key);
                    if (kept && sameDigest(kept->payloadHash, candidate.hash))
                        digest = kept->source;
                }
                if (!digest) {
                    const std::optional<typename M::Item> item = mapping.item(candidate.key, context);
                    if (!item || mapping.needsBasePayload(*item))
                        continue;
                    digest = mapping.sourceDigest(*item, candidate.key, context);
                }
                if (!digest)
                    continue;
                entry.key = candidate.key;
                entry.source = *digest;
                std::copy(candidate.hash.begin(), candidate.hash.end(), entry.payloadHash.begin());
                // (A key is listed once by a diff; one listed twice keeps
                // its first entry.)
                if (!record->entries.empty() && record->entries.back().key == entry.key)
                    continue;
                record->entries.push_back(std::move(entry));
            }
        }
        record->buildIndex();
        const bool same = read ? *read == *record : record->entries.empty();
        return Made{std::move(record), !same};
    }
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
// one context each; and its `localKeys` and `localKeyGroups` read only the
// context's database and identifier map, so that they run while other
// threads build the context's tables.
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
    // Each list's changes of one table put in, in turn, the table sized
    // first for all they write, so that it grows once.
    static void putAllInto(MacKeyTable<V>& table, size_t k, std::vector<MacKeyChanges>& lists)
    {
        size_t count = table.shard(k).size();
        for (const MacKeyChanges& list : lists)
            count += list.writes[k].size();
        table.shard(k).reserve(count);
        for (MacKeyChanges& list : lists)
            list.putInto(table, k);
    }
};

// The cache's lists serve every mapping alike: made once, in
// mac_local_diff.cpp, rather than in every unit that compares a mapping.
extern template struct MacKeyChanges<MacDiffCacheEntry>;

// What a diff asks of its mapping, key by key: the comparison itself is the
// same for every mapping and compiled once; only these steps read the
// mapping, its items and its memo. Each comparing thread is numbered
// (`thread`) and has an item of its own, the one `readItem` read last, and
// its own list of changes to the memo.
class MacDiffMappingSteps {
public:
    virtual ~MacDiffMappingSteps() = default;

    // The mapping writes comparison bytes, so its keys may be compared on
    // several threads.
    bool writesComparisonBytes() const { return m_writesComparisonBytes; }
    // There is a memo to read and bring up to date (set by settleMemo).
    bool hasMemo() const { return m_hasMemo; }
    // The mapping digests its payloads' sources, and there is a memo to
    // keep them in.
    bool digestsSources() const { return m_digestsSources; }
    // The record kept across runs, when there is one to match keys against.
    virtual const SyncSourceRecord* sourceRecord() const = 0;
    // Its views were made under the context's stamp.
    bool memoUsable() const { return m_memoUsable; }

    virtual QStringList localKeys(SyncContext& context) const = 0;
    // A group for each listed key (see MacMappingWithKeyGroups); empty
    // when the mapping names none.
    virtual std::vector<size_t> localKeyGroups(SyncContext& context) const = 0;
    virtual QSet<QString> preservedArrayKeys() const = 0;
    // The memo kept, or started anew when the context's stamp differs from
    // the one its views were made under.
    virtual void settleMemo(SyncContext& context) = 0;
    // Room for `threads` comparing threads.
    virtual void startThreads(size_t threads) = 0;
    virtual void reserveMemo(size_t thread, size_t keys) = 0;

    // The key's item made the thread's own: the one listed at `position`
    // (the key's first place in localKeys), or with a negative position the
    // one looked up by key. False: the key has none.
    virtual bool readItem(size_t thread, qsizetype position, const QString& key, SyncContext& context) = 0;
    virtual bool needsBasePayload(size_t thread) const = 0;
    // What the memo keeps of a view besides its hash.
    struct MemoViewState {
        bool recordable = false;
        // In the record the diff matches keys against.
        bool covered = false;
    };
    // The hash the memo keeps for the thread's item on this base; null when
    // it keeps none for them (another item, another base, or no view).
    virtual const std::optional<QByteArray>* memoViewHash(size_t thread, const QString& key,
                                                          const QByteArray& baseStamp, MemoViewState& state) const = 0;
    virtual std::optional<QByteArray> comparisonBytes(size_t thread, const QString& key,
                                                      SyncContext& context) const = 0;
    // For a mapping with source digests: the digest of the thread's item.
    virtual std::optional<SyncSourceRecord::Digest> sourceDigest(size_t thread, const QString& key,
                                                                 SyncContext& context) const = 0;
    virtual WireJSON encode(size_t thread, const QString& key, const WireJSON* base, SyncContext& context) const = 0;
    virtual std::optional<QByteArray> canonicalBytes(const WireJSON& payload) const = 0;
    virtual std::optional<WireJSON> roundTrip(size_t thread, const WireJSON& payload, const QString& key,
                                              SyncContext& context) const = 0;
    virtual bool sameButForBorrowedMembers(const WireJSON& a, const WireJSON& b) const = 0;
    // The thread's item remembered with its base and hash; `lastUse`: the
    // item is not read again for this key, so it is moved rather than
    // copied. `recordable`: see MacEncodeMemo::View; `covered`: the record
    // answered the key.
    enum class Recordable { no, anew, covered };
    virtual void writeMemo(size_t thread, const QString& key, QByteArray baseStamp,
                           std::optional<QByteArray> viewHash, bool lastUse,
                           Recordable recordable = Recordable::no) = 0;
    // Dropped only where the memo holds the key.
    virtual void dropMemo(size_t thread, const QString& key) = 0;

    // Every thread's memo changes of one table put in.
    virtual void putMemoChangesInto(size_t table) = 0;
    virtual void eraseMemo(const QString& key) = 0;
    // The memo, when it was usable, keeps the keys seen only.
    virtual void keepMemoOf(const QSet<QString>& seen) = 0;
    // The recordable views of a diff of every key, for a record to be made
    // of them after it.
    virtual void wantSourceRecord(std::vector<std::vector<MacSourceRecordCandidate>> candidates) = 0;

protected:
    bool m_digestsSources = false;
    bool m_writesComparisonBytes = false;
    bool m_hasMemo = false;
    bool m_memoUsable = false;
};

// A diff of fewer keys than this a thread is compared on one thread.
inline constexpr qsizetype macDiffKeysPerThread = 4096;

// The comparison of a local diff: a pure function of its inputs, run on a
// worker. Touches neither the store nor the shadow store. `cache` is the last
// diff's, brought up to date in place, and the steps' memo likewise. A diff
// of every key of a mapping whose passes may run side by side (one that
// writes comparison bytes) compares its keys on several threads, each with
// a context of its own, `keysPerThread` keys or more a thread; what they
// found is put together afterwards, into the very outcome one thread
// comparing the keys in turn gives. A diff of every key given a basis (its
// outcome kept) with many shadow updates also makes the shadows after it,
// from `shadows`, while the rest is put together.
MacDiffOutcome computeMacDiffOver(MacDiffMappingSteps& steps, SyncContext& context, const SyncLedgerEntries& ledger,
                                  const SyncShadowStore::ShadowMap& shadows, MacDiffCache cache, MacDiffBasis* basis,
                                  qsizetype keysPerThread);

// The steps of one mapping, over its memo (may be null).
template <MacSyncMapping M>
class MacDiffStepsOf final : public MacDiffMappingSteps {
public:
    using Item = typename M::Item;
    using View = typename MacEncodeMemo<M>::View;

    MacDiffStepsOf(const M& mapping, MacEncodeMemo<M>* memo) : m_mapping(mapping), m_memo(memo)
    {
        m_writesComparisonBytes = MacMappingWithComparisonBytes<M>;
        if constexpr (!MacMappingWithEncodeStamp<M>)
            m_memo = nullptr;
        m_hasMemo = m_memo != nullptr;
        if constexpr (MacMappingWithSourceDigests<M> && MacMappingWithComparisonBytes<M>)
            m_digestsSources = m_hasMemo;
    }

    const SyncSourceRecord* sourceRecord() const override
    {
        return m_digestsSources && m_memo->record ? m_memo->record.get() : nullptr;
    }

    QStringList localKeys(SyncContext& context) const override { return m_mapping.localKeys(context); }
    std::vector<size_t> localKeyGroups(SyncContext& context) const override
    {
        if constexpr (MacMappingWithKeyGroups<M>)
            return m_mapping.localKeyGroups(context);
        else
            return {};
    }
    QSet<QString> preservedArrayKeys() const override { return m_mapping.preservedArrayKeys(); }
    void settleMemo(SyncContext& context) override
    {
        if constexpr (MacMappingWithEncodeStamp<M>) {
            if (!m_memo)
                return;
            auto stamp = m_mapping.encodeStamp(context);
            m_memoUsable = m_memo->stamp && *m_memo->stamp == stamp;
            if (!m_memoUsable) {
                m_memo->views.clear();
                m_memo->stamp = std::move(stamp);
            }
        }
    }
    void startThreads(size_t threads) override
    {
        m_items = std::vector<ItemSlot>(threads);
        m_memoChanges = std::vector<MacKeyChanges<View>>(m_memo ? threads : 0);
    }
    void reserveMemo(size_t thread, size_t keys) override
    {
        if (m_memo)
            m_memoChanges[thread].reserve(keys);
    }

    bool readItem(size_t thread, qsizetype position, const QString& key, SyncContext& context) override
    {
        std::optional<Item>& item = m_items[thread].item;
        if constexpr (MacMappingWithItemSources<M>) {
            auto& source = m_items[thread].source;
            if constexpr (requires { m_mapping.listedItem(position, key, context, item, source); }) {
                if (position >= 0)
                    return m_mapping.listedItem(position, key, context, item, source);
            }
            return m_mapping.item(key, context, item, source);
        }
        if constexpr (MacMappingWithListedItems<M>) {
            if (position >= 0) {
                item = m_mapping.listedItem(position, key, context);
                return item.has_value();
            }
        }
        item = m_mapping.item(key, context);
        return item.has_value();
    }
    bool needsBasePayload(size_t thread) const override { return m_mapping.needsBasePayload(*m_items[thread].item); }
    const std::optional<QByteArray>* memoViewHash(size_t thread, const QString& key, const QByteArray& baseStamp,
                                                  MemoViewState& state) const override
    {
        const View* kept = m_memo->views.find(key);
        if (!kept || kept->baseStamp != baseStamp)
            return nullptr;
        if constexpr (MacMappingWithItemSources<M>) {
            const auto& source = m_items[thread].source;
            if (!source || !M::sameItemSource(kept->item, *source))
                return nullptr;
        } else if (!(kept->item == *m_items[thread].item)) {
            return nullptr;
        }
        state.recordable = kept->recordable;
        state.covered = kept->recordable && kept->writtenIn <= m_memo->recordCovers;
        return &kept->viewHash;
    }
    std::optional<SyncSourceRecord::Digest> sourceDigest(size_t thread, const QString& key,
                                                         SyncContext& context) const override
    {
        if constexpr (MacMappingWithSourceDigests<M>)
            return m_mapping.sourceDigest(*m_items[thread].item, key, context);
        else
            return std::nullopt;
    }
    std::optional<QByteArray> comparisonBytes(size_t thread, const QString& key, SyncContext& context) const override
    {
        if constexpr (MacMappingWithComparisonBytes<M>)
            return m_mapping.comparisonBytes(*m_items[thread].item, key, context);
        else
            return std::nullopt;
    }
    WireJSON encode(size_t thread, const QString& key, const WireJSON* base, SyncContext& context) const override
    {
        return m_mapping.encode(*m_items[thread].item, key, base, false, context);
    }
    std::optional<QByteArray> canonicalBytes(const WireJSON& payload) const override
    {
        return qvl::canonicalBytes(m_mapping, payload);
    }
    std::optional<WireJSON> roundTrip(size_t thread, const WireJSON& payload, const QString& key,
                                      SyncContext& context) const override
    {
        return qvl::roundTrip(m_mapping, payload, key, m_items[thread].item, context);
    }
    bool sameButForBorrowedMembers(const WireJSON& a, const WireJSON& b) const override
    {
        return qvl::sameButForBorrowedMembers(m_mapping, a, b);
    }
    void writeMemo(size_t thread, const QString& key, QByteArray baseStamp, std::optional<QByteArray> viewHash,
                   bool lastUse, Recordable recordable) override
    {
        const bool kept = m_digestsSources && recordable != Recordable::no;
        // A view the record answered is covered by it, whatever diffs came
        // since it was made.
        const quint32 writtenIn = recordable == Recordable::covered ? m_memo->recordCovers : m_memo->diffs;
        if constexpr (MacMappingWithItemSources<M>) {
            // (The item stays the thread's: only its source is kept.)
            const auto& source = m_items[thread].source;
            if (!source) {
                dropMemo(thread, key);
                return;
            }
            m_memoChanges[thread].write(key, View{*source, std::move(baseStamp), std::move(viewHash), kept, writtenIn});
        } else {
            std::optional<Item>& item = m_items[thread].item;
            m_memoChanges[thread].write(key, View{lastUse ? std::move(*item) : *item, std::move(baseStamp),
                                                  std::move(viewHash), kept, writtenIn});
        }
    }
    void dropMemo(size_t thread, const QString& key) override
    {
        if (m_memo && m_memo->views.contains(key))
            m_memoChanges[thread].drop(key);
    }

    void putMemoChangesInto(size_t table) override
    {
        if (m_memo)
            MacKeyChanges<View>::putAllInto(m_memo->views, table, m_memoChanges);
    }
    void eraseMemo(const QString& key) override
    {
        if (m_memo)
            m_memo->views.erase(key);
    }
    void keepMemoOf(const QSet<QString>& seen) override
    {
        if (m_memo && m_memoUsable)
            m_memo->views.eraseIf([&seen](const QString& key, const View&) { return !seen.contains(key); });
    }
    void wantSourceRecord(std::vector<std::vector<MacSourceRecordCandidate>> candidates) override
    {
        if (m_digestsSources)
            m_memo->recordWanted = std::move(candidates);
    }

private:
    // A thread's item on cache lines of its own: the threads write theirs
    // for every key.
    struct alignas(64) ItemSlot {
        std::optional<Item> item;
        // What it was made from, for a mapping with item sources.
        [[no_unique_address]] typename MacMemoItemType<M>::Source source;
    };

    const M& m_mapping;
    MacEncodeMemo<M>* m_memo;
    std::vector<ItemSlot> m_items;
    std::vector<MacKeyChanges<View>> m_memoChanges;
};

// The comparison of a local diff over one mapping (see computeMacDiffOver);
// `memo` may be null.
template <MacSyncMapping M>
MacDiffOutcome computeMacDiffWith(const M& mapping, SyncContext& context, const SyncLedgerEntries& ledger,
                                  const SyncShadowStore::ShadowMap& shadows, MacDiffCache cache,
                                  MacEncodeMemo<M>* memo, MacDiffBasis* basis = nullptr,
                                  qsizetype keysPerThread = macDiffKeysPerThread)
{
    MacDiffStepsOf<M> steps(mapping, memo);
    return computeMacDiffOver(steps, context, ledger, shadows, std::move(cache), basis, keysPerThread);
}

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
