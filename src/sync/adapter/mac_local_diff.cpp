#include "sync/adapter/mac_local_diff.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <future>
#include <iterator>
#include <system_error>

namespace qvl {

void addLedgerKeysChangedSince(const SharedLedgerEntries& before, const SharedLedgerEntries& now,
                               std::set<QString>& keys)
{
    // The same entries as the basis's: none came, went or changed.
    if (now.isSameAs(before))
        return;
    const SyncLedgerEntries& was = *before;
    const SyncLedgerEntries& is = *now;
    auto a = was.cbegin();
    auto b = is.cbegin();
    while (a != was.cend() || b != is.cend()) {
        if (b == is.cend() || (a != was.cend() && a->first < b->first)) {
            keys.insert(a->first);
            ++a;
        } else if (a == was.cend() || b->first < a->first) {
            keys.insert(b->first);
            ++b;
        } else {
            if (a->second.payloadHash != b->second.payloadHash)
                keys.insert(b->first);
            ++a;
            ++b;
        }
    }
}

template class MacKeyTable<MacDiffCacheEntry>;
template struct MacKeyChanges<MacDiffCacheEntry>;

namespace mac_local_diff {
namespace {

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

// The same made a range of keys at a time (see key_ranges), each range on
// a thread of its own: a range's slices of the runs are moved to its place
// in the list and merged there. Merging tens of thousands of pairs on one
// thread waited on the memory of every key compared.
template <typename V>
std::vector<std::pair<QString, V>> mergedSortedRunsByRange(std::vector<std::vector<std::pair<QString, V>>> runs)
{
    using Run = std::vector<std::pair<QString, V>>;
    constexpr size_t ranges = key_ranges::count;
    const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    // Where each range starts in each run, and in the list.
    std::vector<std::array<size_t, ranges + 1>> cuts(runs.size());
    std::array<size_t, ranges + 1> starts{};
    for (size_t r = 0; r < runs.size(); ++r) {
        for (size_t k = 0; k < ranges; ++k)
            cuts[r][k] = size_t(key_ranges::beginInList(runs[r], k) - runs[r].begin());
        cuts[r][ranges] = runs[r].size();
        for (size_t k = 0; k < ranges; ++k)
            starts[k + 1] += cuts[r][k + 1] - cuts[r][k];
    }
    for (size_t k = 0; k < ranges; ++k)
        starts[k + 1] += starts[k];
    Run list(starts[ranges]);
    runPartsOnThreads(ranges, [&](size_t k) {
        const auto base = list.begin() + qsizetype(starts[k]);
        // The bounds of the sorted slices lying side by side, merged two by
        // two until one is left.
        std::vector<qsizetype> bounds{0};
        auto at = base;
        for (size_t r = 0; r < runs.size(); ++r) {
            at = std::move(runs[r].begin() + qsizetype(cuts[r][k]), runs[r].begin() + qsizetype(cuts[r][k + 1]), at);
            if (at - base != bounds.back())
                bounds.push_back(at - base);
        }
        while (bounds.size() > 2) {
            std::vector<qsizetype> merged{0};
            size_t i = 0;
            for (; i + 2 < bounds.size(); i += 2) {
                std::inplace_merge(base + bounds[i], base + bounds[i + 1], base + bounds[i + 2], byKey);
                merged.push_back(bounds[i + 2]);
            }
            if (i + 1 < bounds.size())
                merged.push_back(bounds.back());
            bounds = std::move(merged);
        }
    });
    return list;
}

// Either way: by range when the runs are many and large.
template <typename V>
std::vector<std::pair<QString, V>> mergedRuns(std::vector<std::vector<std::pair<QString, V>>> runs)
{
    size_t total = 0;
    for (const auto& run : runs)
        total += run.size();
    if (runs.size() > 1 && total > size_t(macDiffKeysPerThread))
        return mergedSortedRunsByRange(std::move(runs));
    return mergedSortedRuns(std::move(runs));
}

// The same put into a map, appended at its end.
template <typename V>
void moveSortedRunsInto(std::vector<std::vector<std::pair<QString, V>>> runs, std::map<QString, V>& map)
{
    for (auto& [key, value] : mergedRuns(std::move(runs)))
        map.insert_or_assign(map.end(), std::move(key), std::move(value));
}

// A key's hash for the table below: its UTF-16 units taken eight bytes at
// a time, cheaper than qHash over keys of tens of characters.
quint32 keyHashForPlaces(const QString& key)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(key.constData());
    const size_t length = size_t(key.size()) * sizeof(char16_t);
    quint64 hash = 0x9E3779B97F4A7C15ull ^ length;
    size_t at = 0;
    for (; at + 8 <= length; at += 8) {
        quint64 word;
        std::memcpy(&word, bytes + at, 8);
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 32;
    }
    if (at < length) {
        quint64 word = 0;
        std::memcpy(&word, bytes + at, length - at);
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
    }
    hash ^= hash >> 29;
    hash *= 0xC4CEB9FE1A85EC53ull;
    return quint32(hash >> 32);
}

// The places of `keys` whose key an earlier place holds too (all false, or
// none, when every key is listed once), told through a table of the keys'
// hashes that costs no node per key.
std::vector<bool> repeatedPlaces(const QStringList& keys)
{
    std::vector<bool> repeated;
    const size_t n = size_t(keys.size());
    if (n < 2)
        return repeated;
    size_t size = 1;
    while (size < 2 * n)
        size *= 2;
    const size_t mask = size - 1;
    // A place's hash and the place plus one; none: zero.
    struct Slot {
        quint32 hash = 0;
        quint32 place = 0;
    };
    std::vector<Slot> table(size);
    for (size_t i = 0; i < n; ++i) {
        const QString& key = keys[qsizetype(i)];
        const quint32 hash = keyHashForPlaces(key);
        size_t slot = hash & mask;
        bool again = false;
        while (table[slot].place != 0) {
            if (table[slot].hash == hash && keys[qsizetype(table[slot].place - 1)] == key) {
                again = true;
                break;
            }
            slot = (slot + 1) & mask;
        }
        if (!again) {
            table[slot] = Slot{hash, quint32(i + 1)};
            continue;
        }
        if (repeated.empty())
            repeated.assign(n, false);
        repeated[i] = true;
    }
    return repeated;
}

// What the comparison of some keys found, gathered apart from the outcome,
// the cache and the memo, so that keys can be compared on several threads
// at once and what they found put in afterwards. Each key is compared once,
// so the order in which findings are put in changes nothing. (A thread's
// memo changes are its steps'.)
struct KeyFindings {
    std::vector<std::pair<QString, QByteArray>> changed;
    std::vector<QString> unencodable;
    std::vector<QString> borrowedOnly;
    MacDiffKeyCloud::ShadowUpdates shadowUpdates;
    MacKeyChanges<MacDiffCacheEntry> cache;
    // Of the keys compared, how many have a ledger entry, and how many a
    // shadow: when every entry (every shadow) is some listed key's, the
    // end of the diff need not look for those no key has.
    qsizetype withEntry = 0;
    qsizetype withShadow = 0;
    // The keys a record of what payloads were made from keeps (see
    // MacSourceRecordCandidate), and how many of them the record the diff
    // read holds as they are.
    std::vector<MacSourceRecordCandidate> recordable;
    qsizetype covered = 0;
};

// The last diff's cache as a comparison reads it: whether it holds anything
// is asked once. A first diff's holds nothing, and looking each of tens of
// thousands of keys up in it hashed every key for nothing.
class LastDiffCache {
public:
    explicit LastDiffCache(const MacDiffCache& cache) : m_cache(cache), m_empty(cache.empty()) {}

    const MacDiffCacheEntry* find(const QString& key) const { return m_empty ? nullptr : m_cache.find(key); }
    bool contains(const QString& key) const { return !m_empty && m_cache.contains(key); }

private:
    const MacDiffCache& m_cache;
    bool m_empty;
};

// One listed key's part of a diff. It reads the ledger and the shadows
// through the lookup, the last diff's cache, and the mapping and its memo
// through the steps, and writes nothing but the findings it is given and
// its thread's memo changes; the context is its caller's own.
class KeyComparison {
public:
    KeyComparison(MacDiffMappingSteps& steps, const MacDiffLookup& lookup, const MacDiffCache& cache)
        : m_steps(steps), m_arrayKeys(steps.preservedArrayKeys()), m_lookup(lookup), m_cache(cache),
          m_memo(steps.hasMemo()), m_memoUsable(steps.memoUsable() && m_memo),
          m_digestsSources(steps.digestsSources()), m_record(steps.sourceRecord())
    {
    }

    // `hasItem`: readItem found the key's item, the thread's own now.
    void compare(size_t t, const QString& key, bool hasItem, SyncContext& context, KeyFindings& found) const
    {
        // The key's entry and shadow are looked up once, and counted here.
        MacDiffKeyCloud cloud(key, m_lookup, found.shadowUpdates);
        found.withEntry += cloud.entry() ? 1 : 0;
        found.withShadow += cloud.shadow() ? 1 : 0;
        if (!hasItem) {
            dropCache(key, found);
            m_steps.dropMemo(t, key);
            return;
        }
        const SyncLedgerEntry* entry = cloud.entry();
        const bool needs = m_steps.needsBasePayload(t);
        const SyncShadowStore::Shadow* shadow = cloud.shadow();

        QByteArray baseStamp;
        if (m_memo && needs)
            baseStamp = cloud.baseStamp();
        if (m_memoUsable) {
            MacDiffMappingSteps::MemoViewState state;
            if (const std::optional<QByteArray>* viewHash = m_steps.memoViewHash(t, key, baseStamp, state)) {
                if (!*viewHash) {
                    found.unencodable.push_back(key);
                    dropCache(key, found);
                    cloud.followLedger(false);
                    return;
                }
                // The item's bytes are the very ones the cloud holds (their
                // hash is the entry's), or were found the same as the
                // entry's version before.
                if (entry && (**viewHash == entry->payloadHash || sameByCache(key, *entry, **viewHash))) {
                    if (state.recordable && m_digestsSources && **viewHash == entry->payloadHash)
                        keepRecordable(found, key, entry->payloadHash, std::nullopt, state.covered);
                    cloud.followLedger(false);
                    return;
                }
            }
        }

        // A record keeps keys the ledger holds and whose payload takes no
        // base: the bytes are then written from the item alone.
        const bool recordable = m_digestsSources && entry && !needs;
        if (recordable && m_record) {
            // What the record kept of the key names the entry's very bytes,
            // and the item is written from what it was then: those bytes
            // again, without writing them. (The first diff after a start.)
            const SyncSourceRecord::Entry* kept = m_record->find(key);
            if (kept && sameDigest(kept->payloadHash, entry->payloadHash)) {
                const std::optional<SyncSourceRecord::Digest> digest = m_steps.sourceDigest(t, key, context);
                if (digest && *digest == kept->source) {
                    keepRecordable(found, key, entry->payloadHash, digest, true);
                    dropCache(key, found);
                    cloud.followLedger(true);
                    m_steps.writeMemo(t, key, baseStamp, entry->payloadHash, true,
                                      MacDiffMappingSteps::Recordable::covered);
                    return;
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
                tree = m_steps.encode(t, key, base ? &*base : nullptr, context);
            return *tree;
        };
        std::optional<QByteArray> canon;
        bool written = false;
        if (m_steps.writesComparisonBytes() && !base) {
            canon = m_steps.comparisonBytes(t, key, context);
            written = canon.has_value();
        }
        if (!written)
            canon = m_steps.canonicalBytes(payload());
        if (!canon) {
            found.unencodable.push_back(key);
            dropCache(key, found);
            cloud.followLedger(false);
            if (m_memo)
                m_steps.writeMemo(t, key, baseStamp, std::nullopt, true);
            return;
        }

        if (entry) {
            // The cloud holds these very bytes: the same without reading its
            // version back (what a first diff finds for nearly every key).
            // Told by the entry's hash, which costs less than unpacking the
            // entry; an entry whose hash names other bytes (one written
            // elsewhere) is unpacked and compared as well.
            QByteArray viewHash = sha256Of(*canon);
            bool heldAsIs = viewHash == entry->payloadHash;
            // The cache and the memo then keep the entry's own bytes of the
            // hash, shared, rather than one more copy of it for every key.
            if (heldAsIs)
                viewHash = entry->payloadHash;
            // Only bytes written from the item alone whose SHA-256 is the
            // entry's are kept in a record: its digest is taken after the
            // diff, from the very database this one read.
            const auto recordAs = recordable && written && heldAsIs ? MacDiffMappingSteps::Recordable::anew
                                                                    : MacDiffMappingSteps::Recordable::no;
            if (recordAs != MacDiffMappingSteps::Recordable::no)
                keepRecordable(found, key, entry->payloadHash, std::nullopt, false);
            if (!heldAsIs) {
                const auto& cloudHeld = cloud.cloudBytes();
                heldAsIs = cloudHeld && *cloudHeld == *canon;
                if (heldAsIs)
                    viewHash = entry->payloadHash;
            }
            // Bytes the cloud holds as they are need no entry in the cache:
            // the memo's hash being the entry's tells them the next time.
            // (Most keys of a first diff: an entry each was most of the
            // cache's memory and of its writing.)
            if (heldAsIs) {
                dropCache(key, found);
                cloud.followLedger(true);
                if (m_memo)
                    m_steps.writeMemo(t, key, baseStamp, viewHash, true, recordAs);
                return;
            }
            if (sameByCache(key, *entry, viewHash)) {
                cloud.followLedger(false);
                if (m_memo)
                    m_steps.writeMemo(t, key, baseStamp, viewHash, true);
                return;
            }
            if (m_memo)
                m_steps.writeMemo(t, key, baseStamp, viewHash, false);
            cloud.fetchLedger();
            bool same = false;
            if (const auto& ledgerPayload = cloud.ledgerPayload()) {
                const auto view = m_steps.roundTrip(t, *ledgerPayload, key, context);
                if (view) {
                    const auto viewCanon = m_steps.canonicalBytes(*view);
                    same = viewCanon && *viewCanon == *canon;
                }
            }
            found.cache.write(key, MacDiffCacheEntry{entry->payloadHash, viewHash, same});
            if (same)
                return;
        } else {
            dropCache(key, found);
            m_steps.dropMemo(t, key);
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
            const auto view = m_steps.roundTrip(t, *mergeBase, key, context);
            toSend = WireJSON::threeWayMerge(*mergeBase, view ? &*view : nullptr, toSend, m_arrayKeys);
        }
        if (holdsNonFiniteNumber(toSend)) {
            found.unencodable.push_back(key);
            return;
        }
        if (ledgerPayload && m_steps.sameButForBorrowedMembers(toSend, *ledgerPayload))
            found.borrowedOnly.push_back(key);
        found.changed.emplace_back(key, toSend.write());
    }

private:
    static void keepRecordable(KeyFindings& found, const QString& key, const QByteArray& hash,
                               const std::optional<SyncSourceRecord::Digest>& digest, bool covered)
    {
        found.recordable.push_back(MacSourceRecordCandidate{key, hash, digest, covered});
        found.covered += covered ? 1 : 0;
    }

    // The last diff found these bytes the same as this version of the entry.
    bool sameByCache(const QString& key, const SyncLedgerEntry& entry, const QByteArray& viewHash) const
    {
        const MacDiffCacheEntry* cached = m_cache.find(key);
        return cached && cached->same && cached->ledgerHash == entry.payloadHash && cached->viewHash == viewHash;
    }

    // A key is dropped only from a table that holds it: a diff of keys never
    // compared before (the first after joining) lists no drops at all. A key
    // is written or dropped once in a diff, so what this diff writes never
    // needs dropping.
    void dropCache(const QString& key, KeyFindings& found) const
    {
        if (m_cache.contains(key))
            found.cache.drop(key);
    }

    MacDiffMappingSteps& m_steps;
    const QSet<QString> m_arrayKeys;
    const MacDiffLookup& m_lookup;
    const LastDiffCache m_cache;
    bool m_memo;
    bool m_memoUsable;
    bool m_digestsSources;
    const SyncSourceRecord* m_record;
};

// The end of a diff of every key: the ledger's keys no listed key has are
// deleted, the shadows of keys neither has are dropped, and the cache keeps
// the keys seen only. `found` counts what the listed keys have; `cacheWasEmpty`:
// the cache held nothing before this diff wrote into it.
void finishDiffOfEveryKey(MacDiffOutcome& out, const QSet<QString>& seen, const SyncLedgerEntries& ledger,
                          const SyncShadowStore::ShadowMap& shadows, const MacDiffLookup& lookup,
                          const KeyFindings& found, bool cacheWasEmpty, MacDiffCache& cache)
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

// A diff of the keys named changed since the basis: every other key's
// answer is the basis's.
MacDiffOutcome diffOfFewKeys(MacDiffMappingSteps& steps, SyncContext& context, const MacDiffLookup& lookup,
                             MacDiffCache cache, MacDiffBasis& basis)
{
    MacDiffOutcome out;
    const KeyComparison comparison(steps, lookup, cache);
    out.diff = std::move(basis.diff);
    QSet<QString> seen = std::move(basis.listed);
    steps.startThreads(1);
    KeyFindings found;
    for (const QString& key : *basis.redo) {
        out.diff.changed.erase(key);
        out.diff.deleted.erase(key);
        out.diff.unencodable.erase(key);
        out.diff.borrowedOnly.erase(key);
        if (steps.readItem(0, -1, key, context)) {
            seen.insert(key);
            comparison.compare(0, key, true, context, found);
            continue;
        }
        seen.remove(key);
        cache.erase(key);
        steps.eraseMemo(key);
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
    for (size_t k = 0; k < MacDiffCache::shardCount; ++k)
        steps.putMemoChangesInto(k);
    out.diff.localCount = qint64(seen.size());
    basis.diff = out.diff;
    basis.listed = std::move(seen);
    out.cache = std::move(cache);
    return out;
}

} // namespace
} // namespace mac_local_diff

MacDiffOutcome computeMacDiffOver(MacDiffMappingSteps& steps, SyncContext& context, const SyncLedgerEntries& ledger,
                                  const SyncShadowStore::ShadowMap& shadows, MacDiffCache cache, MacDiffBasis* basis,
                                  qsizetype keysPerThread)
{
    using namespace mac_local_diff;
    MacDiffOutcome out;
    QSet<QString> seen;

    const bool fewKeys = basis && basis->redo;
    // A diff of every key builds its tables of the ledger and the shadows
    // while the keys are listed. One that will likely be split over threads
    // (a mapping that writes comparison bytes, with a ledger or shadows of
    // many keys) also builds the context's tables the threads share and
    // groups the keys meanwhile, each on a thread of its own: listing and
    // grouping read only the database and the identifier map, and each
    // table is its own.
    std::optional<MacDiffLookup> lookupOfEveryKey;
    QStringList keys;
    std::vector<bool> repeated;
    std::optional<std::vector<size_t>> groups;
    const bool large = ledger.size() + shadows.size() > size_t(macDiffKeysPerThread);
    const bool splitAhead = !fewKeys && steps.writesComparisonBytes()
        && std::max(ledger.size(), shadows.size()) / 2 >= size_t(std::max<qsizetype>(keysPerThread, 1))
        && QThread::idealThreadCount() > 1;
    if (fewKeys) {
        lookupOfEveryKey.emplace(ledger, shadows, false);
    } else {
        constexpr size_t listing = 0;
        constexpr size_t looking = 1;
        constexpr size_t grouping = 2;
        constexpr size_t firstTable = 3;
        const auto listAndLook = [&](size_t job) {
            if (job == looking) {
                lookupOfEveryKey.emplace(ledger, shadows, true);
                return;
            }
            if (job == grouping) {
                groups = steps.localKeyGroups(context);
                return;
            }
            if (job >= firstTable) {
                context.buildTableToShare(job - firstTable);
                return;
            }
            keys = steps.localKeys(context);
            // A key listed twice is compared at its first place only.
            repeated = repeatedPlaces(keys);
        };
        // (A thread for the tables pays only when they are large.)
        if (splitAhead) {
            runPartsOnThreads(firstTable + SyncContext::tablesToShare, listAndLook);
        } else if (large) {
            runPartsOnThreads(2, listAndLook);
        } else {
            listAndLook(looking);
            listAndLook(listing);
        }
    }
    const MacDiffLookup& lookup = *lookupOfEveryKey;

    steps.settleMemo(context);
    if (fewKeys)
        return diffOfFewKeys(steps, context, lookup, std::move(cache), *basis);

    const KeyComparison comparison(steps, lookup, cache);
    const bool memo = steps.hasMemo();
    const qsizetype n = keys.size();

    // As many threads as the machine runs at once, up to sixteen: each has
    // a context of its own, but the tables the contexts read are shared.
    size_t threads = 1;
    if (steps.writesComparisonBytes()) {
        threads = size_t(std::clamp<qsizetype>(n / std::max<qsizetype>(keysPerThread, 1), 1,
                                               std::clamp(QThread::idealThreadCount(), 1, 16)));
    }
    // The set of the keys seen is wanted only once the keys are compared. A
    // diff compared on several threads makes it among the jobs that put
    // their findings together, beside the longest of them: made on a thread
    // of its own while the keys were compared, it took a core from the
    // comparing threads. Another diff of many keys makes it on a thread of
    // its own meanwhile, rather than before the first key is compared.
    const auto makeSeen = [&keys] {
        QSet<QString> set;
        set.reserve(keys.size());
        for (const QString& key : keys)
            set.insert(key);
        return set;
    };
    const bool seenWhileGathering = threads > 1;
    std::future<QSet<QString>> seenMade;
    if (!seenWhileGathering && (splitAhead || large)) {
        try {
            seenMade = std::async(std::launch::async, makeSeen);
        } catch (const std::system_error&) {
            seenMade = std::async(std::launch::deferred, makeSeen);
        }
    } else if (!seenWhileGathering) {
        seenMade = std::async(std::launch::deferred, makeSeen);
    }
    // Handed out a few at a time to the threads as each is free, so that
    // a thread slowed by the machine takes fewer; keys of one group go
    // together, so that each group's tables are built in one context. The
    // portions are small (some 600 keys of 76,000 on four threads): the
    // threads end within a portion of one another, where larger ones left
    // the last thread comparing alone for tens of milliseconds on a busy
    // machine. A group still lies in one portion, whatever their number.
    std::vector<std::vector<qsizetype>> portions;
    if (threads > 1) {
        const size_t count = threads * 32;
        portions.resize(count);
        if (!groups)
            groups = steps.localKeyGroups(context);
        const bool grouped = groups->size() == size_t(n);
        for (auto& portion : portions)
            portion.reserve(size_t(n) / count + size_t(n) / count / 2 + 1);
        for (qsizetype i = 0; i < n; ++i) {
            const size_t portion = grouped ? (*groups)[size_t(i)] % count : size_t(i) * count / size_t(n);
            portions[portion].push_back(i);
        }
    }
    groups.reset();
    // Built once here (or above, when the split was foreseen), read by
    // every part's context, rather than built again by each.
    if (threads > 1)
        context.buildTablesToShare();
    steps.startThreads(threads);
    std::vector<KeyFindings> found(threads);
    std::atomic<size_t> nextPortion{0};
    const auto compareKey = [&](size_t t, qsizetype i, SyncContext& in, KeyFindings& into) {
        if (!repeated.empty() && repeated[size_t(i)])
            return;
        const QString& key = keys[i];
        const bool hasItem = steps.readItem(t, i, key, in);
        comparison.compare(t, key, hasItem, in, into);
    };
    const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    const auto part = [&](size_t k) {
        KeyFindings& into = found[k];
        if (threads == 1) {
            for (qsizetype i = 0; i < n; ++i)
                compareKey(0, i, context, into);
            return;
        }
        SyncContext own(context.db, context.ids, {}, context.peerShadows);
        own.shareTablesOf(context);
        const size_t share = size_t(n) / threads + size_t(n) / threads / 4;
        // Entries are written, and shadows follow, for keys the ledger
        // has: a diff without one sizes nothing.
        if (!ledger.empty()) {
            into.cache.reserve(share);
            steps.reserveMemo(k, share);
            into.shadowUpdates.reserve(share);
        }
        for (size_t p = nextPortion++; p < portions.size(); p = nextPortion++) {
            for (const qsizetype i : portions[p])
                compareKey(k, i, own, into);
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
    KeyFindings all;
    std::vector<std::vector<MacSourceRecordCandidate>> recordable;
    size_t recordableCount = 0;
    if (steps.digestsSources()) {
        for (KeyFindings& f : found) {
            recordableCount += f.recordable.size();
            recordable.push_back(std::move(f.recordable));
        }
    }
    const bool cacheWasEmpty = cache.empty();
    std::vector<MacKeyChanges<MacDiffCacheEntry>> cacheChanges;
    cacheChanges.reserve(threads);
    for (KeyFindings& f : found) {
        all.withEntry += f.withEntry;
        all.withShadow += f.withShadow;
        all.covered += f.covered;
        out.diff.unencodable.insert(f.unencodable.begin(), f.unencodable.end());
        out.diff.borrowedOnly.insert(f.borrowedOnly.begin(), f.borrowedOnly.end());
        cacheChanges.push_back(std::move(f.cache));
    }
    constexpr size_t tables = MacDiffCache::shardCount;
    const size_t tableJobs = std::min(threads, tables);
    const auto gather = [&](size_t job) {
        switch (job) {
        case 0: {
            std::vector<MacDiffKeyCloud::ShadowUpdates> runs;
            for (KeyFindings& f : found)
                runs.push_back(std::move(f.shadowUpdates));
            if (threads == 1)
                std::sort(runs.front().begin(), runs.front().end(), byKey);
            size_t updates = 0;
            for (const auto& run : runs)
                updates += run.size();
            if (!basis || updates <= macShadowsMadeAfterAbove) {
                out.shadowUpdates = mergedRuns(std::move(runs));
                break;
            }
            // The runs are merged as the map is made, its saved form written
            // on a thread of its own meanwhile when there are many.
            out.shadowsMade = true;
            const bool formBeside = updates + shadows.size() > size_t(macDiffKeysPerThread);
            auto made = SyncShadowStore::madeWithPreparedShadows(
                shadows, std::move(runs),
                formBeside ? SyncShadowStore::RunParts(runPartsOnThreads) : SyncShadowStore::RunParts());
            out.shadowUpdates = std::move(made.kept);
            out.shadowsAfter = std::move(made.shadows);
            out.storedInAfter = std::move(made.stored);
            out.savedFormAfter = std::move(made.savedForm);
            break;
        }
        case 1: {
            std::vector<std::vector<std::pair<QString, QByteArray>>> runs;
            for (KeyFindings& f : found)
                runs.push_back(std::move(f.changed));
            if (threads == 1)
                std::sort(runs.front().begin(), runs.front().end(), byKey);
            moveSortedRunsInto(std::move(runs), out.diff.changed);
            if (seenWhileGathering)
                seen = makeSeen();
            break;
        }
        default:
            for (size_t k = job - 2; k < tables; k += tableJobs) {
                MacKeyChanges<MacDiffCacheEntry>::putAllInto(cache, k, cacheChanges);
                if (memo)
                    steps.putMemoChangesInto(k);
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
    cacheChanges = {};
    steps.startThreads(0);

    if (!seenWhileGathering)
        seen = seenMade.get();
    finishDiffOfEveryKey(out, seen, ledger, shadows, lookup, all, cacheWasEmpty, cache);
    steps.keepMemoOf(seen);
    // A record is wanted when this diff found a recordable key the one it
    // read lacks, or that one holds keys this diff did not find as they
    // are (gone, or changed): a diff it answered throughout asks for
    // nothing. It is made after the diff, off its path. (A diff of a few
    // keys leaves it be: a key edited since is written again after a start,
    // as it would be without one.)
    if (steps.digestsSources()) {
        const SyncSourceRecord* record = steps.sourceRecord();
        const size_t held = record ? record->entries.size() : 0;
        if (size_t(all.covered) != recordableCount || held != size_t(all.covered))
            steps.wantSourceRecord(std::move(recordable));
    }
    out.cache = std::move(cache);
    if (basis) {
        basis->diff = out.diff;
        basis->listed = std::move(seen);
    }
    return out;
}

} // namespace qvl
